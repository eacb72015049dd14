#include "afx/textfile.h"

#include <algorithm>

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

CString UndecodableMessage(const CString& path, int lineNo, size_t byteInLine, bool utf8) {
  CString msg;
  msg.Format(L"%s: line %d: byte %d is not valid %s", path, lineNo, static_cast<int>(byteInLine) + 1,
             utf8 ? L"UTF-8" : L"GBK");
  return msg;
}

// GBK bytes to UTF-8; answers the bytes converted (all of them, or up to
// the first that does not decode). Bytes below 0x80 stand for themselves in
// both, so only the runs of double-byte characters go through the
// converter: the exchange files are mostly ASCII.
size_t GbkToUtf8(std::string_view gbk, std::string& utf8) {
  CharsetConverter& converter = CharsetConverter::ForThread("UTF-8", "CP936");
  size_t i = 0;
  while (i < gbk.size()) {
    const size_t ascii = i;
    while (i < gbk.size() && static_cast<unsigned char>(gbk[i]) < 0x80) ++i;
    utf8.append(gbk.substr(ascii, i - ascii));
    // A lead byte (0x81 … 0xFE) takes the byte after it along, which may lie
    // below 0x80; 0x80 and 0xFF stand alone.
    const size_t run = i;
    for (unsigned char b; i < gbk.size() && (b = static_cast<unsigned char>(gbk[i])) >= 0x80;) i += b == 0x80 || b == 0xFF ? 1 : 2;
    i = std::min(i, gbk.size());
    if (i == run) continue;
    const size_t converted = converter.Convert(gbk.substr(run, i - run), utf8);
    if (converted < i - run) return run + converted;
  }
  return gbk.size();
}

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
      SetError(error, UndecodableMessage(path, lineNo, bad, utf8));
      lines.RemoveAll();
      return false;
    }
    lines.Add(line);
    start = end + 1;
  }
  return true;
}

}  // namespace

namespace {

// An exchange file's bytes; body is what follows a byte-order mark, which
// makes it UTF-8.
bool ReadExchangeFile(const CString& path, std::string& bytes, std::string_view& body, bool& utf8, CString* error,
                      TextEncoding* encoding) {
  std::string why;
  if (!ReadWholeFile(FileNameToBytes(path), bytes, &why)) {
    SetError(error, path + L": " + CString(why));
    return false;
  }
  utf8 = bytes.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0;
  if (encoding) *encoding = utf8 ? TextEncoding::Utf8Bom : TextEncoding::Gbk;
  body = bytes;
  if (utf8) body.remove_prefix(kUtf8Bom.size());
  return true;
}

}  // namespace

bool ReadTextFileLines(const CString& path, CStringArray& lines, CString* error, TextEncoding* encoding) {
  lines.RemoveAll();
  std::string bytes;
  std::string_view body;
  bool utf8 = false;
  return ReadExchangeFile(path, bytes, body, utf8, error, encoding) && DecodeLines(path, body, utf8, lines, error);
}

bool ReadTextFileUtf8(const CString& path, std::string& text, CString* error, TextEncoding* encoding) {
  text.clear();
  std::string bytes;
  std::string_view body;
  bool utf8 = false;
  if (!ReadExchangeFile(path, bytes, body, utf8, error, encoding)) return false;
  size_t good = body.size();
  if (utf8) {
    good = 0;
    for (char32_t cp = 0; good < body.size() && NextUtf8(body, good, cp);) {
    }
    if (good == body.size()) text.assign(body);
  } else {
    text.reserve(body.size() + body.size() / 4);
    good = GbkToUtf8(body, text);
  }
  if (good == body.size()) return true;
  // Named as a reader line by line names it.
  const size_t lineEnd = good == 0 ? std::string_view::npos : body.rfind('\n', good - 1);
  const size_t from = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
  const int lineNo = 1 + static_cast<int>(std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(from), '\n'));
  SetError(error, UndecodableMessage(path, lineNo, good - from, utf8));
  text.clear();
  return false;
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
