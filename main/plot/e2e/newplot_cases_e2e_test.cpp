// The new batch plot's settings end to end, headless: runs of the main
// program's CAutoCADComNewPlot through the drawing-editor host with the
// plug-in on the drawings of make_newplot_cases.py, each setting checked in
// the files it gives (poppler, pypdf, PIL), the rows, the plot log and the
// exchange archives the plug-in leaves, read by plotarchive.py (struct).
#include <map>
#include <sstream>

#include "afx/filename.h"
#include "afx/folders.h"
#include "mainui/shellopen.h"
#include "newplote2e.h"
#include "settings/commandcontrol.h"

namespace {

using namespace newplote2e;

struct NewPlotCases : NewPlotEndToEnd {
  void SetUp() override {
    NewPlotEndToEnd::SetUp();
    RunOrFail("/usr/bin/python3 " + ShellQuoted(std::string(QOR_NEWPLOT_E2E_DIR) + "/make_newplot_cases.py") + " " +
              ShellQuoted(dir));
  }

  // An exchange archive as plotarchive.py reads it: "frames" (KVTPlot.tmp),
  // "layout" (KVTPlot-Lyt.tmp) or "sorted" (KVTPlot-Lyts.tmp).
  static std::string Archive(const std::string& kind) {
    static const std::map<std::string, std::string> files = {
        {"frames", "KVTPlot.tmp"}, {"layout", "KVTPlot-Lyt.tmp"}, {"sorted", "KVTPlot-Lyts.tmp"}};
    return RunOrFail("/usr/bin/python3 " + ShellQuoted(std::string(QOR_NEWPLOT_E2E_DIR) + "/plotarchive.py") + " " +
                     kind + " " + ShellQuoted(afx::GetTempFolder().ToUtf8String() + files.at(kind)));
  }

  std::string Text(const std::string& name) { return PdfText(out + "/" + name, 1); }
};

// A text that a regular expression matches as it stands.
std::string RegexQuoted(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The names of a frame's page: its order among the frames of a layout
// (FrameSortType) and its drawing name, from the attribute or from the
// text found in a box measured from a corner of the frame; a drawing's
// merged PDF (mode 1) takes the name of its first page.
TEST_F(NewPlotCases, FramesArePlottedInTheChosenOrderAndNamedByAttributeOrTextBox) {
  struct Case {
    const char* drawing;
    int sortType;
    int nameType;
    int pdfMode;
    const wchar_t* plotFile;
    std::vector<std::string> files;   // in the order of the pages
    std::vector<std::string> titles;  // of the pages
  };
  const Case cases[] = {
      // Rows from the top, each left to right; then rows from the bottom.
      {"grid.dxf", 0, 0, 0, L"{ri} {P}", {"001 左上.pdf", "002 右上.pdf", "003 左下.pdf", "004 右下.pdf"},
       {"左上", "右上", "左下", "右下"}},
      {"grid.dxf", 2, 0, 0, L"{ri} {P}", {"001 左下.pdf", "002 右下.pdf", "003 左上.pdf", "004 右上.pdf"},
       {"左下", "右下", "左上", "右上"}},
      {"grid.dxf", 2, 0, 1, L"{F} {P}", {"grid 左下.pdf"}, {"左下", "右下", "左上", "右上"}},
      // The text 120 left of and 20 above the lower right corner; a "/"
      // of the name must not make a folder of it.
      {"textbox.dxf", 0, 1, 0, L"{ri} {P}", {"001 一层平面图.pdf", "002 A_B 立面图.pdf"}, {"一层平面图", "A/B 立面图"}},
  };
  CScopedNewPlotUi scoped(&ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drawing) + " order " + std::to_string(c.sortType) + " mode " +
                 std::to_string(c.pdfMode));
    std::filesystem::remove_all(out);
    CDwgFileArray files = List({c.drawing});
    const CRunResult r = RunList(*this, files, c.pdfMode, [&](CAutoCADComNewPlot& cmd) {
      CNewPlotParams& p = cmd.m_params;
      p.m_nFrameSortType = c.sortType;
      p.m_nNameType = c.nameType;
      p.m_nOrginType = 3;  // lower right
      p.m_dNameSX = -180;
      p.m_dNameSY = 10;
      p.m_dNameEX = -10;
      p.m_dNameEY = 40;
      p.m_strPlotFile = c.plotFile;
      cmd.WriteParams();
    });
    CString total;
    total.Format(L"共%d页", static_cast<int>(c.titles.size()));
    EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateDone, total}}));
    std::vector<std::string> sorted = c.files;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(RegularFileNames(out), sorted);
    // Each page shows the frame its name says.
    for (size_t i = 0; i < c.titles.size(); ++i) {
      const bool merged = c.files.size() == 1;
      const std::string& file = c.files[merged ? 0 : i];
      EXPECT_NE(PdfText(out + "/" + file, merged ? static_cast<int>(i) + 1 : 1).find("内容" + c.titles[i]),
                std::string::npos)
          << file << " page of " << c.titles[i];
    }
    if (c.nameType != 0) continue;
    // The layout step hands the frames back in plot order, their names
    // (the attribute) unchanged.
    const std::string sortedFrames = Archive("sorted");
    size_t at = 0;
    for (const std::string& title : c.titles) {
      const size_t found = sortedFrames.find("name(short)=" + title + "\n", at);
      EXPECT_NE(found, std::string::npos) << title << " after " << at << " in\n" << sortedFrames;
      at = found == std::string::npos ? at : found;
    }
  }
}

