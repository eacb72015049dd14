#include "plot/geometry.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "plot/spatialindex.h"

namespace plot {

namespace {

std::mutex g_viewMutex;
ViewProvider g_viewProvider;

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool valid = false;
  void Add(double x, double y) {
    if (!valid) {
      x0 = x1 = x;
      y0 = y1 = y;
      valid = true;
      return;
    }
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

// A world box seen in display coordinates: the box of its corners.
Box InDisplay(const AcGeMatrix3d& worldToDisplay, const Box& world) {
  Box b;
  if (!world.valid) return b;
  const detail::Box2 d = detail::BoxThrough(worldToDisplay, detail::Box2{world.x0, world.y0, world.x1, world.y1});
  b.Add(d.minX, d.minY);
  b.Add(d.maxX, d.maxY);
  return b;
}

// The extents of a space from what it holds (the header's extents may be
// stale).
Box SpaceExtents(AcDbDatabase* db, AcDbObjectId space) {
  Box b;
  std::shared_ptr<const detail::SpaceIndex> index = detail::IndexOfSpace(db, space);
  std::vector<bool> unbounded(index->boxes.size(), false);
  for (uint32_t i : index->unbounded) unbounded[i] = true;
  for (size_t i = 0; i < index->boxes.size(); ++i) {
    if (unbounded[i]) continue;
    const detail::Box2& e = index->boxes[i];
    b.Add(e.minX, e.minY);
    b.Add(e.maxX, e.maxY);
  }
  return b;
}

// (x, y) in a box `width` across to the box turned a quarter clockwise.
AcGeMatrix3d QuarterTurnClockwise(double width) {
  AcGeMatrix3d turn;
  turn.entry[0][0] = 0, turn.entry[0][1] = 1, turn.entry[0][3] = 0;
  turn.entry[1][0] = -1, turn.entry[1][1] = 0, turn.entry[1][3] = width;
  return turn;
}

double MillimetresPer(AcDbPlotSettings::PlotPaperUnits units) {
  return units == AcDbPlotSettings::kInches ? 25.4 : 1.0;
}

}  // namespace

void SetViewProvider(ViewProvider provider) {
  std::lock_guard lock(g_viewMutex);
  g_viewProvider = std::move(provider);
}

std::optional<SpaceView> CurrentViewOf(AcDbDatabase* db, const std::wstring& layoutName) {
  ViewProvider provider;
  {
    std::lock_guard lock(g_viewMutex);
    provider = g_viewProvider;
  }
  return provider ? provider(db, layoutName) : std::nullopt;
}

double StandardScaleRatio(AcDbPlotSettings::StdScaleType type) {
  static const double ratios[] = {
      1.0,                                     // scale to fit (not a ratio)
      1.0 / 128 / 12, 1.0 / 64 / 12, 1.0 / 32 / 12, 1.0 / 16 / 12, 3.0 / 32 / 12, 1.0 / 8 / 12, 3.0 / 16 / 12,
      1.0 / 4 / 12,   3.0 / 8 / 12,  1.0 / 2 / 12,  3.0 / 4 / 12,  1.0 / 12,      3.0 / 12,     6.0 / 12,
      1.0,                                     // 1'=1'
      1.0, 1.0 / 2, 1.0 / 4, 1.0 / 8, 1.0 / 10, 1.0 / 16, 1.0 / 20, 1.0 / 30, 1.0 / 40, 1.0 / 50, 1.0 / 100,
      2.0, 4.0, 8.0, 10.0, 100.0, 1000.0,
      1.5 / 12,                                // 1 1/2"=1'
  };
  const int i = static_cast<int>(type);
  return i >= 0 && i < static_cast<int>(std::size(ratios)) ? ratios[i] : 1.0;
}

std::optional<PageGeometry> ComputePageGeometry(const AcDbPlotSettings& settings, const Media& media,
                                                AcDbObjectId layoutId, std::wstring* why) {
  auto fail = [&](const wchar_t* text) -> std::optional<PageGeometry> {
    if (why) *why = text;
    return std::nullopt;
  };
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk) return fail(L"the layout cannot be read");
  AcDbDatabase* db = layout->database();
  AcString layoutName;
  layout->getLayoutName(layoutName);
  const bool model = layout->modelType();
  AcGePoint2d limMin, limMax;
  layout->getLimits(limMin, limMax);
  PageGeometry g;
  g.spaceBlockId = layout->getBlockTableRecordId();
  layout->close();
  if (db == nullptr) return fail(L"the layout belongs to no drawing");

  const std::optional<SpaceView> view = CurrentViewOf(db, std::wstring(layoutName.kwszPtr()));
  const AcGeMatrix3d toDisplay = view ? view->worldToDisplay : AcGeMatrix3d();

