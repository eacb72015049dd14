#include "afx/encoding.h"

#include <errno.h>
#include <iconv.h>

#include <memory>
#include <stdexcept>

namespace afx {
namespace {

// One iconv descriptor per thread and direction: opening one is costly and a
// descriptor must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
    if (m_cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(m_cd); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of in; on an invalid or unconvertible sequence answers false
  // and sets failAt to the input offset where it stopped.
  bool Run(const char* in, size_t inLen, std::string& out, size_t& failAt) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    char buf[4096];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      const size_t r = iconv(m_cd, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        failAt = static_cast<size_t>(src - in);
        return false;
      }
    }
    char* dst = buf;
    size_t room = sizeof buf;
    iconv(m_cd, nullptr, nullptr, &dst, &room);
    out.append(buf, static_cast<size_t>(dst - buf));
    return true;
  }

 private:
  iconv_t m_cd;
};

Converter& GbkToWide() {
  thread_local Converter c("WCHAR_T", "CP936");
  return c;
}

Converter& WideToGbk() {
  thread_local Converter c("CP936", "WCHAR_T");
  return c;
}

}  // namespace

bool GbkDecode(std::string_view bytes, CString& text, size_t* badOffset) {
  std::string out;
  size_t failAt = 0;
  const bool ok = GbkToWide().Run(bytes.data(), bytes.size(), out, failAt);
  text = CString(std::wstring(reinterpret_cast<const wchar_t*>(out.data()), out.size() / sizeof(wchar_t)));
  if (!ok && badOffset) *badOffset = failAt;
  return ok;
}

bool GbkEncode(const wxString& text, std::string& bytes, size_t* badIndex) {
  const std::wstring w = text.ToStdWstring();
  size_t failAt = 0;
  const bool ok = WideToGbk().Run(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t), bytes, failAt);
  if (!ok && badIndex) *badIndex = failAt / sizeof(wchar_t);
  return ok;
}

bool GbkCanHold(const wxString& text) {
  std::string bytes;
  return GbkEncode(text, bytes);
}

bool Utf8Decode(std::string_view bytes, CString& text, size_t* badOffset) {
  std::wstring out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    if (!NextUtf8(bytes, i, cp)) {
      if (badOffset) *badOffset = i;
      text = CString(out);
      return false;
    }
    out.push_back(static_cast<wchar_t>(cp));
  }
  text = CString(out);
  return true;
}

std::string Utf8Encode(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) AppendUtf8(out, static_cast<char32_t>(wc));
  return out;
}

CString Utf16LeDecode(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return CString::FromUtf16(units);
}

std::string Utf16LeEncode(const wxString& text) {
  const std::u16string units = CString(text).ToUtf16();
  std::string out(units.size() * 2, '\0');
  for (size_t i = 0; i < units.size(); ++i) {
    out[2 * i] = static_cast<char>(units[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return out;
}

}  // namespace afx
