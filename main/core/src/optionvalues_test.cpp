#include "maincore/optionvalues.h"

#include <gtest/gtest.h>

#include "maincore/systemvariable.h"
#include "afx/syscolor.h"
#include "registrytestutil.h"

namespace {

using qortest::KeyValues;

class OptionValues : public ::testing::Test {
 protected:
  void SetUp() override { qortest::ClearProductKey(); }
};

TEST_F(OptionValues, SystemOptionsOnAFreshProfileWriteEveryDefault) {
  CSystemOptionValues values;
  values.Read();
  values.Write();
  const auto stored = KeyValues(qortest::kSystemParamKey);
  const std::map<CString, std::string> expected = {
      {L"AutoCADSelUI", "dword:2"},  // no start allowed: only attaching can be chosen
      {L"CADSelTime", "dword:60"},     {L"StartupTip", "dword:1"},     {L"FrameStatus", "dword:0"},
      {L"CloseAutoCAD", "dword:0"},    {L"AskQuit", "dword:0"},        {L"QuitSave", "dword:2"},
      {L"EmptyRun", "dword:2"},        {L"BackUp", "dword:1"},         {L"PlotWait", "dword:180"},
      {L"TryAgain", "dword:5"},        {L"ShowPlotWaitUI", "dword:1"}, {L"ShowTryAgainUI", "dword:1"},
      {L"MenuTip", "dword:1"},         {L"MenuIcon", "dword:1"},       {L"MenuAccel", "dword:0"},
      {L"MenuEnable", "dword:0"},      {L"StatusTime", "dword:1"},     {L"StatusWork", "dword:1"},
      {L"ListFull", "dword:1"},        {L"ListGrid", "dword:0"},       {L"ListStagger", "dword:1"},
      {L"ListTip", "dword:1"},         {L"StatusTimeTotal", "dword:1"},
      {L"InfoBarBkColor", "dword:" + std::to_string(0xA0A0A0)},  // the button-shadow system colour
      {L"InfoBarTxColor", "dword:" + std::to_string(0xFFFFFF)},
      {L"ListNormBkColor", "dword:" + std::to_string(0xFFFFFF)}, {L"ListNormTxColor", "dword:0"},
      {L"ListOddBkColor", "dword:" + std::to_string(0xFFFFFF)},  {L"ListOddTxColor", "dword:0"},
      {L"ListEvenBkColor", "dword:" + std::to_string(0xFFFFFF)}, {L"ListEvenTxColor", "dword:0"},
      {L"MenuTipBkColor", "dword:" + std::to_string(0xE1FFFF)},  // the info-background system colour
      {L"MenuTipTxColor", "dword:" + std::to_string(0xFF0000)},
      {L"UseFirstPath", "dword:1"},    {L"AbsolutePath", "dword:1"},   {L"AddChildPath", "dword:2"},
      {L"EnableDropFile", "dword:1"},  {L"EnablePastFile", "dword:1"}, {L"DirWnd", "dword:1"},
      {L"InfoWnd", "dword:1"},         {L"OutputWnd", "dword:1"},      {L"WorkWnd", "dword:1"},
      {L"SaveColumnWidth", "dword:1"}, {L"OpenWorkspace", "dword:1"},  {L"ClearOutput", "dword:1"},
      {L"OpenListOperator", "dword:2"}, {L"CompatOfAcad", "dword:0"},  {L"MergeFileTime", "dword:60"},
      {L"AutoTech", "dword:1"},
  };
  EXPECT_EQ(stored.size(), 50u);
  EXPECT_EQ(stored, expected);
}

TEST_F(OptionValues, StartUpWayDependsOnStartingAllowed) {
  CSystemVariable v;
  v.SetIValue(L"AutoCADSelUI", 3);
  CSystemOptionValues values;
  values.Read();
  EXPECT_EQ(values.m_nAutoCADSelUI, 2);
  v.SetIValue(L"EnableStartPlatform", 1);
  values.Read();
  EXPECT_EQ(values.m_nAutoCADSelUI, 3);
  values.ResetColors();
  EXPECT_EQ(values.m_crColors[6], 0xF7F7F7u);  // the restore greys the even rows
  EXPECT_EQ(values.m_crColors[7], 0u);
  EXPECT_EQ(values.m_crColors[8], GetSysColor(COLOR_INFOBK));
}

TEST_F(OptionValues, ControlParametersAndPrePostCommands) {
  CControlParamValues control;
  control.Read();
  EXPECT_EQ(control.m_nFrameSame, 2);  // the main program's defaults
  EXPECT_EQ(control.m_nLayerNotify2, 2);
  EXPECT_EQ(control.m_strStandardWidth, CString(L"420"));
  control.m_strFrameSortRelativeA = L"0.02";
  control.Write();
  const auto stored = KeyValues(qortest::kControlParamKey);
  EXPECT_EQ(stored.size(), 25u);
  EXPECT_EQ(stored.at(L"FrameSortRelativeA"), "sz:0.02");
  EXPECT_EQ(stored.at(L"LineFile2"), "sz:acadiso.lin");
  EXPECT_EQ(stored.at(L"PlotVerType"), "dword:1");
  EXPECT_EQ(KeyValues(qortest::kSystemParamKey).at(L"EnableStartPlatform"), "dword:0");

  CPrePostCommandValues commands;
  commands.Read();
  commands.m_nPreType[0] = 1;
  commands.m_strPreName[0] = L"ZOOM E";
  commands.m_strPostName[4] = L"kept though unused";  // type 0 keeps its text
  commands.Write();
  const auto after = KeyValues(qortest::kControlParamKey);
  EXPECT_EQ(after.size(), 45u);
  EXPECT_EQ(after.at(L"PCmd1Type"), "dword:1");
  EXPECT_EQ(after.at(L"PCmd1Name"), "sz:ZOOM E");
  EXPECT_EQ(after.at(L"LCmd5Name"), "sz:kept though unused");
  EXPECT_EQ(after.at(L"LCmd5Type"), "dword:0");
}

TEST(OptionChecks, IntegerEdits) {
  struct Case {
    const wchar_t* text;
    bool ranged;
    int min, max;
    const wchar_t* message;
    int value;
  } cases[] = {
      {L"60", true, 1, 3600, L"", 60},
      {L" 7 ", true, 1, 60, L"", 7},
      {L"0", true, 1, 3600, L"请输入1到3600之间的整数！", 0},
      {L"3601", true, 1, 3600, L"请输入1到3600之间的整数！", 0},
      {L"601", true, 1, 600, L"请输入1到600之间的整数！", 0},
      {L"", true, 1, 60, L"请输入一个整数！", 0},
      {L"5s", true, 1, 60, L"请输入一个整数！", 0},
      {L"1.5", true, 1, 60, L"请输入一个整数！", 0},
      {L"-", false, 0, 0, L"请输入一个整数！", 0},
      {L"99999999999", false, 0, 0, L"请输入一个整数！", 0},
      {L"-5", false, 0, 0, L"", -5},  // the merge wait takes any integer
  };
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(CheckIntegerText(c.text, c.ranged, c.min, c.max, value), CString(c.message)) << CString(c.text).ToUtf8String();
    EXPECT_EQ(value, c.value) << CString(c.text).ToUtf8String();
  }
}

