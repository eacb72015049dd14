/*
 * Pins the exact texts that the CQORString conversions return, mainly at the limits of their
 * ranges and where the written form changes. Letters and Chinese numerals run through case tables
 * that print the failing index, while the other tests compare single calls. The rounding tests fix
 * the decimal rule that the bar formulas in steelpropinfo.cpp depend on, so a change there shows
 * up here first.
 */
#include "formula/qorstring.h"

#include <gtest/gtest.h>

namespace {

TEST(QorString, Letters) {
  // The joints follow from the counts per length: 26 single letters take 0 to 25, 676 pairs take
  // 26 to 701 and 17576 triples take 702 to 18277. Index 30 is thus pair number 4, "ae".
  const struct {
    int index, style;
    const char* text;
  } cases[] = {{0, 0, "a"},    {25, 1, "Z"},     {26, 1, "AA"},  {27, 1, "AB"}, {701, 1, "ZZ"},
               {702, 1, "AAA"}, {18277, 1, "ZZZ"}, {18278, 1, ""}, {-1, 1, ""},   {30, 0, "ae"}};
  for (const auto& c : cases) EXPECT_EQ(CQORString::GetAlpha(c.index, c.style), CString(c.text)) << c.index;
  EXPECT_EQ(CKWTGetIndexString().GetAlphaUpper(1), CString("B"));
  EXPECT_EQ(CKWTGetIndexString().GetAlphaLower(1), CString("b"));
}

// Golden texts for both numeral styles, 1001 values checked at the joints:
// the teens, the tens, the hundreds with and without a zero, and the thousand.
TEST(QorString, ChineseNumerals) {
  // Index 10 (value 11) starts with the bare ten, while index 110 (value 111) needs a one before
  // the ten. Index 104 (value 105) needs a zero sign for the skipped tens.
  const struct {
    int index;
    const char* ordinary;
    const char* financial;
  } cases[] = {
      {0, "一", "壹"},           {9, "十", "拾"},           {10, "十一", "拾壹"},
      {18, "十九", "拾玖"},      {19, "二十", "贰拾"},      {20, "二十一", "贰拾壹"},
      {98, "九十九", "玖拾玖"},  {99, "一百", "壹佰"},      {104, "一百零五", "壹佰零伍"},
      {109, "一百一十", "壹佰壹拾"}, {110, "一百一十一", "壹佰壹拾壹"}, {122, "一百二十三", "壹佰贰拾叁"},
      {199, "二百", "贰佰"},     {998, "九百九十九", "玖佰玖拾玖"}, {999, "一千", "壹仟"},
      {1000, "一千零一", "壹仟零壹"}, {1001, "", ""},      {-1, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CQORString::GetChineseNumber(c.index, 0), CString(c.ordinary)) << c.index;
    EXPECT_EQ(CQORString::GetChineseNumber(c.index, 1), CString(c.financial)) << c.index;
  }
}

TEST(QorString, RomanNumerals) {
  EXPECT_EQ(CQORString::GetRomanNum(0, 1), CString("Ⅰ"));
  EXPECT_EQ(CQORString::GetRomanNum(0, 0), CString("ⅰ"));
  EXPECT_EQ(CQORString::GetRomanNum(9, 1), CString("Ⅹ"));
  EXPECT_EQ(CQORString::GetRomanNum(10, 1), CString("ⅩⅠ"));
  EXPECT_EQ(CQORString::GetRomanNum(24, 1), CString("ⅩⅩⅤ"));
  // The count constructor repeats one character: value 100 is ten tens, and value 1001 below is a
  // hundred tens plus the unit, since no sign above ten is used.
  EXPECT_EQ(CQORString::GetRomanNum(99, 0), CString(L'ⅹ', 10));
  EXPECT_EQ(CQORString::GetRomanNum(1000, 1), CString(L'Ⅹ', 100) + L"Ⅰ");
  EXPECT_EQ(CQORString::GetRomanNum(1001, 1), CString());
  EXPECT_EQ(CQORString::GetRomanNum(-1, 1), CString());
}

TEST(QorString, NumbersAndLists) {
  EXPECT_EQ(CQORString::GetNumber(4, 3), CString("005"));
  // Value 1000 is longer than the width 2 and must come out whole.
  EXPECT_EQ(CQORString::GetNumber(999, 2), CString("1000"));
  EXPECT_EQ(CQORString::GetNumber(10000, 0), CString("10001"));
  EXPECT_EQ(CQORString::GetNumber(10001, 0), CString());
  EXPECT_EQ(CQORString::GetDefineString(2, "a,b,c,d"), CString("c"));
  EXPECT_EQ(CQORString::GetDefineString(3, "a,b,c,d"), CString("d"));
  EXPECT_EQ(CQORString::GetDefineString(5, "a,b,c,d"), CString());
  // A list without a comma is a single item, so index 0 returns the whole text.
  EXPECT_EQ(CQORString::GetDefineString(0, "abc"), CString("abc"));
  EXPECT_EQ(CQORString::GetDefineString(-1, "a,b"), CString());
}

// A number is rounded as its shortest decimal form reads, halves away from
// zero: 6.25 and 5 × 10.93 (written 54.65) round up, 2.675 (written so)
// too, and the sign does not change the rule.
TEST(QorString, HalvesRoundAwayFromZero) {
  EXPECT_EQ(CQORString::GetFDoubleString(6.25, 1, 1), CString("6.3"));
  EXPECT_EQ(CQORString::GetDoubleString(0.125, 2), CString("0.13"));
  EXPECT_EQ(CQORString::GetDoubleString(5 * 10.93, 1), CString("54.7"));
  EXPECT_EQ(CQORString::GetDoubleString(2.675, 2), CString("2.68"));
  EXPECT_EQ(CQORString::GetDoubleString(-2.5, 0), CString("-3"));
  // Rounding must happen once, from the full value: going through 0.05 first would give 0.1.
  EXPECT_EQ(CQORString::GetDoubleString(0.0499999, 1), CString("0.0"));
  EXPECT_EQ(CQORString::GetDoubleString(9.96, 1), CString("10.0"));
  // Large values must be written out in full, without an exponent.
  EXPECT_EQ(CQORString::GetDoubleString(1e21, 2), CString("1000000000000000000000.00"));
  EXPECT_EQ(CQORString::GetDoubleString(1.0 / 3, 10), CString("0.3333333333"));
  EXPECT_EQ(CQORString::GetDoubleString(123456789012.5, -7), CString("123456789012.5"));
}

TEST(QorString, NumberTexts) {
  EXPECT_EQ(CQORString::GetDoubleString(2.5, -7), CString("2.5"));
  EXPECT_EQ(CQORString::GetDoubleString(100.0, -7), CString("100"));
  EXPECT_EQ(CQORString::GetDoubleString(0.0, -7), CString("0"));
  EXPECT_EQ(CQORString::GetDoubleString(1.23456, 2), CString("1.23"));
  // Twelve decimals are asked for and the limit of ten applies.
  EXPECT_EQ(CQORString::GetDoubleString(2, 12), CString("2.0000000000"));
  // Four decimals give 2.5000, stripping leaves 2.5, and the minimum of two pads it to 2.50.
  EXPECT_EQ(CQORString::GetFDoubleString(2.5, 2, 4), CString("2.50"));
  EXPECT_EQ(CQORString::GetFDoubleString(2.0, 0, 3), CString("2"));
  EXPECT_EQ(CQORString::GetFDoubleString(1.23456, 1, 3), CString("1.235"));
  // The minimum wins over a smaller maximum: 7 is rounded to no decimals, then padded to two.
  EXPECT_EQ(CQORString::GetFDoubleString(7, 2, 0), CString("7.00"));
  // Without decimals there is no fraction to strip: 100 stays 100.
  EXPECT_EQ(CQORString::GetFDoubleString(100, 0, 0), CString("100"));
  EXPECT_DOUBLE_EQ(CQORString::FormatDoublePrev(100, 0), 100);
  EXPECT_DOUBLE_EQ(CQORString::FormatDoublePrev(2.3456, 2), 2.35);
  EXPECT_EQ(CQORString::GetFIntString(-12), CString("-12"));
  // A non-zero last argument drops the sign; with 0 the sign stays, as the -2.5 case below shows.
  EXPECT_EQ(CQORString::GetFIntValue("-12", 1), 12);
  EXPECT_DOUBLE_EQ(CQORString::GetFDoubleValue("-2.5", 0), -2.5);
  EXPECT_DOUBLE_EQ(CQORString::GetFDoubleValue("-2.5", 1), 2.5);
}

}  // namespace