// Whole paper layouts chosen by the layout filter: including or excluding
// the names that hold a text; an empty list includes none and excludes
// none. Model space stays out (HasMode 0).
TEST_F(NewPlotCases, WholeLayoutsFollowTheLayoutFilter) {
  struct Case {
    int layoutType;  // 0 include, 1 exclude
    const wchar_t* names;
    std::vector<std::string> layouts;  // plotted, in the layouts' order
  };
  const Case cases[] = {
      {0, L"布局", {"布局1", "布局2"}},
      {1, L"布局", {"封面"}},
      {0, L"封面,布局2", {"布局2", "封面"}},
      {0, L"", {}},
      {1, L"", {"布局1", "布局2", "封面"}},
  };
  CScopedNewPlotUi scoped(&ui);
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.layoutType) + " names " + CString(c.names).ToUtf8String());
    std::filesystem::remove_all(out);
    CDwgFileArray files = List({"layouts.dxf"});
    const CRunResult r = RunList(*this, files, 0, [&](CAutoCADComNewPlot& cmd) {
      CNewPlotParams& p = cmd.m_params;
      p.m_nHasMode = 0;
      p.m_nHasPaper = 1;
      p.m_nPaperPart = 1;
      p.m_nLayoutType = c.layoutType;
      p.m_strLayoutName = c.names;
      p.m_nLayoutNameEuqal = 0;
      p.m_nPlotArea = kAreaLayout;
      p.m_strPlotFile = L"{ti} {T}";
      cmd.WriteParams();
    });
    CString total;
    total.Format(L"共%d页", static_cast<int>(c.layouts.size()));
    EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{
                          {c.layouts.empty() ? kFileStateFailed : kFileStateDone, total}}));
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.layouts.size(); ++i)
      expected.push_back("00" + std::to_string(i + 1) + " " + c.layouts[i] + ".pdf");
    ASSERT_EQ(RegularFileNames(out), expected);
    for (size_t i = 0; i < c.layouts.size(); ++i)
      EXPECT_NE(Text(expected[i]).find("纸面" + c.layouts[i]), std::string::npos) << expected[i];
    // Each layout travels as one frame of twelve zero doubles and no name.
    std::string archive = "drawing " + dir + "/layouts.dxf\ndevice 1 extension pdf\n";
    for (const std::string& layout : c.layouts)
      archive += "layout(short) " + layout + "\nframes 1\nframe 0,0,0 0,0,0 0,0,0 0,0,0 name(short)=\n";
    EXPECT_EQ(Archive("frames"), archive);
  }
}