  // The plot area in display coordinates.
  Box area;
  AcGeMatrix3d worldToArea = toDisplay;
  switch (settings.plotType()) {
    case AcDbPlotSettings::kDisplay:
      if (view) {
        area.Add(view->center.x - view->width / 2, view->center.y - view->height / 2);
        area.Add(view->center.x + view->width / 2, view->center.y + view->height / 2);
      } else {
        area = SpaceExtents(db, g.spaceBlockId);
      }
      break;
    case AcDbPlotSettings::kExtents:
    case AcDbPlotSettings::kView:
      area = InDisplay(toDisplay, SpaceExtents(db, g.spaceBlockId));
      break;
    case AcDbPlotSettings::kLimits: {
      Box world;
      const AcGePoint2d a = model ? db->limmin() : limMin, b = model ? db->limmax() : limMax;
      world.Add(a.x, a.y);
      world.Add(b.x, b.y);
      area = InDisplay(toDisplay, world);
      break;
    }
    case AcDbPlotSettings::kLayout:
      // The sheet as it is, in its own coordinates.
      worldToArea = AcGeMatrix3d();
      area.Add(limMin.x, limMin.y);
      area.Add(limMax.x, limMax.y);
      break;
    case AcDbPlotSettings::kWindow: {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      settings.getPlotWindowArea(x0, y0, x1, y1);
      area.Add(x0, y0);
      area.Add(x1, y1);
      break;
    }
  }
  if (!area.valid) return fail(L"the plot area is empty (nothing to plot)");
  const double w = area.x1 - area.x0, h = area.y1 - area.y0;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return fail(L"the plot area is empty");

  g.pixels = media.pixels();
  g.paperWidth = media.width;
  g.paperHeight = media.height;
  g.printX0 = media.left;
  g.printY0 = media.bottom;
  g.printX1 = media.width - media.right;
  g.printY1 = media.height - media.top;
  const double printW = g.printX1 - g.printX0, printH = g.printY1 - g.printY0;
  if (!(printW > 0) || !(printH > 0)) return fail(L"the paper has no printable area");

  const int rotation = static_cast<int>(settings.plotRotation()) & 3;
  const bool turned = rotation == 1 || rotation == 3;
  // Paper units per drawing unit.
  double scale = 0;
  const bool fit = settings.useStandardScale() && settings.stdScaleType() == AcDbPlotSettings::kScaleToFit;
  if (fit) {
    scale = turned ? std::min(printW / h, printH / w) : std::min(printW / w, printH / h);
  } else {
    double ratio = 0;
    if (settings.useStandardScale()) {
      ratio = StandardScaleRatio(settings.stdScaleType());
    } else {
      double num = 0, den = 0;
      settings.getCustomPrintScale(num, den);
      ratio = den > 0 ? num / den : 0;
    }
    // Pixel papers take the ratio in pixels; the others in their units.
    scale = g.pixels ? ratio : ratio * MillimetresPer(settings.plotPaperUnits());
  }
  if (!(scale > 0) || !std::isfinite(scale)) return fail(L"the plot scale is not valid");
  g.scale = scale;
  const double W = w * scale, H = h * scale;
  const double boxW = turned ? H : W, boxH = turned ? W : H;

  // Where the box's lower left corner goes.
  double px = 0, py = 0;
  if (settings.plotCentered()) {
    px = g.printX0 + (printW - boxW) / 2;
    py = g.printY0 + (printH - boxH) / 2;
  } else {
    double ox = 0, oy = 0;
    settings.getPlotOrigin(ox, oy);
    px = g.printX0 + ox;
    py = g.printY0 + oy;
  }
  g.boxX0 = px;
  g.boxY0 = py;
  g.boxX1 = px + boxW;
  g.boxY1 = py + boxH;

  // Area coordinates to the box: scale, then turn within the box.
  AcGeMatrix3d toBox;
  toBox.entry[0][0] = scale;
  toBox.entry[1][1] = scale;
  toBox.entry[0][3] = -area.x0 * scale;
  toBox.entry[1][3] = -area.y0 * scale;
  AcGeMatrix3d turn;  // (x, y) in a W × H box to the turned box
  switch (rotation) {
    case 1:  // 90 counter-clockwise: (x, y) -> (H - y, x)
      turn.entry[0][0] = 0, turn.entry[0][1] = -1, turn.entry[0][3] = H;
      turn.entry[1][0] = 1, turn.entry[1][1] = 0, turn.entry[1][3] = 0;
      break;
    case 2:  // 180: (x, y) -> (W - x, H - y)
      turn.entry[0][0] = -1, turn.entry[0][3] = W;
      turn.entry[1][1] = -1, turn.entry[1][3] = H;
      break;
    case 3:  // 90 clockwise: (x, y) -> (y, W - x)
      turn = QuarterTurnClockwise(W);
      break;
    default: break;
  }
  const AcGeMatrix3d place = AcGeMatrix3d::translation(AcGeVector3d(px, py, 0));
  g.worldToPaper = place * turn * toBox * worldToArea;
  g.acrossThePaper = turned;
  return g;
}

PageGeometry AsThePlotLies(PageGeometry g) {
  if (!g.acrossThePaper) return g;
  // The paper as fed turned a quarter clockwise, with its boxes.
  const AcGeMatrix3d turn = QuarterTurnClockwise(g.paperWidth);
  auto turnBox = [&turn](double& x0, double& y0, double& x1, double& y1) {
    const detail::Box2 b = detail::BoxThrough(turn, detail::Box2{x0, y0, x1, y1});
    x0 = b.minX, y0 = b.minY, x1 = b.maxX, y1 = b.maxY;
  };
  turnBox(g.printX0, g.printY0, g.printX1, g.printY1);
  turnBox(g.boxX0, g.boxY0, g.boxX1, g.boxY1);
  std::swap(g.paperWidth, g.paperHeight);
  g.worldToPaper = turn * g.worldToPaper;
  g.acrossThePaper = false;
  return g;
}

}  // namespace plot
