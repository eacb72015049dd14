// From a text style's font description to one of the two faces.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "afx/filename.h"
#include "textlayout/textlayout.h"

namespace textlayout {
namespace {

// Lower-cased (ASCII), trimmed, without the vertical-font "@" and the
// "_GB2312" suffix of the Chinese system faces.
std::wstring Normalize(std::wstring_view name) {
  std::wstring out;
  out.reserve(name.size());
  for (wchar_t c : name) out.push_back(c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c);
  auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; };
  while (!out.empty() && isSpace(out.back())) out.pop_back();
  size_t start = 0;
  while (start < out.size() && isSpace(out[start])) ++start;
  out.erase(0, start);
  if (!out.empty() && out[0] == L'@') out.erase(0, 1);
  if (size_t pos = out.find(L"_gb2312"); pos != std::wstring::npos) out.erase(pos, 7);
  return out;
}

// The file name without folders.
std::wstring_view Leaf(std::wstring_view path) {
  const size_t slash = afx::LastPathSeparator(path);
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

std::wstring_view Extension(std::wstring_view leaf) {
  size_t dot = leaf.rfind(L'.');
  return dot == std::wstring_view::npos ? std::wstring_view() : leaf.substr(dot);
}

bool Contains(std::wstring_view text, std::wstring_view part) {
  return text.find(part) != std::wstring_view::npos;
}

// Hei and sans names are looked for first, so that "Microsoft Sans Serif"
// stays sans; then the Song, Fang Song, Kai, Ming, Li and Western serif
// names.
constexpr std::array<std::wstring_view, 20> kSansMarks = {
    L"黑", L"hei", L"sans", L"gothic", L"arial", L"helvetica", L"verdana", L"tahoma", L"calibri", L"segoe",
    L"yahei", L"msyh", L"dengxian", L"等线", L"圆", L"yuan", L"dotum", L"gulim", L"meiryo", L"consola"};
constexpr std::array<std::wstring_view, 28> kSerifMarks = {
    L"宋", L"楷", L"隶", L"魏", L"明", L"song", L"sun", L"fang", L"kai", L"lisu", L"ming", L"mincho",
    L"batang", L"times", L"roman", L"serif", L"georgia", L"garamond", L"cambria", L"century",
    L"bookman", L"palatino", L"cour", L"constan", L"stliti", L"weibei", L"fzxbs", L"fzfs"};

Face Classify(const std::wstring& name) {
  for (auto mark : kSansMarks) {
    if (Contains(name, mark)) return Face::Sans;
  }
  for (auto mark : kSerifMarks) {
    if (Contains(name, mark)) return Face::Serif;
  }
  return Face::Sans;
}

// Typeface names written where a font file name belongs. Shape files have
// short ASCII names without spaces ("txt", "romans", "gothice"), so a name
// with a space or a non-ASCII character is a typeface, and so are these.
constexpr std::array<std::wstring_view, 30> kKnownTypefaces = {
    L"simsun", L"nsimsun", L"simhei", L"fangsong", L"kaiti", L"simkai", L"simfang", L"arial",
    L"tahoma", L"verdana", L"calibri", L"cambria", L"georgia", L"dengxian", L"lisu", L"youyuan",
    L"stsong", L"stkaiti", L"stfangsong", L"stheiti", L"stxihei", L"mingliu", L"pmingliu", L"batang",
    L"gulim", L"dotum", L"helvetica", L"microsoftyahei", L"times", L"courier"};

bool IsTypefaceName(const std::wstring& name) {
  if (name.empty()) return false;
  if (std::any_of(name.begin(), name.end(), [](wchar_t c) { return c == L' ' || c > 0x7F; })) return true;
  return std::find(kKnownTypefaces.begin(), kKnownTypefaces.end(), name) != kKnownTypefaces.end();
}

}  // namespace

ResolvedFont ResolveFont(const FontSpec& fontSpec) {
  std::wstring typeface = Normalize(fontSpec.typeface);
  if (!typeface.empty()) return {Classify(typeface), Metrics::TrueType};

  std::wstring file = Normalize(Leaf(fontSpec.fileName));
  std::wstring_view ext = Extension(file);
  if (ext == L".ttf" || ext == L".ttc" || ext == L".otf") {
    return {Classify(std::wstring(file.substr(0, file.size() - ext.size()))), Metrics::TrueType};
  }
  if (ext.empty() && IsTypefaceName(file)) return {Classify(file), Metrics::TrueType};
  return {Face::Sans, Metrics::Shx};
}

}  // namespace textlayout
