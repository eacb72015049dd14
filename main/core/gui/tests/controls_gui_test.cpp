// The controls and dialogs as a user drives them: the colour popup by keys
// and through "定制...", the colour-index combo's "自定义", a command
// sheet's settings file through its buttons, the rich tips, the platform
// and naming dialogs.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/listbox.h>
#include <wx/propdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "guitest.h"
#include "maincore/comcmdbase.h"
#include "maincore/settingsfile.h"
#include "maincore/systemvariable.h"
#include "maingui/acicontrols.h"
#include "maingui/colorpicker.h"
#include "maingui/controls.h"
#include "maingui/platformdlgs.h"
#include "maingui/propertysheet.h"
#include "registrytestutil.h"
#include "testsupport/testenv.h"

namespace {

using namespace guitest;

// A dialog holding one control made by the test.
class CHostDialog : public CQORIconDialog {
 public:
  explicit CHostDialog(std::function<void(wxWindow*, wxSizer*)> build) : CQORIconDialog(0), m_build(std::move(build)) {
    SetCaption(L"测试");
  }

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_build(this, top);
    top->Add(CreateOkCancel(this), 0, wxALL, FromDIP(6));
    SetSizer(top);
    return TRUE;
  }

 private:
  std::function<void(wxWindow*, wxSizer*)> m_build;
};

std::pair<wxEventType, COLORREF> Ev(wxEventType type, COLORREF color) { return {type, color}; }

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() : m_scopedBoxes(&m_boxes), m_scopedFiles(&m_files) { qortest::ClearProductKey(); }
  qorui::CScriptedMessageBoxUi m_boxes;
  qorui::CScriptedFileDialogUi m_files;
  qorui::CScopedMessageBoxUi m_scopedBoxes;
  qorui::CScopedFileDialogUi m_scopedFiles;
};

TEST_F(ControlTest, ColourPopupByKeysAndThroughTheCustomDialog) {
  CQORColorPicker* picker = nullptr;
  std::vector<std::pair<wxEventType, COLORREF>> events;
  CHostDialog dialog([&](wxWindow* parent, wxSizer* sizer) {
    picker = new CQORColorPicker(parent, 1250);
    picker->SetColor(RGB(0, 0, 255));  // cell 13
    sizer->Add(picker, 0, wxALL, 20);
    for (const auto& type : {wxEVT_COLORPICK_CHANGE, wxEVT_COLORPICK_DROPDOWN, wxEVT_COLORPICK_CLOSEUP,
                             wxEVT_COLORPICK_OK, wxEVT_COLORPICK_CANCEL})
      parent->Bind(type, [&events](wxCommandEvent& e) { events.emplace_back(e.GetEventType(), EventColor(e)); });
  });
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              // Space opens the popup with the held colour's cell marked; the
              // arrows walk the cells; Enter accepts.
              MoveTo(picker, wxPoint(3, 3));
              picker->SetFocus();
              PressKey(WXK_SPACE);
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() != nullptr; }));
              EXPECT_EQ(picker->GetPopup()->GetChosenCell(), 13);
              PressKey(WXK_ESCAPE);  // cancels the popup, not the dialog
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() == nullptr; }));
              EXPECT_TRUE(d->IsModal());
              EXPECT_EQ(events.back(), Ev(wxEVT_COLORPICK_CANCEL, RGB(0, 0, 255)));
              events.clear();
              PressKey(WXK_SPACE);
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() != nullptr; }));
              EXPECT_EQ(events.front(), Ev(wxEVT_COLORPICK_DROPDOWN, RGB(0, 0, 255)));
              PressKey(WXK_DOWN);   // from none: the custom box
              EXPECT_EQ(picker->GetPopup()->GetCurrentCell(), kCellCustom);
              PressKey(WXK_DOWN);   // the default box
              PressKey(WXK_DOWN);   // the first cell
              PressKey(WXK_RIGHT);
              PressKey(WXK_DOWN);   // cell 11: 绿色
              EXPECT_EQ(picker->GetPopup()->GetCurrentCell(), 11);
              PressKey(WXK_RETURN);
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() == nullptr; }));
              EXPECT_EQ(picker->GetColor(), RGB(0, 147, 0));
              EXPECT_EQ(events.back(), Ev(wxEVT_COLORPICK_OK, RGB(0, 147, 0)));
              EXPECT_EQ(events[events.size() - 2].first, static_cast<wxEventType>(wxEVT_COLORPICK_CLOSEUP));
              // The custom box opens the HSB/RGB dialog (its script below).
              PressKey(WXK_SPACE);
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() != nullptr; }));
              PressKey(WXK_UP);  // from none: the default box
              PressKey(WXK_UP);  // the custom box
              EXPECT_EQ(picker->GetPopup()->GetCurrentCell(), kCellCustom);
              PressKey(WXK_RETURN);
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() == nullptr; }));
              EXPECT_EQ(picker->GetColor(), RGB(0, 255, 255));
              Click(Find(d, wxID_OK));
            },
            [&](wxDialog* custom) {
              // H 180, S 255, B 255 typed: cyan.
              TypeInto(Find(custom, CColorPickerDlg::kHue), "180");
              TypeInto(Find(custom, CColorPickerDlg::kSaturation), "255");
              TypeInto(Find(custom, CColorPickerDlg::kBrightness), "255");
              auto* dlg = dynamic_cast<CColorPickerDlg*>(custom);
              ASSERT_TRUE(WaitFor([&] { return dlg->GetColor() == RGB(0, 255, 255); }));
              EXPECT_EQ(FindAs<wxSpinCtrl>(custom, CColorPickerDlg::kGreen)->GetValue(), 255);
              EXPECT_EQ(FindAs<wxSpinCtrl>(custom, CColorPickerDlg::kRed)->GetValue(), 0);
              Click(Find(custom, wxID_OK));
            }});
}

