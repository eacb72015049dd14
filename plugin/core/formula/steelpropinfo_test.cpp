#include "formula/steelpropinfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The settings are fixed at construction; a test reaches them as the
// class's own derived classes would.
class SteelWithSettings : public CQORSteelPropInfo {
 public:
  void UseFormula() { m_nUseFormula = 1; }
  void SnapIncrease(int mode) {
    m_nIncreaseSnap = 1;
    m_nIncreaseSnapMode = mode;
  }
  void SnapDecrease(int mode) {
    m_nDecreaseSnap = 1;
    m_nDecreaseSnapMode = mode;
  }
  const CArray<CSteelProperty>& Table() const { return m_table; }
};

TEST(SteelPropInfo, HookIncreaseFromTable) {
  CQORSteelPropInfo info;
  double arc = 0, straight = 0;
  EXPECT_DOUBLE_EQ(info.GetIncrease(1, 20, 90, &arc, &straight), 21.9);
  EXPECT_NEAR(arc, 7.85398163375, 1e-11);
  EXPECT_DOUBLE_EQ(straight, 20);
  EXPECT_DOUBLE_EQ(info.GetIncrease(1, 20, -90), 21.9);

  // No table value for grade index 0 above 20 mm, the lengths still given.
  arc = straight = 0;
  EXPECT_DOUBLE_EQ(info.GetIncrease(0, 22, 90, &arc, &straight), -1);
  EXPECT_GT(arc, 0);
  EXPECT_DOUBLE_EQ(straight, 22);

  // Outside 90° to 180°: 0, and the out values are left alone.
  arc = straight = 42;
  EXPECT_DOUBLE_EQ(info.GetIncrease(1, 20, 89.9, &arc, &straight), 0);
  EXPECT_DOUBLE_EQ(info.GetIncrease(1, 20, 180.5, &arc, &straight), 0);
  EXPECT_DOUBLE_EQ(arc, 42);
  EXPECT_DOUBLE_EQ(straight, 42);

  // 180° exists for grade index 0 only.
  EXPECT_DOUBLE_EQ(info.GetIncrease(0, 20, 180), 12.5);
  EXPECT_DOUBLE_EQ(info.GetIncrease(1, 20, 180, &arc, &straight), 0);
  EXPECT_DOUBLE_EQ(arc, 0);
}

TEST(SteelPropInfo, NonStandardAngleByGridAndByFormula) {
  CQORSteelPropInfo grid;
  double arc = 0, straight = 0;
  EXPECT_DOUBLE_EQ(grid.GetIncrease(0, 20, 120, &arc, &straight), 16.8);
  EXPECT_DOUBLE_EQ(arc, 7.3);
  EXPECT_DOUBLE_EQ(straight, 14);

  SteelWithSettings formula;
  formula.UseFormula();
  EXPECT_DOUBLE_EQ(formula.GetIncrease(0, 20, 120, &arc, &straight), 16.8);
  EXPECT_NEAR(arc, 7.330382858166667, 1e-12);
  EXPECT_DOUBLE_EQ(straight, 14);
  // A diameter outside the table: no table value, the formula still counts.
  EXPECT_DOUBLE_EQ(grid.GetIncrease(1, 11, 90), 0);
  EXPECT_GT(formula.GetIncrease(1, 11, 90), 0);
}

TEST(SteelPropInfo, AngleSnapping) {
  const struct {
    int mode;
    double angle, expected;
  } increases[] = {{0, 100, 21.9}, {1, 100, 21.9}, {1, 120, 15.8}, {2, 100, 15.8}, {4, 150, 12.5}, {7, 100, 0}};
  for (const auto& c : increases) {
    SteelWithSettings info;
    info.SnapIncrease(c.mode);
    EXPECT_DOUBLE_EQ(info.GetIncrease(c.mode == 4 ? 0 : 1, 20, c.angle), c.expected) << c.mode << " " << c.angle;
  }
  SteelWithSettings info;
  info.SnapDecrease(1);
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 60, 0), 0.9);  // nearer to 45 than to 90
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 30, 0), 0.9);  // below 45: 45
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 80, 0), 2.6);
}

