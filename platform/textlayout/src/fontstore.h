// The process-wide store of the two Noto faces: opened once, glyph metrics
// and outlines cached for the life of the process. Readers of cached
// metrics take no lock; FreeType itself is only touched under the store's
// mutex.
#pragma once

#include <cstdint>

#include "textlayout/textlayout.h"

namespace textlayout::detail {

// Metrics of one glyph in em units (1.0 = one em).
struct GlyphMetrics {
  uint32_t glyph = 0;
  double advance = 0;
  Box ink;  // exact outline box; empty for a glyph without outline
};

// Size figures of a face in em units.
struct FaceFigures {
  double capHeight = 0.733;
  double descent = 0.12;  // typographic descent, positive
  // The ideographs' ink from the lowest to the highest (the character face
  // inside the em box): what a big font's glyph fills from the baseline to
  // the text's height.
  double ideographInkBottom = -0.08;
  double ideographInkTop = 0.845;
};

// The glyph chosen for a character by the fallback chain.
struct GlyphChoice {
  Face face = Face::Box;
  const GlyphMetrics* metrics = nullptr;
};

// Characters a big font would hold: East Asian wide and full-width.
bool IsWide(char32_t ch);

// The glyph that draws ch: the mapped face, then the other Noto face, then
// the box. Never fails.
GlyphChoice ChooseGlyph(Face mapped, char32_t ch);

// Size figures of a Noto face (Face::Box answers the figures of Sans).
const FaceFigures& Figures(Face face);

// The exact x range of a + b (a*u + b*v) over a path (control curves
// followed to their extremes). Answers false for an empty path.
bool PathLinearRange(const GlyphPath& path, double a, double b, double& lo, double& hi);

}  // namespace textlayout::detail
