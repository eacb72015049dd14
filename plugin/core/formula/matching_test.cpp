/*
 * Runs tables of value, condition code and expected answer through the double, int and text
 * matchers. Numbers and ranges are checked on the double and int versions side by side, so that
 * both keep to the same codes. Single checks after the tables cover what fits no row, such as
 * exactness, the smallest int and the pieces of a split pattern.
 */
#include "formula/matching.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Matching, Numbers) {
  const struct {
    double v, r;
    int code;
    bool match;
  } cases[] = {{2.5, 2.5, 1, true}, {2.5, 2.5, 2, false}, {3, 2, 3, true}, {2, 2, 3, false}, {2, 2, 4, true},
               {1, 2, 5, true},     {2, 2, 6, true},      {-3, 3, 10, true}, {1, 1, 7, false}, {1, 1, 99, false}};
  for (const auto& c : cases) {
    // The range 0 to 0 plays no part for codes 1 to 10; 7 and 99 fall through to the range test
    // and are refused there.
    EXPECT_EQ(CINMatchingDouble::IsMatch(c.v, c.r, 0, 0, c.code) != FALSE, c.match) << c.v << " " << c.code;
    // Only whole values can be repeated as int, so the rows with 2.5 are left out.
    if (c.v == static_cast<int>(c.v)) {
      EXPECT_EQ(CINMatchingInt::IsMatch(static_cast<int>(c.v), static_cast<int>(c.r), 0, 0, c.code) != FALSE,
                c.match)
          << c.v << " " << c.code;
    }
  }
  EXPECT_FALSE(CINMatchingDouble::IsMatch(0.1 + 0.2, 0.3, 0, 0, 1));  // exact, no tolerance
  EXPECT_TRUE(CINMatchingInt::IsMatch(INT_MIN, INT_MIN, 0, 0, 1));
  // The magnitude is 2147483648, held in 64 bits, and cannot equal -1.
  EXPECT_FALSE(CINMatchingInt::IsMatch(INT_MIN, -1, 0, 0, 10));
}

// Each range code at both bounds and inside; each even code is the
// negation of the odd one before it.
TEST(Matching, Ranges) {
  const struct {
    int code;
    bool atLow, inside, atHigh;
  } ranges[] = {{11, true, true, true}, {13, true, true, false}, {15, false, true, true}, {17, false, true, false}};
  for (const auto& r : ranges) {
    const bool expected[3] = {r.atLow, r.inside, r.atHigh};
    // The lower bound, a value between and the upper bound of 5 to 10, in the order of the
    // expected answers.
    const int values[3] = {5, 7, 10};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(CINMatchingDouble::IsMatch(values[i], 0, 5, 10, r.code) != FALSE, expected[i]) << r.code << " " << i;
      EXPECT_EQ(CINMatchingDouble::IsMatch(values[i], 0, 5, 10, r.code + 1) != FALSE, !expected[i]);
      EXPECT_EQ(CINMatchingInt::IsMatch(values[i], 0, 5, 10, r.code) != FALSE, expected[i]);
      EXPECT_EQ(CINMatchingInt::IsMatchRange(values[i], 5, 10, r.code + 1) != FALSE, !expected[i]);
    }
  }
  // Code 1 is valid for IsMatch but is no range code, so even a value inside the range does not
  // match.
  EXPECT_FALSE(CINMatchingInt::IsMatchRange(7, 5, 10, 1));
  EXPECT_FALSE(CINMatchingDouble::IsMatchRange(7, 5, 10, 19));
}

TEST(Matching, Texts) {
  // Upper-casing makes the first row equal. In the third, "a" (97) is greater than "A" (65), as
  // the order follows character codes, not the alphabet.
  const struct {
    const char* t;
    const char* p;
    BOOL caseSensitive;
    int code;
    bool match;
  } cases[] = {
      {"abc", "ABC", FALSE, 1, true},   {"abc", "ABC", TRUE, 1, false}, {"abc", "ABC", TRUE, 3, true},
      {"abc", "ABC", TRUE, 2, true},    {"a", "b", TRUE, 5, true},      {"b", "b", TRUE, 6, true},
      {"b", "b", TRUE, 4, true},        {"ABC", "", TRUE, 21, true},    {"ABC", "ab", FALSE, 21, true},
      {"ABC", "AB", TRUE, 22, false},   {"ABC", "BC", TRUE, 23, true},  {"ABC", "AB", TRUE, 24, true},
      {"ABC", "", TRUE, 27, true},      {"ABC", "B", TRUE, 27, true},   {"ABC", "D", TRUE, 28, true},
      {"ABC", "a*c", FALSE, 25, true},  {"ABC", "A*D", TRUE, 26, true}, {"ABC", "B", TRUE, 99, false},
      // U+FF21 sorts after a surrogate pair in UTF-16, before it by code point.
      {"\xEF\xBC\xA1", "\xF0\x9F\x98\x80", TRUE, 3, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CINMatchingString::IsMatch(c.t, c.p, c.caseSensitive, c.code) != FALSE, c.match)
        << c.t << " " << c.p << " " << c.code;
}

TEST(Matching, Wildcards) {
  // "AYCXB" holds A, B and C but ends in B; "AAB" has no A left after its B; a single "A" cannot
  // serve as both ends of "A*A".
  const struct {
    const char* t;
    const char* p;
    bool match;
  } cases[] = {{"ABC", "A*C", true},   {"AC", "A*C", true},    {"ABD", "A*C", false}, {"ABC", "*B*", true},
               {"AXBYC", "A*B*C", true}, {"AYCXB", "A*B*C", false}, {"AAB", "*B*A*", false}, {"A", "A*A", false},
               {"ABC", "**", true},    {"", "**", false},      {"", "*", true},       {"", "", true},
               {"B", "B", true},       {"BB", "B", false},     {"ABC", "AB*BC", false}, {"ABBC", "AB*BC", true}};
  for (const auto& c : cases)
    EXPECT_EQ(CINMatchingString::IsMatchWildcard(c.t, c.p, TRUE) != FALSE, c.match) << c.t << " " << c.p;
  EXPECT_TRUE(CINMatchingString::IsMatchWildcard("abc", "A*", FALSE));
  EXPECT_FALSE(CINMatchingString::IsMatchWildcard("abc", "A*", TRUE));

  CStringArray pieces;
  // Three stars give four pieces: "", "a", "" and "b". The split itself does not fold "**".
  EXPECT_EQ(CINMatchingString::SplitByStar("*a**b", pieces), 4);
  EXPECT_EQ(pieces[1], CString("a"));
  EXPECT_EQ(pieces[2], CString());
}

}  // namespace
