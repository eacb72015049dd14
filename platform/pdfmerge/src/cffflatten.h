// Compact font programs for the merged PDF.
//
// cairo's CFF subsets keep a font's whole subroutine indexes and only
// empty the entries the subset does not call: a page showing 23 glyphs of
// a CJK collection face carries some 90 KB of offsets to one-byte
// subroutines, and a merged file of 50 such pages is mostly that. Writing
// each glyph's program with its subroutines inlined and dropping the
// indexes gives the same outlines in a small fraction of the bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pdfmerge::cff {

// The CFF font program (bare CFF, as a PDF's FontFile3 of subtype Type1C
// or CIDFontType0C holds it) with every charstring's subroutine calls
// inlined and no subroutines left. Nothing when the program cannot be
// read with certainty (then it is kept as it was) or would not shrink.
std::optional<std::string> WithoutSubroutines(std::string_view font);

}  // namespace pdfmerge::cff