TEST_F(ControlTest, ColourDialogMouseOnTheWheelAndTheCube) {
  RunModal([] { return CColorPickerDlg(RGB(255, 0, 0)).DoModal(); },
           {[](wxDialog* d) {
              auto* dlg = dynamic_cast<CColorPickerDlg*>(d);
              wxWindow* wheel = Find(d, CColorPickerDlg::kHsbView);
              // 50 DIP above the wheel's centre: hue 90, half saturation.
              ClickAt(wheel, wheel->FromDIP(wxPoint(6 + 100, 6 + 100 - 50)));
              EXPECT_EQ(dlg->Hsb(), (CHsb{90, 127, 255}));
              // The red marker of the cube dragged down past the black corner: no red.
              wxWindow* cube = Find(d, CColorPickerDlg::kRgbView);
              const wxPoint red = dlg->ChannelPoint(0) + wxPoint(6, 6);
              MoveTo(cube, cube->FromDIP(red));
              wxUIActionSimulator sim;
              sim.MouseDown();
              Settle();
              MoveTo(cube, cube->FromDIP(red + wxPoint(0, 150)));
              sim.MouseUp();
              Settle();
              EXPECT_EQ(dlg->Rgb().r, 0);
              EXPECT_EQ(dlg->Rgb(), (CRgb{0, 255, 128}));  // green and blue stay
              EXPECT_EQ(dlg->Hsb().h, 150);
              Click(Find(d, wxID_CANCEL));
            }});
}

