// The writer's reals are the text std::to_chars(double) gives, byte for
// byte (saved drawings do not change by a byte), checked over a million
// values of the kinds drawings hold, random bit patterns and the edges of
// the formats: every power of two and ten and the doubles beside them.
#include "shortestreal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using qor::dxf::kShortestRealRoom;
using qor::dxf::writeShortestReal;

// Compares one value (and its negation) with std::to_chars; the first few
// differences are reported.
class Comparison {
 public:
  void check(double v) {
    checkOne(v);
    checkOne(-v);
  }
  int differences() const { return m_differences; }

 private:
  void checkOne(double v) {
    char expected[64];
    char* expectedEnd = std::to_chars(expected, expected + sizeof expected, v).ptr;
    const std::string want(expected, expectedEnd);
    char text[kShortestRealRoom];
    bool whole = false;
    const std::string got(text, writeShortestReal(text, v, &whole));
    const bool wantWhole = want.find_first_of(".e") == std::string::npos;
    if (got == want && whole == wantWhole) return;
    if (++m_differences > 10) return;
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", v);
    ADD_FAILURE() << hex << ": std::to_chars \"" << want << "\", ours \"" << got << "\" (whole " << whole << ")";
  }
  int m_differences = 0;
};

struct Kind {
  const char* what;
  double (*make)(std::mt19937_64& random);
};

double uniform(std::mt19937_64& random, double from, double to) {
  return std::uniform_real_distribution<double>(from, to)(random);
}

const Kind kKinds[] = {
    {"coordinates of 16 or 17 digits", [](std::mt19937_64& r) { return uniform(r, -1e6, 1e6); }},
    {"small coordinates", [](std::mt19937_64& r) { return uniform(r, -10, 10); }},
    {"sines and cosines (directions, scales)", [](std::mt19937_64& r) { return std::sin(uniform(r, 0, 7)); }},
    {"quarters, as a grid gives", [](std::mt19937_64& r) { return std::round(uniform(r, -1e5, 1e5) * 4) / 4; }},
    {"decimals of 1 to 9 places",
     [](std::mt19937_64& r) {
       return static_cast<double>(static_cast<std::int64_t>(r() % 2000000000) - 1000000000) /
              std::pow(10.0, static_cast<double>(r() % 10));
     }},
    {"whole numbers below 2^53, many ending in zeros",
     [](std::mt19937_64& r) {
       return static_cast<double>(r() >> (11 + r() % 50)) * std::pow(10.0, static_cast<double>(r() % 4));
     }},
    {"any bit pattern",
     [](std::mt19937_64& r) {
       for (;;) {
         const std::uint64_t bits = r();
         double v;
         std::memcpy(&v, &bits, sizeof v);
         if (std::isfinite(v)) return v;
       }
     }},
    {"any exponent, short mantissas",
     [](std::mt19937_64& r) {
       return std::ldexp(static_cast<double>(1 + r() % 1000), static_cast<int>(r() % 2100) - 1084);
     }},
};

TEST(ShortestReal, WritesWhatToCharsWritesForAMillionValues) {
  std::mt19937_64 random(20261218);
  constexpr int kValues = 1000000;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    Comparison comparison;
    for (int i = 0; i < kValues / static_cast<int>(std::size(kKinds)); ++i) comparison.check(kind.make(random));
    EXPECT_EQ(comparison.differences(), 0);
  }
}

TEST(ShortestReal, WritesWhatToCharsWritesAtTheEdges) {
  Comparison comparison;
  auto withNeighbours = [&comparison](double v) {
    comparison.check(v);
    comparison.check(std::nextafter(v, 0.0));
    comparison.check(std::nextafter(v, std::numeric_limits<double>::infinity()));
  };
  for (int e = -1074; e <= 1023; ++e) withNeighbours(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) {
    withNeighbours(std::pow(10.0, e));
    withNeighbours(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));  // the nearest double
  }
  for (double v : {0.0, 9007199254740991.0, 9007199254740992.0, 4503599627370497.0, 123456789012345.67,
                   std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                   std::numeric_limits<double>::max(), 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 5e-5, 5e-4, 1.5e-7})
    withNeighbours(v);
  EXPECT_EQ(comparison.differences(), 0);
}

// What the form looks like, as the writer puts it in files.
TEST(ShortestReal, FixedUnlessScientificIsShorter) {
  const struct {
    double v;
    const char* text;
    bool whole;
  } rows[] = {
      {0.0, "0", true},
      {-0.0, "-0", true},
      {12.25, "12.25", false},
      {-3.0, "-3", true},
      {100.0, "100", true},
      {1e4, "10000", true},  // as long as "1e+04": fixed
      {1e16, "1e+16", false},
      {0.1 + 0.2, "0.30000000000000004", false},
      {0.001, "0.001", false},      // as long as "1e-03": fixed
      {0.0001, "1e-04", false},     // shorter than "0.0001"
      {0.00012, "0.00012", false},  // as long as "1.2e-04": fixed
      {1.5e-7, "1.5e-07", false},
      {1e100, "1e+100", false},
      {123456789012345.67, "123456789012345.67", false},
  };
  for (const auto& row : rows) {
    char text[kShortestRealRoom];
    bool whole = false;
    EXPECT_EQ(std::string(text, writeShortestReal(text, row.v, &whole)), row.text);
    EXPECT_EQ(whole, row.whole) << row.text;
  }
}

}  // namespace
