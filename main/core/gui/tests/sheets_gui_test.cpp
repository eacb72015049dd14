// The option sheets as a user drives them: controls clicked and typed
// into, OK and Cancel pressed, the store read back with qorreg.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "guitest.h"
#include "maincore/systemvariable.h"
#include "maingui/colorpicker.h"
#include "maingui/optionsheets.h"
#include "registrytestutil.h"

namespace {

using namespace guitest;

class RecordingDisplay : public qorui::IDisplaySettingsUi {
 public:
  void RefreshDisplaySettings(const qorui::CDisplaySettings&) override { ++refreshed; }
  void ApplyDisplaySettings(BOOL panes) override {
    ++applied;
    EXPECT_TRUE(panes);
  }
  int refreshed = 0;
  int applied = 0;
};

class SheetTest : public ::testing::Test {
 protected:
  SheetTest() : m_scopedBoxes(&m_boxes) { qortest::ClearProductKey(); }
  ~SheetTest() override { qortest::ClearProductKey(); }

  static wxPropertySheetDialog* Sheet(wxDialog* d) { return dynamic_cast<wxPropertySheetDialog*>(d); }
  static wxWindow* Page(wxDialog* d, int page) {
    Sheet(d)->GetBookCtrl()->SetSelection(static_cast<size_t>(page));
    Settle();
    return Sheet(d)->GetBookCtrl()->GetPage(static_cast<size_t>(page));
  }
  static void Ok(wxDialog* d) { Click(Find(d, wxID_OK)); }