TEST_F(ControlTest, ColourIndexComboCustomTo200) {
  CHeadColorCmb* combo = nullptr;
  CHostDialog dialog([&](wxWindow* parent, wxSizer* sizer) {
    combo = new CHeadColorCmb(parent, 1101);
    combo->InitColorList(3, 0);
    sizer->Add(combo, 0, wxALL, 10);
  });
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              EXPECT_EQ(combo->GetStringSelection(), L"绿色");
              // "自定义" picked from the list.
              combo->SetSelection(9);
              wxCommandEvent pick(wxEVT_COMBOBOX, 1101);
              pick.SetInt(9);
              combo->ProcessWindowEvent(pick);
              EXPECT_EQ(combo->GetColorIndex(), 200);
              EXPECT_EQ(combo->GetStringSelection(), L"颜色200");
              EXPECT_EQ(combo->GetCount(), 11u);
              Click(Find(d, wxID_OK));
            },
            [&](wxDialog* pick) {
              EXPECT_EQ(FindAs<wxTextCtrl>(pick, CPickColorDlg::kEdit)->GetValue(), L"3");
              TypeInto(Find(pick, CPickColorDlg::kEdit), "300");  // no such index
              ASSERT_FALSE(m_boxes.Boxes().empty());
              EXPECT_EQ(m_boxes.Boxes().back().text, CString(L"不存在的颜色值，取值范围为0～256！"));
              TypeInto(Find(pick, CPickColorDlg::kEdit), "200");
              EXPECT_EQ(dynamic_cast<CPickColorDlg*>(pick)->GetSwatchColor(), AciSwatchColor(200));
              Click(Find(pick, wxID_OK));
            }});
}

TEST_F(ControlTest, ColourIndexDialogStripsAndButtons) {
  CPickColorDlg dialog;
  dialog.m_nColorIndex = 130;
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              EXPECT_EQ(dialog.GetSwatchColor(), AciSwatchColor(130));
              wxWindow* even = Find(d, CPickColorDlg::kEvenStrip);
              ClickAt(even, even->FromDIP(wxPoint(5, 5)));  // top-left cell: 18
              EXPECT_EQ(dialog.m_nColorIndex, 18);
              wxWindow* odd = Find(d, CPickColorDlg::kOddStrip);
              ClickAt(odd, odd->FromDIP(wxPoint(23 * 14 + 5, 4 * 11 + 5)));  // bottom-right: 249
              EXPECT_EQ(dialog.m_nColorIndex, 249);
              ClickAt(odd, odd->FromDIP(wxPoint(13, 5)));  // a grid line: nothing
              EXPECT_EQ(dialog.m_nColorIndex, 249);
              Click(Find(d, CPickColorDlg::kByLayer));
              EXPECT_EQ(FindAs<wxTextCtrl>(d, CPickColorDlg::kEdit)->GetValue(), L"256");
              Click(Find(d, CPickColorDlg::kFirstGrey + 2));
              EXPECT_EQ(dialog.m_nColorIndex, 252);
              Click(Find(d, wxID_OK));
            }});
  EXPECT_EQ(dialog.m_nColorIndex, 252);
}

// A page with a text, an operator list and (page version 2) a number.
class CFieldsPage : public CQORPropertyPage {
 public:
  CFieldsPage(const wchar_t* pageClass, int version) : CQORPropertyPage(0, pageClass), m_class(pageClass), m_nVersion(version) {}
  BOOL LoadParams(CArchive& ar, int id, int version) override {
    if (!PageAcceptsParamSet(m_class, id, version)) return FALSE;
    const int stored = ReadPageVersion(ar, m_nVersion);
    ar >> m_strText >> m_nOperator;
    ConvertMatchOperator(m_nOperator, TRUE, TRUE);
    if (stored >= 2) ar >> m_nNumber;
    UpdateData(FALSE);
    return TRUE;
  }
  BOOL SaveParams(CArchive& ar, int, int) override {
    UpdateData(TRUE);
    int code = m_nOperator;
    ConvertMatchOperator(code, TRUE, FALSE);
    ar << m_nVersion << m_strText << code;
    if (m_nVersion >= 2) ar << m_nNumber;
    return TRUE;
  }
  CString m_strText = L"图框";
  int m_nOperator = 6;
  int m_nNumber = 7;

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    w->GetSizer()->Add(new wxTextCtrl(w, 1001));
    w->GetSizer()->Add(new wxTextCtrl(w, 1002));
    w->GetSizer()->Add(new wxTextCtrl(w, 1003));
    UpdateData(FALSE);
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, 1001, m_strText);
    DDX_Text(dx, 1002, m_nOperator);
    DDX_Text(dx, 1003, m_nNumber);
  }

 private:
  const wchar_t* m_class;
  int m_nVersion;
};

