// The rich-tip markup of CPPToolTip, parsed into lines of coloured runs.
// Pure code: no window, no display.
//
// Tags (case-insensitive):
//   <br>          ends the line
//   <al_l> <al_c> <al_r>  alignment of the line it stands in and of the lines after it
//   <hr=N%>       a rule across N percent of the width (N 1..100), on a line of its own,
//                 in the text colour in force
//   <ct=0xRRGGBB> text colour from here on (RGB in HTML order; "#RRGGBB" and a bare
//                 hexadecimal number are read too)
// Every other tag ("</FONT>", "<b>" …) is dropped. A "<" without a closing ">" is
// text. A line feed in the text breaks the line like <br>; a carriage return is
// dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qortip {

enum class Align { Left, Centre, Right };

struct TipRun {
  std::wstring text;
  std::uint32_t rgb = 0;  // 0xRRGGBB
  bool operator==(const TipRun&) const = default;
};

struct TipLine {
  Align align = Align::Left;
  bool rule = false;       // a horizontal rule instead of text
  int rulePercent = 100;   // width of the rule
  std::uint32_t ruleRgb = 0;
  std::vector<TipRun> runs;
  bool operator==(const TipLine&) const = default;
  std::wstring Text() const;  // the runs' texts joined
};

struct TipMarkup {
  std::vector<TipLine> lines;
  // The lines as plain text joined by "\n" (rules shown as "---"), for tests
  // and for assistive technologies.
  std::wstring PlainText() const;
};

// The colour text starts in.
inline constexpr std::uint32_t kDefaultTipTextRgb = 0x000000;

TipMarkup ParseTipMarkup(const std::wstring& markup);

// Punctuation a wrapped line must not begin with (，。：）” …): the break
// moves one character back.
bool IsClosingPunctuation(wchar_t c);

}  // namespace qortip

namespace qortip {

// Where a tip of the given size goes: its top-left at the anchor, moved
// left so that it ends at the area's right edge, and placed above the
// anchor (its bottom at anchorTop) when it would pass the area's bottom;
// never beyond the area's left or top edge.
struct TipBox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const TipBox&) const = default;
};
TipBox PlaceTip(int anchorX, int anchorY, int anchorTop, int width, int height, const TipBox& area);

}  // namespace qortip
