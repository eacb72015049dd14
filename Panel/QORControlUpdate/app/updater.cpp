// QORControlUpdate CONFIG: the online updater. Started by the main program
// and the control panel with the product's update configuration file; asks,
// downloads the setup program, checks its signature and starts it.
#include <wx/app.h>
#include <wx/image.h>

#include <vector>

#include "afx/cstring.h"
#include "qorupdate/updateapp.h"
#include "registry/winreg.h"
#include "updategui/updatewindows.h"

namespace {

class CUpdaterApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    InstallUpdaterWindows();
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

int main(int argc, char** argv) {
  SetProcessBitness(ProcessBitness::Wow64Process32);
  wxApp::SetInstance(new CUpdaterApp);
  return wxEntry(argc, argv);
}