TEST_F(ControlTest, SettingsFileThroughTheSheetsButtons) {
  const std::string dir = qortest::MakeTempSubdir("cfg");
  const CString file(dir + "/text.cfg");
  CUIPropertySheet sheet(CString(L"单行文本") + CKWTComCmdBase::GetVersionText());
  sheet.m_nParamSetId = kParamSetText;
  sheet.m_nParamSetVersion = 2;
  CFieldsPage p1(L"CBatEditTextPage1", 1), p5(L"CBatEditTextPage5", 2);
  sheet.AddPage(&p1);
  sheet.AddPage(&p5);
  RunModal([&] { return sheet.DoModal(); },
           {[&](wxDialog* d) {
              // The two buttons at the left of OK's row, as wide as OK, 6 apart.
              wxWindow* import = FindChild(d, CUIPropertySheet::kImportId);
              wxWindow* export_ = FindChild(d, CUIPropertySheet::kExportId);
              wxWindow* ok = FindChild(d, wxID_OK);
              EXPECT_GE(import->GetSize().x, ok->GetSize().x);
              EXPECT_EQ(export_->GetPosition().x - import->GetRect().GetRight() - 1, d->FromDIP(6));
              EXPECT_EQ(import->GetPosition().y, ok->GetPosition().y);
              EXPECT_EQ(import->GetLabel(), L"输入");
              TypeInto(Find(p1.GetSafeWindow(), 1001), "A-1");
              TypeInto(Find(p1.GetSafeWindow(), 1002), "9");
              m_files.QueuePath(file);
              Click(export_);
              TypeInto(Find(p1.GetSafeWindow(), 1001), "changed");
              m_files.QueuePath(file);
              Click(import);
              EXPECT_EQ(FindAs<wxTextCtrl>(p1.GetSafeWindow(), 1001)->GetValue(), L"A-1");
              EXPECT_EQ(FindAs<wxTextCtrl>(p1.GetSafeWindow(), 1002)->GetValue(), L"9");
              EXPECT_TRUE(m_boxes.Boxes().empty());
              // A broken file: every page keeps what it shows.
              const std::string bytes = qortest::ReadFile(file.ToUtf8String());
              qortest::WriteFile(file.ToUtf8String(), bytes.substr(0, bytes.size() - 2));
              TypeInto(Find(p1.GetSafeWindow(), 1001), "kept");
              m_files.QueuePath(file);
              Click(import);
              EXPECT_EQ(FindAs<wxTextCtrl>(p1.GetSafeWindow(), 1001)->GetValue(), L"kept");
              ASSERT_EQ(m_boxes.Boxes().size(), 1u);
              EXPECT_EQ(m_boxes.Boxes()[0].text, CString(L"所选设置文件已损坏或不完整，没有输入任何设置！"));
              Click(Find(d, wxID_CANCEL));
            }});
  ASSERT_EQ(m_files.Requests().size(), 3u);
  EXPECT_EQ(m_files.Requests()[0].title, CString(L"保存设置文件（单行文本（V5.50））"));
}

TEST_F(ControlTest, SheetKeys) {
  CQORPropertyPage a(0, L"一"), b(0, L"二");
  for (bool confirm : {true, false}) {
    CUIPropertySheet sheet(L"键");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    const int result = RunModal([&] { return sheet.DoModal(); },
                                {[&](wxDialog* d) {
                                   auto* book = dynamic_cast<wxPropertySheetDialog*>(d)->GetBookCtrl();
                                   MoveTo(d, wxPoint(5, 5));
                                   book->SetFocus();
                                   PressKey(WXK_TAB, wxMOD_CONTROL);
                                   EXPECT_EQ(book->GetSelection(), 1);
                                   PressKey(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT);
                                   EXPECT_EQ(book->GetSelection(), 0);
                                   PressKey(confirm ? WXK_RETURN : WXK_ESCAPE);
                                 }});
    EXPECT_EQ(result, confirm ? IDOK : IDCANCEL);
  }
}

