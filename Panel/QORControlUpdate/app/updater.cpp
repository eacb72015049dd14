// QORControlUpdate CONFIG: the online updater. Started by the main program
// and the control panel with the product's update configuration file; asks,
// downloads the setup program, checks its signature and starts it.
#include <wx/app.h>
#include <wx/image.h>

#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/cstring.h"
#include "afx/process.h"
#include "maingui/windowprogram.h"
#include "qorupdate/updateapp.h"
#include "registry/winreg.h"
#include "updategui/updatewindows.h"

namespace {

class CUpdaterApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    qorupdate::InstallUpdaterWindows();
    return true;
  }
  // The whole run instead of an event loop: the windows are modal or pump
  // their own messages. Its answer is the exit code.
  int OnRun() override {
    std::vector<CString> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    CQORUpdateApp app;
    return app.InitInstance(args);
  }
};

}  // namespace

constexpr const char* kUsage =
    "usage: QORControlUpdate CONFIG\n"
    "Reads the product's update configuration file (SoftName=, SoftVersion=, VersionURL=, SetupURL=),\n"
    "shows what is new, downloads the setup program and starts it when a publisher key beside the\n"
    "updater (QORControlUpdate.pub) signed it (CONFIG's SetupURL with .sig). Exit code 0 when a setup\n"
    "program started or there was nothing to do, 1 otherwise.\n";

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') return afx::UsageError("QORControlUpdate", "unknown option " + std::string(argv[i]), kUsage);
  SetProcessBitness(ProcessBitness::Wow64Process32);
  return RunWindowProgram("QORControlUpdate", new CUpdaterApp, argc, argv);
}
