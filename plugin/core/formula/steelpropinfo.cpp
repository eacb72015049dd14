/*
 * Computes bar weights, hook increases, bend decreases and link lengths for a diameter and a grade
 * index. The constructor sets the defaults and copies the constant table into m_table; the queries
 * then read both. GetIncrease and GetDecrease check the angle, snap it if that is switched on, and
 * pass it to a formula or to a table lookup, which computes angles the table does not list.
 * Coefficients are multiples of the diameter, rounded to two decimals by default before they are
 * scaled to centimetres and rounded to one.
 */
#include "formula/steelpropinfo.h"

#include <cmath>

#include "formula/qorstring.h"

namespace {

// Standard hook angles return their arc length unrounded, so the digits kept here show in results:
// 2.5 · kPi/2 · 20/10 gives 7.85398163375.
constexpr double kPi = 3.1415926535;

// d, outer, inner, area, weight, hook 90° g0 g1 g2, hook 135° g0 g1 g2,
// hook 180° g0, bend 45° g1/g2, bend 90° g0, bend 90° g1/g2, bend 90° large.
constexpr double kTable[17][16] = {
    {6, 6.75, 5.75, 0.283, 0.222, -1, 6.6, 6.7, -1, 4.7, 5.1, -1, 0.3, -1, 0.8, 2.7},
    {7, 7.75, 6.75, 0.385, 0.302, -1, 7.7, 7.8, -1, 5.5, 6, -1, 0.3, -1, 0.9, 3.2},
    {8, 9, 7.5, 0.503, 0.395, 8.4, 8.7, 9, 5.5, 6.3, 6.9, 5, 0.4, 0.6, 1, 3.6},
    {9, 10, 8.5, 0.636, 0.499, 9.5, 9.8, 10.1, 6.2, 7.1, 7.7, 5.6, 0.4, 0.7, 1.2, 4.1},
    {10, 11.3, 9.3, 0.785, 0.617, 10.5, 10.9, 11.2, 6.9, 7.9, 8.6, 6.3, 0.5, 0.8, 1.3, 4.5},
    {12, 13, 11, 1.131, 0.888, 12.6, 13.1, 13.5, 8.2, 9.5, 10.3, 7.5, 0.5, 0.9, 1.5, 5.4},
    {14, 15.5, 13, 1.539, 1.21, 14.7, 15.3, 15.7, 9.6, 11, 12, 8.8, 0.6, 1.1, 1.8, 6.3},
    {16, 17.5, 15, 2.011, 1.58, 16.8, 17.5, 17.9, 11, 12.6, 13.7, 10, 0.7, 1.2, 2.1, 7.2},
    {18, 20, 17, 2.545, 2, 18.9, 19.7, 20.2, 12.4, 14.2, 15.4, 11.3, 0.8, 1.4, 2.3, 8.1},
    {20, 22, 19, 3.142, 2.47, 21, 21.9, 22.4, 13.7, 15.8, 17.1, 12.5, 0.9, 1.5, 2.6, 9},
    {22, 24, 21, 3.801, 2.98, -1, 24, 24.7, -1, 17.4, 18.9, -1, 1, -1, 2.8, 9.9},
    {25, 27, 24, 4.909, 3.85, -1, 27.3, 28, -1, 19.7, 21.4, -1, 1.1, -1, 3.2, 11.3},
    {28, 30, 26.5, 6.158, 4.83, -1, 30.6, 31.4, -1, 22.1, 24, -1, 1.3, -1, 3.6, 12.6},
    {32, 34.5, 30.5, 8.042, 6.31, -1, 35, 35.9, -1, 25.2, 27.4, -1, 1.4, -1, 4.1, 14.4},
    {36, 39.5, 34.5, 10.179, 7.99, -1, 39.3, 40.4, -1, 28.4, 30.9, -1, 1.6, -1, 4.6, 16.2},
    {40, 43.5, 38.5, 12.566, 9.87, -1, 43.7, 44.8, -1, 31.6, 34.3, -1, 1.8, -1, 5.2, 18},
    {50, 53.5, 48.5, 19.635, 15.413, -1, 54.7, 56.1, -1, 39.5, 42.9, -1, 2.3, -1, 6.5, 22.5},
};

// Both angle lists must stay in ascending order, because SnapAngle stops at the first entry above
// the angle.
const double kIncreaseAngles[3] = {90, 135, 180};
const double kDecreaseAngles[2] = {45, 90};

// Rounds through the decimal text, so a product written 54.65 becomes 54.7 even if its binary
// value lies slightly below the half.
double Round(double value, int decimals) { return CQORString::FormatDoublePrev(value, decimals); }

// Lengths are computed as d·x/10 in this order, as the tables were: 14·0.75/10
// is the double written 1.05 (1.1 with one decimal), 1.4·0.75 is not.

}  // namespace

