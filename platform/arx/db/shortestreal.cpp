// The shortest decimal that reads back as a double, found as in R. Giulietti,
// "The Schubfach way to render doubles" (2020): the value's rounding
// interval is scaled by a power of ten held to 126 bits, and of the
// decimals of the fewest digits inside it the nearest is taken (the even one
// on a tie). The text is the one std::to_chars writes, at about half its
// time: the writer of a drawing spends a fifth of its time on reals. What
// it leaves to std::to_chars itself: whole numbers from 2^53 on (written
// digit for digit in fixed form, not as the shortest decimal) and values
// below the smallest normal double, both rare in drawings.
#include "shortestreal.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace qor::dxf {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr int kMinK = -324;  // the powers of ten a double's scaling needs
constexpr int kMaxK = 292;

// floor(e * log10(2)), floor(log10(3/4 * 2^e)), floor(e * log2(10)), for
// the exponents of doubles.
constexpr int floorLog10Pow2(int e) { return static_cast<int>((std::int64_t{e} * 661971961083) >> 41); }
constexpr int floorLog10ThreeQuartersPow2(int e) {
  return static_cast<int>((std::int64_t{e} * 661971961083 - 274743187321) >> 41);
}
constexpr int floorLog2Pow10(int e) { return static_cast<int>((std::int64_t{e} * 913124641741) >> 38); }

// 10^-k = beta * 2^r with 2^125 <= beta < 2^126: g = floor(beta) + 1,
// held as its high and low 63 bits.
struct Scale {
  u64 high;
  u64 low;
};

// A whole number of up to 1,280 bits, in 32-bit limbs (low first), for
// finding the scales when compiling.
struct Big {
  std::array<u64, 40> limbs{};
  constexpr void multiplyBy10() {
    u64 carry = 0;
    for (u64& l : limbs) {
      const u64 x = l * 10 + carry;
      l = x & 0xffffffff;
      carry = x >> 32;
    }
  }
  constexpr void divideBy10() {
    u64 rest = 0;
    for (size_t i = limbs.size(); i-- > 0;) {
      const u64 x = (rest << 32) | limbs[i];
      limbs[i] = x / 10;
      rest = x % 10;
    }
  }
  // floor(this * 2^shift) (a right shift when negative); its low 128 bits.
  constexpr u128 scaled(int shift) const {
    u128 r = 0;
    for (int bit = 0; bit < 128; ++bit) {
      const int from = bit - shift;
      if (from < 0 || from >= 32 * static_cast<int>(limbs.size())) continue;
      if ((limbs[static_cast<size_t>(from / 32)] >> (from % 32)) & 1) r |= u128{1} << bit;
    }
    return r;
  }
};

// 10^-k = beta * 2^r with 2^125 <= beta < 2^126 and g = floor(beta) + 1;
// beta = floor(10^-k * 2^(125 - floorLog2Pow10(-k))). From 10^j for
// k = -j <= 0, and for k > 0 from floor(2^1216 / 10^k) (a floor of a floor
// of divisions is the floor of their product).
constexpr int kTopPower = 1216;
using ScaleTable = std::array<Scale, kMaxK - kMinK + 1>;
constexpr ScaleTable makeScales() {
  ScaleTable table{};
  auto put = [&table](int k, u128 beta) {
    const u128 g = beta + 1;
    table[static_cast<size_t>(k - kMinK)] = {static_cast<u64>(g >> 63), static_cast<u64>(g) & ((u64{1} << 63) - 1)};
  };
  Big power;
  power.limbs[0] = 1;
  for (int k = 0; k >= kMinK; --k) {
    put(k, power.scaled(125 - floorLog2Pow10(-k)));
    power.multiplyBy10();
  }
  Big inverse;
  inverse.limbs[kTopPower / 32] = 1;
  for (int k = 1; k <= kMaxK; ++k) {
    inverse.divideBy10();
    put(k, inverse.scaled(125 - floorLog2Pow10(-k) - kTopPower));
  }
  return table;
}
constexpr ScaleTable kScales = makeScales();

