#include "maingui/windowprogram.h"

#include <cstdio>
#include <cstdlib>

int RunWindowProgram(const char* program, wxApp* app, int argc, char** argv) {
  wxApp::SetInstance(app);
  if (!wxEntryStart(argc, argv)) {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != 0)
      std::fprintf(stderr, "%s: the display %s cannot be opened\n", program, display);
    else
      std::fprintf(stderr, "%s: no display (DISPLAY is not set); its windows need one\n", program);
    return 1;
  }
  int code = 1;
  if (wxTheApp->CallOnInit()) {
    code = wxTheApp->OnRun();
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return code;
}
