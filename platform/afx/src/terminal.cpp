#include "afx/terminal.h"

#include "afx/encoding.h"
#include "afx/filename.h"
#include "afx/hex.h"

namespace afx {

namespace {

void AppendEscapedByte(std::string& out, unsigned b) {
  out += "\\x";
  out.append(kHexPairs[b & 0xFF].data(), 2);
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

std::string DisplayText(std::string_view utf8, bool keepLineBreaks) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t start = i;
    char32_t cp = 0;
    if (!NextUtf8(utf8, i, cp)) {
      AppendEscapedByte(out, static_cast<unsigned char>(utf8[i++]));
    } else if (cp == '\n' && keepLineBreaks) {
      out.push_back('\n');
    } else if (IsControl(cp)) {
      AppendEscapedByte(out, cp);
    } else if (cp >= kFileNameByteBase && cp < kFileNameByteBase + 256) {
      AppendEscapedByte(out, cp - kFileNameByteBase);  // a byte of a file name that is not UTF-8
    } else {
      out.append(utf8.substr(start, i - start));
    }
  }
  return out;
}

std::string DisplayText(std::wstring_view text, bool keepLineBreaks) {
  return DisplayText(Utf8Encode(text), keepLineBreaks);
}

void PrintLine(std::FILE* to, std::string_view utf8) {
  std::string line = DisplayText(utf8, true);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), to);
  std::fflush(to);
}

void PrintLine(std::FILE* to, std::wstring_view text) { PrintLine(to, Utf8Encode(text)); }

}  // namespace afx
