// The new batch plot on drawings that are hard to plot, end to end through
// the real host and plug-in: what one drawing does must not spoil the
// drawings after it in the same host, and what cannot be plotted is said
// where the user looks (rows, output pane, plot log).
#include "afx/folders.h"
#include "newplote2e.h"

namespace {

using namespace newplote2e;

std::string Utf8(const CString& s) { return s.ToUtf8String(); }

struct NewPlotDrawings : NewPlotEndToEnd {
  // What the host said on its command line (its log in the runtime folder).
  static std::string HostLog() { return qortest::HostHistory(); }
};

// A text 3e4 high plotted 1:1 is drawn (from its outlines), and the next
// drawing's texts in the same host are whole.
TEST_F(NewPlotDrawings, AHugeTextPlotsAndLeavesTheNextDrawingsTextsWhole) {
  CScopedNewPlotUi scoped(&ui);
  CDwgFileArray files = List({"huge.dxf", "a.dxf", "huge.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 0);
  const std::vector<std::pair<int, CString>> rows = {
      {kFileStateDone, L"共1页"}, {kFileStateDone, L"共2页"}, {kFileStateDone, L"共1页"}, {kFileStateDone, L"共1页"}};
  EXPECT_EQ(r.rows, rows) << Utf8(r.pane);
  const std::vector<std::string> names = {"a - 002.pdf", "a - 003.pdf", "b - 005.pdf", "huge - 001.pdf",
                                          "huge - 004.pdf"};
  ASSERT_EQ(RegularFileNames(out), names);
  const std::pair<const char*, const char*> titles[] = {{"a - 002.pdf", "总平面图"}, {"a - 003.pdf", "立面图"},
                                                        {"b - 005.pdf", "剖面图"}, {"huge - 004.pdf", "巨字图"}};
  for (const auto& [file, title] : titles)
    EXPECT_NE(PdfText(out + "/" + file, 1).find(title), std::string::npos) << file;
}

// Drawing names taken from a text in a box of the frame, with the box left
// at its default (no box): every page plots without a word about a window
// on the host's command line, and the name says it was not found.
TEST_F(NewPlotDrawings, ANameSearchWithoutABoxPlotsWithoutNoise) {
  CScopedNewPlotUi scoped(&ui);
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 0, [](CAutoCADComNewPlot& cmd) {
    cmd.m_params.m_nNameType = 1;
    cmd.m_params.m_dNameSX = cmd.m_params.m_dNameSY = cmd.m_params.m_dNameEX = cmd.m_params.m_dNameEY = 0;
    cmd.m_params.m_strPlotFile = L"{F} - {ri} {P}";
    cmd.WriteParams();
  });
  const std::vector<std::pair<int, CString>> rows = {{kFileStateDone, L"共2页"}, {kFileStateDone, L"共1页"}};
  EXPECT_EQ(r.rows, rows) << Utf8(r.pane);
  EXPECT_EQ(RegularFileNames(out),
            (std::vector<std::string>{"a - 001 [Err11].pdf", "a - 002 [Err11].pdf", "b - 003 [Err11].pdf"}));
  const std::string log = HostLog();
  EXPECT_EQ(log.find("Invalid window."), std::string::npos) << log;
}

// A page the host cannot plot (a folder stands where its file goes) fails
// with the host's reason beside the count in the output pane, and the plot
// log's page line says it; the drawing's other page is plotted.
TEST_F(NewPlotDrawings, AFailedPageShowsWhyInThePaneAndThePlotLog) {
  CScopedNewPlotUi scoped(&ui);
  std::filesystem::create_directories(out + "/a - 001.pdf/in the way");
  CDwgFileArray files = List({"a.dxf"});
  const CRunResult r = RunList(*this, files, 0, [](CAutoCADComNewPlot& cmd) {
    cmd.m_params.m_nSameType = 1;  // replace files that are there
    cmd.WriteParams();
  });
  EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateFailed, L"共1页，1页失败"}}));
  const std::string pane = Utf8(r.pane);
  const size_t result = pane.find("共1页，1页失败");
  const size_t why = pane.find("失败原因：Plot: ");
  ASSERT_NE(why, std::string::npos) << pane;
  EXPECT_GT(why, result) << pane;
  EXPECT_NE(pane.find("a - 001.pdf", why), std::string::npos) << pane;
  const std::string log = ReadGbk(afx::GetTempFolder().ToUtf8String() + "plotlog.txt");
  EXPECT_NE(log.find("图幅1：打印失败：Plot: "), std::string::npos) << log;
  EXPECT_NE(log.find("图幅2："), std::string::npos) << log;
  EXPECT_EQ(log.find("图幅2：打印失败"), std::string::npos) << log;
  EXPECT_EQ(RegularFileNames(out), std::vector<std::string>{"a - 002.pdf"});
}

// Page files named past what the file system takes (255 bytes) keep the
// start of their name and a counter, instead of failing.
TEST_F(NewPlotDrawings, PageNamesTooLongForTheFileSystemAreShortened) {
  CScopedNewPlotUi scoped(&ui);
  CString name = L"{F} - ";
  for (int i = 0; i < 100; ++i) name += L"长";
  CDwgFileArray files = List({"a.dxf"});
  const CRunResult r = RunList(*this, files, 0, [&](CAutoCADComNewPlot& cmd) {
    cmd.m_params.m_strPlotFile = name;
    cmd.WriteParams();
  });
  EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateDone, L"共2页"}})) << Utf8(r.pane);
  const std::vector<std::string> names = RegularFileNames(out);
  ASSERT_EQ(names.size(), 2u);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_LE(names[i].size(), 255u);
    EXPECT_EQ(names[i].rfind("a - 长长长", 0), 0u) << names[i];
    EXPECT_NE(names[i].find("~" + std::to_string(i + 1) + ".pdf"), std::string::npos) << names[i];
    EXPECT_EQ(PdfPages(out + "/" + names[i]), 1) << names[i];
  }
}

}  // namespace