TEST_F(ControlTest, RichTipOverADisabledControl) {
  wxCheckBox* check = nullptr;
  CHostDialog dialog([&](wxWindow* parent, wxSizer* sizer) {
    check = new wxCheckBox(parent, 1102, L"自动编号");
    check->Disable();
    sizer->Add(check, 0, wxALL, 30);
  });
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              AddControlTip(dialog.m_tooltip, 1102, L"$1自动编号$2按图框顺序编号");
              AddControlTip(dialog.m_tooltip, 4242, L"$1没有这个控件");  // ignored
              EXPECT_EQ(dialog.m_tooltip.GetToolCount(), 1u);
              MoveTo(check, wxPoint(check->GetSize().x / 2, check->GetSize().y / 2));
              ASSERT_TRUE(WaitFor([&] { return dialog.m_tooltip.IsTipShown(); }, 3000));
              EXPECT_TRUE(dialog.m_tooltip.GetShownText().StartsWith(L"<ct=0xFF00FF><al_c>自动编号"));
              // Away from the control: the tip goes.
              MoveTo(d, wxPoint(2, 2));
              ASSERT_TRUE(WaitFor([&] { return !dialog.m_tooltip.IsTipShown(); }, 3000));
              // Back on it, then a key: the tip goes and stays away.
              MoveTo(check, wxPoint(check->GetSize().x / 2, check->GetSize().y / 2));
              ASSERT_TRUE(WaitFor([&] { return dialog.m_tooltip.IsTipShown(); }, 3000));
              PressKey(WXK_SHIFT);
              ASSERT_TRUE(WaitFor([&] { return !dialog.m_tooltip.IsTipShown(); }, 3000));
              Click(Find(d, wxID_CANCEL));
            }});
}

TEST_F(ControlTest, PlatformChoice) {
  CAutoCADSelDlg dialog;
  dialog.m_installed = [](int index) { return index == 14; };
  dialog.m_nSelVersion = 3;  // not installed
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              auto* list = FindAs<wxListBox>(d, CAutoCADSelDlg::kList);
              ASSERT_EQ(list->GetCount(), 1u);
              EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
              EXPECT_FALSE(Find(d, CAutoCADSelDlg::kUseRunning)->IsEnabled());  // not looked for
              Click(Find(d, wxID_OK));
              ASSERT_EQ(m_boxes.Boxes().size(), 1u);
              EXPECT_EQ(m_boxes.Boxes()[0].text, CString(L"请在列表中选择需要启动CAD版本！"));
              // Show all, pick a release that is not installed.
              Click(Find(d, CAutoCADSelDlg::kShowAll));
              ASSERT_EQ(list->GetCount(), 23u);
              list->SetSelection(5);
              Click(Find(d, wxID_OK));
              EXPECT_EQ(m_boxes.Boxes().back().text, CString(L"所选CAD版本在本计算机上没有安装，请选择其他CAD版本！"));
              EXPECT_TRUE(d->IsModal());
              list->SetSelection(14);
              Click(Find(d, wxID_OK));
            }});
  EXPECT_EQ(dialog.m_nSelVersion, 14);
  EXPECT_TRUE(dialog.m_bShowAll);
}

