// Plane geometry on points and extents boxes, angle arithmetic, number
// texts and small text tests that every command of the module shares. An
// extents box is a pair of points, minimum then maximum. All operations are
// static; the class has no state.
//
// Pi is 3.1415926535 and a full turn 6.283185307 here, not the more precise
// values: the frame commands compare results made with these constants.
#pragma once

#include "afx/cstring.h"
#include "arx/ge/ge.h"

class CKWTGeom {
 public:
  virtual ~CKWTGeom();

  static constexpr double kPi = 3.1415926535;
  static constexpr double kTwoPi = 6.283185307;

  static double DegreeToRadian(double degrees);
  // "%.7f", then trailing "0" and then trailing "." removed (2.5000000 gives
  // 2.5, 3.0000000 gives 3).
  static CString GetDoubleString(double value);
  // |n| decimals; with n below 0 the text is trimmed as GetDoubleString does.
  static CString GetNumberString(double value, int n);

  static double GetExtentsHeight(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint);
  static double GetExtentsWidth(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint);
  static AcGePoint3d GetMidPoint(const AcGePoint3d& p, const AcGePoint3d& q);
  static AcGePoint3d GetExtentsCenter(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint);
  // TRUE when tolerance > |a - b|: a tolerance of 0 never matches.
  static BOOL IsEqual(double a, double b, double tolerance);

  static void CopyPoint(AcGePoint3d& out, const AcGePoint3d& point);
  // Into [0, period): 2 pi (6.283185307) for radians, 360 for degrees.
  static double NormalizeAngle(double angle, BOOL radians);
  static double GetLineAngle(const AcGePoint3d& p, const AcGePoint3d& q);
  // value * 2 truncated toward zero, then * 0.5.
  static double TruncateToHalf(double value);
  // Makes point horizontal or vertical to base, whichever it is closer to.
  static void OrthoSnap(const AcGePoint3d& base, AcGePoint3d& point);
  // horizontal, vertical: -1 minimum, 0 middle, 1 maximum; any other code
  // leaves that coordinate 0. z is 0.
  static AcGePoint3d GetExtentsPoint(const AcGePoint3d& minPoint, const AcGePoint3d& maxPoint, int horizontal,
                                     int vertical);
  // 5, 6, 7, 8 for an angle within 1e-5 of 0, a quarter, a half and three
  // quarters of a turn; otherwise the quadrant 1 to 4.
  static int GetAngleQuadrant(double angle, BOOL radians);
  // chord * 0.5 / sin(angle / 2), the angle in degrees; 0 when the sine is 0.
  static double GetArcRadius(double chord, double angleDegrees);
  // Tokens separated by blank, ",", ";", TAB and line feed (empty tokens
  // skipped); the list is emptied first. A text of 10000 characters or more
  // is cut to its first 9999. Answers the count.
  static int SplitText(CStringArray& tokens, const CString& text);
  // Places where part occurs, overlapping ones counted. -1 for an empty
  // part; with no occurrence 0 when the text has anything but blanks, else -1.
  static int CountText(const CString& text, const CString& part);
  static double RotateX(double a, double b, double c, double d);
  static double RotateY(double a, double b, double c, double d);
  // whole: equal, else contained; caseSensitive 0 compares upper-cased.
  static BOOL MatchText(const CString& text, const CString& pattern, BOOL whole, BOOL caseSensitive);
  static BOOL IsNumberText(const CString& text, BOOL trim, BOOL allowPoint, BOOL allowNegative, BOOL emptyValue);
  // Removes trailing characters other than digits, "." and ")" and leading
  // ones other than digits, ".", "+", "-" and "("; TRUE when nothing was
  // removed.
  static BOOL CleanNumberText(CString& text);
  // Moves point away from fromPoint along their line by distance (x and y).
  static void ExtendPoint(AcGePoint3d& point, const AcGePoint3d& fromPoint, double distance);
  static void SortValues(AcGeDoubleArray& values, BOOL ascending);
};

// The 2D midpoint of two points.
AcGePoint2d GetMidPoint2d(const AcGePoint2d& p, const AcGePoint2d& q);
