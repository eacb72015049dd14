#include "profile/batplotparams.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "registry/winreg.h"

#if defined(QOR_MAIN_BUILD)
#define BatPlotParams MainBatPlotParams
#else
#define BatPlotParams PluginBatPlotParams
#endif

namespace {

// Each test its own section, so that no test reads another's values.
struct Profile : CQORCommandProfile {
  explicit Profile(const wchar_t* section) { SetCommandName(CString(kBatPlotProfile) + L"_" + section); }
};

int CountValues(const CString& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.wc_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return -1;
  int count = 0;
  for (;; ++count) {
    wchar_t name[300];
    DWORD size = 300;
    if (RegEnumValueW(handle, count, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
  }
  RegCloseKey(handle);
  return count;
}

TEST(BatPlotParams, DefaultsAreWhatAnEmptyProfileReads) {
  Profile profile(L"defaults");
  CBatPlotParams read;
  read.m_nHasMode = 7;
  read.m_strDevice = L"x";
  read.Read(profile);
  const CBatPlotParams defaults;
  EXPECT_EQ(read.m_nHasMode, 1);
  EXPECT_EQ(read.m_nPlotArea, 3);
  EXPECT_EQ(read.m_nPageType, kPageFromFile);
  EXPECT_EQ(read.m_strDevice, CString(L"无"));
  EXPECT_EQ(read.m_strTKWidth, CString(L"385"));
  EXPECT_EQ(read.m_strLeft, CString(L"10"));
  EXPECT_EQ(read.m_strOX, CString(L"15"));
  EXPECT_EQ(read.m_strFileTitle, CString(L"QOR_*"));
  EXPECT_EQ(defaults.m_strFilePath, read.m_strFilePath);
  // The folder of plot files lies in the user's home folder.
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(read.m_strFilePath, CString(std::string(home) + "/QORPlot"));
}

TEST(BatPlotParams, EveryValueRoundTripsAndNegativesStay) {
  Profile profile(L"roundtrip");
  CBatPlotParams p;
  p.m_nHasPaper = 1;
  p.m_nFrameSortType = -3;
  p.m_strLayer = L"图框";
  p.m_strLayoutName = L"A*";
  p.m_nPageType = 3;
  p.m_strPageName = L"缺省";
  p.m_strMM = L"0";
  p.m_nDirect = 1;
  p.m_nIndexType = 1;
  p.m_strFilePath = L"/out";
  p.m_nPageIndex = 12;
  p.Write(profile);
  CBatPlotParams back;
  back.Read(profile);
  EXPECT_EQ(back.m_nHasPaper, 1);
  EXPECT_EQ(back.m_nFrameSortType, -3);
  EXPECT_EQ(back.m_strLayer, CString(L"图框"));
  EXPECT_EQ(back.m_strLayoutName, CString(L"A*"));
  EXPECT_EQ(back.m_nPageType, 3);
  EXPECT_EQ(back.m_strPageName, CString(L"缺省"));
  EXPECT_TRUE(back.ScalesToFit());
  EXPECT_EQ(back.m_nDirect, 1);
  EXPECT_EQ(back.m_nIndexType, 1);
  EXPECT_EQ(back.m_strFilePath, CString(L"/out"));
  EXPECT_EQ(CBatPlotParams::ReadPageIndex(profile), 12);
  CBatPlotParams::WritePageIndex(profile, 0);
  EXPECT_EQ(CBatPlotParams::ReadPageIndex(profile), 0);

  // The forty values, each one registry value.
  EXPECT_EQ(CountValues(profile.GetProfileKey()), 40);
}

TEST(BatPlotParams, ScaleToFitAndNoDevice) {
  struct Case {
    const wchar_t* mm;
    const wchar_t* unit;
    bool fits;
  } cases[] = {{L"1", L"1", false}, {L"0", L"5", true}, {L"2", L"0", true}, {L"0.0", L"1", true}, {L"abc", L"1", true}, {L"1.5", L"100", false}};
  for (const Case& c : cases) {
    CBatPlotParams p;
    p.m_strMM = c.mm;
    p.m_strPicUnit = c.unit;
    EXPECT_EQ(p.ScalesToFit(), c.fits) << CString(c.mm).utf8_string() << ":" << CString(c.unit).utf8_string();
  }
  for (const wchar_t* none : {L"", L"无", L"none", L"None", L"NONE"}) EXPECT_TRUE(IsNoPlotDevice(none)) << CString(none).utf8_string();
  for (const wchar_t* device : {L"DWG To PDF.pc3", L"无 ", L"nonexistent"}) EXPECT_FALSE(IsNoPlotDevice(device));
}

}  // namespace