  qorui::CScriptedMessageBoxUi m_boxes;
  qorui::CScopedMessageBoxUi m_scopedBoxes;
};

std::string Dword(unsigned v) {
  char text[32];
  std::snprintf(text, sizeof text, "REG_DWORD 0x%x", v);
  return text;
}

TEST_F(SheetTest, SystemOptionsOkOnAFreshStoreWritesEveryDefault) {
  RecordingDisplay display;
  qorui::SetDisplaySettingsUi(&display);
  EXPECT_TRUE(RunModal([] { return EditSystemOptions(); }, {[](wxDialog* d) { Ok(d); }}));
  qorui::SetDisplaySettingsUi(nullptr);
  auto dump = QorregDump();
  const std::map<std::string, unsigned> expected = {
      {"AutoCADSelUI", 2},   {"CADSelTime", 60},     {"StartupTip", 1},       {"FrameStatus", 0},
      {"CloseAutoCAD", 0},   {"AskQuit", 0},         {"QuitSave", 2},         {"EmptyRun", 2},
      {"BackUp", 1},         {"PlotWait", 180},      {"TryAgain", 5},         {"ShowPlotWaitUI", 1},
      {"ShowTryAgainUI", 1}, {"MenuTip", 1},         {"MenuIcon", 1},         {"MenuAccel", 0},
      {"MenuEnable", 0},     {"StatusTime", 1},      {"StatusWork", 1},       {"ListFull", 1},
      {"ListGrid", 0},       {"ListStagger", 1},     {"ListTip", 1},          {"StatusTimeTotal", 1},
      {"InfoBarBkColor", 0xA0A0A0}, {"InfoBarTxColor", 0xFFFFFF}, {"ListNormBkColor", 0xFFFFFF},
      {"ListNormTxColor", 0}, {"ListOddBkColor", 0xFFFFFF}, {"ListOddTxColor", 0}, {"ListEvenBkColor", 0xFFFFFF},
      {"ListEvenTxColor", 0}, {"MenuTipBkColor", 0xE1FFFF}, {"MenuTipTxColor", 0xFF0000},
      {"UseFirstPath", 1},   {"AbsolutePath", 1},    {"AddChildPath", 2},     {"EnableDropFile", 1},
      {"EnablePastFile", 1}, {"DirWnd", 1},          {"InfoWnd", 1},          {"OutputWnd", 1},
      {"WorkWnd", 1},        {"SaveColumnWidth", 1}, {"OpenWorkspace", 1},    {"ClearOutput", 1},
      {"OpenListOperator", 2}, {"CompatOfAcad", 0},  {"MergeFileTime", 60},   {"AutoTech", 1},
  };
  EXPECT_EQ(dump.size(), expected.size());
  for (const auto& [name, value] : expected) EXPECT_EQ(dump["SystemParam\\" + name], Dword(value)) << name;
  // The running window took the new settings once.
  EXPECT_EQ(display.refreshed, 1);
  EXPECT_EQ(display.applied, 1);
}

TEST_F(SheetTest, SystemOptionsControlsWriteTheirValues) {
  CSystemVariable().SetIValue(L"EnableStartPlatform", 1);  // so that every way of start-up can be chosen
  enum Action { kClick, kType };
  struct Step {
    int page;
    int id;
    Action action;
    const char* text;
    const char* value;
    unsigned expected;
  } steps[] = {
      {0, 1003, kClick, "", "AutoCADSelUI", 1},
      {0, 1002, kClick, "", "AutoCADSelUI", 0},
      {0, 1006, kType, "120", "CADSelTime", 120},
      {0, 1000, kClick, "", "StartupTip", 0},
      {0, 1239, kClick, "", "FrameStatus", 2},
      {1, 1226, kClick, "", "AskQuit", 3},
      {1, 1217, kClick, "", "CloseAutoCAD", 3},
      {1, 1221, kClick, "", "QuitSave", 3},
      {2, 1227, kClick, "", "EmptyRun", 1},
      {2, 1229, kClick, "", "BackUp", 0},
      {2, 1232, kType, "300", "PlotWait", 300},
      {2, 1233, kClick, "", "ShowTryAgainUI", 0},
      {3, 1243, kClick, "", "ListGrid", 1},
      {3, 1247, kClick, "", "StatusTimeTotal", 0},
      {5, 1354, kClick, "", "AbsolutePath", 0},
      {5, 1350, kClick, "", "EnablePastFile", 0},
      {5, 1346, kClick, "", "AddChildPath", 0},
      {6, 1000, kClick, "", "DirWnd", 0},
      {6, 1007, kClick, "", "OpenListOperator", 0},
      {7, 1235, kType, "90", "MergeFileTime", 90},
      {7, 1179, kClick, "", "CompatOfAcad", 1},
  };
  RecordingDisplay display;
  qorui::SetDisplaySettingsUi(&display);
  EXPECT_TRUE(RunModal([] { return EditSystemOptions(); }, {[&](wxDialog* d) {
                         for (const Step& s : steps) {
                           wxWindow* control = Find(Page(d, s.page), s.id);
                           if (s.action == kClick) Click(control);
                           else TypeInto(control, s.text);
                         }
                         // A colour from the popup: the row of normal rows' background.
                         auto* picker = FindAs<CQORColorPicker>(Page(d, 4), 1252);
                         Click(picker);
                         ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() != nullptr; }));
                         const CPopupRect cell = picker->GetPopup()->Layout().CellRect(16);  // 红色
                         ClickAt(picker->GetPopup(), wxPoint(cell.left + cell.Width() / 2, cell.top + cell.Height() / 2));
                         ASSERT_TRUE(WaitFor([&] { return picker->GetPopup() == nullptr; }));
                         Ok(d);
                       }}));
  qorui::SetDisplaySettingsUi(nullptr);
  auto dump = QorregDump();
  for (const Step& s : steps) {
    if (std::string(s.value) == "AutoCADSelUI" && s.id != 1002) continue;  // a later step chose again
    EXPECT_EQ(dump["SystemParam\\" + std::string(s.value)], Dword(s.expected)) << s.value;
  }
  EXPECT_EQ(dump["SystemParam\\ListNormBkColor"], Dword(0x0000FF));  // COLORREF of red
  EXPECT_EQ(display.applied, 1);
}

TEST_F(SheetTest, TipResetIsWrittenAtOnce) {
  CSystemVariable().SetIValue(L"TipIndex", 17);
  m_boxes.QueueAnswer(IDYES);
  EXPECT_FALSE(RunModal([] { return EditSystemOptions(); }, {[&](wxDialog* d) {
                          Click(Find(Page(d, 0), 1001));
                          ASSERT_EQ(m_boxes.Boxes().size(), 1u);
                          EXPECT_EQ(m_boxes.Boxes()[0].text, CString(L"确实需要将日积月累从第一条开始显示吗？"));
                          EXPECT_EQ(m_boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION);
                          Click(Find(d, wxID_CANCEL));
                        }}));
  auto dump = QorregDump();
  EXPECT_EQ(dump["SystemParam\\TipIndex"], Dword(1));  // although the sheet was cancelled
  EXPECT_EQ(dump.size(), 1u);
}

