// How the drawing's texts are laid out and placed: the one text layout
// (platform/textlayout) that extents, explode and plotting all share, with
// the transform that puts it into the drawing. Not part of the platform's
// interface: the plot engine and the editor's window draw texts with it.
#pragma once

#include "arx/db/dbents.h"
#include "textlayout/textlayout.h"

namespace qarx {

struct PlacedTextLayout {
  textlayout::TextLayout layout;
  // Text units (x along the baseline from the start of the text, y up) to
  // world coordinates: alignment, fit, rotation, mirroring and the text's
  // plane included.
  AcGeMatrix3d textToWorld;
};

struct PlacedMTextLayout {
  textlayout::MTextLayout layout;
  // Text units (relative to the insertion point, x along the direction,
  // y up) to world coordinates.
  AcGeMatrix3d textToWorld;
};

// A single-line text, attribute or attribute definition.
PlacedTextLayout LayoutOfText(const AcDbText& text);
PlacedMTextLayout LayoutOfMText(const AcDbMText& mtext);

}  // namespace qarx
