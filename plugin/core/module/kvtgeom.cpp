/*
 * Implements the stateless geometry, angle, number-text and text-search helpers that the module's
 * commands share. Points and values come in as arguments and results go back by value, except
 * where a reference argument is changed in place. Angle work rests on the header's shortened kPi
 * and kTwoPi, and GetAngleQuadrant relies on NormalizeAngle having brought the angle into one turn
 * first.
 */
#include "kvtgeom.h"

#include <cmath>
#include <cstdlib>

#include "afx/crt.h"
#include "profile/commandprofile.h"
#include "settings/regeditbase.h"

CKWTGeom::~CKWTGeom() = default;

double CKWTGeom::DegreeToRadian(double degrees) { return degrees / 180.0 * kPi; }

CString CKWTGeom::GetDoubleString(double value) { return CQORRegeditBase::FormatRealText(value); }

CString CKWTGeom::GetNumberString(double value, int n) {
  CString text = QORFormatFixed(value, std::abs(n));
  // Without a point the zeros belong to the whole number, and trimming would turn 10 into 1. With
  // one, 10.00 becomes "10." and then 10, since the point stops the first trim.
  if (n < 0 && text.Find(L'.') >= 0) {
    text.TrimRight(L'0');
    text.TrimRight(L'.');
  }
  return text;
}

double CKWTGeom::GetExtentsHeight(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint) {
  return maxPoint.y - minPoint.y;
}

double CKWTGeom::GetExtentsWidth(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint) {
  return maxPoint.x - minPoint.x;
}

AcGePoint3d CKWTGeom::GetMidPoint(const AcGePoint3d& p, const AcGePoint3d& q) {
  return AcGePoint3d((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2);
}

AcGePoint3d CKWTGeom::GetExtentsCenter(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint) {
  return GetMidPoint(minPoint, maxPoint);
}

BOOL CKWTGeom::IsEqual(double a, double b, double tolerance) { return tolerance > std::fabs(a - b); }

void CKWTGeom::CopyPoint(AcGePoint3d& out, const AcGePoint3d& point) {
  out.x = point.x;
  out.y = point.y;
  out.z = point.z;
}

double CKWTGeom::NormalizeAngle(double angle, BOOL radians) {
  // An infinite or NaN angle comes back unchanged. fmod keeps the sign, so -30 degrees stays -30
  // and the first loop makes it 330. A tiny negative angle can round up to the full period when
  // that is added; the second loop then brings it to 0.
  const double period = radians ? kTwoPi : 360.0;
  if (!std::isfinite(angle)) return angle;
  // fmod first, so that a huge angle cannot keep the loops below spinning.
  angle = std::fmod(angle, period);
  while (angle < 0) angle += period;
  while (angle >= period) angle -= period;
  return angle;
}

double CKWTGeom::GetLineAngle(const AcGePoint3d& p, const AcGePoint3d& q) {
  const double d = std::hypot(q.x - p.x, q.y - p.y, q.z - p.z);
  // asin covers only the right half, -kPi/2 to kPi/2; a line that does not run to the right is
  // mirrored by kPi - a. The result is not normalized: from the origin, (1, -1) gives about -0.785
  // and (-1, -1) about 3.927.
  const double a = std::asin((q.y - p.y) / d);
  return q.x - p.x > 0 ? a : kPi - a;
}

double CKWTGeom::TruncateToHalf(double value) { return std::trunc(value * 2) * 0.5; }

void CKWTGeom::OrthoSnap(const AcGePoint3d& base, AcGePoint3d& point) {
  // On a tie the else branch wins and the point goes vertical to base. z is left alone.
  if (std::fabs(point.x - base.x) > std::fabs(point.y - base.y)) {
    point.y = base.y;
  } else {
    point.x = base.x;
  }
}

AcGePoint3d CKWTGeom::GetExtentsPoint(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint, int horizontal,
                                      int vertical) {
  auto pick = [](double low, double high, int code) {
    switch (code) {
      case -1: return low;
      case 0: return (low + high) / 2;
      case 1: return high;
      default: return 0.0;
    }
  };
  return AcGePoint3d(pick(minPoint.x, maxPoint.x, horizontal), pick(minPoint.y, maxPoint.y, vertical), 0.0);
}

int CKWTGeom::GetAngleQuadrant(double angle, BOOL radians) {
  const double turn = radians ? kTwoPi : 360.0;
  angle = NormalizeAngle(angle, radians);
  constexpr double kNear = 1e-5;
  for (int quarter = 0; quarter < 4; ++quarter) {
    // The axis directions are tested before the quadrants, because 90.000001 would otherwise count
    // as quadrant 2. The tolerance is in the unit of the angle, degrees or radians.
    if (std::fabs(angle - turn * quarter / 4) < kNear) return 5 + quarter;
  }
  // An angle just below a full turn lies within reach of 0 as well.
  if (std::fabs(angle - turn) < kNear) return 5;
  // The normalized angle is below a full turn, so the quotient stays below 4: 200 degrees gives
  // 200 / 90 = 2.2, cut to 2, quadrant 3.
  return 1 + static_cast<int>(angle / (turn / 4));
}

double CKWTGeom::GetArcRadius(double chord, double angleDegrees) {
  const double s = std::sin(DegreeToRadian(angleDegrees) / 2);
  // Only an exact 0 is caught, as angle 0 gives; it avoids the division by zero.
  if (s == 0) return 0;
  return chord * 0.5 / s;
}

int CKWTGeom::SplitText(CStringArray& tokens, const CString& textIn) {
  constexpr int kBuffer = 10000;
  tokens.RemoveAll();
  const CString text = textIn.GetLength() >= kBuffer ? textIn.Left(kBuffer - 1) : textIn;
  CString token;
  // The loop runs one step past the end, where a blank stands in as a separator, so that the last
  // token is added too.
  for (int i = 0; i <= text.GetLength(); ++i) {
    const wchar_t ch = i < text.GetLength() ? text.GetAt(i) : L' ';
    if (ch == L' ' || ch == L',' || ch == L';' || ch == L'\t' || ch == L'\n') {
      if (!token.IsEmpty()) tokens.Add(token);
      token.Empty();
    } else {
      token += ch;
    }
  }
  return tokens.GetSize();
}

int CKWTGeom::CountText(const CString& text, const CString& part) {
  if (part.IsEmpty()) return -1;
  int count = 0;
  // The search goes on one character after the last hit, not after its end, which counts overlaps:
  // "aa" in "aaaa" is found at 0, 1 and 2.
  for (int at = text.Find(part.wc_str()); at >= 0; at = text.Find(part.wc_str(), at + 1)) ++count;
  if (count > 0) return count;
  CString rest = text;
  rest.Trim(L' ');
  return rest.IsEmpty() ? -1 : 0;
}

// RotateX and RotateY are the real and imaginary parts of (b + ai)(d + ci). With one pair a sine
// and cosine and the other a point's y and x, they give the turned point. For 1, 2, 3, 4 they give
// 5 and 10.
double CKWTGeom::RotateX(double a, double b, double c, double d) { return b * d - a * c; }

double CKWTGeom::RotateY(double a, double b, double c, double d) { return b * c + a * d; }

BOOL CKWTGeom::MatchText(const CString& textIn, const CString& patternIn, BOOL whole, BOOL caseSensitive) {
  CString text = textIn;
  CString pattern = patternIn;
  if (!caseSensitive) {
    text.MakeUpper();
    pattern.MakeUpper();
  }
  if (whole) return text == pattern;
  return text.Find(pattern.wc_str()) >= 0;
}

BOOL CKWTGeom::IsNumberText(const CString& textIn, BOOL trim, BOOL allowPoint, BOOL allowNegative,
                            BOOL emptyValue) {
  CString text = textIn;
  if (trim) text.Trim(L' ');
  if (text.IsEmpty()) return emptyValue;
  bool pointSeen = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t ch = text.GetAt(i);
    if (ch >= L'0' && ch <= L'9') continue;
    if (ch == L'.' && allowPoint && !pointSeen) {
      pointSeen = true;
      continue;
    }
    // A sign counts only as the first character. A plus passes whatever allowNegative says; a
    // minus is judged after the loop.
    if ((ch == L'+' || ch == L'-') && i == 0) continue;
    return FALSE;
  }
  if (text.GetAt(0) == L'-' && !allowNegative) return FALSE;
  return TRUE;
}

