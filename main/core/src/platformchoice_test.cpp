#include "maincore/platformchoice.h"

#include <gtest/gtest.h>

#include "maincore/systemvariable.h"
#include "mainui/uiseams.h"
#include "registrytestutil.h"

namespace {

// Releases 14 (2017) and 16 (2019) installed.
bool Installed(int index) { return index == 14 || index == 16; }

TEST(AutoCADSelLogic, ListOfInstalledOrAllReleases) {
  CAutoCADSelLogic logic;
  logic.m_nSelVersion = 16;
  int selected = -2;
  auto lines = logic.FillList(Installed, selected);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], CString(L"AutoCAD2017（R21.0,32/64位）"));
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(logic.m_arrListIndex[1], 16);
  // The preset release is not installed: nothing is selected.
  logic.m_nSelVersion = 3;
  lines = logic.FillList(Installed, selected);
  EXPECT_EQ(selected, -1);
  // Show all: 23 lines, those not installed marked.
  logic.m_bShowAll = TRUE;
  lines = logic.FillList(Installed, selected);
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], CString(L"AutoCAD2000/2002（R15.0,32位）      - （未安装）"));
  EXPECT_EQ(lines[14], CString(L"AutoCAD2017（R21.0,32/64位）"));
  EXPECT_EQ(selected, 3);
  // Nothing installed and show-all off: an empty list.
  logic.m_bShowAll = FALSE;
  EXPECT_TRUE(logic.FillList([](int) { return false; }, selected).empty());
}

TEST(AutoCADSelLogic, OkChecks) {
  qorui::CScriptedMessageBoxUi box;
  qorui::CScopedMessageBoxUi scoped(&box);
  CAutoCADSelLogic logic;
  logic.m_bShowAll = TRUE;
  int selected = 0;
  const auto lines = logic.FillList(Installed, selected);
  struct Case {
    int way;
    int line;
    BOOL closes;
    const wchar_t* message;
    int selVersion;
  } cases[] = {
      {0, -1, FALSE, L"请在列表中选择需要启动CAD版本！", 0},
      {0, 2, FALSE, L"所选CAD版本在本计算机上没有安装，请选择其他CAD版本！", 0},
      {0, 14, TRUE, nullptr, 14},
      {1, -1, TRUE, nullptr, 0},  // the running editor or none: no list check
      {2, 2, TRUE, nullptr, 0},
  };
  for (const Case& c : cases) {
    box.Clear();
    logic.m_nSelVersion = 0;
    logic.m_nWay = c.way;
    EXPECT_EQ(logic.OnOK(c.line, c.line >= 0 ? lines[c.line] : CString()), c.closes) << c.way << " " << c.line;
    EXPECT_EQ(logic.m_nSelVersion, c.selVersion);
    if (c.message) {
      ASSERT_EQ(box.Boxes().size(), 1u);
      EXPECT_EQ(box.Boxes()[0].text, CString(c.message));
      EXPECT_EQ(box.Boxes()[0].caption, CString(L"选择平台"));
      EXPECT_EQ(box.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
    } else {
      EXPECT_TRUE(box.Boxes().empty());
    }
  }
}

TEST(AutoCADSelLogic, ShowAllTakesTheSelectionOver) {
  CAutoCADSelLogic logic;
  logic.m_nSelVersion = 14;
  int selected = 0;
  logic.FillList(Installed, selected);
  int after = 0;
  auto lines = logic.OnShowAllChanged(TRUE, 1, Installed, after);  // line 1 is release 16
  EXPECT_EQ(logic.m_nSelVersion, 16);
  EXPECT_EQ(lines.size(), 23u);
  EXPECT_EQ(after, 16);
  lines = logic.OnShowAllChanged(FALSE, -1, Installed, after);  // nothing selected
  EXPECT_EQ(logic.m_nSelVersion, -1);
  EXPECT_EQ(after, -1);
}

TEST(AutoCADSelLogic, Countdown) {
  qortest::ClearProductKey();
  CSystemVariable v;
  struct Tick {
    CAutoCADSelLogic::Tick result;
    const wchar_t* shown;
  };
  // CADSelTime 2: the text counts 2, 1, 0 and the tick that shows 0 confirms.
  v.SetIValue(L"CADSelTime", 2);
  {
    CAutoCADSelLogic logic;
    CString text, caption;
    const Tick ticks[] = {{CAutoCADSelLogic::kTickShown, L"2"},
                          {CAutoCADSelLogic::kTickShown, L"1"},
                          {CAutoCADSelLogic::kTickConfirm, L"0"}};
    for (const Tick& t : ticks) {
      EXPECT_EQ(logic.OnTimer(text, caption), t.result);
      EXPECT_EQ(text, CString(t.shown));
    }
    EXPECT_EQ(caption, CString(L"选择图形平台（0）    --    QOR批量处理系统V5.50（AutoCAD版）"));
  }
  // CADSelTime 0: the first tick confirms.
  v.SetIValue(L"CADSelTime", 0);
  {
    CAutoCADSelLogic logic;
    CString text, caption;
    EXPECT_EQ(logic.OnTimer(text, caption), CAutoCADSelLogic::kTickConfirm);
  }
  // Unticking stops the count where it stands; ticking again goes on.
  v.SetIValue(L"CADSelTime", 60);
  {
    CAutoCADSelLogic logic;
    CString text, caption;
    logic.OnTimer(text, caption);
    logic.m_bAutoCountdown = FALSE;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(logic.OnTimer(text, caption), CAutoCADSelLogic::kTickIgnored);
    EXPECT_EQ(logic.m_nCountdown, 59);
    logic.m_bAutoCountdown = TRUE;
    logic.OnTimer(text, caption);
    EXPECT_EQ(text, CString(L"59"));
    // "说明" pauses it while the information dialog is open.
    logic.RunPaused([&] {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(logic.OnTimer(text, caption), CAutoCADSelLogic::kTickIgnored);
    });
    EXPECT_TRUE(logic.m_bAutoCountdown);
    EXPECT_EQ(logic.m_nCountdown, 58);
  }
  qortest::ClearProductKey();
}

TEST(NoPlatformChoice, WritesOnlyForQuitWithTheCheck) {
  struct Case {
    int choice;
    BOOL allow;
    bool writes;
  } cases[] = {{0, TRUE, true}, {0, FALSE, false}, {1, TRUE, false}, {1, FALSE, false}};
  for (const Case& c : cases) {
    qortest::ClearProductKey();
    ApplyNoPlatformChoice(c.choice, c.allow);
    const auto values = qortest::KeyValues(qortest::kSystemParamKey);
    if (c.writes) {
      EXPECT_EQ(values, (std::map<CString, std::string>{{L"EnableStartPlatform", "dword:1"}, {L"AutoCADSelUI", "dword:0"}}));
    } else {
      EXPECT_TRUE(values.empty()) << c.choice << c.allow;
    }
  }
}

}  // namespace