// Page-size rules choose each frame's paper by its size, and the frame
// fills it; the page's line of the plot log names the rule, and the log is
// handed to the desktop.
TEST_F(NewPlotCases, PageSizeRulesChooseThePaperAndThePlotLogNamesThem) {
  CScopedNewPlotUi scoped(&ui);
  qorui::CRecordedShellOpen shell;
  qorui::CScopedShellOpenUi scopedShell(&shell);
  CDwgFileArray files = List({"sizes.dxf", "missing.dxf"});
  const auto rule = [](const wchar_t* name, double longMin, double longMax, double shortMin, double shortMax,
                       const CString& paper) {
    CPageSizeRuleItem item;
    item.m_strName = name;
    item.m_dSize1Min = longMin;
    item.m_dSize1Max = longMax;
    item.m_dSize2Min = shortMin;
    item.m_dSize2Max = shortMax;
    item.m_nPtPageSize = 1;
    item.m_strPageSize = paper;
    item.m_nDirect = 2;
    return item;
  };
  const CRunResult r = RunList(*this, files, 0, [&](CAutoCADComNewPlot& cmd) {
    CNewPlotParams& p = cmd.m_params;
    p.m_strSize = MediaShownName(cmd, L"full_bleed_A4");  // no frame is plotted on it
    p.m_nMult = 1;
    p.m_nMatchType = 1;
    p.m_aRules.RemoveAll();
    CPageSizeRuleItem large = rule(L"大图规则", 800, 900, 550, 650, MediaShownName(cmd, L"full_bleed_A1"));
    CPageSizeRuleItem small = rule(L"小图规则", 400, 440, 280, 310, MediaShownName(cmd, L"full_bleed_A3"));
    p.m_aRules.Add(large);
    p.m_aRules.Add(small);
    p.m_strPlotFile = L"{P}";
    cmd.WriteParams();
  });
  EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateDone, L"共2页"}, {kFileStateFailed, L"找不到文件"}}));
  ASSERT_EQ(RegularFileNames(out), (std::vector<std::string>{"大图.pdf", "小图.pdf"}));
  EXPECT_EQ(PdfCheck("pages", out + "/小图.pdf"), "297 x 420\n");
  EXPECT_EQ(PdfCheck("pages", out + "/大图.pdf"), "594 x 841\n");
  // Each frame fills its paper: the ink at 20 dpi spans the page, whichever
  // way the page is turned (A3 331 x 234 pixels, A1 662 x 468).
  const auto inkSides = [&](const std::string& name) {
    std::istringstream box(RunOrFail("/usr/bin/python3 " +
                                     ShellQuoted(std::string(QOR_NEWPLOT_E2E_DIR) + "/inkbox.py") + " " +
                                     ShellQuoted(out + "/" + name) + " 20"));
    int w = 0, h = 0;
    box >> w >> h;
    return std::pair<int, int>(std::min(w, h), std::max(w, h));
  };
  for (const auto& [name, sides] : std::vector<std::pair<std::string, std::pair<int, int>>>{
           {"小图.pdf", {234, 331}}, {"大图.pdf", {468, 662}}}) {
    const std::pair<int, int> ink = inkSides(name);
    EXPECT_NEAR(ink.first, sides.first, 3) << name;
    EXPECT_NEAR(ink.second, sides.second, 3) << name;
  }

  const std::string log = afx::GetTempFolder().ToUtf8String() + "plotlog.txt";
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, CString(log.c_str()));
  // GBK, every line ending in CR LF: two ";;" lines, then per drawing its
  // file, each layout, and per page its description and output file,
  // closed by 51 "-". The missing drawing was never opened.
  const std::string raw = qortest::ReadFile(log);
  size_t lineEnds = 0;
  for (size_t at = raw.find("\r\n"); at != std::string::npos; at = raw.find("\r\n", at + 2)) ++lineEnds;
  EXPECT_EQ(lineEnds, static_cast<size_t>(std::count(raw.begin(), raw.end(), '\n')));
  const std::string text = ReadGbk(log);  // Python reads CR LF as one line end
  const std::string dashes(51, '-');
  const std::regex expected(
      ";;打印时间：\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n"
      ";;可以通过以下设置取消打印日志，设置与注册→控制参数→命令选项→图纸打印\n"
      "\n文件：" + RegexQuoted(dir + "/sizes.dxf") + "\n"
      "布局：Model\n"
      "图幅1：[^\n]*;ISO full bleed A3 \\(420\\.00 x 297\\.00 MM\\);[^\n]*\\{小图规则\\}\n"
      "文件：" + RegexQuoted(out + "/小图.pdf") + "\n" + dashes + "\n"
      "图幅2：[^\n]*;ISO full bleed A1 \\(841\\.00 x 594\\.00 MM\\);[^\n]*\\{大图规则\\}\n"
      "文件：" + RegexQuoted(out + "/大图.pdf") + "\n" + dashes + "\n"
      "\n文件：" + RegexQuoted(dir + "/missing.dxf") + "\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

// A PNG device: a picture per frame in the paper's pixels, with ink. The
// PDF merging chosen for the PDF device before does not apply to it: the
// pictures are the run's files, and the plot log names each.
TEST_F(NewPlotCases, ThePngDeviceGivesAPicturePerFrameInThePapersPixels) {
  CScopedNewPlotUi scoped(&ui);
  CDwgFileArray files = List({"grid.dxf"});
  const CRunResult r = RunList(*this, files, 2, [&](CAutoCADComNewPlot& cmd) {
    CNewPlotParams& p = cmd.m_params;
    p.m_strDevice = L"PublishToWeb PNG.pc3";
    p.m_strSize = MediaShownName(cmd, L"XGA_(1024");
    cmd.WriteParams();
  });
  EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateDone, L"共4页"}}));
  const std::vector<std::string> pictures = {"grid - 001.png", "grid - 002.png", "grid - 003.png", "grid - 004.png"};
  ASSERT_EQ(RegularFileNames(out), pictures);
  for (const std::string& name : pictures) {
    // Size, and the darkest and lightest grey.
    const std::string seen = RunOrFail("/usr/bin/python3 -c " +
                                       ShellQuoted("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                                                   "print(im.format, *im.size, *im.convert('L').getextrema())") +
                                       " " + ShellQuoted(out + "/" + name));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(seen, m, std::regex("PNG 1024 768 (\\d+) 255\n"))) << name << ": " << seen;
    EXPECT_LT(std::stoi(m[1]), 128) << name;
  }
  const std::string log = ReadGbk(afx::GetTempFolder().ToUtf8String() + "plotlog.txt");
  for (const std::string& name : pictures)
    EXPECT_NE(log.find("文件：" + out + "/" + name + "\n"), std::string::npos) << name << " in\n" << log;
}