u64 multiplyHigh(u64 a, u64 b) { return static_cast<u64>((static_cast<u128>(a) * b) >> 64); }

// The scaled value cp * g, rounded to odd (cp < 2^63).
u64 roundToOdd(const Scale& g, u64 cp) {
  const u64 x1 = multiplyHigh(g.low, cp);
  const u64 y0 = g.high * cp;
  const u64 y1 = multiplyHigh(g.high, cp);
  const u64 z = (y0 >> 1) + x1;
  const u64 vbp = y1 + (z >> 63);
  constexpr u64 kMask63 = (u64{1} << 63) - 1;
  return vbp | (((z & kMask63) + kMask63) >> 63);
}

constexpr std::array<u64, 20> kPowersOf10 = [] {
  std::array<u64, 20> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The decimal digits of f (0 < f < 10^19).
int digitCount(u64 f) {
  // 1233 / 4096 is just above log10(2).
  const int guess = ((64 - __builtin_clzll(f)) * 1233) >> 12;
  return guess + (f >= kPowersOf10[static_cast<size_t>(guess)] ? 1 : 0);
}

// The eight digits of f (below 10^8, with leading zeros) as eight
// characters in memory order: the halves, their pairs and their digits
// split in parallel in the lanes of one word.
u64 eightDigits(u64 f) {
  u64 v = (f / 10000) | ((f % 10000) << 32);
  const u64 hundreds = ((v * 10486) >> 20) & ((u64{0x7f} << 32) | 0x7f);
  v = hundreds | ((v - 100 * hundreds) << 16);
  const u64 tens = ((v * 103) >> 10) & 0x000f000f000f000full;
  v = tens | ((v - 10 * tens) << 8);
  return v + 0x3030303030303030ull;
}

// The last n (1 to 8) digits of f stored at out; the eight bytes from out
// are written.
void storeDigits(char* out, u64 f, int n) {
  const u64 digits = eightDigits(f) >> (8 * (8 - n));
  std::memcpy(out, &digits, 8);
}

// The n digits of f (n <= 17) at out; bytes up to out + 8 may be written
// past them.
void writeDigits(char* out, u64 f, int n) {
  if (n <= 8) {
    storeDigits(out, f, n);
    return;
  }
  const u64 high = f / 100000000;
  const u64 low = f - high * 100000000;
  if (n <= 16) {
    storeDigits(out, high, n - 8);
  } else {
    const u64 first = high / 100000000;
    *out++ = static_cast<char>('0' + first);
    storeDigits(out, high - first * 100000000, 8);
  }
  storeDigits(out + (n <= 16 ? n - 8 : 8), low, 8);
}

// f * 10^e (f > 0) in the form std::to_chars chooses: fixed unless the
// scientific form is shorter.
char* writeDecimal(char* out, u64 f, int e, bool* whole) {
  while (f % 10 == 0) {
    f /= 10;
    ++e;
  }
  const int n = digitCount(f);
  const int exp10 = e + n - 1;  // of the first digit
  const int absExp = exp10 < 0 ? -exp10 : exp10;
  const int scientificSize = n + (n > 1 ? 1 : 0) + 2 + (absExp >= 100 ? 3 : 2);
  const int fixedSize = exp10 >= 0 ? (n <= exp10 + 1 ? exp10 + 1 : n + 1) : n + 1 - exp10;
  *whole = false;
  if (fixedSize <= scientificSize) {
    if (exp10 < 0) {  // "0.000" and the digits: at most three zeros, else scientific is shorter
      std::memcpy(out, "0.000000", 8);
      writeDigits(out + 1 - exp10, f, n);
      return out + fixedSize;
    }
    if (n <= exp10 + 1) {  // a whole number (below 2^53): its digits and zeros
      writeDigits(out, f, n);
      std::memset(out + n, '0', 16 - static_cast<size_t>(n));
      *whole = true;
      return out + fixedSize;
    }
    // The digits before the point (at most 16), the point, the others.
    char digits[32];
    writeDigits(digits, f, n);
    std::memcpy(out, digits, 16);
    out[exp10 + 1] = '.';
    std::memcpy(out + exp10 + 2, digits + exp10 + 1, 16);
    return out + fixedSize;
  }
  writeDigits(out + 1, f, n);
  out[0] = out[1];
  out[1] = '.';
  out += n > 1 ? n + 1 : 1;
  *out++ = 'e';
  *out++ = exp10 < 0 ? '-' : '+';
  if (absExp >= 100) {
    *out++ = static_cast<char>('0' + absExp / 100);
    storeDigits(out, static_cast<u64>(absExp % 100), 2);
  } else {
    storeDigits(out, static_cast<u64>(absExp), 2);
  }
  return out + 2;
}

}  // namespace