// The large-mandrel bend comes before the ordinary 90° bend; both are doubles, so swapped
// arguments would compile unnoticed.
void CSteelStandAddDec::InitParam(double hook90, double hook135, double hook180, double bend45, double bend90Large,
                                  double bend90) {
  m_dHook90 = hook90;
  m_dHook135 = hook135;
  m_dHook180 = hook180;
  m_dBend45 = bend45;
  m_dBend90Large = bend90Large;
  m_dBend90 = bend90;
}

void CSteelProperty::InitParam(double diameter, double outer, double inner, double area, double weight) {
  m_dDiameter = diameter;
  m_dOuter = outer;
  m_dInner = inner;
  m_dArea = area;
  m_dWeight = weight;
}

// The numeric settings have no initial values in the class, so InitParam must run before any query
// reads them.
CQORSteelPropInfo::CQORSteelPropInfo() {
  InitParam();
  InitSteelProperty(m_table);
}

CQORSteelPropInfo::~CQORSteelPropInfo() { m_table.RemoveAll(); }

// By default snapping is off, values come from the table, and weights and coefficients are
// rounded.
void CQORSteelPropInfo::InitParam() {
  m_nIncreaseSnap = 0;
  m_nDecreaseSnap = 0;
  m_nIncreaseSnapMode = 1;
  m_nDecreaseSnapMode = 1;
  m_dStraightBelow135 = 7.0;
  m_dStraightFrom135 = 4.0;
  m_nRoundWeight = 1;
  m_nUseFormula = 0;
  m_nRoundCoefficient = 1;
  // Mandrel diameters and link factors are multiples of the bar diameter, one for each grade index
  // 0 to 3.
  const double bend90[4] = {2.5, 5, 5, 5}, bend[4] = {20, 20, 20, 20}, hook[4] = {2.5, 4, 5, 5};
  const double link2[4] = {25, 30, 40, 45};
  for (int i = 0; i < 4; ++i) {
    m_dBend90Mandrel[i] = bend90[i];
    m_dBendMandrel[i] = bend[i];
    m_dHookMandrel[i] = hook[i];
    m_dLinkFactorKind2[i] = link2[i];
  }
  m_dHookStraight[0] = 10;
  m_dHookStraight[1] = 5;
  m_dHookStraight[2] = 3;
  m_nLinkBasis = 0;
  m_dLinkFactor[0] = 10;
  m_dLinkFactor[1] = 5;
}

// Appends the rows without emptying the table first, so a second call on the same array would
// double them. Row order is kept, and GetSteelRadioList relies on it being ascending.
void CQORSteelPropInfo::InitSteelProperty(CArray<CSteelProperty>& table) const {
  for (const auto& r : kTable) {
    CSteelProperty p;
    p.InitParam(r[0], r[1], r[2], r[3], r[4]);
    // Column 15 is passed before column 13 or 14 to match the parameter order. A -1 marks a case
    // without a table value; grade index 3 has just the large-mandrel bend.
    p.m_grade[0].InitParam(r[5], r[8], r[11], -1, r[15], r[13]);
    p.m_grade[1].InitParam(r[6], r[9], -1, r[12], r[15], r[14]);
    p.m_grade[2].InitParam(r[7], r[10], -1, r[12], r[15], r[14]);
    p.m_grade[3].InitParam(-1, -1, -1, -1, r[15], -1);
    table.Add(p);
  }
}

// The result points into m_table, so it must not be kept across a change of that array. Null means
// that no row matches.
const CSteelProperty* CQORSteelPropInfo::GetProperty(int diameter) const {
  for (const auto& p : m_table)
    if (std::fabs(p.m_dDiameter - diameter) < 0.01) return &p;
  return nullptr;
}

