// plotrender [--window=X0,Y0,X1,Y1] [--dpi=N] IN.dxf|IN.dwg OUT.png [LAYOUT] [WIDTH] [screen]:
// draws the drawing's model space (or the layout of that name) to a PNG
// image WIDTH pixels wide (default 1600) through the plot renderer, for
// trying drawings by hand and for comparing pictures in tests. The view is
// the window when given, else the space's extents (a layout: its limits).
// Line weights are drawn as on a plot at N dots per inch when --dpi= is
// given, else as on a plot of one millimetre a drawing unit.
// "screen" draws as the editor's window does (dark background). Exit status 0 on success,
// 1 when the drawing cannot be read or its extents cannot be drawn (none,
// or a scale past the range of numbers), 2 on wrong arguments. After the
// counts of what was drawn, one line per kind it could not draw.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/process.h"
#include "afx/terminal.h"
#include "arx/db/db.h"
#include "dwg/dwgformat.h"
#include "dxf/dxfformat.h"
#include "plot/render.h"

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  constexpr const char* kUsage =
      "usage: plotrender [--window=X0,Y0,X1,Y1] [--dpi=N] IN.dxf|IN.dwg OUT.png [LAYOUT] [WIDTH] [screen]\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  // Leading options: a window, and the resolution of a plot.
  bool windowGiven = false;
  AcGePoint2d windowLo, windowHi;
  double dpi = 0;
  while (argc > 1 && std::string(argv[1]).rfind("--", 0) == 0 && std::strchr(argv[1], '=')) {
    const std::string option(argv[1], std::strchr(argv[1], '=') + 1);
    const char* value = argv[1] + option.size();
    char end = 0;
    if (option == "--window=") {
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (std::sscanf(value, "%lf,%lf,%lf,%lf%c", &x0, &y0, &x1, &y1, &end) != 4 || !(x0 < x1 && y0 < y1) ||
          !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return afx::UsageError("plotrender", "--window= needs X0,Y0,X1,Y1 with X0 < X1 and Y0 < Y1", kUsage);
      windowGiven = true;
      windowLo.set(x0, y0);
      windowHi.set(x1, y1);
    } else if (option == "--dpi=") {
      if (std::sscanf(value, "%lf%c", &dpi, &end) != 1 || !(dpi > 0 && dpi < 1e6))
        return afx::UsageError("plotrender", "--dpi= needs a number of dots per inch", kUsage);
    } else {
      return afx::UsageError("plotrender", "unknown option " + option, kUsage);
    }
    --argc;
    ++argv;
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != 0) return afx::UsageError("plotrender", std::string("unknown option ") + argv[i], kUsage);
  }
  if (argc < 3) return afx::UsageError("plotrender", "needs a drawing and an image", kUsage);
  qor::dxf::registerFileFormat();
  qor::dwg::registerFileFormat();
  AcDbDatabase db(false);
  if (Acad::ErrorStatus es = db.readDwgFile(afx::FileNameToText(argv[1]).c_str()); es != Acad::eOk) {
    afx::PrintLine(stderr, L"plotrender: cannot read " + std::wstring(db.lastFileError()));
    return 1;
  }
  const std::wstring layoutName = argc > 3 ? CString(argv[3]).ToStdWstring() : L"Model";
  const int width = argc > 4 ? std::atoi(argv[4]) : 1600;
  const bool screen = argc > 5 && std::string(argv[5]) == "screen";
  AcDbObjectId space = db.modelSpaceId();
  AcGePoint2d lo, hi;
  if (layoutName != L"Model") {
    AcDbLayout* layout = nullptr;
    AcDbLayoutManager* lm = acdbHostApplicationServices()->layoutManager();
    if (lm == nullptr || lm->getLayoutNamed(layoutName.c_str(), layout, AcDb::kForRead, &db) != Acad::eOk) {
      std::fprintf(stderr, "plotrender: no layout %s\n", argv[3]);
      return 1;
    }
    space = layout->getBlockTableRecordId();
    layout->getLimits(lo, hi);
    layout->close();
  } else if (!windowGiven) {
    db.updateExt();
    lo.set(db.extmin().x, db.extmin().y);
    hi.set(db.extmax().x, db.extmax().y);
  }
  if (windowGiven) {
    lo = windowLo;
    hi = windowHi;
  }
  if (!(lo.x <= hi.x && lo.y <= hi.y) || !std::isfinite(hi.x - lo.x) || !std::isfinite(hi.y - lo.y)) {
    std::fprintf(stderr, "plotrender: the drawing has no extents that can be drawn\n");
    return 1;
  }
  // A picture as tall as cairo allows at most.
  const double ratio = (hi.y - lo.y) / std::max(hi.x - lo.x, 1e-300);
  const int height = static_cast<int>(std::min(width * ratio, 32766.0)) + 1;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  if (screen)
    cairo_set_source_rgb(cr, (plot::kScreenBackground >> 16) / 255.0, (plot::kScreenBackground >> 8 & 0xFF) / 255.0,
                         (plot::kScreenBackground & 0xFF) / 255.0);
  else cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  plot::RenderStyle style;
  style.medium = screen ? plot::RenderStyle::Medium::Screen : plot::RenderStyle::Medium::Paper;
  style.deviceUnitsPerMm = dpi > 0 ? dpi / 25.4 : width / std::max(hi.x - lo.x, 1e-9);
  const plot::RenderView view = plot::FitView(lo, hi, width, height);
  const plot::RenderStats stats = plot::DrawSpace(cr, &db, space, view, style);
  cairo_destroy(cr);
  if (stats.viewRefused) {
    cairo_surface_destroy(surface);
    std::fprintf(stderr, "plotrender: the extents (%g,%g)-(%g,%g) cannot be drawn: their scale is past the range of numbers\n",
                 lo.x, lo.y, hi.x, hi.y);
    return 1;
  }
  cairo_surface_write_to_png(surface, argv[2]);
  cairo_surface_destroy(surface);
  std::printf("%ld entities, %ld culled, %ld glyphs%s\n", stats.entities, stats.culled, stats.glyphs,
              stats.nestingCut ? ", nesting cut" : "");
  for (const std::wstring& line : plot::NotDrawnLines(stats)) afx::PrintLine(stdout, line);
  return 0;
}
