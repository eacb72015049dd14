// plenar: the main program. Converts a list file and ends ("plenar LIST
// PR|PA"), refuses a second instance, and otherwise opens the main window:
// platform choice, the drawing editor started or attached with the
// plug-in, the list of drawings, until the window is closed.
#include <wx/app.h>
#include <wx/image.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/process.h"
#include "com/afxdisp.h"
#include "maineditgui/renamewindows.h"
#include "mainframesgui/framewindows.h"
#include "mainplotgui/batplotwindows.h"
#include "mainplotgui/plotdialogs.h"
#include "mainwnd/plenarapp.h"
#include "mainwnd/seamwindows.h"
#include "registry/winreg.h"

namespace {

constexpr const char* kUsage =
    "usage: plenar [LIST [PR|PA]]\n"
    "The main program of QOR批量处理系统: opens the main window (a display is needed)\n"
    "with the list file LIST, or the last workspace's first list.\n"
    "  LIST PR   rewrites LIST with paths relative to its folder and ends\n"
    "  LIST PA   rewrites LIST with absolute paths and ends\n"
    "Both ask first (without a display the question is answered Yes on the terminal).\n";

class CPlenarWxApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  // The main program is a 32-bit program under WOW64, before it reads any
  // registry value.
  SetProcessBitness(ProcessBitness::Wow64Process32);
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != '\0')
      return afx::UsageError("plenar", std::string("unknown option ") + argv[i], kUsage);
  }
  if (argc > 3) return afx::UsageError("plenar", "too many arguments", kUsage);

  // The arguments are taken as the bytes they are: a list named in GBK
  // (copied from Windows) is still that list.
  std::vector<CString> args;
  for (int i = 1; i < argc; ++i) args.push_back(CString(afx::FileNameToText(argv[i])));

  const bool gui = HasDisplay();
  if (gui) wxApp::SetInstance(new CPlenarWxApp);
  // The toolkit gets the program's name alone: it would drop an argument
  // that is not UTF-8, with a warning, and has no options of its own here
  // (every option was refused above).
  int toolkitArgc = 1;
  if (!wxEntryStart(toolkitArgc, argv)) {
    std::fprintf(stderr, "plenar: the display %s cannot be opened\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return 1;
  }
  // The file dialogs give a name named in GBK (copied from Windows) as the
  // text the rest of the program opens by its bytes.
  afx::UseFileNameBytesInWx();
  // Numbers that are stored or exchanged are read and written in the C
  // locale, whatever the desktop's locale is.
  std::setlocale(LC_NUMERIC, "C");
  if (gui) {
    wxInitAllImageHandlers();
    InstallMainWindowSeams();
    InstallNewPlotWindows();
    InstallBatPlotWindows();
    InstallFrameWindows();
    InstallEditWindows();
  }

  int code = 0;
  {
    // Until the list view registers its busy filter, the one the platform
    // registers at its start answers: a busy editor is retried, not taken
    // as absent.
    COleMessageFilter startFilter;
    startFilter.Register();
    CPlenar2010App app;
    BOOL converted = FALSE;
    if (CPlenar2010App::ProcessListConversion(args, &converted)) {
      // Converted or not, the program ends without a window; a list left
      // as it was is a failure.
      code = converted ? 0 : 1;
    } else if (!app.CheckSingleInstance()) {
      code = 1;
    } else if (!gui) {
      std::fprintf(stderr,
                   "plenar: no display (DISPLAY is not set); the main window needs one. "
                   "PR and PA convert a list without it.\n");
      code = 1;
    } else if (app.InitInstance(args)) {
      wxTheApp->OnRun();
      app.ExitInstance();
    } else {
      app.ExitInstance();
    }
    startFilter.Revoke();
  }
  wxEntryCleanup();
  qreg::CloseStores();
  return code;
}
