// The cairo font faces of the two Noto faces that the text layout places
// glyphs from, so that drawn texts are the faces' own glyphs (embedded as
// subsets in a PDF, where a reader can take the text back).
#pragma once

#include <cairo.h>

#include "textlayout/textlayout.h"

namespace plot::detail {

// The face opened once per process; nullptr for Face::Box or when the
// font file is missing (the caller then draws outlines).
cairo_font_face_t* CairoFace(textlayout::Face face);

}  // namespace plot::detail
