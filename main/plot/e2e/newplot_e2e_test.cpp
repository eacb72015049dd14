// The new batch plot end to end, headless: the main program's
// CAutoCADComNewPlot starts the drawing-editor host through the staged
// install, the plug-in KVTools2017X.arx analyses each drawing and plots its
// frames, and the run merges them. The files are read back with poppler
// (pdfinfo, pdftotext) and pypdf (the outline, the paper sizes).
#include "newplote2e.h"

namespace {

using namespace newplote2e;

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
  const std::vector<std::string> names = RegularFileNames(out);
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
    EXPECT_EQ(RegularFileNames(out), (std::vector<std::string>{"a - 001.pdf", "a - 002.pdf", "b - 003.pdf"}));
    const char* titles[] = {"总平面图", "立面图", "剖面图"};
    int i = 0;
    for (const std::string& name : RegularFileNames(out)) {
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
  EXPECT_EQ(RegularFileNames(out), (std::vector<std::string>{"a - 003.pdf", "b - 004.pdf"}));
  EXPECT_EQ(PdfCheck("outline", out + "/a - 003.pdf"), "图纸目录@1\n  总平面图@1\n  立面图@2\n");
  EXPECT_EQ(PdfCheck("outline", out + "/b - 004.pdf"), "图纸目录@1\n  剖面图@1\n");
}

}  // namespace