BOOL CKWTGeom::CleanNumberText(CString& text) {
  auto digit = [](wchar_t ch) { return ch >= L'0' && ch <= L'9'; };
  const int before = text.GetLength();
  // The two ends keep different characters: a closing bracket may end a number, while a sign or an
  // opening bracket may only begin one. Both loops stop on an empty text.
  while (!text.IsEmpty()) {
    const wchar_t ch = text.GetAt(text.GetLength() - 1);
    if (digit(ch) || ch == L'.' || ch == L')') break;
    text = text.Left(text.GetLength() - 1);
  }
  while (!text.IsEmpty()) {
    const wchar_t ch = text.GetAt(0);
    if (digit(ch) || ch == L'.' || ch == L'+' || ch == L'-' || ch == L'(') break;
    text = text.Mid(1);
  }
  return text.GetLength() == before;
}

void CKWTGeom::ExtendPoint(AcGePoint3d& point, const AcGePoint3d& fromPoint, double distance) {
  const double dx = point.x - fromPoint.x;
  const double dy = point.y - fromPoint.y;
  const double length = std::hypot(dx, dy);
  // Coinciding points give no direction, so the point stays where it is.
  if (length == 0) return;
  // The unit vector is scaled by distance: (3, 4) seen from (0, 0) and moved by 5 becomes (6, 8).
  // A negative distance moves the point toward fromPoint.
  point.x += dx / length * distance;
  point.y += dy / length * distance;
}

void CKWTGeom::SortValues(AcGeDoubleArray& values, BOOL ascending) {
  const int n = values.length();
  // After each outer pass position i holds its final value. The bound i + 1 < n leaves empty and
  // one-element arrays untouched, and equal values are not swapped.
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const bool swap = ascending ? values[j] < values[i] : values[j] > values[i];
      if (swap) std::swap(values[i], values[j]);
    }
  }
}

AcGePoint2d GetMidPoint2d(const AcGePoint2d& p, const AcGePoint2d& q) {
  return AcGePoint2d((p.x + q.x) / 2, (p.y + q.y) / 2);
}
