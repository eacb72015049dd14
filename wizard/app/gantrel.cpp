// Gantrel: makes a plug-in library project for QOR批量处理系统. Without
// arguments the wizard opens in its window; with --name and --dir it takes
// the same steps without windows, with the choices from the command line.
#include <unistd.h>

#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/process.h"
#include "afx/terminal.h"
#include "appwiz/appwizrun.h"
#include "appwiz/dllstep.h"
#include "appwiz/wizarddialog.h"
#include "gantrelres.h"

namespace {

// Handed to each UsageError call as well as the help. The defaults named here are not set in main:
// an option left out adds no control value, so the step keeps its own.
constexpr const char* kUsage =
    "Usage: Gantrel\n"
    "       Gantrel --name NAME --dir FOLDER [--soft-name TEXT] [--commands 1-5] [--menu-tip]\n"
    "               [--menu-enable] [--prep] [--command-message] [--extension] [--no-comments]\n"
    "Makes a CMake project of a plug-in library for QOR批量处理系统 (NAME.so). Without arguments\n"
    "the wizard opens in its window; with --name and --dir it takes the same steps without one:\n"
    "  --name NAME          the project (letters, digits, _ and -, a letter first)\n"
    "  --dir FOLDER         where its files go (made when missing; no file there is replaced)\n"
    "  --soft-name TEXT     the plug-in's name in the host's list (default My)\n"
    "  --commands N         how many commands, 1 to 5 (default 2)\n"
    "  --menu-tip           QORA_GetCommandMenuTip (dynamic menu tips)\n"
    "  --menu-enable        QORA_GetCommandMenuEnable (menu state)\n"
    "  --prep               QORA_GetCommandPrep (preparation of a command)\n"
    "  --command-message    QORA_OnCommandMessage (messages per file of the list)\n"
    "  --extension          an extension library instead of a regular one\n"
    "  --no-comments        sources without the wizard's comments\n"
    "It prints the files it wrote. The SDK is found through the install folder in the registry\n"
    "(HKLM\\SOFTWARE\\QOR工作室\\QOR批量处理系统 Location); without it a warning says so.\n";

// The answers of a run without windows: control values by step.
using CAnswers = std::map<UINT, appwiz::CControlValues>;

// Serves as the run's message handler too. It writes to stderr, so stdout keeps just the result.
void PrintMessage(const CString& text) { afx::PrintLine(stderr, std::wstring(L"Gantrel: ") + text.ToStdWstring()); }

// Null means nothing is registered; both callers then end with status 1.
CCustomAppWiz* RegisteredWizard() {
  CCustomAppWiz* wizard = GetCustomAppWiz();
  if (!wizard) afx::PrintLine(stderr, "Gantrel: no custom wizard is registered");
  return wizard;
}

// Warns only when LOCATION is in the dictionary with empty text; with no entry at all it stays
// silent.
void WarnWithoutLocation(const CCustomAppWiz& wizard) {
  CString location;
  if (wizard.m_Dictionary.Lookup(L"LOCATION", location) && location.IsEmpty())
    PrintMessage(CString(L"警告：") + kNoLocationWarning);
}

// Plays the user's part: Next lands on a step, the answers go into its control values, and the
// following Next dismisses that step with them.
int RunWithoutWindows(const CString& name, const CString& folder, const CAnswers& answers) {
  CCustomAppWiz* wizard = RegisteredWizard();
  if (!wizard) return 1;
  // Set before the run is constructed, so a message from InitCustomAppWiz already finds the
  // handler.
  SetAppWizMessageHandler(PrintMessage);
  CAppWizRun run(*wizard, nullptr);
  // Has to follow the construction of run, which empties the dictionary and then calls
  // InitCustomAppWiz.
  WarnWithoutLocation(*wizard);
  run.SetProject(name, folder);
  while (run.CurrentPage() != CAppWizRun::Page::Confirm) {
    // Next has already given its reason through the message handler.
    if (!run.Next()) return 1;
    if (CAppWizStepDlg* step = run.CurrentStep()) {
      const auto found = answers.find(step->GetTemplateId());
      if (found == answers.end()) continue;
      // Written after Next because landing on a step prepares it, which fills the control values
      // from its members and would overwrite earlier answers.
      for (const auto& [id, value] : found->second) step->ControlValues()[id] = value;
    }
  }
  std::vector<std::string> written;
  CString error;
  if (!run.Generate(written, error)) {
    PrintMessage(error);
    return 1;
  }
  afx::PrintLine(stdout, L"Gantrel: 已创建工程 " + run.ProjectName().ToStdWstring() + L"：");
  for (const std::string& path : written) afx::PrintLine(stdout, "    " + path);
  return 0;
}

// Answers 0 only when a project was generated; a cancelled wizard gives 1, like a failure.
int RunWizardWindow(int argc, char** argv) {
  // wxWidgets takes over the application object and deletes it, so there is no delete here.
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    afx::PrintLine(stderr, "Gantrel: the wizard's window needs a display; without one give --name and --dir");
    return 1;
  }
  int rc = 1;
  if (CCustomAppWiz* wizard = RegisteredWizard()) {
    // With a null buffer getcwd allocates the result, hence the free. If it fails, the project
    // page starts with an empty folder.
    char* cwd = getcwd(nullptr, 0);
    const CString folder = cwd ? CString(afx::FileNameToText(cwd)) : CString();
    std::free(cwd);
    std::vector<std::string> written;
    if (RunAppWizDialog(*wizard, nullptr, L"", folder, written)) {
      for (const std::string& path : written) afx::PrintLine(stdout, path);
      rc = 0;
    }
  }
  wxEntryCleanup();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  if (argc == 1) return RunWizardWindow(argc, argv);
  CString name, folder;
  bool named = false, placed = false;
  CAnswers answers;
  // References into a std::map stay valid when more entries are added, so both can be held through
  // the parsing.
  appwiz::CControlValues& step = answers[IDD_PLUGINWIZARD_STEP];
  appwiz::CControlValues& dll = answers[IDD_DLLPROJOPTIONS];
  const std::map<std::string, int> boxes = {{"--menu-tip", IDC_HASMENUTIP},
                                            {"--menu-enable", IDC_HASMENUENABLE},
                                            {"--prep", IDC_HASPREPDO},
                                            {"--command-message", IDC_HASCMDMSG}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option lacking its value falls through to the last branch. The next argument is taken as
    // the value whatever it looks like: in "--name --dir x" the name is "--dir" and "x" is then
    // refused.
    const bool hasValue = i + 1 < argc;
    if (const auto box = boxes.find(arg); box != boxes.end()) {
      step[box->second] = L"1";
    } else if (arg == "--extension") {
      // A radio group's position is kept under the id of its first button, so this selects
      // IDC_DLL_EXTENSION.
      dll[IDC_DLL_REGULAR] = L"1";  // the group's second button
    } else if (arg == "--no-comments") {
      dll[IDC_DLL_COMMENTS] = L"0";
    } else if ((arg == "--name" || arg == "--dir" || arg == "--soft-name" || arg == "--commands") && hasValue) {
      const std::string value = argv[++i];
      if (arg == "--name") {
        name = CString(afx::FileNameToText(value));
        named = true;
      } else if (arg == "--dir") {
        folder = CString(afx::FileNameToText(value));
        placed = true;
      } else if (arg == "--soft-name") {
        const CString text(value);
        // Text that comes out empty from non-empty bytes could not be converted; an empty argument
        // itself is accepted.
        if (text.IsEmpty() && !value.empty())
          return afx::UsageError("Gantrel", "--soft-name takes UTF-8 text", kUsage);
        step[IDC_SOFTNAME] = text;
      } else {
        if (value.size() != 1 || value[0] < '1' || value[0] > '5')
          return afx::UsageError("Gantrel", "--commands takes 1 to 5, not " + value, kUsage);
        // The control holds a list position counted from 0: "--commands 3" is stored as "2".
        step[IDC_CMDCOUNT] = wxString::Format(L"%d", value[0] - '1');
      }
    } else {
      return afx::UsageError("Gantrel", "unknown option or missing value: " + arg, kUsage);
    }
  }
  // Tests whether the options were given, not their text: an empty name passes here and is refused
  // by CheckProjectName in the first Next.
  if (!named || !placed) return afx::UsageError("Gantrel", "give both --name and --dir", kUsage);
  return RunWithoutWindows(name, folder, answers);
}
