#include "keypath.h"

#include "afx/crt.h"
#include "afx/encoding.h"
#include "registry/winreg.h"

namespace qreg::detail {

std::string ToUtf8(std::wstring_view text) { return afx::Utf8Encode(text); }

std::wstring FromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    bool complete = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; complete && k <= extra; ++k) complete = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!complete) {
      // Only our own writer fills the store; a stray byte still comes back
      // as one character rather than being dropped.
      out += static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    std::uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += static_cast<wchar_t>(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::wstring Fold(std::wstring_view name) {
  std::wstring out(name);
  for (auto& ch : out) ch = afx::ToUpperChar(ch);
  return out;
}

LONG AppendSubKey(const wchar_t* subKey, std::vector<std::wstring>& parts) {
  if (!subKey || !*subKey) return ERROR_SUCCESS;
  std::wstring_view rest(subKey);
  if (rest.front() == L'\\') return ERROR_BAD_PATHNAME;
  if (rest.back() == L'\\') rest.remove_suffix(1);
  while (!rest.empty()) {
    const size_t sep = rest.find(L'\\');
    const std::wstring_view name = rest.substr(0, sep);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (name.size() > 255) return ERROR_INVALID_PARAMETER;
    parts.emplace_back(name);
    if (sep == std::wstring_view::npos) break;
    rest.remove_prefix(sep + 1);
    if (rest.empty()) return ERROR_BAD_PATHNAME;
  }
  return ERROR_SUCCESS;
}

void ApplyView(StoreId store, bool view32, std::vector<std::wstring>& parts) {
  if (store != StoreId::LocalMachine || parts.empty() || Fold(parts[0]) != L"SOFTWARE") return;
  const bool secondIsClasses = parts.size() >= 2 && Fold(parts[1]) == L"CLASSES";
  const bool secondIsWow = parts.size() >= 2 && Fold(parts[1]) == L"WOW6432NODE";
  if (view32 && !secondIsClasses && !secondIsWow) parts.insert(parts.begin() + 1, L"WOW6432Node");
  if (parts.size() >= 3 && Fold(parts[1]) == L"WOW6432NODE" && Fold(parts[2]) == L"CLASSES") parts.erase(parts.begin() + 1);
}

std::string FoldedPath(const std::vector<std::wstring>& parts, size_t count) {
  std::wstring joined;
  for (size_t i = 0; i < count && i < parts.size(); ++i) {
    if (i) joined += L'\\';
    joined += Fold(parts[i]);
  }
  return ToUtf8(joined);
}

std::wstring JoinPath(const std::vector<std::wstring>& parts) {
  std::wstring joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) joined += L'\\';
    joined += parts[i];
  }
  return joined;
}

}  // namespace qreg::detail