// A file of the output's name is there already: SameType 0 leaves it and
// fails the page (mode 0) or the drawing's merge (mode 1), 1 replaces it, 2
// keeps it and writes a time-stamped name beside it; the same in an output
// folder whose name came from Windows as GBK bytes.
TEST_F(NewPlotCases, SameTypeDecidesAboutAnExistingFile) {
  struct Case {
    int pdfMode;
    int sameType;
    std::pair<int, CString> row;
    bool replaced;  // one.pdf is a PDF now
    bool stamped;   // a stamped PDF is beside it
    bool gbkFolder = false;
  };
  const Case cases[] = {
      {0, 0, {kFileStateFailed, L"共0页，1页失败"}, false, false},
      {0, 1, {kFileStateDone, L"共1页"}, true, false},
      {0, 2, {kFileStateDone, L"共1页"}, false, true},
      {1, 0, {kFileStateFailed, L"目标文件存在，放弃打印"}, false, false},
      {1, 1, {kFileStateDone, L"共1页"}, true, false},
      {1, 2, {kFileStateDone, L"共1页"}, false, true},
      {0, 1, {kFileStateDone, L"共1页"}, true, false, true},
      {1, 0, {kFileStateFailed, L"目标文件存在，放弃打印"}, false, false, true},
      {1, 2, {kFileStateDone, L"共1页"}, false, true, true},
  };
  CScopedNewPlotUi scoped(&ui);
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.pdfMode) + " SameType " + std::to_string(c.sameType) +
                 (c.gbkFolder ? " GBK folder" : ""));
    const std::string folder = c.gbkFolder ? dir + "/\xD6\xD0" : out;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    qortest::WriteFile(folder + "/one.pdf", "old");
    CDwgFileArray files = List({"one.dxf"});
    const CRunResult r = RunList(*this, files, c.pdfMode, [&](CAutoCADComNewPlot& cmd) {
      cmd.m_params.m_nSameType = c.sameType;
      cmd.m_params.m_strPlotFile = L"{F}";
      cmd.m_params.m_strPlotPath = CString(afx::FileNameToText(folder));
      cmd.WriteParams();
    });
    EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{c.row}));
    std::vector<std::string> names = RegularFileNames(folder);
    ASSERT_EQ(names.size(), c.stamped ? 2u : 1u);
    const auto kept = std::find(names.begin(), names.end(), "one.pdf");
    ASSERT_NE(kept, names.end());
    names.erase(kept);
    EXPECT_EQ(qortest::ReadFile(folder + "/one.pdf").rfind("%PDF", 0) == 0, c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(qortest::ReadFile(folder + "/one.pdf"), "old");
    }
    if (c.stamped) {
      EXPECT_TRUE(std::regex_match(names[0], std::regex("one\\(\\d+-\\d+-\\d+-\\d+-\\d+\\)\\.pdf"))) << names[0];
      EXPECT_EQ(PdfPages(folder + "/" + names[0]), 1);
    }
  }
}

