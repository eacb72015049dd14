#include "profile/newplotparams.h"

#include <gtest/gtest.h>


#if defined(QOR_MAIN_BUILD)
#define NewPlotParams MainNewPlotParams
#else
#define NewPlotParams PluginNewPlotParams
#endif

namespace {

struct Profile : CQORCommandProfile {
  Profile() { SetCommandName(kNewPlotProfile); }
};

TEST(NewPlotParams, AnEmptyProfileGivesTheDefaults) {
  CNewPlotParams p;
  p.m_nHasMode = 7;
  p.m_aLayers.Add(L"stale");
  p.Read(Profile());
  EXPECT_EQ(p.m_nHasMode, 1);
  EXPECT_EQ(p.m_nPlotArea, 3);
  EXPECT_EQ(p.m_nLayoutType, 1);
  EXPECT_EQ(p.m_nLayoutNameAlpha, 1);
  EXPECT_EQ(p.m_dMinH, 270.0);
  EXPECT_EQ(p.m_dMaxH, 2700.0);
  EXPECT_EQ(p.m_dMaxF, 5.7);
  EXPECT_EQ(p.m_strBlock, CString(L"*"));
  EXPECT_EQ(p.m_strDevice, CString(L"无"));
  EXPECT_EQ(p.m_strTable, CString(L"acad.ctb"));
  EXPECT_EQ(p.m_strSize, CString(L"A3"));
  EXPECT_EQ(p.m_nDirect, 2);
  EXPECT_EQ(p.m_dLitterSize, 277.0);
  EXPECT_EQ(p.m_nSameType, 2);
  EXPECT_EQ(p.m_nIndexLen, 2);
  EXPECT_EQ(p.m_nNameType, 1);
  EXPECT_EQ(p.m_nOrginType, 3);
  EXPECT_EQ(p.m_nTimeSep, 100);
  EXPECT_EQ(p.m_aLayers.GetSize(), 0);
  EXPECT_EQ(p.m_aRules.GetSize(), 0);
#if defined(QOR_MAIN_BUILD)
  EXPECT_EQ(p.m_strTrueSize, CString(L"A3"));
  EXPECT_EQ(p.m_strPlotFile, CString(L"{F} - {T} - {yi}"));
#else
  EXPECT_EQ(p.m_strTrueSize, CString(L""));
  EXPECT_EQ(p.m_strPlotFile, CString(L"{F}{ri}"));
#endif
  // A fresh record holds the same defaults.
  CNewPlotParams fresh;
  EXPECT_EQ(fresh.m_strPlotFile, p.m_strPlotFile);
  EXPECT_EQ(fresh.m_nPlotArea, 3);
}

TEST(NewPlotParams, StoredValuesAreTakenAsTheyAre) {
  Profile prof;
  prof.SaveIValue(L"HasMode", -1);
  prof.SaveIValue(L"ExtendArea", 5);
  prof.SaveIValue(L"OffsetRelative", -3);
  prof.SaveIValue(L"LayerCount", 2);
  prof.SaveIndexSValue(L"Layer", 0, L"图框");
  prof.SaveIValue(L"ColorCount", 2);
  prof.SaveIndexIValue(L"Color", 1, 8);
  prof.SaveIValue(L"AllLayerCount", -4);
  prof.SaveIValue(L"MatchCount", 2);
  prof.SaveSValue(L"Match0-Name", L"A3");
  prof.SaveIValue(L"Match0-Center", 1);
  CNewPlotParams p;
  p.Read(prof);
  EXPECT_EQ(p.m_nHasMode, -1);
  EXPECT_EQ(p.m_nExtendArea, 1);
  EXPECT_EQ(p.m_nOffsetRelative, 1);
  ASSERT_EQ(p.m_aLayers.GetSize(), 2);
  EXPECT_EQ(p.m_aLayers[0], CString(L"图框"));
  EXPECT_EQ(p.m_aLayers[1], CString(L""));
  ASSERT_EQ(p.m_aColors.GetSize(), 2);
  EXPECT_EQ(p.m_aColors[0], 0);
  EXPECT_EQ(p.m_aColors[1], 8);
  EXPECT_EQ(p.m_aAllLayers.GetSize(), 0);
  ASSERT_EQ(p.m_aRules.GetSize(), 2);
  EXPECT_EQ(p.m_aRules[0].m_strName, CString(L"A3"));
  EXPECT_EQ(p.m_aRules[0].m_nCenter, 1);
  // The second rule's missing values take the reading defaults, not the
  // new record's.
  EXPECT_EQ(p.m_aRules[1].m_strName, CString(L""));
  EXPECT_EQ(p.m_aRules[1].m_nDirect, 2);
  EXPECT_EQ(p.m_aRules[1].m_nCenter, 0);
}

TEST(NewPlotParams, WritingKeepsEntriesBeyondTheCount) {
  Profile prof;
  CNewPlotParams p;
  p.m_nHasPaper = 1;
  p.m_dMinH = 399.5;
  p.m_strLayoutName = L"布局1,布局2";
  p.m_strDevice = L"DWG To PDF.pc3";
  p.m_nMergePdf = 2;
  p.m_nHasPdfMark2 = 1;
  p.m_strPlotFile = L"{F}-{*}";
  p.m_nTimeSep = 7;
  for (const wchar_t* name : {L"A", L"B", L"C"}) p.m_aLayers.Add(name);
  CPageSizeRuleItem rule;
  rule.m_strName = L"*A";
  p.m_aRules.Add(rule);
  p.m_aRules.Add(rule);
  p.Write(prof);
  p.m_aLayers.RemoveAll();
  p.m_aLayers.Add(L"Z");
  p.m_aRules.RemoveAt(1);
  p.Write(prof);

  CNewPlotParams back;
  back.Read(prof);
  EXPECT_EQ(back.m_nHasPaper, 1);
  EXPECT_EQ(back.m_dMinH, 399.5);
  EXPECT_EQ(back.m_strLayoutName, CString(L"布局1,布局2"));
  EXPECT_EQ(back.m_strDevice, CString(L"DWG To PDF.pc3"));
  EXPECT_EQ(back.m_nMergePdf, 2);
  EXPECT_EQ(back.m_strPlotFile, CString(L"{F}-{*}"));
  ASSERT_EQ(back.m_aLayers.GetSize(), 1);
  EXPECT_EQ(back.m_aLayers[0], CString(L"Z"));
  ASSERT_EQ(back.m_aRules.GetSize(), 1);
  EXPECT_EQ(back.m_aRules[0].m_strName, CString(L"*A"));
  CString stale;
  EXPECT_TRUE(prof.ReadIndexSValue(L"Layer", 2, stale, CString()));
  EXPECT_EQ(stale, CString(L"C"));
  EXPECT_TRUE(prof.ReadSValue(L"Match1-Name", stale, CString()));
#if defined(QOR_MAIN_BUILD)
  EXPECT_EQ(back.m_nHasPdfMark2, 1);
  EXPECT_EQ(back.m_nTimeSep, 7);
#else
  // The plug-in neither reads nor writes the two values only the main
  // program keeps.
  EXPECT_EQ(back.m_nHasPdfMark2, 0);
  EXPECT_EQ(back.m_nTimeSep, 100);
  int value = 0;
  EXPECT_FALSE(prof.ReadIValue(L"TimeSep", value, 0));
#endif
}

}  // namespace
