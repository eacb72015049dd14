// MTEXT contents split into characters, tabs, paragraph breaks and stacks,
// each with the format it is written in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "textlayout/textlayout.h"

namespace textlayout::detail {

struct MTextFormat {
  CharFormat chars;
  int lineAlign = 0;  // \A: 0 bottom, 1 centre, 2 top
};

struct MTextStack {
  std::u32string top;
  std::u32string bottom;
  char32_t separator = U'/';  // '/', '^' or '#'
};

struct MTextToken {
  enum class Kind : uint8_t { Char, Tab, Paragraph, Stack };
  Kind kind = Kind::Char;
  char32_t ch = 0;
  uint32_t format = 0;  // index into ParsedMText::formats
  uint32_t stack = 0;   // index into ParsedMText::stacks (Kind::Stack)
  uint32_t from = 0;    // where the token is written in the contents
  uint32_t length = 0;  // how many characters it is written with
};

struct ParsedMText {
  std::vector<MTextFormat> formats;  // formats[0] is the base format
  std::vector<MTextToken> tokens;
  std::vector<MTextStack> stacks;
  uint32_t endFormat = 0;  // the format in force at the end
};

ParsedMText ParseMText(std::u32string_view contents, const CharFormat& base);

// Plain text of parsed contents (see MTextPlainText).
std::u32string PlainText(const ParsedMText& parsed, std::u32string_view paragraphSeparator);

}  // namespace textlayout::detail
