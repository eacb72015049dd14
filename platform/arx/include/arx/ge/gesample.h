// Points along curves, for whoever draws them or fills what they enclose
// (the plot's renderer, hatch boundaries). Every sampler keeps each chord
// within a tolerance of its curve. Not part of the platform's interface.
#pragma once

#include "arx/ge/gearrays.h"

// The number of chords (at least 1, at most 4096) that follow an arc of
// that radius through that angle (radians, either sign) within tolerance.
int qorArcChordCount(double radius, double sweep, double tolerance);

// Appends the points of the arc that a polyline's bulge (tan of a quarter
// of the included angle, positive counter-clockwise) draws from p0 to p1:
// the inner points and p1, not p0. A bulge of 0 appends p1 alone.
void qorSampleBulge(const AcGePoint2d& p0, const AcGePoint2d& p1, double bulge, double tolerance,
                    AcGePoint2dArray& points);

// Appends points along the curve from its first to its last valid
// parameter, dense enough that no chord strays more than tolerance from
// the curve. weights may be empty (not rational). Knots that do not fit
// the degree and control points (the count must be controls + degree + 1,
// non-decreasing) are replaced by clamped uniform ones. With fewer control
// points than degree + 1 the control points themselves are appended.
void qorSampleNurbs(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& controlPoints,
                    const AcGeDoubleArray& weights, double tolerance, AcGePoint3dArray& points);
