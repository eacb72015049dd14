// The cairo font faces of the two Noto faces that the text layout places
// glyphs from, so that drawn texts are the faces' own glyphs (embedded as
// subsets in a PDF, where a reader can take the text back).
#pragma once

#include <cairo.h>

#include "textlayout/textlayout.h"

namespace plot::detail {

// The largest em, in device units, shown through a font: FreeType takes
// sizes up to 65535 pixels per em, and a text drawn larger than this is
// drawn from its outlines instead (it looks the same, but a PDF reader
// cannot take it back as text).
inline constexpr double kLargestFontEm = 4096;

// Whether the face's font file was opened (false for Face::Box): without
// it a text's glyphs are drawn as boxes.
bool FaceOpened(textlayout::Face face);

// The scaled font that shows glyphs of face with font matrix fm under ctm
// and options, referenced for the caller; nullptr for Face::Box, without the
// font file, for an em past kLargestFontEm, and when cairo or FreeType
// cannot make the font: the caller then draws the glyphs' outlines. A
// failure leaves nothing shared in error: a face that cairo marked as
// failed is replaced for every later text.
cairo_scaled_font_t* ScaledFace(textlayout::Face face, const cairo_matrix_t& fm, const cairo_matrix_t& ctm,
                                const cairo_font_options_t* options);

}  // namespace plot::detail
