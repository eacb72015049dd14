// Page geometry: where the plot area of a layout's settings lands on its
// paper.
//
// Plot area by plot type: display = the display area of the space's
// current view; extents = the space's extents; limits = the drawing limits;
// layout = the layout's paper limits; window = the settings' window, in
// display coordinates; view = a named view. Display coordinates are those
// of the space's current view (as the editor shows it; world coordinates
// when no view is known).
//
// Scale: to fit the printable area, a standard scale, or the custom scale
// (numerator paper units per denominator drawing units; millimetres,
// inches or pixels by the settings' paper units).
//
// Rotation by the drawing file's codes: 1 turns the plot 90 degrees
// counter-clockwise on the paper, 2 by 180, 3 by 90 clockwise. A plot
// turned a quarter lies across its paper as fed: a layout's paper turns
// with its rotation (upright A3 at rotation 1 is a landscape sheet), so a
// page that is looked at rather than printed is made as the plot lies
// (AsThePlotLies).
//
// Placement: centred in the printable area, or the plot's lower left
// corner at the printable area's lower left plus the origin (millimetres,
// pixels on pixel papers).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "arx/db/db.h"
#include "plot/devices.h"

namespace plot {

// The current view of a space as the editor shows it.
struct SpaceView {
  AcGeMatrix3d worldToDisplay;
  AcGePoint2d center;  // of the display area, display coordinates
  double width = 0, height = 0;
};

// Answers the current view of a layout's space (the model layout for model
// space); nullopt when none is known. Installed by the editor.
using ViewProvider = std::function<std::optional<SpaceView>(AcDbDatabase* db, const std::wstring& layoutName)>;
void SetViewProvider(ViewProvider provider);
std::optional<SpaceView> CurrentViewOf(AcDbDatabase* db, const std::wstring& layoutName);

struct PageGeometry {
  // The paper as fed, in paper units (millimetres; pixels for pixel
  // papers), origin at its lower left, y up.
  double paperWidth = 0, paperHeight = 0;
  bool pixels = false;
  // The printable area and the plot's box on the paper.
  double printX0 = 0, printY0 = 0, printX1 = 0, printY1 = 0;
  double boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;
  // World coordinates of the plotted space to paper units.
  AcGeMatrix3d worldToPaper;
  // Paper units per drawing unit.
  double scale = 1;
  AcDbObjectId spaceBlockId;
  // The plot is turned a quarter (rotation 1 or 3) on the paper as fed.
  bool acrossThePaper = false;
};

// The geometry of a layout plotted with settings on a paper; nullopt with
// *why when the plot area cannot be found (a space without extents, a view
// that does not exist) or is empty.
std::optional<PageGeometry> ComputePageGeometry(const AcDbPlotSettings& settings, const Media& media,
                                                AcDbObjectId layoutId, std::wstring* why);

// The page as the plot lies on it: a plot turned a quarter lies across
// the paper as fed, so the paper is turned a quarter clockwise with
// everything on it, and the plot reads as its rotation says: upright at 1,
// upside down at 3. A viewer shows a PDF page or an image the way it is
// written, where a printed sheet is simply held the other way round. Other
// pages stay as they are.
PageGeometry AsThePlotLies(PageGeometry page);

// The ratio of a standard scale type (paper length per drawing length):
// 1 for scale to fit.
double StandardScaleRatio(AcDbPlotSettings::StdScaleType type);

}  // namespace plot