TEST(SteelPropInfo, BendDecrease) {
  CQORSteelPropInfo info;
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 90, 0), 2.6);
  EXPECT_DOUBLE_EQ(info.GetDecrease(0, 20, 90, 0), 1.5);
  EXPECT_DOUBLE_EQ(info.GetDecrease(0, 20, 90, 1), 9);
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 90, 1), 9);
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 45, 0), 0.9);
  EXPECT_DOUBLE_EQ(info.GetDecrease(0, 20, 45, 0), -1);
  for (int grade = 0; grade < 4; ++grade) EXPECT_DOUBLE_EQ(info.GetDecrease(grade, 20, 60, 0), 2.3) << grade;
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 0, 0), 0);
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 20, 90.1, 0), 0);
  EXPECT_DOUBLE_EQ(info.GetDecrease(1, 11, 90, 0), 0);
}

// The table's hook and bend columns are what the formulas give with the
// default factors (halves written as 54.65 rounding up, as the tables were
// made); the area column is π·d²/400. One entry is the table's own: the
// large-mandrel bend of 50 mm holds 22.5 where the formula gives 22.55,
// written 22.6.
TEST(SteelPropInfo, TableAgreesWithFormulas) {
  SteelWithSettings table, formula;
  formula.UseFormula();
  for (const CSteelProperty& p : table.Table()) {
    const int d = static_cast<int>(p.m_dDiameter);
    EXPECT_NEAR(p.m_dArea, 3.1415926535 * d * d / 400, 0.0005) << d;
    for (int grade = 0; grade < 3; ++grade) {
      for (double angle : {90.0, 135.0, 180.0}) {
        const double value = table.GetIncrease(grade, d, angle);
        if (value > 0) {
          EXPECT_DOUBLE_EQ(value, formula.GetIncrease(grade, d, angle)) << d << " " << grade << " " << angle;
        }
      }
      for (int large = 0; large < 2; ++large) {
        const double value = table.GetDecrease(grade, d, 90, large);
        if (d == 50 && large == 1) {
          EXPECT_DOUBLE_EQ(value, 22.5);
          EXPECT_DOUBLE_EQ(formula.GetDecrease(grade, d, 90, large), 22.6);
        } else if (value > 0) {
          EXPECT_DOUBLE_EQ(value, formula.GetDecrease(grade, d, 90, large)) << d << " " << grade;
        }
      }
    }
  }
}

TEST(SteelPropInfo, DiametersWeightsAndLinks) {
  CQORSteelPropInfo info;
  EXPECT_TRUE(info.IsStandRadio(20));
  EXPECT_FALSE(info.IsStandRadio(11));
  EXPECT_DOUBLE_EQ(info.GetOutRadio(20), 22);
  EXPECT_DOUBLE_EQ(info.GetIntRadio(20), 19);
  EXPECT_DOUBLE_EQ(info.GetOutRadio(11), 0);
  EXPECT_DOUBLE_EQ(info.GetDensity(50), 15.41);
  EXPECT_DOUBLE_EQ(info.GetDensity(12), 0.888);
  EXPECT_DOUBLE_EQ(info.GetDensity(11), 0);

  CArray<int, int> diameters;
  const int counts[5] = {8, 17, 17, 14, 16};
  for (int grade = 0; grade < 5; ++grade) EXPECT_EQ(info.GetSteelRadioList(diameters, grade), counts[grade]) << grade;
  info.GetSteelRadioList(diameters, 0);
  EXPECT_EQ(diameters[0], 8);
  EXPECT_EQ(diameters[7], 20);

  EXPECT_DOUBLE_EQ(info.GetSteelLink(0, 20, 0), 22);
  EXPECT_DOUBLE_EQ(info.GetSteelLink(1, 20, 0), 20);
  EXPECT_DOUBLE_EQ(info.GetSteelLink(2, 25, 2), 100);
  EXPECT_DOUBLE_EQ(info.GetSteelLink(1, 20, 7), 10);
}

}  // namespace
