// Geometry shared by the entity classes (internal).
#pragma once

#include <cmath>

#include "arx/ge/ge.h"

namespace qor::db {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

inline bool isWorldZ(const AcGeVector3d& n) { return n.x == 0.0 && n.y == 0.0 && n.z > 0.0; }

// Object coordinates of an entity with normal n to world, and back.
inline AcGePoint3d ocsToWcs(const AcGePoint3d& p, const AcGeVector3d& n) {
  return isWorldZ(n) ? p : AcGeMatrix3d::planeToWorld(n) * p;
}
inline AcGePoint3d wcsToOcs(const AcGePoint3d& p, const AcGeVector3d& n) {
  return isWorldZ(n) ? p : AcGeMatrix3d::worldToPlane(n) * p;
}
inline AcGeVector3d ocsToWcs(const AcGeVector3d& v, const AcGeVector3d& n) {
  return isWorldZ(n) ? v : AcGeMatrix3d::planeToWorld(n) * v;
}
inline AcGeVector3d wcsToOcs(const AcGeVector3d& v, const AcGeVector3d& n) {
  return isWorldZ(n) ? v : AcGeMatrix3d::worldToPlane(n) * v;
}

inline double normalizeAngle(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

// The linear part's determinant (sign tells a mirror).
inline double linearDet(const AcGeMatrix3d& m) {
  const auto& e = m.entry;
  return e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) - e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
         e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
}

// The image of a planar entity's normal: the cofactor transform keeps it
// perpendicular to the transformed plane; a mirror keeps its side.
inline AcGeVector3d transformNormal(const AcGeMatrix3d& m, const AcGeVector3d& n) {
  const AcGeVector3d x = acgeArbitraryXAxis(n);
  const AcGeVector3d y = n.crossProduct(x);
  AcGeVector3d nn = (m * x).crossProduct(m * y);
  if (linearDet(m) < 0) nn = -nn;
  if (nn.isZeroLength()) return n;
  return nn.normal();
}

// Extents of an arc of a circle (centre, radius, normal, angles in the
// object coordinates of the normal), added to ext.
void addArcExtents(class ::AcDbExtents& ext, const AcGePoint3d& centerWcs, double radius, const AcGeVector3d& normal,
                   double startAngle, double endAngle);

}  // namespace qor::db
