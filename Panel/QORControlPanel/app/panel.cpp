// QORControlPanel: the configuration centre. Lists the built-in commands and
// those of the panel plug-ins beside it; one per user.
#include <wx/app.h>
#include <wx/image.h>

#include <cstdio>
#include <filesystem>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "maingui/dialogbase.h"
#include "maingui/windowprogram.h"
#include "qorpanel/panelwindows.h"
#include "qorpanel/singleinstance.h"
#include "registry/winreg.h"

namespace {

constexpr const char* kUsage =
    "usage: QORControlPanel\n"
    "The configuration centre: system information, acknowledgements, the maker's web site and the\n"
    "commands of the panel plug-ins QORToolPanel.so and QORSelectPanel.so beside it. A second start\n"
    "brings the running panel to the front.\n";

CString OwnFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  return ec ? CString() : CString(afx::FileNameToText(self.parent_path().string()));
}

class CQORControlPanelApp : public wxApp {
 public:
  bool OnInit() override { return true; }
  // The start-up and the dialog's run instead of an event loop; the answer
  // is the exit code.
  int OnRun() override {
    InitInstance();
    m_instance.reset();
    return m_nExitCode;
  }

 private:
  bool InitInstance() {
    wxInitAllImageHandlers();
    InstallWindowSeams();
    m_instance = std::make_unique<CPanelInstance>();
    if (!m_instance->IsFirst()) {
      // Another panel holds the lock: it comes to the front, this one ends.
      if (m_instance->AskFirstToRaise()) {
        std::puts("QORControlPanel: the running panel was brought to the front");
      } else {
        std::fputs("QORControlPanel: another panel holds the lock but does not answer\n", stderr);
        m_nExitCode = 1;
      }
      m_instance.reset();
      return false;
    }
    m_dlg = new CQORControlPanelDlg(OwnFolder());
    m_dlg->OnInitDialog();
    m_instance->Listen([this] {
      CallAfter([this] {
        if (!m_dlg) return;
        if (m_dlg->IsIconized()) m_dlg->Iconize(false);
        m_dlg->Show();
        m_dlg->Raise();
        m_dlg->SetFocus();
      });
    });
    SetTopWindow(m_dlg);
    m_dlg->ShowModal();
    m_dlg->Destroy();
    m_dlg = nullptr;
    return false;
  }

  std::unique_ptr<CPanelInstance> m_instance;
  CQORControlPanelDlg* m_dlg = nullptr;
  int m_nExitCode = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  if (argc > 1) return afx::UsageError("QORControlPanel", "unknown option " + std::string(argv[1]), kUsage);
  // The panel is a 32-bit program on a 64-bit system.
  SetProcessBitness(ProcessBitness::Wow64Process32);
  return RunWindowProgram("QORControlPanel", new CQORControlPanelApp, argc, argv);
}
