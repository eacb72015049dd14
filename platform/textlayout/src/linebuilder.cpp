/*
 * Turns characters and their formats into the glyph runs, decorations and boxes of a line.
 * PlaceChar picks a glyph with its scale, rise and advance; LineBuilder::AddChar sets it at the
 * pen, extends the ink and cell boxes and moves the pen on, so the order of calls is the order
 * along the line. The Offset functions later shift finished runs, decorations and boxes by the
 * same amount to keep them together. The Safe functions keep values that are not finite or far too
 * large out of these sums.
 */
#include "linebuilder.h"

#include <algorithm>
#include <cmath>

namespace textlayout {

void Box::Add(double x, double y) {
  if (empty) {
    minX = maxX = x;
    minY = maxY = y;
    empty = false;
    return;
  }
  minX = std::min(minX, x);
  maxX = std::max(maxX, x);
  minY = std::min(minY, y);
  maxY = std::max(maxY, y);
}

// The coordinates of an empty box mean nothing yet; merging them would stretch this box to a point
// that no content reaches.
void Box::Add(const Box& other) {
  if (other.empty) return;
  Add(other.minX, other.minY);
  Add(other.maxX, other.maxY);
}

namespace detail {
namespace {

// Where the lines of a text run, in heights above the baseline.
constexpr double kUnderline = -0.2;
constexpr double kOverline = 1.25;
constexpr double kStrikeThrough = 0.5;
// No sum of products of heights, factors and glyph counts overflows.
constexpr double kMaxScale = 1e12;
// Tangents grow without bound towards 90 degrees; at 85 the slant stays near 11.4 units across per
// unit up.
constexpr double kMaxOblique = 85.0 * 3.14159265358979323846 / 180.0;

}  // namespace

double SafeHeight(double height) {
  return std::isfinite(height) ? std::min(std::abs(height), kMaxScale) : 0.0;
}

double SafeWidthFactor(double widthFactor) {
  return std::isfinite(widthFactor) && widthFactor > 0 ? std::min(widthFactor, kMaxScale) : 1.0;
}

double SafeOblique(double radians) {
  if (!std::isfinite(radians)) return 0;
  return std::clamp(radians, -kMaxOblique, kMaxOblique);
}

CharPlacement PlaceChar(char32_t ch, const CharFormat& format) {
  CharPlacement p;
  p.choice = ChooseGlyph(format.font.face, ch);
  // Taken from the format's own face even when a fallback draws the glyph, so a substituted
  // character keeps the scale of its neighbours.
  const FaceFigures& figures = Figures(format.font.face);
  if (format.font.metrics == Metrics::Shx && IsWide(ch)) {
    // A big font's ideograph fills the height from the baseline up, as
    // the capitals of its shape font do: the face's ideograph ink is
    // scaled to the height and set on the baseline.
    p.scale = format.height / (figures.ideographInkTop - figures.ideographInkBottom);
    // With the default figures and a height of 9.25 the scale is 9.25 / 0.925 = 10, and the rise
    // of 0.8 lifts the lowest ink from -0.8 to the baseline.
    p.rise = -figures.ideographInkBottom * p.scale;
  } else {
    p.scale = format.height / figures.capHeight;
  }
  p.advance = p.choice.metrics->advance * p.scale * format.widthFactor * format.tracking;
  return p;
}

double Descent(const CharFormat& format) {
  return Figures(format.font.face).descent * format.height / Figures(format.font.face).capHeight;
}

void LineBuilder::AddChar(char32_t ch, const CharFormat& format, double baseline) {
  const CharPlacement p = PlaceChar(ch, format);
  const double obliqueTan = std::tan(format.obliqueAngle);
  const double y = baseline + p.rise;
  // The slant is measured from y = 0, not from the character's own baseline, so raised and lowered
  // parts lean along one common line.
  const double x = pen + obliqueTan * y;

  if (runs.empty() || runs.back().face != p.choice.face || runs.back().scale != p.scale ||
      runs.back().widthFactor != format.widthFactor || runs.back().obliqueTan != obliqueTan ||
      !(runs.back().colour == format.colour)) {
    GlyphRun run;
    run.face = p.choice.face;
    run.scale = p.scale;
    run.widthFactor = format.widthFactor;
    run.obliqueTan = obliqueTan;
    run.colour = format.colour;
    runs.push_back(std::move(run));
  }
  runs.back().glyphs.push_back({p.choice.metrics->glyph, ch, x, y, p.advance});

  const Box& em = p.choice.metrics->ink;
  if (!em.empty) {
    const double sx = p.scale * format.widthFactor;
    double lo, hi;
    // An upright glyph only needs its box scaled. For a slanted one the box corners could lie
    // outside the outline, so the exact range is taken from the path.
    if (obliqueTan == 0) {
      lo = sx * em.minX;
      hi = sx * em.maxX;
    } else if (!PathLinearRange(GlyphOutlineEm(p.choice.face, p.choice.metrics->glyph), sx,
                                p.scale * obliqueTan, lo, hi)) {
      lo = hi = 0;
    }
    ink.Add(x + std::min(lo, hi), y + p.scale * em.minY);
    ink.Add(x + std::max(lo, hi), y + p.scale * em.maxY);
  }

  const double h = format.height;
  // The cell ignores the slant and covers the full advance, tracking included, even for a glyph
  // without ink.
  cell.Add(pen, baseline - Descent(format));
  cell.Add(pen + p.advance, baseline + h);
  if (format.underline) AddDecoration(Decoration::Kind::Underline, pen, pen + p.advance, baseline + kUnderline * h, format.colour);
  if (format.overline) AddDecoration(Decoration::Kind::Overline, pen, pen + p.advance, baseline + kOverline * h, format.colour);
  if (format.strikeThrough)
    AddDecoration(Decoration::Kind::StrikeThrough, pen, pen + p.advance, baseline + kStrikeThrough * h, format.colour);
  pen += p.advance;
}

void LineBuilder::AddDecoration(Decoration::Kind kind, double x0, double x1, double y, const TextColour& colour) {
  ink.Add(x0, y);
  ink.Add(x1, y);
  // Only the latest decoration of the same kind can be continued; other kinds may lie between, as
  // when underline and overline alternate. The tolerance absorbs rounding of the pen.
  for (auto it = decorations.rbegin(); it != decorations.rend(); ++it) {
    if (it->kind != kind) continue;
    if (it->y == y && it->colour == colour && std::abs(it->x1 - x0) <= 1e-9 * (1 + std::abs(x0))) {
      it->x1 = x1;
      return;
    }
    break;
  }
  decorations.push_back({kind, x0, x1, y, colour});
}

void Offset(std::vector<GlyphRun>& runs, double dx, double dy) {
  for (GlyphRun& run : runs) {
    for (PlacedGlyph& g : run.glyphs) {
      g.x += dx;
      g.y += dy;
    }
  }
}

void Offset(std::vector<Decoration>& decorations, double dx, double dy) {
  for (Decoration& d : decorations) {
    d.x0 += dx;
    d.x1 += dx;
    d.y += dy;
  }
}

void Offset(Box& box, double dx, double dy) {
  if (box.empty) return;
  box.minX += dx;
  box.maxX += dx;
  box.minY += dy;
  box.maxY += dy;
}

}  // namespace detail
}  // namespace textlayout
