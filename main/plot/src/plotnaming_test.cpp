#include "mainplot/plotnaming.h"

#include <gtest/gtest.h>

#include "testsupport/testenv.h"

namespace {

CPlotNameInfo Context() {
  CPlotNameInfo info;
  info.m_strFolder = L"/图纸/";
  info.m_strTitle = L"A-01";
  info.SetExtension(L"plt");
  info.m_nFileCount = 9;
  info.m_nFileIndex = 5;
  info.m_nRunPage = 12;
  info.m_nLayoutCount = 2;
  info.m_nLayoutIndex = 1;
  info.m_strLayoutName = L"布局1";
  info.m_nDrawingPageCount = 7;
  info.m_nDrawingPageIndex = 3;
  info.m_nLayoutPageCount = 4;
  info.m_nLayoutPageIndex = 2;
  return info;
}

TEST(PlotNaming, TemplatesExpand) {
  struct Case {
    const wchar_t* plotFile;
    int indexLen;
    int runPage;
    int start;
    const wchar_t* title;
    const wchar_t* layout;
    const wchar_t* expected;
  } cases[] = {
      // The default template, second page of layout 布局1.
      {L"{F} - {T} - {yi}", 1, 12, 1, L"A-01", L"布局1", L"A-01 - 布局1 - 02"},
      {L"{F}_{*}", 0, 12, 1, L"A-01", L"布局1", L"A-01_12"},
      {L"{F}_{*}", 2, 1234, 1, L"A-01", L"布局1", L"A-01_1234"},
      {L"{fi}-{ii}", 2, 12, 1, L"A-01", L"布局1", L"005-003"},
      {L"{fc}{tc}{ti}{ic}{yc}", 0, 1, 1, L"A", L"L", L"92174"},
      // Any other "*" stands for {ri}; {ri} counts from IndexStart.
      {L"A*", 2, 1, 1, L"A", L"L", L"A001"},
      {L"{ri}", 2, 1, 5, L"A", L"L", L"005"},
      {L"{ri}", 0, 3, 0, L"A", L"L", L"2"},
      // {P} and unknown placeholders stay for the plug-in.
      {L"{F}-{P}-{X}", 1, 1, 1, L"A", L"L", L"A-{P}-{X}"},
      {L"fixed", 1, 1, 1, L"A", L"L", L"fixed"},
      // Names from drawings are put in as they are, never expanded again,
      // and cannot lead out of the folder.
      {L"{F}{T}", 1, 1, 1, L"x{ri}", L"{yi}", L"x{ri}{yi}"},
      {L"{T}-{F}", 1, 1, 1, L"a\tb", L"../../up", L".._.._up-a_b"},
  };
  for (const Case& c : cases) {
    CPlotNameInfo info = Context();
    info.m_nRunPage = c.runPage;
    info.m_nStartValue = c.start;
    info.m_strTitle = c.title;
    info.m_strLayoutName = c.layout;
    EXPECT_EQ(ExpandPlotFileName(c.plotFile, info, c.indexLen), CString(c.expected)) << CString(c.plotFile);
  }
}

TEST(PlotNaming, NumbersKeepAllTheirDigits) {
  EXPECT_EQ(FormatIndex(1, 1), CString(L"01"));
  EXPECT_EQ(FormatIndex(234, 1), CString(L"234"));
  EXPECT_EQ(FormatIndex(7, 4), CString(L"00007"));
  EXPECT_EQ(FormatIndex(0, 0), CString(L"0"));
}

TEST(PlotNaming, FolderAndTitleOfADrawing) {
  struct Case {
    const wchar_t* path;
    int folderType;
    const wchar_t* plotPath;
    const wchar_t* folder;
    const wchar_t* title;
  } cases[] = {
      {L"/图纸/A-01.dwg", 0, L"", L"/图纸/", L"A-01"},
      {L"/d/A.B.dwg", 0, L"", L"/d/", L"A.B"},
      {L"A.dwg", 0, L"", L"", L"A"},
      {L"D:\\图纸\\A-01.dwg", 0, L"", L"D:\\图纸\\", L"A-01"},
      {L"/d/noext", 0, L"", L"/d/", L"noext"},
      {L"/d/A.dwg", 1, L"/out", L"/out/", L"A"},
      {L"/d/A.dwg", 1, L"/out/", L"/out/", L"A"},
      {L"/d/A.dwg", 1, L"D:\\out\\", L"D:\\out\\", L"A"},
  };
  for (const Case& c : cases) {
    CString folder, title;
    SplitDrawingPath(c.path, c.folderType, c.plotPath, folder, title);
    EXPECT_EQ(folder, CString(c.folder)) << CString(c.path);
    EXPECT_EQ(title, CString(c.title)) << CString(c.path);
  }
}

TEST(PlotNaming, ExtensionAndRunPdf) {
  CPlotNameInfo info;
  info.SetExtension(L"pdf");
  EXPECT_EQ(info.m_strExtension, CString(L".pdf"));
  info.SetExtension(L".png");
  EXPECT_EQ(info.m_strExtension, CString(L".png"));
  info.SetExtension(L"");
  EXPECT_EQ(info.m_strExtension, CString(L""));
  EXPECT_EQ(RunPdfName(L"/out/", qortest::LocalTime(2026, 12, 16, 9, 5, 7)), CString(L"/out/12-16-9-5-7.pdf"));
}

}  // namespace