TEST_F(ControlTest, PlatformChoiceCountsDownAndConfirms) {
  CSystemVariable().SetIValue(L"CADSelTime", 0);
  CAutoCADSelDlg dialog;
  dialog.m_installed = [](int) { return false; };
  dialog.m_nSelVersion = 16;  // not listed, still confirmed
  const int result = RunModal([&] { return dialog.DoModal(); },
                              {[&](wxDialog* d) {
                                 // Nobody touches it: the first tick confirms.
                                 ASSERT_TRUE(WaitFor([d] { return !d->IsModal(); }, 5000));
                               }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_nSelVersion, 16);
  EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(ControlTest, NoPlatformDialog) {
  {
    CNoPlatformDlg dialog;
    dialog.m_strMessage = L"没有找到已经启动的AutoCAD。";
    EXPECT_EQ(RunModal([&] { return dialog.DoModal(); }, {[](wxDialog* d) {
                         Click(Find(d, 1120));
                         MoveTo(d, wxPoint(5, 5));
                         PressKey(WXK_ESCAPE);  // no Cancel button: Esc still ends it
                       }}),
              IDCANCEL);
    EXPECT_TRUE(qortest::KeyValues(qortest::kSystemParamKey).empty());
  }
  {
    CNoPlatformDlg dialog;
    EXPECT_EQ(RunModal([&] { return dialog.DoModal(); }, {[](wxDialog* d) {
                         Click(Find(d, 1162));
                         EXPECT_FALSE(Find(d, 1120)->IsEnabled());
                         Click(Find(d, 1161));
                         Click(Find(d, 1120));
                         Click(Find(d, wxID_OK));
                       }}),
              IDOK);
    const auto values = qortest::KeyValues(qortest::kSystemParamKey);
    EXPECT_EQ(values.at(L"EnableStartPlatform"), "dword:1");
    EXPECT_EQ(values.at(L"AutoCADSelUI"), "dword:0");
  }
}

TEST_F(ControlTest, NamingDialog) {
  const std::vector<CString> items = {L"图号", L"图名"};
  CUITNameDlg dialog;
  dialog.m_strLabel = L"文件名称";
  dialog.m_strName = L"图名";
  dialog.m_pItems = &items;
  dialog.m_nOwnIndex = 1;
  EXPECT_EQ(RunModal([&] { return dialog.DoModal(); }, {[&](wxDialog* d) {
                       EXPECT_EQ(d->GetTitle(), L"文件名称（V5.50）");
                       TypeInto(Find(d, 1366), "   ");
                       Click(Find(d, wxID_OK));
                       EXPECT_EQ(m_boxes.Boxes().back().caption, CString(L"名称为空"));
                       TypeInto(Find(d, 1366), "  A1 ");
                       PressKey(WXK_RETURN);  // Enter is OK
                     }}),
            IDOK);
  EXPECT_EQ(dialog.m_strName, CString(L"A1"));
}

}  // namespace

namespace {

TEST_F(ControlTest, FolderEditTakesOneExistingFolder) {
  const std::string dir = qortest::MakeTempSubdir("目标文件夹");
  const std::string other = qortest::MakeTempSubdir("other");
  const std::string file = qortest::WriteFile(dir + "/a.dwg", "x");
  CQORFilePathEdit* edit = nullptr;
  CHostDialog dialog([&](wxWindow* parent, wxSizer* sizer) {
    edit = new CQORFilePathEdit(parent, 1010, L"/start");
    sizer->Add(edit, 0, wxALL | wxEXPAND, 10);
  });
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              struct Case {
                wxArrayString paths;
                BOOL taken;
              } cases[] = {
                  {wxArrayString(1, wxString::FromUTF8(dir)), TRUE},
                  {wxArrayString(1, wxString::FromUTF8(file)), FALSE},  // a file
                  {wxArrayString(1, wxString(L"/no/such/folder")), FALSE},
              };
              wxArrayString two;
              two.Add(wxString::FromUTF8(dir));
              two.Add(wxString::FromUTF8(other));
              for (const Case& c : cases) {
                edit->ChangeValue(L"/start");
                EXPECT_EQ(edit->TakeDroppedPaths(c.paths), c.taken) << c.paths[0];
                EXPECT_EQ(edit->GetValue(), c.taken ? c.paths[0] : wxString(L"/start"));
              }
              EXPECT_FALSE(edit->TakeDroppedPaths(two));  // two at once
              // A folder copied in the file manager, pasted with Ctrl+V.
              const std::string uri = "file://" + dir;  // the escaped form below
              std::string escaped;
              for (unsigned char ch : uri) {
                char hex[4];
                if (ch >= 0x80) std::snprintf(hex, sizeof hex, "%%%02X", ch), escaped += hex;
                else escaped += static_cast<char>(ch);
              }
              {
                wxClipboardLocker lock;
                auto* data = new wxCustomDataObject(wxDataFormat("x-special/gnome-copied-files"));
                const std::string payload = "copy\n" + escaped;
                data->SetData(payload.size(), payload.data());
                wxTheClipboard->SetData(data);
              }
              edit->ChangeValue(L"/start");
              Click(edit);
              PressKey('V', wxMOD_CONTROL);
              ASSERT_TRUE(WaitFor([&] { return edit->GetValue() != L"/start"; }));
              EXPECT_EQ(edit->GetValue(), wxString::FromUTF8(dir));
              // Ordinary text is pasted as text.
              {
                wxClipboardLocker lock;
                wxTheClipboard->SetData(new wxTextDataObject(L"D:/图纸"));
              }
              edit->ChangeValue(wxString());
              Click(edit);
              PressKey('V', wxMOD_CONTROL);
              ASSERT_TRUE(WaitFor([&] { return !edit->GetValue().empty(); }));
              EXPECT_EQ(edit->GetValue(), L"D:/图纸");
              Click(Find(d, wxID_CANCEL));
            }});
  // The two desktop forms of a file list.
  const wxArrayString list = CQORFilePathEdit::ParseUriList("# comment\r\nfile:///a%20b/%E5%9B%BE\r\nfile://localhost/c\nhttp://x/y\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], L"/a b/图");
  EXPECT_EQ(list[1], L"/c");
  const wxArrayString cut = CQORFilePathEdit::ParseGnomeCopiedFiles("cut\nfile:///d");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], L"/d");
  EXPECT_TRUE(CQORFilePathEdit::ParseGnomeCopiedFiles("file:///d").empty());
}

