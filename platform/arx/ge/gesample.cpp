#include "arx/ge/gesample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Nurbs {
  int p = 3;
  std::vector<double> u;
  std::vector<double> x, y, z, w;  // homogeneous control points
  size_t n = 0;                      // control point count

  // The span index k with u[k] <= t < u[k+1] within [p, n).
  size_t span(double t) const {
    size_t lo = static_cast<size_t>(p), hi = n;  // u[p] .. u[n]
    if (t >= u[n]) return n - 1;
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      if (t < u[mid]) hi = mid;
      else lo = mid;
    }
    return lo;
  }

  // de Boor's algorithm on homogeneous coordinates.
  AcGePoint3d eval(double t) const {
    const size_t k = span(t);
    double dx[16], dy[16], dz[16], dw[16];
    for (int j = 0; j <= p; ++j) {
      const size_t i = k - static_cast<size_t>(p) + static_cast<size_t>(j);
      dx[j] = x[i];
      dy[j] = y[i];
      dz[j] = z[i];
      dw[j] = w[i];
    }
    for (int r = 1; r <= p; ++r) {
      for (int j = p; j >= r; --j) {
        const size_t i = k - static_cast<size_t>(p) + static_cast<size_t>(j);
        const double den = u[i + static_cast<size_t>(p) + 1 - static_cast<size_t>(r)] - u[i];
        const double a = den > 0 ? (t - u[i]) / den : 0.0;
        dx[j] = (1 - a) * dx[j - 1] + a * dx[j];
        dy[j] = (1 - a) * dy[j - 1] + a * dy[j];
        dz[j] = (1 - a) * dz[j - 1] + a * dz[j];
        dw[j] = (1 - a) * dw[j - 1] + a * dw[j];
      }
    }
    const double ww = dw[p] != 0 ? dw[p] : 1.0;
    return AcGePoint3d(dx[p] / ww, dy[p] / ww, dz[p] / ww);
  }
};

double chordDistance(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& m) {
  const AcGeVector3d ab = b - a;
  const double len = ab.length();
  if (len == 0) return (m - a).length();
  return ab.crossProduct(m - a).length() / len;
}

void refine(const Nurbs& c, double t0, const AcGePoint3d& p0, double t1, const AcGePoint3d& p1, double tol, int depth,
            AcGePoint3dArray& out) {
  const double tm = 0.5 * (t0 + t1);
  const AcGePoint3d pm = c.eval(tm);
  if (depth > 0 && chordDistance(p0, p1, pm) > tol) {
    refine(c, t0, p0, tm, pm, tol, depth - 1, out);
    refine(c, tm, pm, t1, p1, tol, depth - 1, out);
    return;
  }
  out.append(p1);
}

}  // namespace

int qorArcChordCount(double radius, double sweep, double tolerance) {
  const double r = std::fabs(radius);
  if (!(r > 0) || !(std::fabs(sweep) > 0)) return 1;
  const double tol = std::max(tolerance, r * 1e-6);
  const double step = tol >= r ? 2.0 : 2 * std::acos(1 - tol / r);
  const double n = std::ceil(std::fabs(sweep) / step);
  return static_cast<int>(std::clamp(n, 1.0, 4096.0));
}

void qorSampleBulge(const AcGePoint2d& p0, const AcGePoint2d& p1, double bulge, double tolerance,
                    AcGePoint2dArray& points) {
  const AcGeVector2d chord = p1 - p0;
  const double c = chord.length();
  if (bulge == 0 || !(c > 0) || !std::isfinite(bulge)) {
    points.append(p1);
    return;
  }
  const double theta = 4 * std::atan(bulge);
  const AcGeVector2d left(-chord.y / c, chord.x / c);
  const AcGePoint2d center = p0 + chord * 0.5 + left * (c * (1 - bulge * bulge) / (4 * bulge));
  const double r = (p0 - center).length();
  const double a0 = std::atan2(p0.y - center.y, p0.x - center.x);
  const int n = qorArcChordCount(r, theta, tolerance);
  for (int i = 1; i < n; ++i) {
    const double a = a0 + theta * i / n;
    points.append(AcGePoint2d(center.x + r * std::cos(a), center.y + r * std::sin(a)));
  }
  points.append(p1);
}

void qorSampleNurbs(int degree, const AcGeDoubleArray& knots, const AcGePoint3dArray& controlPoints,
                    const AcGeDoubleArray& weights, double tolerance, AcGePoint3dArray& points) {
  const size_t n = static_cast<size_t>(controlPoints.length());
  if (degree < 1 || degree > 15 || n < static_cast<size_t>(degree) + 1) {
    for (int i = 0; i < controlPoints.length(); ++i) points.append(controlPoints[i]);
    return;
  }
  Nurbs c;
  c.p = degree;
  c.n = n;
  const size_t m = n + static_cast<size_t>(degree) + 1;
  bool knotsFit = static_cast<size_t>(knots.length()) == m;
  for (size_t i = 1; knotsFit && i < m; ++i) knotsFit = knots[static_cast<int>(i)] >= knots[static_cast<int>(i - 1)];
  if (knotsFit) knotsFit = knots[static_cast<int>(m - 1)] > knots[0];
  if (knotsFit) {
    for (size_t i = 0; i < m; ++i) c.u.push_back(knots[static_cast<int>(i)]);
  } else {
    for (size_t i = 0; i < m; ++i) {
      if (i <= static_cast<size_t>(degree)) c.u.push_back(0.0);
      else if (i >= n) c.u.push_back(1.0);
      else c.u.push_back(static_cast<double>(i - static_cast<size_t>(degree)) / static_cast<double>(n - static_cast<size_t>(degree)));
    }
  }
  const bool rational = static_cast<size_t>(weights.length()) == n;
  for (size_t i = 0; i < n; ++i) {
    const double wi = rational && weights[static_cast<int>(i)] > 0 ? weights[static_cast<int>(i)] : 1.0;
    const AcGePoint3d& q = controlPoints[static_cast<int>(i)];
    c.x.push_back(q.x * wi);
    c.y.push_back(q.y * wi);
    c.z.push_back(q.z * wi);
    c.w.push_back(wi);
  }
  const double tol = tolerance > 0 ? tolerance : 1e-3;
  const double tStart = c.u[static_cast<size_t>(degree)];
  const double tEnd = c.u[n];
  AcGePoint3d prev = c.eval(tStart);
  points.append(prev);
  // Each knot span is cut into a few pieces first, so that a wiggle within
  // one span is not missed, then refined where the chords stray.
  const int pieces = std::max(2, degree * 2);
  for (size_t k = static_cast<size_t>(degree); k < n; ++k) {
    const double a = c.u[k], b = c.u[k + 1];
    if (!(b > a) || b <= tStart || a >= tEnd) continue;
    for (int j = 1; j <= pieces; ++j) {
      const double t0 = a + (b - a) * (j - 1) / pieces;
      const double t1 = (j == pieces) ? b : a + (b - a) * j / pieces;
      const AcGePoint3d p1 = c.eval(t1);
      refine(c, t0, prev, t1, p1, tol, 10, points);
      prev = p1;
    }
  }
}