TEST_F(SheetTest, CancelLeavesTheStoreByteForByte) {
  CSystemVariable v;
  v.SetIValue(L"PlotWait", 33);
  v.SetSValue(L"FiltrateRegulation", L"1&0&tk|");
  const std::string before = QorregQueryText();
  RecordingDisplay display;
  qorui::SetDisplaySettingsUi(&display);
  EXPECT_FALSE(RunModal([] { return EditSystemOptions(); }, {[](wxDialog* d) {
                          Click(Find(Page(d, 2), 1231));
                          TypeInto(Find(Page(d, 7), 1235), "7");
                          Click(Find(d, wxID_CANCEL));
                        }}));
  EXPECT_FALSE(RunModal([] { return EditControlParams(-1); }, {[](wxDialog* d) {
                          Click(Find(d, 1010));
                          PressKey(WXK_ESCAPE);
                        }}));
  qorui::SetDisplaySettingsUi(nullptr);
  EXPECT_EQ(QorregQueryText(), before);
  EXPECT_EQ(display.refreshed + display.applied, 0);  // the display side runs on OK only
}

TEST_F(SheetTest, BadEditsKeepTheSheetOpen) {
  EXPECT_TRUE(RunModal([] { return EditSystemOptions(); }, {[&](wxDialog* d) {
                         wxWindow* page = Page(d, 2);
                         struct Attempt {
                           const char* typed;
                           const wchar_t* message;
                         } attempts[] = {{"abc", L"请输入一个整数！"}, {"601", L"请输入1到600之间的整数！"},
                                         {"0", L"请输入1到600之间的整数！"}};
                         for (const Attempt& a : attempts) {
                           m_boxes.Clear();
                           TypeInto(Find(page, 1232), a.typed);
                           Ok(d);
                           ASSERT_EQ(m_boxes.Boxes().size(), 1u) << a.typed;
                           EXPECT_EQ(m_boxes.Boxes()[0].text, CString(a.message));
                           EXPECT_EQ(m_boxes.Boxes()[0].caption, CString(L"QOR批量处理系统"));
                           EXPECT_TRUE(d->IsModal());
                           EXPECT_EQ(Sheet(d)->GetBookCtrl()->GetSelection(), 2);
                           EXPECT_EQ(wxWindow::FindFocus(), Find(page, 1232));  // back in the edit
                         }
                         // Leaving the page is refused the same way.
                         TypeInto(Find(page, 1232), "30");
                         m_boxes.Clear();
                         TypeInto(Find(page, 1234), "61");
                         Sheet(d)->GetBookCtrl()->SetSelection(3);
                         Settle();
                         EXPECT_EQ(Sheet(d)->GetBookCtrl()->GetSelection(), 2);
                         ASSERT_FALSE(m_boxes.Boxes().empty());
                         EXPECT_EQ(m_boxes.Boxes().back().text, CString(L"请输入1到60之间的整数！"));
                         EXPECT_EQ(wxWindow::FindFocus(), Find(page, 1234));
                         TypeInto(Find(page, 1234), "9");
                         Ok(d);
                       }}));
  auto dump = QorregDump();
  EXPECT_EQ(dump["SystemParam\\PlotWait"], Dword(30));
  EXPECT_EQ(dump["SystemParam\\TryAgain"], Dword(9));
}

