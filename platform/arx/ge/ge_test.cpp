#include <gtest/gtest.h>

#include <cmath>

#include "arx/ge/ge.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(GeMatrix, CompositionsAndInverses) {
  const AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(5, -2, 1)) *
                         AcGeMatrix3d::rotation(kPi / 3, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0)) *
                         AcGeMatrix3d::scaling(2.5);
  const AcGePoint3d p(3, 4, 5);
  EXPECT_TRUE((m.inverse() * (m * p)).isEqualTo(p, AcGeTol(1e-9, 1e-9)));
  EXPECT_TRUE(m.isUniScaledOrtho());
  EXPECT_NEAR(m.scale(), 2.5, 1e-12);
  EXPECT_FALSE(AcGeMatrix3d::scaling(AcGeScale3d(1, 2, 1)).isUniScaledOrtho());
  // Rotation keeps its centre.
  EXPECT_TRUE((AcGeMatrix3d::rotation(1.0, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0)) * AcGePoint3d(1, 1, 0))
                  .isEqualTo(AcGePoint3d(1, 1, 0)));
  // Mirror in the y axis plane.
  const AcGeMatrix3d mirror = AcGeMatrix3d::mirroring(AcGePlane(AcGePoint3d(2, 0, 0), AcGeVector3d::kXAxis));
  EXPECT_TRUE((mirror * AcGePoint3d(3, 7, 1)).isEqualTo(AcGePoint3d(1, 7, 1)));
  EXPECT_LT(mirror.det(), 0);
}

TEST(GeMatrix, ArbitraryAxisRuleAndAlignment) {
  // The drawing format's arbitrary axis: for the world z normal the x axis
  // stays; for (0,0,-1) it turns to -x.
  EXPECT_TRUE(acgeArbitraryXAxis(AcGeVector3d::kZAxis).isEqualTo(AcGeVector3d::kXAxis));
  EXPECT_TRUE(acgeArbitraryXAxis(AcGeVector3d(0, 0, -1)).isEqualTo(AcGeVector3d(-1, 0, 0)));
  const AcGeVector3d n = AcGeVector3d(1, 1, 1).normal();
  const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(n);
  EXPECT_TRUE((toWorld * AcGeVector3d::kZAxis).isEqualTo(n, AcGeTol(1e-12, 1e-12)));
  EXPECT_TRUE((AcGeMatrix3d::worldToPlane(n) * toWorld).isEqualTo(AcGeMatrix3d::kIdentity, AcGeTol(1e-12, 1e-12)));
  const AcGeMatrix3d align =
      AcGeMatrix3d::alignCoordSys(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis,
                                  AcGeVector3d::kZAxis, AcGePoint3d(10, 0, 0), AcGeVector3d::kYAxis,
                                  -AcGeVector3d::kXAxis, AcGeVector3d::kZAxis);
  EXPECT_TRUE((align * AcGePoint3d(1, 0, 0)).isEqualTo(AcGePoint3d(10, 1, 0)));
}

TEST(GeVector, AnglesAndArrays) {
  EXPECT_NEAR(AcGeVector3d::kXAxis.angleTo(AcGeVector3d(0, -1, 0), AcGeVector3d::kZAxis), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(AcGeVector2d(-1, 0).angle(), kPi, 1e-12);
  AcGePoint3dArray pts;
  pts.append(AcGePoint3d(1, 2, 3));
  pts.append(AcGePoint3d(4, 5, 6));
  EXPECT_EQ(pts.length(), 2);
  EXPECT_TRUE(pts.contains(AcGePoint3d(4, 5, 6)));
  pts.removeAt(0);
  EXPECT_EQ(pts.first(), AcGePoint3d(4, 5, 6));
}

}  // namespace