TEST(OptionChecks, StandardFrameSize) {
  struct Case {
    const wchar_t* width;
    const wchar_t* height;
    BOOL ok;
  } cases[] = {
      {L"420", L"297", TRUE}, {L"1", L"297", FALSE},  {L"420", L"1.0", FALSE},
      {L"", L"297", FALSE},   {L"1.01", L"2", TRUE},  {L"abc", L"297", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckStandardFrameSize(c.width, c.height), c.ok) << CString(c.width).ToUtf8String();
}

class RecordingDisplay : public qorui::IDisplaySettingsUi {
 public:
  void RefreshDisplaySettings(const qorui::CDisplaySettings& s) override { refreshed.push_back(s); }
  void ApplyDisplaySettings(BOOL panes) override { applied.push_back(panes); }
  std::vector<qorui::CDisplaySettings> refreshed;
  std::vector<BOOL> applied;
};

TEST_F(OptionValues, DisplaySettingsReachTheWindow) {
  ApplyDisplaySettingsAfterOptions();  // nothing installed: nothing happens
  CSystemVariable v;
  v.SetIValue(L"ListStagger", 0);
  v.SetColorValue(L"ListOddBkColor", 0x123456);
  RecordingDisplay display;
  qorui::SetDisplaySettingsUi(&display);
  ApplyDisplaySettingsAfterOptions();
  qorui::SetDisplaySettingsUi(nullptr);
  ASSERT_EQ(display.refreshed.size(), 1u);
  EXPECT_FALSE(display.refreshed[0].m_bListStagger);
  EXPECT_EQ(display.refreshed[0].m_crListOddBk, 0x123456u);
  EXPECT_TRUE(display.refreshed[0].m_bListTip);
  EXPECT_EQ(display.applied, std::vector<BOOL>{TRUE});
}

}  // namespace
