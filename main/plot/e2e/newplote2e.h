// Support of the new batch plot's end-to-end tests, headless: the staged
// install and the drawing-editor host registered in the test's own store,
// the drawings of make_newplot_fixtures.py, message boxes, report lines and
// rows recorded, and one run of a list through a host started for it (the
// main program's CAutoCADComNewPlot, the plug-in KVTools2017X.arx in the
// host, merges by qorpdfmerge). The files are read back with poppler
// (pdfinfo, pdftotext) and pypdf (pdfcheck.py).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "maincore/systemvariable.h"
#include "mainplot/newplot.h"
#include "mainplot/newplotui.h"
#include "mainshell/autocadconnection.h"
#include "mainside.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace newplote2e {

using qortest::PdfPages;
using qortest::PdfText;
using qortest::RegularFileNames;
using qortest::RunOrFail;
using qortest::ShellQuoted;

// pdfcheck.py's view of a PDF: "outline" or "pages".
inline std::string PdfCheck(const std::string& what, const std::string& pdf) {
  return RunOrFail("/usr/bin/python3 " + ShellQuoted(std::string(QOR_NEWPLOT_E2E_DIR) + "/pdfcheck.py") + " " + what +
                   " " + ShellQuoted(pdf));
}

// A text file in GBK (the plot log) as UTF-8, read by Python's codec.
inline std::string ReadGbk(const std::string& file) {
  return RunOrFail("/usr/bin/python3 -c " +
                   ShellQuoted("import sys; sys.stdout.write(open(sys.argv[1], encoding='gbk').read())") + " " +
                   ShellQuoted(file));
}

struct NewPlotEndToEnd : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(mainSide.Begin(QOR_DRAWEDITOR, boxUi, reports, plugIn)) << plugIn;
    dir = qortest::MakeTempSubdir("newplot");
    out = dir + "/输出";
    RunOrFail("/usr/bin/python3 " + ShellQuoted(std::string(QOR_NEWPLOT_E2E_DIR) + "/make_newplot_fixtures.py") + " " +
              ShellQuoted(dir));
  }
  void TearDown() override { mainSide.End(); }

  CDwgFileArray List(std::initializer_list<const char*> names) {
    CDwgFileArray files;
    for (const char* name : names) files.Add(CDwgFileInfo(CString(dir), CString(name)));
    return files;
  }

  // Frames of block references, windows plotted to fit on the A3 PDF paper,
  // files into the output folder.
  void SetParams(CAutoCADComNewPlot& cmd, int pdfMode) {
    CNewPlotParams& p = cmd.m_params;
    p.m_nHasMode = 1;
    p.m_nHasPaper = 0;
    p.m_nPlotArea = 4;
    p.m_nHasBlock = 1;
    p.m_nHasXref = 0;
    p.m_nHasPoly = 0;
    p.m_nHasLine = 0;
    p.m_strBlock = L"*";
    p.m_strDevice = L"DWG To PDF.pc3";
    p.m_strSize = MediaShownName(cmd, L"full_bleed_A3");
    ASSERT_FALSE(p.m_strSize.IsEmpty());
    p.m_nDirect = 2;
    p.m_strPlotMm = p.m_strPlotPu = L"*";
    p.m_nMult = 0;
    p.m_nToFile = 1;
    p.m_nSameType = 1;
    p.m_nFolderType = 1;
    p.m_strPlotPath = CString(out.c_str());
    p.m_strPlotFile = L"{F} - {ri}";
    p.m_nMergePdf = pdfMode;
    p.m_nHasPdfMark1 = p.m_nHasPdfMark2 = pdfMode != 0;
    p.m_nNameType = 0;
    p.m_strAtrName = L"TITLE";
    cmd.WriteParams();
  }

  // The shown and canonical name of the current device's first paper whose
  // canonical name holds the text.
  static CString MediaShownName(CAutoCADComNewPlot& cmd, const CString& part, CString* canonicalName = nullptr) {
    CStringArray canonical, shown;
    cmd.GetMediaNames(cmd.m_params.m_strDevice, &canonical, shown);
    for (int i = 0; i < canonical.GetSize() && i < shown.GetSize(); ++i) {
      if (canonical[i].Find(part) < 0) continue;
      if (canonicalName != nullptr) *canonicalName = canonical[i];
      return shown[i];
    }
    return CString();
  }

  CString plugIn;
  std::string dir, out;
  qorui::CScriptedMessageBoxUi boxUi;
  qorui::CRecordedOutputReport reports;
  maintesting::CMainProgramSide mainSide;
  CRecordedFileListView view;
  CScriptedNewPlotUi ui;
};

// One run of the list through a host started for it; the rows, the
// summary and the pane's text kept for the checks.
struct CRunResult {
  BOOL ran = FALSE;  // what RunBatch answered
  std::vector<std::pair<int, CString>> rows;
  CString summary;
  CString pane;
};

// The run with the parameters of SetParams; prepare, when given, changes
// the command (its parameters, its seams) before RunBatch.
inline CRunResult RunList(NewPlotEndToEnd& t, CDwgFileArray& files, int pdfMode,
                          const std::function<void(CAutoCADComNewPlot&)>& prepare = nullptr) {
  CRunResult r;
  CPlatformChoice choice;
  choice.m_nPlatformMode = 0;
  choice.m_nAutoCADIndex = 14;
  choice.m_strPlugInPath = t.plugIn;
  CAutoCADConnection connection(choice);
  connection.Open();
  EXPECT_TRUE(connection.m_bAttached);
  if (!connection.m_bAttached) return r;
  {
    CAutoCADComNewPlot cmd;
    cmd.SetFileList(&files);
    cmd.SetView(&t.view);
    EXPECT_TRUE(cmd.AttachApplication(&connection.m_AutoCADApp));
    t.SetParams(cmd, pdfMode);
    cmd.m_strPdfHelper = QOR_PDFMERGE_HELPER;
    if (prepare) prepare(cmd);
    r.ran = cmd.RunBatch();
    r.summary = cmd.m_strSummary;
  }
  for (int i = 0; i < files.GetSize(); ++i) r.rows.emplace_back(t.view.State(i), t.view.Result(i));
  r.pane = t.reports.PaneText();
  connection.Close(TRUE);
  return r;
}

}  // namespace newplote2e