TEST_F(SheetTest, ControlParametersPageSetZeroWritesAll26) {
  EXPECT_TRUE(RunModal([] { return EditControlParams(0); }, {[](wxDialog* d) {
                         EXPECT_EQ(Sheet(d)->GetBookCtrl()->GetPageCount(), 1u);
                         Ok(d);
                       }}));
  auto dump = QorregDump();
  const std::map<std::string, std::string> expected = {
      {"FrameCheck", Dword(0)},           {"FrameCheckAbsolutely", "REG_SZ 1"}, {"FrameCheckRelative", "REG_SZ 1"},
      {"FrameAutoFit", Dword(0)},         {"FrameFitByHeight", Dword(0)},       {"StandardWidth", "REG_SZ 420"},
      {"StandardHeight", "REG_SZ 297"},   {"LineFile1", "REG_SZ acad.lin"},     {"LineFile2", "REG_SZ acadiso.lin"},
      {"LayerNotify1", Dword(1)},         {"LayerNotify2", Dword(2)},           {"LayoutSort", Dword(1)},
      {"FrameSame", Dword(2)},            {"FrameSameAbsolutely", "REG_SZ 1"},  {"FrameSameRelative", "REG_SZ 0.01"},
      {"FrameSortAuto", Dword(0)},        {"FrameSortE", Dword(2)},             {"FrameSortAbsolutelyE", "REG_SZ 10.0"},
      {"FrameSortRelativeE", "REG_SZ 0.01"}, {"FrameSortA", Dword(2)},          {"FrameSortAbsolutelyA", "REG_SZ 5.0"},
      {"FrameSortRelativeA", "REG_SZ 0.01"}, {"PlotVerType", Dword(1)},         {"CmdDebug", Dword(0)},
      {"PlotLog", Dword(1)},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(dump["ControlParam\\" + name], value) << name;
  EXPECT_EQ(dump["SystemParam\\EnableStartPlatform"], Dword(0));
  EXPECT_EQ(dump.size(), expected.size() + 1);  // 26: the hidden pages' values too
}

TEST_F(SheetTest, ControlParametersTableAndTheFrameSizeCheck) {
  EXPECT_TRUE(RunModal([] { return EditControlParams(-1); }, {[&](wxDialog* d) {
                         wxWindow* frame = Page(d, 0);
                         Click(Find(frame, 1010));
                         EXPECT_TRUE(Find(frame, 1012)->IsEnabled());
                         EXPECT_FALSE(Find(frame, 1011)->IsEnabled());
                         TypeInto(Find(frame, 1012), "0.05");
                         Click(Find(frame, 1352));
                         Click(Find(frame, 1100));
                         EXPECT_FALSE(Find(frame, 1353)->IsEnabled());
                         TypeInto(Find(frame, 1355), "1.0");
                         Ok(d);
                         ASSERT_EQ(m_boxes.Boxes().size(), 1u);
                         EXPECT_EQ(m_boxes.Boxes()[0].text, CString(L"图框的宽度和高度值必须大于1.0，请检查后重新输入！"));
                         EXPECT_EQ(m_boxes.Boxes()[0].caption, CString(L"图框尺寸错误"));
                         EXPECT_TRUE(d->IsModal());
                         TypeInto(Find(frame, 1355), "297");
                         wxWindow* sorting = Page(d, 1);
                         Click(Find(sorting, 1100));  // the smart sort
                         EXPECT_FALSE(Find(sorting, 1016)->IsEnabled());
                         EXPECT_TRUE(Find(sorting, 1023)->IsEnabled());
                         Click(Find(sorting, 1023));
                         wxWindow* options = Page(d, 3);
                         Click(Find(options, 1141));
                         EXPECT_FALSE(Find(options, 1162)->IsEnabled());
                         Click(Find(options, 1160));
                         Ok(d);
                       }}));
  auto dump = QorregDump();
  EXPECT_EQ(dump["ControlParam\\FrameCheck"], Dword(2));
  EXPECT_EQ(dump["ControlParam\\FrameCheckRelative"], "REG_SZ 0.05");
  EXPECT_EQ(dump["ControlParam\\FrameAutoFit"], Dword(1));
  EXPECT_EQ(dump["ControlParam\\FrameFitByHeight"], Dword(1));
  EXPECT_EQ(dump["ControlParam\\StandardHeight"], "REG_SZ 297");
  EXPECT_EQ(dump["ControlParam\\FrameSortAuto"], Dword(1));
  EXPECT_EQ(dump["ControlParam\\FrameSortA"], Dword(1));
  EXPECT_EQ(dump["ControlParam\\PlotVerType"], Dword(0));
  EXPECT_EQ(dump["ControlParam\\PlotLog"], Dword(1));  // greyed, still written
  EXPECT_EQ(dump["SystemParam\\EnableStartPlatform"], Dword(1));
}

TEST_F(SheetTest, PrePostCommands) {
  EXPECT_TRUE(RunModal([] { return EditPrePostCommands(); }, {[](wxDialog* d) {
                         wxWindow* pre = Page(d, 0);
                         EXPECT_FALSE(Find(pre, 1032)->IsEnabled());
                         Click(Find(pre, 1034));
                         TypeInto(Find(pre, 1032), "ZOOM E");
                         wxWindow* post = Page(d, 1);
                         Click(Find(post, 1051));
                         TypeInto(Find(post, 1049), "post.scr");
                         Ok(d);
                       }}));
  auto dump = QorregDump();
  EXPECT_EQ(dump.size(), 20u);
  EXPECT_EQ(dump["ControlParam\\PCmd1Type"], Dword(1));
  EXPECT_EQ(dump["ControlParam\\PCmd1Name"], "REG_SZ ZOOM E");
  EXPECT_EQ(dump["ControlParam\\LCmd5Type"], Dword(2));
  EXPECT_EQ(dump["ControlParam\\LCmd5Name"], "REG_SZ post.scr");
  EXPECT_EQ(dump["ControlParam\\PCmd2Type"], Dword(0));
}

TEST_F(SheetTest, FileFilterRules) {
  CSystemVariable().SetSValue(L"FiltrateRegulation", L"1&0&tk|0&3&TITLE|1&7&odd|");
  EXPECT_TRUE(RunModal([] { return EditFileFilter(); },
                       {[&](wxDialog* d) {
                          auto* list = FindAs<wxListCtrl>(d, 1347);
                          ASSERT_EQ(list->GetItemCount(), 3);
                          EXPECT_EQ(list->GetItemText(1, 1), L"N");
                          EXPECT_FALSE(list->IsItemChecked(1));
                          EXPECT_EQ(list->GetItemText(2, 1), L"?");  // rule 7 has no pattern
                          // Two rows selected: editing refuses.
                          list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                          list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                          Click(Find(d, 1349));
                          ASSERT_EQ(m_boxes.Boxes().size(), 1u);
                          EXPECT_EQ(m_boxes.Boxes()[0].text, CString(L"每次只能选择一个规则！"));
                          EXPECT_EQ(m_boxes.Boxes()[0].caption, CString(L"选择规则"));
                          // Add a rule (the rule dialog's script below): "|" is refused,
                          // then taken without it.
                          Click(Find(d, 1348));
                          ASSERT_EQ(list->GetItemCount(), 4);
                          EXPECT_EQ(list->GetItemText(3, 1), L"*N");
                          EXPECT_TRUE(list->IsItemChecked(3));
                          // Delete the second row after the question.
                          for (long row = 0; row < list->GetItemCount(); ++row)
                            list->SetItemState(row, row == 1 ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
                          m_boxes.QueueAnswer(IDYES);
                          Click(Find(d, 1350));
                          EXPECT_EQ(m_boxes.Boxes().back().text, CString(L"确实需要删除所选规则吗？"));
                          Ok(d);
                        },
                        [&](wxDialog* rule) {
                          auto* choice = FindAs<wxChoice>(rule, 1349);
                          choice->SetSelection(2);
                          wxCommandEvent select(wxEVT_CHOICE, 1349);
                          select.SetInt(2);
                          choice->ProcessWindowEvent(select);
                          TypeInto(Find(rule, 1350), "a|b");
                          Click(Find(rule, wxID_OK));
                          EXPECT_TRUE(rule->IsModal());
                          ASSERT_EQ(m_boxes.Boxes().size(), 2u);
                          EXPECT_EQ(m_boxes.Boxes()[1].text, CString(L"指定字符中不能包含“|”，请重新输入！"));
                          EXPECT_EQ(m_boxes.Boxes()[1].caption, CString(L"文件过滤"));
                          TypeInto(Find(rule, 1350), "ab");
                          Click(Find(rule, wxID_OK));
                        }}));
  EXPECT_EQ(CSystemVariable().GetFiltrateRegulation(), CString(L"1&0&tk|1&7&odd|1&2&ab|"));
}

}  // namespace