const CSteelProperty* CQORSteelPropInfo::FindExact(int diameter) const {
  for (const auto& p : m_table)
    if (p.m_dDiameter == diameter) return &p;
  return nullptr;
}

BOOL CQORSteelPropInfo::IsStandRadio(int diameter) const { return FindExact(diameter) ? TRUE : FALSE; }

// A diameter without a row gives 0, which also turns a link length based on it into 0.
double CQORSteelPropInfo::GetOutRadio(int diameter) const {
  const CSteelProperty* p = FindExact(diameter);
  return p ? p->m_dOuter : 0;
}

double CQORSteelPropInfo::GetIntRadio(int diameter) const {
  const CSteelProperty* p = FindExact(diameter);
  return p ? p->m_dInner : 0;
}

// The formula accepts any diameter, while the table path leaves 0 for one without a row. For 20 mm
// the formula gives 2.466, rounded to the table's 2.47.
double CQORSteelPropInfo::GetDensity(int diameter) {
  double weight = 0;
  if (m_nUseFormula != 0) {
    weight = diameter * 61.6537558249375 * diameter / 10000;
  } else if (const CSteelProperty* p = GetProperty(diameter)) {
    weight = p->m_dWeight;
  }
  // Thinner bars keep their third decimal: 12 mm stays 0.888, while 50 mm goes from 15.413 to
  // 15.41.
  if (m_nRoundWeight != 0 && diameter >= 15) weight = Round(weight, 2);
  return weight;
}

// Replaces the contents of the list with the table diameters in the grade's range and returns
// their count. Grade index 0 gets 8 to 20 mm, which is 8 entries; an unknown grade gets 6 to 40
// mm.
int CQORSteelPropInfo::GetSteelRadioList(CArray<int, int>& diameters, int grade) {
  diameters.RemoveAll();
  double low = 6, high = 40;
  if (grade == 0) {
    low = 8;
    high = 20;
  } else if (grade == 1 || grade == 2) {
    high = 50;
  } else if (grade == 3) {
    low = 8;
  }
  for (const auto& p : m_table) {
    if (p.m_dDiameter < low - 0.2) continue;
    // Stopping here is right only while the rows are sorted by diameter.
    if (p.m_dDiameter > high + 0.2) break;
    diameters.Add(static_cast<int>(p.m_dDiameter));
  }
  return diameters.GetSize();
}

// Replaces a non-standard angle by a standard one as the snap mode says;
// *keep tells whether the mode left the angle as it was.
double CQORSteelPropInfo::SnapAngle(double theta, const double* standard, int count, int snapOn, int mode,
                                    bool* keep) const {
  *keep = false;
  if (snapOn == 0) return theta;
  for (int i = 0; i < count; ++i)
    if (theta == standard[i]) return theta;
  // An angle below the first standard one has both bounds there, so a 30° bend snaps to 45° in
  // every snapping mode. The angle must not exceed the last standard one, which the public callers
  // check.
  double lower = standard[0], upper = standard[0];
  if (theta > standard[0]) {
    for (int i = 0; i < count; ++i) {
      if (standard[i] < theta) lower = standard[i];
      if (standard[i] > theta) {
        upper = standard[i];
        break;
      }
    }
  }
  switch (mode) {
    case 0:
    case 3:
      return lower;
    case 1:
      // A tie goes down: 112.5° becomes 90°, while 120° is nearer to 135°.
      return theta - lower <= upper - theta ? lower : upper;
    case 2:
    case 4:
      return upper;
    // Any other mode returns the angle unchanged. The flag matters to GetIncreaseByGrid, which
    // then gives 0; the formula and the bend decreases go on with the angle.
    default:
      *keep = true;
      return theta;
  }
}

double CQORSteelPropInfo::GetIncrease(int grade, int diameter, double angle, double* arcLength,
                                      double* straightLength) const {
  double theta = std::fabs(angle);
  // Returns before the out values are touched, so the caller's earlier contents remain. The sign
  // was dropped above, so -90 counts as 90.
  if (theta < 90 || theta > 180) return 0;
  bool keep = false;
  theta = SnapAngle(theta, kIncreaseAngles, 3, m_nIncreaseSnap, m_nIncreaseSnapMode, &keep);
  if (m_nUseFormula != 0) return GetIncreaseByFormula(grade, diameter, theta, arcLength, straightLength);
  return GetIncreaseByGrid(grade, diameter, theta, arcLength, straightLength);
}