// A frame name of 300 characters travels in the long form of the text
// length (FF FE FF, FF, 300 as 2C 01) and reaches the outline whole.
TEST_F(NewPlotCases, ALongFrameNameTakesTheLongLengthFormIntoTheOutline) {
  CScopedNewPlotUi scoped(&ui);
  CDwgFileArray files = List({"longname.dxf"});
  const CRunResult r = RunList(*this, files, 2);
  EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateDone, L"共1页"}}));
  std::string name;
  for (int i = 0; i < 300; ++i) name += "长";
  const std::string frames = qortest::ReadFile(afx::GetTempFolder().ToUtf8String() + "KVTPlot.tmp");
  std::string encoded("\xFF\xFE\xFF\xFF\x2C\x01", 6);
  for (int i = 0; i < 300; ++i) encoded += std::string("\x7F\x95", 2);  // 长 is U+957F
  EXPECT_NE(frames.find(encoded), std::string::npos);
  EXPECT_EQ(Archive("frames"), "drawing " + dir + "/longname.dxf\ndevice 1 extension pdf\nlayout(short) Model\n"
                               "frames 1\nframe 0,0,0 420,0,0 420,297,0 0,297,0 name(long)=" + name + "\n");
  EXPECT_EQ(Archive("layout"), "layout(short) Model\nframes 1\nframe 0,0,0 420,0,0 420,297,0 0,297,0 name(long)=" +
                                   name + "\n");
  const std::vector<std::string> names = RegularFileNames(out);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(PdfCheck("outline", out + "/" + names[0]), "图纸目录@1\n  " + name + "@1\n");
}

}  // namespace
