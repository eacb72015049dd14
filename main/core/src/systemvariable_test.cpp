/*
 * Checks the option getters and setters against the registry store behind them. Values are written
 * through the class and read raw with the qreg helpers, or the other way round, so a wrong key or
 * value name cannot cancel itself out. The tests share one store, so a test that needs defaults
 * has to clear it first.
 */
#include "maincore/systemvariable.h"

#include <gtest/gtest.h>

#include "registry/winreg.h"
#include "settings/commandcontrol.h"

namespace {

const CString kSystemParam = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\SystemParam";

void RemoveSystemParam() {
  // Values only; the tests share one store per process.
  HKEY key = nullptr;
  // No key means nothing is stored, so there is nothing to remove.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSystemParam, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  wchar_t name[256];
  for (;;) {
    DWORD size = 256;
    // Index 0 every time: each deletion moves the remaining values down, and a rising index would
    // skip some of them. The size is set again in each pass because the call overwrites it with
    // the length of the name.
    if (RegEnumValueW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    RegDeleteValueW(key, name);
  }
  RegCloseKey(key);
}

TEST(SystemVariable, AFreshProfileGivesEveryDefault) {
  // Values left by other tests in the process would otherwise hide the defaults.
  RemoveSystemParam();
  const CSystemVariable v;
  struct Case {
    const char* name;
    int value;
    int def;
  } cases[] = {
      {"AutoCADSelUI", v.GetAutoCADSelUI(), 0}, {"CADSelTime", v.GetCADSelTime(), 60},
      {"WindowStatus", v.GetWindowStatus(), 8}, {"QuitSave", v.GetQuitSave(), 2},
      {"EmptyRun", v.GetEmptyRun(), 2},         {"PlotWait", v.GetPlotWait(), 180},
      {"ShowTryAgainUI", v.GetShowTryAgainUI(), 1}, {"TryAgain", v.GetTryAgain(), 5},
      {"AddChildPath", v.GetAddChildPath(), 2}, {"AbsolutePath", v.GetAbsolutePath(), 1},
      {"OpenListOperator", v.GetOpenListOperator(), 2}, {"ClearOutput", v.GetClearOutput(), 1},
      {"EnableStartPlatform", v.GetEnableStartPlatform(), 0}, {"CompatOfAcad", v.GetCompatOfAcad(), 0},
      {"MergeFileTime", v.GetMergeFileTime(), 60}, {"ColumnWidth0", v.GetColumnWidth(0), 150},
      {"ColumnWidth1", v.GetColumnWidth(1), 500}, {"ColumnWidth2", v.GetColumnWidth(2), 100},
      {"CmdShow-KVT_PLDYEX", v.GetCmdShow(L"KVT_PLDYEX"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.def) << c.name;
  EXPECT_EQ(v.GetListNormBkColor(), 0xFFFFFFu);
  EXPECT_EQ(v.GetFiltrateRegulation(), CString());
  const CRect r = v.GetWindowRect();
  EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
  EXPECT_EQ(v.GetWorkFile(), CString());
}

TEST(SystemVariable, StoredValuesNegativesAndColours) {
  CSystemVariable v;
  ASSERT_TRUE(v.SetIValue(L"AutoCADSelUI", 3));
  EXPECT_EQ(v.GetAutoCADSelUI(), 3);
  ASSERT_TRUE(v.SetIValue(L"AutoCADSelUI", -1));
  EXPECT_EQ(v.GetAutoCADSelUI(), 0);  // negative: the default, the dialog
  // As a signed integer this colour is -1, which an integer option would replace by its default.
  ASSERT_TRUE(v.SetColorValue(L"ListOddBkColor", 0xFFFFFFFFu));
  EXPECT_EQ(v.GetListOddBkColor(), 0xFFFFFFFFu);  // colours are not tested for sign
  v.SetCmdShow(L"KVT_PLDYEX", 1);
  EXPECT_EQ(v.GetCmdShow(L"KVT_PLDYEX"), 1);
  DWORD raw = 0;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kSystemParam, L"CmdShow-KVT_PLDYEX", raw), ERROR_SUCCESS);
  EXPECT_EQ(raw, 1u);
}

TEST(SystemVariable, TryAgainIsClampedToOneToSixty) {
  CSystemVariable v;
  struct Case {
    int stored;
    int read;
  } cases[] = {{0, 1}, {1, 1}, {30, 30}, {60, 60}, {61, 60}, {100000, 60}, {-1, 5}};
  for (const Case& c : cases) {
    ASSERT_TRUE(v.SetIValue(L"TryAgain", c.stored));
    EXPECT_EQ(v.GetTryAgain(), c.read) << c.stored;
  }
}

TEST(SystemVariable, WindowRectUsesTheOddValueNames) {
  CSystemVariable v;
  // Position and size are stored, not edges: 110 - 10 gives width 100 and 220 - 20 gives height
  // 200.
  v.SetWindowRect(10, 20, 110, 220);
  DWORD height = 0, top = 0;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kSystemParam, L"WindowHeigh", height), ERROR_SUCCESS);
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kSystemParam, L"GetWindowPosy", top), ERROR_SUCCESS);
  EXPECT_EQ(height, 200u);
  EXPECT_EQ(top, 20u);
  // The correct spellings are not the option's names.
  qreg::WriteDword(HKEY_CURRENT_USER, kSystemParam, L"WindowHeight", 999);
  qreg::WriteDword(HKEY_CURRENT_USER, kSystemParam, L"WindowPosy", 999);
  const CRect r = v.GetWindowRect();
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 220);
}

TEST(SystemVariable, PlotVerTypeIsAControlOptionOfTheMainProgram) {
  CCommandControl control;
  EXPECT_EQ(control.GetPlotVerType(), 1);
  control.SetPlotVerType(0);
  EXPECT_EQ(control.GetPlotVerType(), 0);
  // A negative value falls back to the default 1, although 0 was stored just before.
  control.SetPlotVerType(-3);
  EXPECT_EQ(control.GetPlotVerType(), 1);
  DWORD raw = 0;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\ControlParam", L"PlotVerType", raw),
            ERROR_SUCCESS);
}

TEST(SystemVariable, WorkFileLivesUnderTheProductKey) {
  CSystemVariable v;
  // A decoy in the SystemParam subkey: the getter must still return an empty text, since it reads
  // one level higher. This needs a store where no work file has been set yet.
  qreg::WriteString(HKEY_CURRENT_USER, kSystemParam, L"WorkFile", L"/ignored.kww");
  EXPECT_EQ(v.GetWorkFile(), CString());
  v.SetWorkFile(L"/d/工作区.kww");
  EXPECT_EQ(v.GetWorkFile(), CString(L"/d/工作区.kww"));
  CString raw;
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统", L"WorkFile", raw),
            ERROR_SUCCESS);
  EXPECT_EQ(raw, CString(L"/d/工作区.kww"));
}

}  // namespace