double CQORSteelPropInfo::GetIncreaseByFormula(int grade, int diameter, double angle, double* arcLength,
                                               double* straightLength) const {
  const double k = grade >= 0 && grade <= 3 ? m_dHookMandrel[grade] : 0;
  // Radius of the bar's centre line in diameters: half the mandrel plus half the bar. Mandrel
  // factor 4 gives 2.5.
  const double r = k / 2 + 0.5;
  double straight;
  if (angle == 90)
    straight = m_dHookStraight[0];
  else if (angle == 135)
    straight = m_dHookStraight[1];
  else if (angle == 180)
    straight = m_dHookStraight[2];
  else
    straight = angle < 135 ? m_dStraightBelow135 : m_dStraightFrom135;
  const double arc = angle * kPi / 180 * r;
  if (arcLength) *arcLength = diameter * arc / 10;
  if (straightLength) *straightLength = diameter * straight / 10;
  // Arc plus straight end, less the distance from the bend's start to the bar's outer face. For
  // grade index 1 at 90° this is 3.927 + 10 - 3 = 10.927.
  double c = arc + straight - (r + 0.5);
  // Rounding before scaling changes results: 10.927 becomes 10.93, which for 50 mm gives 54.65 and
  // then 54.7. Unrounded it would give 54.6.
  if (m_nRoundCoefficient != 0) c = Round(c, 2);
  return Round(diameter * c / 10, 1);
}

double CQORSteelPropInfo::GetIncreaseByGrid(int grade, int diameter, double angle, double* arcLength,
                                            double* straightLength) const {
  const CSteelProperty* p = GetProperty(diameter);
  if (!p) return 0;
  bool keep = false;
  // GetIncrease has already snapped the angle, and a standard angle passes through unchanged. The
  // repeat is needed to learn whether the mode kept a non-standard one.
  const double theta = SnapAngle(std::fabs(angle), kIncreaseAngles, 3, m_nIncreaseSnap, m_nIncreaseSnapMode, &keep);
  auto setOut = [&](double arc, double straight) {
    if (arcLength) *arcLength = arc;
    if (straightLength) *straightLength = straight;
  };
  const int standard = theta == 90 ? 0 : theta == 135 ? 1 : theta == 180 ? 2 : -1;
  if (standard >= 0) {
    // Arc radii 1.75, 2.5 and 3 (times d) for the grade indexes 0 to 2.
    const double radius[3] = {1.75, 2.5, 3.0};
    const double sweep[3] = {kPi / 2, 3 * kPi / 4, kPi};
    const double straight[3] = {10, 5, 3};
    if (grade < 0 || grade > 2 || (standard == 2 && grade != 0)) {
      setOut(0, 0);
      return 0;
    }
    // The lengths are computed even where the table holds no increase: grade index 0 at 22 mm and
    // 90° returns -1 but still sets a straight length of 22.
    setOut(diameter * (radius[grade] * sweep[standard]) / 10, diameter * straight[standard] / 10);
    const CSteelStandAddDec& g = p->m_grade[grade];
    return standard == 0 ? g.m_dHook90 : standard == 1 ? g.m_dHook135 : g.m_dHook180;
  }
  if (m_nIncreaseSnap != 0 && keep) {
    setOut(0, 0);
    return 0;
  }
  double straight = theta <= 135 ? m_dStraightBelow135 : m_dStraightFrom135;
  const double t = theta * kPi / 180;
  double arc = 0, c = 0;
  // Each constant subtracted is the arc radius plus 0.5, as in the formula path. Grade index 0 at
  // 120° gives 7 + 3.665 - 2.25, rounded to 8.42, and 16.8 for 20 mm.
  switch (grade) {
    case 0:
      arc = 1.75 * t;
      c = straight + arc - 2.25;
      break;
    case 1:
      arc = 2.5 * t;
      c = straight + arc - 3.0;
      break;
    case 2:
      arc = 3.0 * t;
      c = straight + arc - 3.5;
      break;
    // Arc and increase stay 0 for this grade, but the straight length is still reported.
    case 3:
      break;
    default:
      straight = 0;
      break;
  }
  if (m_nRoundCoefficient != 0) {
    straight = Round(straight, 2);
    arc = Round(arc, 2);
    c = Round(c, 2);
  }
  // Unlike the standard angles and the formula path, these lengths are rounded to one decimal.
  setOut(Round(diameter * arc / 10, 1), Round(diameter * straight / 10, 1));
  return Round(diameter * c / 10, 1);
}

