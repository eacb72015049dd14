#include "afx/textfile.h"

#include "afx/atomicfile.h"
#include "afx/encoding.h"
#include "afx/filename.h"

namespace afx {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

void SetError(CString* error, const CString& text) {
  if (error) *error = text;
}

}  // namespace

void SplitLines(const CString& text, CStringArray& lines) {
  lines.RemoveAll();
  size_t start = 0;
  const size_t n = text.length();
  while (start < n) {
    size_t end = text.find(L'\n', start);
    if (end == wxString::npos) end = n;
    size_t stop = end;
    if (stop > start && text[stop - 1] == L'\r') --stop;
    lines.Add(CString(text.Mid(start, stop - start)));
    start = end + 1;
  }
}

namespace {

bool IsValidUtf8(std::string_view bytes) {
  CString ignored;
  return Utf8Decode(bytes, ignored);
}

// Decodes a file's bytes into lines, UTF-8 or GBK as told.
bool DecodeLines(const CString& path, std::string_view body, bool utf8, CStringArray& lines, CString* error) {
  // Decode line by line so that a bad sequence can be named by its line.
  size_t start = 0;
  int lineNo = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    size_t stop = end;
    if (stop > start && body[stop - 1] == '\r') --stop;
    ++lineNo;
    CString line;
    size_t bad = 0;
    const bool ok = utf8 ? Utf8Decode(body.substr(start, stop - start), line, &bad)
                         : GbkDecode(body.substr(start, stop - start), line, &bad);
    if (!ok) {
      CString msg;
      msg.Format(L"%s: line %d: byte %d is not valid %s", path, lineNo, static_cast<int>(bad) + 1,
                 utf8 ? L"UTF-8" : L"GBK");
      SetError(error, msg);
      lines.RemoveAll();
      return false;
    }
    lines.Add(line);
    start = end + 1;
  }
  return true;
}

}  // namespace

bool ReadTextFileLines(const CString& path, CStringArray& lines, CString* error, TextEncoding* encoding) {
  lines.RemoveAll();
  std::string bytes;
  std::string why;
  if (!ReadWholeFile(FileNameToBytes(path), bytes, &why)) {
    SetError(error, path + L": " + CString(why));
    return false;
  }
  const bool utf8 = bytes.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0;
  if (encoding) *encoding = utf8 ? TextEncoding::Utf8Bom : TextEncoding::Gbk;
  std::string_view body(bytes);
  if (utf8) body.remove_prefix(kUtf8Bom.size());
  return DecodeLines(path, body, utf8, lines, error);
}

bool ReadUserTextFileLines(const CString& path, CStringArray& lines, CString* error) {
  lines.RemoveAll();
  std::string bytes;
  std::string why;
  if (!ReadWholeFile(FileNameToBytes(path), bytes, &why)) {
    SetError(error, path + L": " + CString(why));
    return false;
  }
  std::string_view body(bytes);
  const bool bom = body.substr(0, kUtf8Bom.size()) == kUtf8Bom;
  if (bom) body.remove_prefix(kUtf8Bom.size());
  return DecodeLines(path, body, bom || IsValidUtf8(body), lines, error);
}

bool WriteTextFileLines(const CString& path, const CStringArray& lines, TextEncoding encoding, CString* error) {
  std::string out;
  if (encoding == TextEncoding::Utf8Bom) out.append(kUtf8Bom);
  for (int i = 0; i < lines.GetSize(); ++i) {
    if (encoding == TextEncoding::Utf8Bom) {
      out.append(lines[i].ToUtf8String());
    } else {
      std::string bytes;
      size_t bad = 0;
      if (!GbkEncode(lines[i], bytes, &bad)) {
        CString msg;
        msg.Format(L"%s: line %d: character %d has no GBK form", path, i + 1, static_cast<int>(bad) + 1);
        SetError(error, msg);
        return false;
      }
      out.append(bytes);
    }
    out.append("\r\n");
  }
  std::string why;
  if (!WriteFileAtomically(FileNameToBytes(path), out, &why)) {
    SetError(error, path + L": " + CString(why));
    return false;
  }
  return true;
}

}  // namespace afx
