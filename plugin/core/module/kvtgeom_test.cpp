/*
 * Pins the results of the CKWTGeom helpers with small tables of inputs and expected values,
 * covering number texts, angles, extents, point moves, text splitting and sorting. The cases lean
 * on edges: ties, zero tolerance, full turns, empty texts and over-long input. Number texts are
 * also compared with those of CKWTCmdBase, so a change to one side alone shows up here.
 */
#include "kvtgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kwtcmdbase.h"

namespace {

TEST(KvtGeomTest, DoubleStringTrimsZerosAndPoint) {
  const struct {
    double value;
    const wchar_t* text;
  } cases[] = {
      {2.5, L"2.5"}, {3.0, L"3"}, {0.0, L"0"}, {-0.25, L"-0.25"}, {1e-8, L"0"}, {100.0, L"100"},
      {1234567.1234567, L"1234567.1234567"}, {0.00000006, L"0.0000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(CKWTGeom::GetDoubleString(c.value), CString(c.text)) << c.value;
}

// A negative n trims and a positive one pads. -1.25 and 0.5 are exact in binary, so they are true
// ties, and the expected texts -1.2 and 0 have them go to the even digit.
TEST(KvtGeomTest, NumberStringDecimalsAndTrimming) {
  const struct {
    double value;
    int n;
    const wchar_t* text;
  } cases[] = {
      {2.5, -3, L"2.5"}, {2.5, 3, L"2.500"}, {2.0, -3, L"2"}, {2.0, 2, L"2.00"},
      {2.0, 0, L"2"},    {-1.25, -1, L"-1.2"}, {10.0, -2, L"10"}, {0.5, 0, L"0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CKWTGeom::GetNumberString(c.value, c.n), CString(c.text)) << c.value << " " << c.n;
    // The command base gives the same texts (the profile code shares them).
    EXPECT_EQ(CKWTCmdBase::GetNumberString(c.value, c.n), CString(c.text)) << c.value << " " << c.n;
  }
}

TEST(KvtGeomTest, AnglesUseTheSystemsPi) {
  // The expected value is the shortened constant itself; a switch to a more precise pi fails here.
  EXPECT_DOUBLE_EQ(CKWTGeom::DegreeToRadian(180), 3.1415926535);
  const struct {
    double angle;
    BOOL radians;
    double normalized;
  } normal[] = {{-30, FALSE, 330}, {720, FALSE, 0}, {360, FALSE, 0}, {45, FALSE, 45},
                {-6.283185307, TRUE, 0}, {7.0, TRUE, 7.0 - 6.283185307}};
  for (const auto& c : normal) {
    EXPECT_NEAR(CKWTGeom::NormalizeAngle(c.angle, c.radians), c.normalized, 1e-9) << c.angle;
  }
  const struct {
    double angle;
    BOOL radians;
    int quadrant;
  } quadrants[] = {{0, FALSE, 5},     {90, FALSE, 6},   {180, FALSE, 7}, {270, FALSE, 8}, {135, FALSE, 2},
                   {45, FALSE, 1},    {200, FALSE, 3},  {300, FALSE, 4}, {-90, FALSE, 8}, {90.000001, FALSE, 6},
                   {3.1415926535, TRUE, 7}, {1.0, TRUE, 1}};
  // 90.000001 is 1e-6 away from a quarter turn and still counts as on the axis (6). -90 is
  // normalized to 270 first and gives 8.
  for (const auto& c : quadrants) EXPECT_EQ(CKWTGeom::GetAngleQuadrant(c.angle, c.radians), c.quadrant) << c.angle;
}

TEST(KvtGeomTest, EqualityIsStrictlyWithinTheTolerance) {
  EXPECT_TRUE(CKWTGeom::IsEqual(1.0, 1.05, 0.1));
  EXPECT_FALSE(CKWTGeom::IsEqual(1.0, 1.0, 0.0));
  // The difference is exactly 0.5, and the tolerance must be greater than it, not equal.
  EXPECT_FALSE(CKWTGeom::IsEqual(1.0, 1.5, 0.5));
}

TEST(KvtGeomTest, ExtentsAndPoints) {
  const AcGePoint3d low(0, 0, 0);
  const AcGePoint3d high(420, 297, 10);
  EXPECT_DOUBLE_EQ(CKWTGeom::GetExtentsWidth(low, high), 420);
  EXPECT_DOUBLE_EQ(CKWTGeom::GetExtentsHeight(low, high), 297);
  EXPECT_EQ(CKWTGeom::GetExtentsCenter(low, high), AcGePoint3d(210, 148.5, 5));
  EXPECT_EQ(GetMidPoint2d(AcGePoint2d(0, 0), AcGePoint2d(2, 4)), AcGePoint2d(1, 2));
  EXPECT_EQ(CKWTGeom::GetExtentsPoint(low, high, -1, 1), AcGePoint3d(0, 297, 0));
  EXPECT_EQ(CKWTGeom::GetExtentsPoint(low, high, 0, 0), AcGePoint3d(210, 148.5, 0));
  // Code 5 is unknown, so x becomes 0 rather than an edge or the middle.
  EXPECT_EQ(CKWTGeom::GetExtentsPoint(low, high, 5, -1), AcGePoint3d(0, 0, 0));

  // The larger offset decides: 10 in x against 3 in y keeps x and takes y from the base; the next
  // case is the reverse.
  AcGePoint3d p(10, 3, 0);
  CKWTGeom::OrthoSnap(AcGePoint3d(0, 0, 0), p);
  EXPECT_EQ(p, AcGePoint3d(10, 0, 0));
  p.set(3, 10, 0);
  CKWTGeom::OrthoSnap(AcGePoint3d(0, 0, 0), p);
  EXPECT_EQ(p, AcGePoint3d(0, 10, 0));

  p.set(3, 4, 7);
  CKWTGeom::ExtendPoint(p, AcGePoint3d(0, 0, 0), 5);
  // The step of 5 along (3, 4) doubles x and y, while z stays 7.
  EXPECT_TRUE(p.isEqualTo(AcGePoint3d(6, 8, 7)));

  EXPECT_NEAR(CKWTGeom::GetLineAngle(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), CKWTGeom::kPi / 4, 1e-9);
  // A line running straight left has asin 0 and takes the mirrored branch, kPi - 0.
  EXPECT_NEAR(CKWTGeom::GetLineAngle(AcGePoint3d(0, 0, 0), AcGePoint3d(-1, 0, 0)), CKWTGeom::kPi, 1e-9);
  // An arc of 180 degrees has its chord as diameter, so chord 2 gives radius 1. The comparison
  // allows a small error because the shortened kPi puts the half angle just off 90 degrees.
  EXPECT_NEAR(CKWTGeom::GetArcRadius(2, 180), 1.0, 1e-9);
  EXPECT_EQ(CKWTGeom::GetArcRadius(2, 0), 0.0);
  EXPECT_EQ(CKWTGeom::TruncateToHalf(2.74), 2.5);
  // Truncation goes toward zero, so the negative value gives -2.5 and not -3.
  EXPECT_EQ(CKWTGeom::TruncateToHalf(-2.74), -2.5);
}

TEST(KvtGeomTest, SplitAndCountTexts) {
  CStringArray tokens;
  // The blanks at both ends and the doubled semicolon yield no empty tokens.
  EXPECT_EQ(CKWTGeom::SplitText(tokens, L" a,b;;c\td\ne "), 5);
  EXPECT_EQ(tokens[0], CString(L"a"));
  EXPECT_EQ(tokens[4], CString(L"e"));
  // The list still holds five tokens from the call before; the count of 0 shows that it is emptied
  // first.
  EXPECT_EQ(CKWTGeom::SplitText(tokens, L""), 0);
  // A text too long for the buffer is cut, never overrun.
  const CString longText(L'x', 20000);
  EXPECT_EQ(CKWTGeom::SplitText(tokens, longText), 1);
  EXPECT_EQ(tokens[0].GetLength(), 9999);

  const struct {
    const wchar_t* text;
    const wchar_t* part;
    // The third value tells the cases without a hit apart: 0 for a text with content, -1 for an
    // empty part and for a blank or empty text.
    int count;
  } counts[] = {{L"aaaa", L"aa", 3}, {L"abc", L"", -1}, {L"abc", L"x", 0}, {L"   ", L"x", -1}, {L"", L"x", -1},
                {L"图框图框", L"图框", 2}};
  for (const auto& c : counts) EXPECT_EQ(CKWTGeom::CountText(c.text, c.part), c.count) << c.text << "/" << c.part;
}

TEST(KvtGeomTest, TextTests) {
  EXPECT_TRUE(CKWTGeom::MatchText(L"Frame", L"FRAME", TRUE, FALSE));
  EXPECT_FALSE(CKWTGeom::MatchText(L"Frame", L"FRAME", TRUE, TRUE));
  EXPECT_TRUE(CKWTGeom::MatchText(L"A3 Frame", L"fra", FALSE, FALSE));

  const struct {
    const wchar_t* text;
    // The flags stand in the order of IsNumberText's arguments. "+3" passes with all of them off,
    // while "-3" needs the negative flag.
    BOOL trim, point, negative, empty;
    BOOL result;
  } numbers[] = {
      {L"123", 0, 0, 0, 0, TRUE},  {L" 12 ", 1, 0, 0, 0, TRUE}, {L" 12 ", 0, 0, 0, 0, FALSE},
      {L"1.5", 0, 0, 0, 0, FALSE}, {L"1.5", 0, 1, 0, 0, TRUE},  {L"1.5.2", 0, 1, 0, 0, FALSE},
      {L"-3", 0, 0, 0, 0, FALSE},  {L"-3", 0, 0, 1, 0, TRUE},   {L"+3", 0, 0, 0, 0, TRUE},
      {L"3-", 0, 0, 1, 0, FALSE},  {L"", 0, 0, 0, 1, TRUE},     {L"  ", 1, 0, 0, 0, FALSE},
  };
  for (const auto& c : numbers) {
    EXPECT_EQ(CKWTGeom::IsNumberText(c.text, c.trim, c.point, c.negative, c.empty), c.result) << c.text;
  }

  CString text = L"图号(12.5)号";
  EXPECT_FALSE(CKWTGeom::CleanNumberText(text));
  // The leading and trailing characters go, but the brackets around the number stay.
  EXPECT_EQ(text, CString(L"(12.5)"));
  text = L"-12";
  EXPECT_TRUE(CKWTGeom::CleanNumberText(text));
}

TEST(KvtGeomTest, SortValues) {
  AcGeDoubleArray values{3, 1, 2, 1};
  CKWTGeom::SortValues(values, TRUE);
  EXPECT_EQ(values, (AcGeDoubleArray{1, 1, 2, 3}));
  // Sorting the already ascending array the other way also shows that the duplicate 1 is kept.
  CKWTGeom::SortValues(values, FALSE);
  EXPECT_EQ(values, (AcGeDoubleArray{3, 2, 1, 1}));
  AcGeDoubleArray one{5};
  CKWTGeom::SortValues(one, TRUE);
  EXPECT_EQ(one, AcGeDoubleArray{5});
  EXPECT_DOUBLE_EQ(CKWTGeom::RotateX(1, 2, 3, 4), 2 * 4 - 1 * 3);
  EXPECT_DOUBLE_EQ(CKWTGeom::RotateY(1, 2, 3, 4), 2 * 3 + 1 * 4);
}

}  // namespace