char* writeShortestReal(char* first, double v, bool* whole) {
  u64 bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const u64 fraction = bits & ((u64{1} << 52) - 1);
  // Subnormals, and whole numbers from 2^53 on (written in full in fixed
  // form), are left to the library; so are infinities and NaN.
  if (biased == 0 || biased >= 1075 + 1) {
    if (biased == 0 && fraction == 0) {
      if (bits >> 63) *first++ = '-';
      *first++ = '0';
      *whole = true;
      return first;
    }
    char* end = std::to_chars(first, first + kShortestRealRoom - 1, v).ptr;
    const size_t size = static_cast<size_t>(end - first);
    *whole = !std::memchr(first, '.', size) && !std::memchr(first, 'e', size);
    return end;
  }
  if (bits >> 63) *first++ = '-';
  const u64 c = (u64{1} << 52) | fraction;
  const int q = biased - 1075;  // v = c * 2^q
  // A whole number: its digits as they are.
  if (q > -53) {
    const u64 f = c >> -q;
    if (f << -q == c) return writeDecimal(first, f, 0, whole);
  }
  // The value and the ends of its rounding interval (half a unit in the
  // last place either side), four times over (two bits below the unit) and
  // scaled by 10^-k, so that the candidates are the whole numbers s and
  // s + 1 around the value and the tens around it. The ends belong to the
  // interval when c is even (a tie there rounds to c).
  const u64 out = c & 1;  // 1: the ends are outside
  const u64 cb = c << 2;
  const u64 cbr = cb + 2;
  u64 cbl;
  int k;
  if (fraction != 0) {
    cbl = cb - 2;
    k = floorLog10Pow2(q);
  } else {
    // At a power of two the interval below is half as wide.
    cbl = cb - 1;
    k = floorLog10ThreeQuartersPow2(q);
  }
  const int h = q + floorLog2Pow10(-k) + 2;
  const Scale& g = kScales[static_cast<size_t>(k - kMinK)];
  const u64 vb = roundToOdd(g, cb << h);
  const u64 vbl = roundToOdd(g, cbl << h);
  const u64 vbr = roundToOdd(g, cbr << h);
  const u64 s = vb >> 2;
  if (s >= 100) {
    // One digit fewer, when a decimal of them is inside the interval.
    const u64 sp10 = 10 * multiplyHigh(s, 115292150460684698ull << 4);
    const u64 tp10 = sp10 + 10;
    const bool upin = vbl + out <= sp10 << 2;
    const bool wpin = (tp10 << 2) + out <= vbr;
    if (upin != wpin) return writeDecimal(first, upin ? sp10 : tp10, k, whole);
  }
  // Of s and s + 1 the one inside; both inside: the nearer one.
  const u64 t = s + 1;
  const bool uin = vbl + out <= s << 2;
  const bool win = (t << 2) + out <= vbr;
  if (uin != win) return writeDecimal(first, uin ? s : t, k, whole);
  const std::int64_t cmp = static_cast<std::int64_t>(vb - ((s + t) << 1));
  return writeDecimal(first, cmp < 0 || (cmp == 0 && (s & 1) == 0) ? s : t, k, whole);
}

}  // namespace qor::dxf
