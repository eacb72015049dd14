// The shortest decimal text of a real that reads back as the same real.
#pragma once

#include <cstddef>

namespace qor::dxf {

// Room writeShortestReal needs at `first` (it may write past the text).
constexpr std::size_t kShortestRealRoom = 48;

// Writes v (finite) as std::to_chars(first, last, v) writes it, byte for
// byte: the fewest significant digits that read back as v, of those the
// one nearest to v (the even one on a tie), in fixed form unless the
// scientific one ("1e+22", "1.5e-07") is shorter, fixed on a tie.
// Returns the end of the text; *whole tells whether the text has neither a
// point nor an exponent ("12", "-300").
char* writeShortestReal(char* first, double v, bool* whole);

}  // namespace qor::dxf