TEST_F(ControlTest, LinkThatCannotOpenLosesItsVisitedColour) {
  CQORLinkStatic* link = nullptr;
  CHostDialog dialog([&](wxWindow* parent, wxSizer* sizer) {
    link = new CQORLinkStatic(parent, 1240, L"", L"/no/such/page.html");
    sizer->Add(link, 0, wxALL, 10);
  });
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              EXPECT_EQ(link->GetLabel(), L"/no/such/page.html");  // no label: the address
              EXPECT_EQ(link->GetToolTipText(), L"/no/such/page.html");
              EXPECT_EQ(link->GetNormalColour(), wxColour(0, 0, 238));
              EXPECT_EQ(link->GetVisitedColour(), wxColour(85, 26, 139));
              Click(link);
              ASSERT_FALSE(m_boxes.Boxes().empty());
              EXPECT_EQ(m_boxes.Boxes().back().text,
                        CString(L"Unable to open hyperlink:\n\nThe specified file was not found."));
              EXPECT_EQ(m_boxes.Boxes().back().type, MB_OK | MB_ICONEXCLAMATION);
              EXPECT_FALSE(link->IsVisited());
              Click(Find(d, wxID_CANCEL));
            }});
}

TEST_F(ControlTest, PopupClosedByAClickOutside) {
  CQORColorPicker* picker = nullptr;
  std::vector<wxEventType> events;
  CHostDialog dialog([&](wxWindow* parent, wxSizer* sizer) {
    // The edit above the button: the popup opens below it.
    sizer->Add(new wxTextCtrl(parent, 1251), 0, wxALL, 20);
    picker = new CQORColorPicker(parent, 1250);
    picker->SetColor(RGB(1, 2, 3));  // in no cell: the custom box is marked
    sizer->Add(picker, 0, wxALL, 20);
    for (const auto& type : {wxEVT_COLORPICK_OK, wxEVT_COLORPICK_CANCEL})
      parent->Bind(type, [&events](wxCommandEvent& e) { events.push_back(e.GetEventType()); });
  });
  RunModal([&] { return dialog.DoModal(); },
           {[&](wxDialog* d) {
              Click(picker);
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() != nullptr; }));
              EXPECT_EQ(picker->GetPopup()->GetChosenCell(), kCellCustom);
              Click(Find(d, 1251));  // elsewhere in the dialog
              ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() == nullptr; }));
              EXPECT_EQ(events, std::vector<wxEventType>{wxEVT_COLORPICK_CANCEL});
              EXPECT_EQ(picker->GetColor(), RGB(1, 2, 3));
              EXPECT_TRUE(d->IsModal());
              Click(Find(d, wxID_CANCEL));
            }});
}

}  // namespace
