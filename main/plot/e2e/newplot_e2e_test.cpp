// The new batch plot end to end, headless: the main program's
// CAutoCADComNewPlot starts the drawing-editor host through the staged
// install, the plug-in KVTools2017X.arx analyses each drawing and plots its
// frames, and the run merges them. The files are read back with poppler
// (pdfinfo, pdftotext) and qpdf's JSON view of the outline.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <regex>

#include "mainplot/newplot.h"
#include "mainplot/newplotui.h"
#include "mainshell/autocadconnection.h"
#include "mainui/uiseams.h"
#include "maincore/systemvariable.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

std::string RunOrFail(const std::string& command) {
  std::string out;
  const int rc = qortest::RunCommand(command, &out);
  EXPECT_EQ(rc, 0) << command << "\n" << out;
  return out;
}

int PdfPages(const std::string& pdf) {
  const std::string info = RunOrFail("pdfinfo '" + pdf + "'");
  std::smatch m;
  return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

std::string PdfText(const std::string& pdf, int page) {
  const std::string p = std::to_string(page);
  return RunOrFail("pdftotext -f " + p + " -l " + p + " '" + pdf + "' -");
}

std::string PdfCheck(const std::string& what, const std::string& pdf) {
  return RunOrFail("/usr/bin/python3 " + std::string(QOR_NEWPLOT_E2E_DIR) + "/pdfcheck.py " + what + " '" + pdf + "'");
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct NewPlotEndToEnd : ::testing::Test {
  void SetUp() override {
    SetProcessBitness(ProcessBitness::Wow64Process32);
    const std::string stage = qortest::StageDir();
    RunOrFail("'" + stage + "/bin/qorsetup' --register '" + stage + "'");
    RunOrFail("'" + std::string(QOR_DRAWEDITOR) + "' --register");
    ASSERT_TRUE(CheckPlugInFile(14, plugIn)) << plugIn;
    previousBoxes = qorui::SetMessageBoxUi(&boxUi);
    previousReports = qorui::SetOutputReportSink(&reports);
    CSystemVariable().SetIValue(L"CompatOfAcad", 0);
    dir = qortest::MakeTempSubdir("newplot");
    out = dir + "/输出";
    RunOrFail("/usr/bin/python3 " + std::string(QOR_NEWPLOT_E2E_DIR) + "/make_newplot_fixtures.py '" + dir + "'");
  }
  void TearDown() override {
    qorui::SetMessageBoxUi(previousBoxes);
    qorui::SetOutputReportSink(previousReports);
    SetProcessBitness(ProcessBitness::Native64);
  }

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
    CStringArray canonical, shown;
    cmd.GetMediaNames(p.m_strDevice, &canonical, shown);
    for (int i = 0; i < canonical.GetSize(); ++i)
      if (canonical[i].Find(L"full_bleed_A3") >= 0) p.m_strSize = shown[i];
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

  CString plugIn;
  std::string dir, out;
  qorui::CScriptedMessageBoxUi boxUi;
  qorui::CRecordedOutputReport reports;
  qorui::IMessageBoxUi* previousBoxes = nullptr;
  qorui::IOutputReportSink* previousReports = nullptr;
  CRecordedFileListView view;
  CScriptedNewPlotUi ui;
};

// One run of the list through a host started for it; the rows, the
// summary and the pane's text kept for the checks.
struct CRunResult {
  std::vector<std::pair<int, CString>> rows;
  CString summary;
  CString pane;
};

CRunResult RunList(NewPlotEndToEnd& t, CDwgFileArray& files, int pdfMode) {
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
    EXPECT_TRUE(cmd.RunBatch());
    r.summary = cmd.m_strSummary;
  }
  for (int i = 0; i < files.GetSize(); ++i) r.rows.emplace_back(t.view.State(i), t.view.Result(i));
  r.pane = t.reports.PaneText();
  connection.Close(TRUE);
  return r;
}

const std::vector<std::pair<int, CString>> kRowsOfTheList = {
    {kFileStateDone, L"共2页"},   {kFileStateFailed, L"找不到文件"}, {kFileStateFailed, L"共0页"},
    {kFileStateDone, L"共1页"},   {kFileStateFailed, L"打不开文件"}};

TEST_F(NewPlotEndToEnd, ModeTwoMergesTheRunIntoOnePdfWithAnOutlineOfDrawingNames) {
  CScopedNewPlotUi scoped(&ui);
  CDwgFileArray files = List({"a.dxf", "missing.dxf", "empty.dxf", "b.dxf", "broken.dxf"});
  const CRunResult r = RunList(*this, files, 2);
  EXPECT_EQ(r.rows, kRowsOfTheList);
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有2个，共3页"));
  // Only the run's PDF comes out, named by the month, day, hour, minute and
  // second (no leading zeros), and the pane names it.
  const std::vector<std::string> names = Files(out);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex("\\d+-\\d+-\\d+-\\d+-\\d+\\.pdf"))) << names[0];
  const std::string pdf = out + "/" + names[0];
  EXPECT_GE(r.pane.Find(CString(L"输出文件：") + CString(pdf.c_str())), 0) << r.pane.utf8_str().data();
  EXPECT_EQ(PdfPages(pdf), 3);
  EXPECT_EQ(PdfCheck("pages", pdf), "297 x 420\n297 x 420\n297 x 420\n");
  EXPECT_EQ(PdfCheck("outline", pdf), "图纸目录@1\n  总平面图@1\n  立面图@2\n  剖面图@3\n");
  const char* titles[] = {"总平面图", "立面图", "剖面图"};
  for (int page = 1; page <= 3; ++page) EXPECT_NE(PdfText(pdf, page).find(titles[page - 1]), std::string::npos) << page;
}

TEST_F(NewPlotEndToEnd, ModeZeroWritesAFilePerFrameAndModeOneAPdfPerDrawing) {
  CScopedNewPlotUi scoped(&ui);
  {
    CDwgFileArray files = List({"a.dxf", "missing.dxf", "empty.dxf", "b.dxf", "broken.dxf"});
    const CRunResult r = RunList(*this, files, 0);
    EXPECT_EQ(r.rows, kRowsOfTheList);
    EXPECT_EQ(Files(out), (std::vector<std::string>{"a - 001.pdf", "a - 002.pdf", "b - 003.pdf"}));
    const char* titles[] = {"总平面图", "立面图", "剖面图"};
    int i = 0;
    for (const std::string& name : Files(out)) {
      EXPECT_EQ(PdfPages(out + "/" + name), 1) << name;
      EXPECT_NE(PdfText(out + "/" + name, 1).find(titles[i++]), std::string::npos) << name;
    }
  }
  std::filesystem::remove_all(out);
  reports.Clear();
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 1);
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有2个，共3页"));
  // Each drawing's pages in one file, named when its pages were counted.
  EXPECT_EQ(Files(out), (std::vector<std::string>{"a - 003.pdf", "b - 004.pdf"}));
  EXPECT_EQ(PdfCheck("outline", out + "/a - 003.pdf"), "图纸目录@1\n  总平面图@1\n  立面图@2\n");
  EXPECT_EQ(PdfCheck("outline", out + "/b - 004.pdf"), "图纸目录@1\n  剖面图@1\n");
}

}  // namespace
