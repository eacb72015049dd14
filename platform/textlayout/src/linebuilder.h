// Places characters one after another on a baseline: the one place where
// the metrics rules of textlayout.h are applied, shared by single-line and
// multiline texts.
#pragma once

#include <vector>

#include "fontstore.h"
#include "textlayout/textlayout.h"

namespace textlayout::detail {

// Inputs made safe: a non-finite height is 0, a negative one counts by its
// size, a width factor that is not positive is 1, both are at most 1e12;
// oblique angles are clamped to +-85 degrees.
double SafeHeight(double height);
double SafeWidthFactor(double widthFactor);
double SafeOblique(double radians);

// How one character is drawn in a format.
struct CharPlacement {
  GlyphChoice choice;
  double scale = 0;    // text units per em (before the width factor)
  double rise = 0;     // baseline shift of the glyph (ideographs of SHX stand-ins)
  double advance = 0;  // width factor and tracking applied
};

CharPlacement PlaceChar(char32_t ch, const CharFormat& format);

// Depth of the cell box below the baseline for a format.
double Descent(const CharFormat& format);

class LineBuilder {
 public:
  // Adds ch at the pen; baseline is the y of its baseline.
  void AddChar(char32_t ch, const CharFormat& format, double baseline);
  // A straight line of the text; joins the previous one when it continues it.
  void AddDecoration(Decoration::Kind kind, double x0, double x1, double y, const TextColour& colour);

  double pen = 0;
  std::vector<GlyphRun> runs;
  std::vector<Decoration> decorations;
  Box ink;
  Box cell;
};

// Moves everything a line holds by (dx, dy).
void Offset(std::vector<GlyphRun>& runs, double dx, double dy);
void Offset(std::vector<Decoration>& decorations, double dx, double dy);
void Offset(Box& box, double dx, double dy);

}  // namespace textlayout::detail
