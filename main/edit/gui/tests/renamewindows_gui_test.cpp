// The renaming commands' windows as a user drives them: the preview follows
// every change, the pre-processing controls follow the operation, a
// template with a character no file name holds is refused on OK, and the
// record comes back only on OK.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "guitest.h"
#include "maineditgui/renamewindows.h"
#include "mainui/uiseams.h"

namespace {

using namespace guitest;

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

void Choose(wxDialog* d, int id, int item) {
  auto* choice = FindAs<wxChoice>(d, id);
  choice->SetSelection(item);
  wxCommandEvent event(wxEVT_CHOICE, id);
  event.SetInt(item);
  event.SetEventObject(choice);
  choice->ProcessWindowEvent(event);
  Settle();
}

TEST(EditFileNameWindow, PreviewEnablingAndTheTemplateCheck) {
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scoped(&boxes);
  CEditFileNameDlg dialog;
  dialog.m_strFirstName = L"ABC.dwg";
  const int result = RunModal([&] { return EditFileNameWindow(dialog); }, {[&](wxDialog* d) {
    auto* preview = FindAs<wxStaticText>(d, 1163);
    EXPECT_EQ(Utf8(preview->GetLabel()), "0ABC.dwg");
    EXPECT_EQ(Utf8(d->GetTitle()), "增加文件序号（V5.50）");
    TypeInto(Find(d, 1160), "<*>");
    EXPECT_TRUE(WaitFor([&] { return Utf8(preview->GetLabel()) == "<0>ABC.dwg"; }));
    Choose(d, 1161, 2);
    EXPECT_EQ(Utf8(preview->GetLabel()), "<000>ABC.dwg");
    Choose(d, 1164, 1);
    TypeInto(Find(d, 1196), "2");
    EXPECT_TRUE(WaitFor([&] { return Utf8(preview->GetLabel()) == "<000>C.dwg"; }));
    Choose(d, 1162, 1);
    EXPECT_EQ(Utf8(preview->GetLabel()), "<000>.dwg");
    for (int id : {1164, 1196, 1197, 1198, 1199}) EXPECT_FALSE(Find(d, id)->IsEnabled()) << id;
    Choose(d, 1162, 2);
    EXPECT_TRUE(Find(d, 1196)->IsEnabled());
    EXPECT_EQ(Utf8(preview->GetLabel()), "C<000>.dwg");
    Click(Find(d, wxID_OK));
    EXPECT_TRUE(WaitFor([&] { return !boxes.Boxes().empty(); }));
    EXPECT_EQ(boxes.TakeOnlyBox(), "文件名称中含有非法字符，文件名称中不能包括以下字符：\n\\/:?\"<>| / 文件名称错误");
    EXPECT_TRUE(d->IsShown()) << "the window stays";
    TypeInto(Find(d, 1160), "[*]");
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_params.m_strTemp, L"[*]");
  EXPECT_EQ(dialog.m_params.m_nType, 2);
  EXPECT_EQ(dialog.m_params.m_nLen, 2);
  EXPECT_EQ(dialog.m_params.m_nPDType, 1);
  EXPECT_EQ(dialog.m_params.m_strNVal, L"2");
}

TEST(EditFileNameWindow, CancelLeavesTheRecord) {
  CEditFileNameDlg dialog;
  const int result = RunModal([&] { return EditFileNameWindow(dialog); }, {[&](wxDialog* d) {
    TypeInto(Find(d, 1160), "x*");
    Click(Find(d, wxID_CANCEL));
  }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dialog.m_params.m_strTemp, L"*");
}

TEST(BridgeFileNameWindow, TheTwoOptions) {
  CBridgeFileNameEdit dialog;
  dialog.m_nAutoTrim = 1;
  const int result = RunModal([&] { return BridgeFileNameWindow(dialog); }, {[&](wxDialog* d) {
    EXPECT_EQ(Utf8(d->GetTitle()), "桥梁专业文件排序");
    EXPECT_TRUE(FindAs<wxCheckBox>(d, 1344)->GetValue());
    Click(Find(d, 1343));
    EXPECT_TRUE(WaitFor([&] { return FindAs<wxCheckBox>(d, 1343)->GetValue(); }));
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_nAutoNum, 1);
  EXPECT_EQ(dialog.m_nAutoTrim, 1);
}

}  // namespace
