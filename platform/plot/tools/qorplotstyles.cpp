// qorplotstyles FOLDER: writes the stock plot-style tables (acad.ctb,
// monochrome.ctb, … acad.stb, monochrome.stb) into FOLDER, creating it.
// The build runs it for the editor's "Plot Styles" folder. Exit status 0 on
// success, 1 when a table cannot be written, 2 on wrong arguments.
#include <cstdio>
#include <string>

#include "afx/process.h"
#include "plot/plotengine.h"

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (argc != 2) {
    std::fprintf(stderr, "usage: qorplotstyles FOLDER\n");
    return 2;
  }
  std::string why;
  if (!plot::WriteStockPlotStyles(argv[1], &why)) {
    std::fprintf(stderr, "qorplotstyles: %s\n", why.c_str());
    return 1;
  }
  return 0;
}
