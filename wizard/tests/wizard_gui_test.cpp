// Gantrel's wizard in its window, driven as a user drives it: a name, "3"
// commands, two boxes, Back, Next, one box unticked again, Finish. It writes
// the very files the command line writes for the same choices.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/wizard.h>

#include "appwiz/dllstep.h"
#include "appwiz/wizarddialog.h"
#include "gantrelres.h"
#include "guitest.h"
#include "testsupport/testenv.h"

namespace {

using guitest::Click;
using guitest::Find;
using guitest::FindAs;
using guitest::WaitFor;
using qortest::ShellQuoted;

// Presses Next (or Finish) or Back and waits for the page to change.
void Press(wxWizard* wizard, int button) {
  wxWizardPage* before = wizard->GetCurrentPage();
  Click(Find(wizard, button));
  EXPECT_TRUE(WaitFor([&] { return !wizard->IsModal() || wizard->GetCurrentPage() != before; }))
      << "the page did not change";
  // A page shown for the first time is laid out and drawn before a click
  // can find its controls where they are.
}

wxWindow* OnPage(wxWizard* wizard, int id) {
  wxWindow* control = Find(wizard, id);
  EXPECT_TRUE(control && control->IsShownOnScreen()) << id;
  return control;
}

TEST(GantrelWindow, WritesTheCommandLinesFilesForTheSameChoices) {
  qortest::RunOrFail(ShellQuoted(qortest::StageDir() + "/bin/qorsetup") + " --register " +
                     ShellQuoted(qortest::StageDir()));
  const std::string base = qortest::MakeTempSubdir("window");
  CCustomAppWiz* extension = GetCustomAppWiz();
  ASSERT_NE(extension, nullptr);
  std::vector<std::string> written;
  const int generated = guitest::RunModal(
      [&] { return RunAppWizDialog(*extension, nullptr, L"", CString(base), written) ? 1 : 0; },
      {[](wxDialog* dialog) {
        auto* wizard = dynamic_cast<wxWizard*>(dialog);
        ASSERT_NE(wizard, nullptr);
        guitest::TypeInto(OnPage(wizard, IDC_PROJECT_NAME), "demo");
        Press(wizard, wxID_FORWARD);
        OnPage(wizard, IDC_DLL_REGULAR);
        Press(wizard, wxID_FORWARD);
        guitest::TypeInto(OnPage(wizard, IDC_SOFTNAME), "Batch Tools");
        auto* count = dynamic_cast<wxChoice*>(OnPage(wizard, IDC_CMDCOUNT));
        ASSERT_NE(count, nullptr);
        // GTK's drop-down list does not take simulated keys or clicks in
        // its popup: the entry is chosen directly (the step reads the
        // list's position when it is left).
        count->SetSelection(2);
        Click(OnPage(wizard, IDC_HASMENUTIP));
        Click(OnPage(wizard, IDC_HASCMDMSG));
        Press(wizard, wxID_BACKWARD);
        OnPage(wizard, IDC_DLL_COMMENTS);
        Press(wizard, wxID_FORWARD);
        ASSERT_TRUE(FindAs<wxCheckBox>(wizard, IDC_HASMENUTIP)->GetValue());
        Click(OnPage(wizard, IDC_HASMENUTIP));
        Press(wizard, wxID_FORWARD);
        const wxString confirm = FindAs<wxTextCtrl>(wizard, IDC_CONFIRM_TEXT)->GetValue();
        EXPECT_TRUE(confirm.Contains(L"命令个数：3")) << confirm.utf8_str().data();
        EXPECT_TRUE(confirm.Contains(L"QORA_OnCommandMessage")) << confirm.utf8_str().data();
        EXPECT_FALSE(confirm.Contains(L"QORA_GetCommandMenuTip")) << confirm.utf8_str().data();
        Press(wizard, wxID_FORWARD);  // Finish
      }});
  ASSERT_EQ(generated, 1);
  const std::string window = base + "/demo";
  ASSERT_EQ(written.size(), 7u);
  EXPECT_EQ(written.front(), window + "/CMakeLists.txt");

  const std::string line = qortest::MakeTempSubdir("line") + "/demo";
  qortest::RunOrFail(ShellQuoted(qortest::StageDir() + "/bin/Gantrel") + " --name demo --dir " + ShellQuoted(line) +
                     " --soft-name 'Batch Tools' --commands 3 --command-message");
  const std::vector<std::string> files = qortest::RegularFileNames(window);
  EXPECT_EQ(files, qortest::RegularFileNames(line));
  for (const std::string& file : files)
    EXPECT_EQ(qortest::ReadFile(window + "/" + file), qortest::ReadFile(line + "/" + file)) << file;
  const std::string source = qortest::ReadFile(window + "/demo.cpp");
  EXPECT_NE(source.find("return 3;"), std::string::npos);
  EXPECT_NE(source.find("QORA_OnCommandMessage"), std::string::npos);
  EXPECT_EQ(source.find("QORA_GetCommandMenuTip"), std::string::npos) << "unticked again after Back";
}

}  // namespace
