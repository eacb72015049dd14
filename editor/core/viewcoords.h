// Coordinate systems of the editor: world (0), the current user system (1),
// the current view's display system (2), paper-space display (3) and an
// entity's own system given by its extrusion direction.
#pragma once

#include "arx/ge/ge.h"
#include "document.h"

namespace editor {

// World to the view's display system and back. The display system has its
// origin at the view's target, its z axis along the view direction, and is
// turned by the view's twist.
AcGeMatrix3d WorldToDisplay(const ViewState& view);
AcGeMatrix3d DisplayToWorld(const ViewState& view);
// Current user system to world and back (the working database's UCS, as
// acdbUcs2Wcs converts).
AcGeMatrix3d UserToWorld(AcDbDatabase* db);
AcGeMatrix3d WorldToUser(AcDbDatabase* db);

// The canvas of a host without a window, in pixels (its SCREENSIZE).
constexpr int kHeadlessCanvasWidth = 1600;
constexpr int kHeadlessCanvasHeight = 1000;
constexpr double kDefaultAspect = static_cast<double>(kHeadlessCanvasWidth) / kHeadlessCanvasHeight;

// How a view lies on a canvas of width × height pixels: the view's height
// fills the canvas's height, the view's centre sits at the canvas's centre,
// y grows downwards on the canvas.
struct CanvasMapping {
  double scale = 1;  // pixels per drawing unit
  double cx = 0;     // the canvas's centre
  double cy = 0;
  AcGePoint2d center;  // the view's centre, display coordinates

  // Answers false for an empty canvas or view.
  bool Set(const ViewState& view, double width, double height);
  AcGePoint2d ToDisplay(double px, double py) const;
  AcGePoint2d ToPixel(const AcGePoint2d& display) const;
};

// The view that shows the box lo–hi (world coordinates, seen from above)
// whole on a canvas of that aspect (width / height), with a margin of
// `margin` of the box's size on every side.
void FitView(ViewState& view, const AcGePoint3d& lo, const AcGePoint3d& hi, double aspect, double margin);

// Zooms by factor (above 1: closer) about the pixel px, py of a canvas of
// width × height: the point of the drawing under it stays under it.
void ZoomAtPixel(ViewState& view, double width, double height, double px, double py, double factor);

// Moves the view so that the drawing follows the mouse by dx, dy pixels.
void PanByPixels(ViewState& view, double width, double height, double dx, double dy);

// acedTrans: from/to hold RTSHORT codes 0 to 3 or an RT3DPOINT extrusion.
// Answers RTNORM, or RTERROR for a code it does not know.
int TransformPoint(const ads_point pt, const resbuf* from, const resbuf* to, bool displacement,
                   const ViewState& view, AcDbDatabase* db, ads_point result);

}  // namespace editor
