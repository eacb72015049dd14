// The updater's windows driven as a user drives them: the prompt's texts
// and its two buttons, the progress window's bar, percentage, Cancel and
// its owner.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "guitest.h"
#include "mainui/uiseams.h"
#include "updategui/updatewindows.h"

namespace {

using qorupdate::CProgressDlg;
using qorupdate::CQORUpdateDlg;

const CUpdatePrompt kPrompt{L"QOR批量处理系统", L"5.70", L"5.5", L"\r\nVer 5.60\r\n（1）修正打印\r\n\r\n\r\nVer 5.70\r\n（1）新增命令"};

TEST(UpdatePrompt, ShowsTheVersionsAndNotesAndAnswersItsButtons) {
  for (const int button : {wxID_OK, wxID_CANCEL}) {
    wxString prompt, notes, title;
    const int result = guitest::RunModal(
        [] {
          CQORUpdateDlg dlg(kPrompt);
          return dlg.DoModal();
        },
        {[&](wxDialog* dlg) {
          title = dlg->GetTitle();
          prompt = guitest::FindAs<wxStaticText>(dlg, CQORUpdateDlg::kPromptId)->GetLabel();
          notes = guitest::FindAs<wxTextCtrl>(dlg, CQORUpdateDlg::kNotesId)->GetValue();
          guitest::Click(guitest::Find(dlg, button));
        }});
    EXPECT_EQ(result, button == wxID_OK ? IDOK : IDCANCEL);
    EXPECT_EQ(title, L"QOR批量处理系统在线升级");
    prompt.Replace(L"\n", L"");
    EXPECT_EQ(prompt, L"QOR批量处理系统的最新版本是5.70，您计算机上安装的版本是5.5，是否需要从网络更新？");
    EXPECT_EQ(notes, L"Ver 5.60\n（1）修正打印\n\n\nVer 5.70\n（1）新增命令");
  }
}

TEST(ProgressWindow, BarPercentCancelAndOwner) {
  auto* owner = new wxFrame(nullptr, wxID_ANY, L"owner");
  owner->Show();
  auto* dlg = new CProgressDlg;
  ASSERT_TRUE(dlg->Create(owner));
  EXPECT_FALSE(owner->IsEnabled());
  EXPECT_EQ(guitest::FindAs<wxStaticText>(dlg, CProgressDlg::kPercentId)->GetLabel(), L" 0 %");
  dlg->SetRange(0, 200);
  dlg->SetStep(1);
  for (int i = 0; i < 100; ++i) dlg->StepIt();
  EXPECT_EQ(guitest::FindAs<wxStaticText>(dlg, CProgressDlg::kPercentId)->GetLabel(), L"50%");
  EXPECT_EQ(guitest::FindAs<wxGauge>(dlg, CProgressDlg::kBarId)->GetValue(), 100);
  ASSERT_TRUE(guitest::WaitUntilDrawn(dlg));
  EXPECT_FALSE(dlg->CheckCancel());
  // Cancel only sets the flag: the window stays, the flag is taken once.
  guitest::Click(guitest::Find(dlg, wxID_CANCEL));
  ASSERT_TRUE(guitest::WaitFor([&] { return dlg->CheckCancel(); }));
  EXPECT_FALSE(dlg->CheckCancel());
  EXPECT_TRUE(dlg->IsShown());
  dlg->DestroyWindow();
  EXPECT_TRUE(owner->IsEnabled());
  owner->Destroy();
  guitest::Settle();
}

}  // namespace