double CQORSteelPropInfo::GetDecrease(int grade, int diameter, double angle, int largeMandrel) const {
  double theta = std::fabs(angle);
  // A straight bar (0°) and angles above 90° have no decrease; 90° itself does.
  if (theta <= 0 || theta > 90) return 0;
  bool keep = false;
  theta = SnapAngle(theta, kDecreaseAngles, 2, m_nDecreaseSnap, m_nDecreaseSnapMode, &keep);
  if (m_nUseFormula != 0) return GetDecreaseByFormula(grade, diameter, theta, largeMandrel);
  return GetDecreaseByGrid(grade, diameter, theta, largeMandrel);
}

double CQORSteelPropInfo::GetDecreaseByFormula(int grade, int diameter, double angle, int largeMandrel) const {
  double k = 0;
  // The small mandrel applies to an exact 90° without the large-mandrel flag; other cases use the
  // large one. An unknown grade gets 0.
  if (grade >= 0 && grade <= 3) k = angle == 90 && largeMandrel == 0 ? m_dBend90Mandrel[grade] : m_dBendMandrel[grade];
  const double r = k / 2 + 0.5;
  const double t = std::fabs(angle * kPi / 180);
  // The two tangents to the corner are longer than the arc, so the difference is negative and its
  // size is taken. With r = 3 at 90°: 4.712 - 6 gives 1.29, and 2.6 for 20 mm.
  double c = std::fabs(t * r - 2 * r * std::tan(t / 2));
  if (m_nRoundCoefficient != 0) c = Round(c, 2);
  return Round(diameter * c / 10, 1);
}

double CQORSteelPropInfo::GetDecreaseByGrid(int grade, int diameter, double angle, int largeMandrel) const {
  const CSteelProperty* p = GetProperty(diameter);
  if (!p) return 0;
  if (angle == 45 || angle == 90) {
    if (grade < 0 || grade > 3) return 0;
    const CSteelStandAddDec& g = p->m_grade[grade];
    // A -1 from the table is returned as it is, for instance for grade index 0 at 45°, so callers
    // must check for it before adding lengths.
    if (angle == 45) return g.m_dBend45;
    return largeMandrel != 0 ? g.m_dBend90Large : g.m_dBend90;
  }
  const double t = angle * kPi / 180;
  // Fixed to a mandrel of 20 diameters (radius 10.5), so grade and largeMandrel have no effect
  // here. At 60° the coefficient is 1.13, which gives 2.3 for 20 mm.
  double c = 21 * std::tan(t / 2) - 10.5 * t;
  if (m_nRoundCoefficient != 0) c = Round(c, 2);
  return Round(diameter * c / 10, 1);
}

// Multiplies a factor chosen by kind with a diameter chosen by grade and basis setting. Grade
// index 2, 25 mm and kind 2 give 40 · 25 / 10 = 100.
double CQORSteelPropInfo::GetSteelLink(int grade, int diameter, int kind) const {
  double factor = 5;
  if (kind == 0)
    factor = m_dLinkFactor[0];
  else if (kind == 2)
    factor = grade >= 0 && grade <= 3 ? m_dLinkFactorKind2[grade] : 0;
  else
    factor = m_dLinkFactor[1];
  double basis = 1;  // an unknown basis setting leaves the factor unscaled
  // This grade uses the outer diameter whatever the basis setting: 20 mm with kind 0 gives 10 · 22
  // / 10 = 22.
  if (grade == 0) {
    basis = GetOutRadio(diameter);
  } else if (m_nLinkBasis == 0) {
    basis = diameter;
  } else if (m_nLinkBasis == 1) {
    basis = GetOutRadio(diameter);
  } else if (m_nLinkBasis == 2) {
    basis = GetIntRadio(diameter);
  }
  return factor * basis / 10;
}
