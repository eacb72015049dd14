// The display as a user sees and drives it, for looking at the windows
// under Xvfb: a picture of the screen, a click, a key.
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdio>
#include <string>

#include "afx/cmdline.h"
#include "afx/process.h"

namespace {

constexpr const char* kUsage =
    "usage: qorxdo shot FILE.png [X Y WIDTH HEIGHT]   saves the display (or a rectangle) as PNG\n"
    "       qorxdo click X Y [right]                 clicks at a point of the display\n"
    "       qorxdo key KEY                           presses a key: a character, Return, Escape, Tab, F7\n";

int Shot(int argc, char** argv) {
  wxScreenDC screen;
  wxRect area(wxPoint(0, 0), screen.GetSize());
  if (argc == 7) area = wxRect(std::stoi(argv[3]), std::stoi(argv[4]), std::stoi(argv[5]), std::stoi(argv[6]));
  wxBitmap bitmap(area.GetSize(), 24);
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
  memory.SelectObject(wxNullBitmap);
  if (!bitmap.SaveFile(argv[2], wxBITMAP_TYPE_PNG)) {
    std::fprintf(stderr, "qorxdo: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int Click(int argc, char** argv) {
  wxUIActionSimulator sim;
  sim.MouseMove(std::stoi(argv[2]), std::stoi(argv[3]));
  wxMilliSleep(50);
  sim.MouseClick(argc > 4 && std::string(argv[4]) == "right" ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT);
  return 0;
}

int Key(char** argv) {
  const std::string key = argv[2];
  int code = key.size() == 1 ? key[0] : 0;
  if (key == "Return") code = WXK_RETURN;
  if (key == "Escape") code = WXK_ESCAPE;
  if (key == "Tab") code = WXK_TAB;
  if (key == "F7") code = WXK_F7;
  if (!code) return 2;
  wxUIActionSimulator().Char(code);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  const std::string what = argc > 1 ? argv[1] : "";
  const bool ok = (what == "shot" && (argc == 3 || argc == 7)) || (what == "click" && (argc == 4 || argc == 5)) ||
                  (what == "key" && argc == 3);
  if (!ok) return afx::UsageError("qorxdo", "unknown or incomplete command", kUsage);
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "qorxdo: no display\n");
    return 1;
  }
  wxInitAllImageHandlers();
  const int code = what == "shot" ? Shot(argc, argv) : what == "click" ? Click(argc, argv) : Key(argv);
  wxEntryCleanup();
  return code;
}
