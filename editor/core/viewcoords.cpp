#include "viewcoords.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace editor {

AcGeMatrix3d DisplayToWorld(const ViewState& view) {
  AcGeVector3d z = view.direction.isZeroLength() ? AcGeVector3d::kZAxis : view.direction.normal();
  AcGeMatrix3d planeToWorld;
  planeToWorld.setToPlaneToWorld(z);
  AcGeVector3d x = planeToWorld * AcGeVector3d::kXAxis;
  AcGeVector3d y = planeToWorld * AcGeVector3d::kYAxis;
  // The picture turns by the twist: display axes are the plane's axes turned
  // back by it.
  x.rotateBy(-view.twist, z);
  y.rotateBy(-view.twist, z);
  AcGeMatrix3d m;
  m.setCoordSystem(view.target, x, y, z);
  return m;
}

AcGeMatrix3d WorldToDisplay(const ViewState& view) { return DisplayToWorld(view).inverse(); }

AcGeMatrix3d UserToWorld(AcDbDatabase* /*db*/) {
  // Built from the database's own conversion, so that acedTrans and
  // acdbUcs2Wcs always agree.
  ads_point o{0, 0, 0};
  ads_point ax{1, 0, 0};
  ads_point ay{0, 1, 0};
  ads_point az{0, 0, 1};
  ads_point wo;
  ads_point wx;
  ads_point wy;
  ads_point wz;
  AcGeMatrix3d m;
  if (!acdbUcs2Wcs(o, wo, false) || !acdbUcs2Wcs(ax, wx, true) || !acdbUcs2Wcs(ay, wy, true) ||
      !acdbUcs2Wcs(az, wz, true)) {
    return m;
  }
  m.setCoordSystem(AcGePoint3d(wo[0], wo[1], wo[2]), AcGeVector3d(wx[0], wx[1], wx[2]),
                   AcGeVector3d(wy[0], wy[1], wy[2]), AcGeVector3d(wz[0], wz[1], wz[2]));
  return m;
}

AcGeMatrix3d WorldToUser(AcDbDatabase* db) { return UserToWorld(db).inverse(); }

bool CanvasMapping::Set(const ViewState& view, double width, double height) {
  if (!(width > 0 && height > 0 && view.height > 0)) return false;
  scale = height / view.height;
  cx = width / 2.0;
  cy = height / 2.0;
  center = view.center;
  return true;
}

AcGePoint2d CanvasMapping::ToDisplay(double px, double py) const {
  return AcGePoint2d(center.x + (px - cx) / scale, center.y - (py - cy) / scale);
}

AcGePoint2d CanvasMapping::ToPixel(const AcGePoint2d& display) const {
  return AcGePoint2d(cx + (display.x - center.x) * scale, cy - (display.y - center.y) * scale);
}

void FitView(ViewState& view, const AcGePoint3d& lo, const AcGePoint3d& hi, double aspect, double margin) {
  view.center.set((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
  const double w = std::max(hi.x - lo.x, 0.0);
  const double h = std::max(hi.y - lo.y, 0.0);
  const double fitted = std::max(h, aspect > 0 ? w / aspect : w) * (1 + 2 * margin);
  view.height = fitted > 1e-9 ? fitted : 1.0;
}

void ZoomAtPixel(ViewState& view, double width, double height, double px, double py, double factor) {
  CanvasMapping before;
  if (!(factor > 0) || !before.Set(view, width, height)) return;
  const AcGePoint2d under = before.ToDisplay(px, py);
  view.height /= factor;
  const double scale = before.scale * factor;
  view.center.set(under.x - (px - before.cx) / scale, under.y + (py - before.cy) / scale);
}

void PanByPixels(ViewState& view, double width, double height, double dx, double dy) {
  CanvasMapping m;
  if (!m.Set(view, width, height)) return;
  view.center.set(view.center.x - dx / m.scale, view.center.y + dy / m.scale);
}

namespace {

// The matrix from the coordinate system a buffer names to world.
std::optional<AcGeMatrix3d> ToWorld(const resbuf* code, const ViewState& view, AcDbDatabase* db) {
  if (code->restype == RT3DPOINT) {
    AcGeVector3d n(code->resval.rpoint[0], code->resval.rpoint[1], code->resval.rpoint[2]);
    if (n.isZeroLength()) return std::nullopt;
    AcGeMatrix3d m;
    m.setToPlaneToWorld(n.normal());
    return m;
  }
  int which = -1;
  if (code->restype == RTSHORT) which = code->resval.rint;
  if (code->restype == RTLONG) which = code->resval.rlong;
  switch (which) {
    case 0: return AcGeMatrix3d::kIdentity;
    case 1: return UserToWorld(db);
    case 2: return DisplayToWorld(view);
    case 3: return AcGeMatrix3d::kIdentity;
    default: return std::nullopt;
  }
}

}  // namespace

int TransformPoint(const ads_point pt, const resbuf* from, const resbuf* to, bool displacement,
                   const ViewState& view, AcDbDatabase* db, ads_point result) {
  std::optional<AcGeMatrix3d> fromWorld = ToWorld(from, view, db);
  std::optional<AcGeMatrix3d> toWorld = ToWorld(to, view, db);
  if (!fromWorld || !toWorld) return RTERROR;
  AcGeMatrix3d m = toWorld->inverse() * *fromWorld;
  if (displacement) {
    AcGeVector3d v = m * AcGeVector3d(pt[0], pt[1], pt[2]);
    result[0] = v.x;
    result[1] = v.y;
    result[2] = v.z;
  } else {
    AcGePoint3d p = m * AcGePoint3d(pt[0], pt[1], pt[2]);
    result[0] = p.x;
    result[1] = p.y;
    result[2] = p.z;
  }
  return RTNORM;
}

}  // namespace editor
