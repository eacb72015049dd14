// What the main frame and the start-up decide: the clock, the close
// question, the recent lists, dropped files, the report paths, the
// platform choice of every option case, the plug-in check, the folders.
#include "mainshell/framelogic.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "afx/filename.h"
#include "maincore/autocadinfo.h"
#include "maincore/systemvariable.h"
#include "mainshell/appfolders.h"
#include "mainshell/platformstart.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/productkey.h"
#include "testsupport/testenv.h"

namespace {

// Elapsed time keeps counting hours past a day and past 99: 360000 seconds are 100 hours and show
// as 100:00:00. With FALSE the seconds are ignored and the wall clock passed in is shown, so the
// result does not depend on the real time.
TEST(FrameLogic, Clock) {
  const std::tm now = qortest::LocalTime(2026, 12, 18, 9, 5, 7);
  const std::pair<long long, const wchar_t*> cases[] = {
      {0, L"启动时间：00:00:00"}, {3661, L"启动时间：01:01:01"}, {59, L"启动时间：00:00:59"},
      {36000, L"启动时间：10:00:00"}, {360000, L"启动时间：100:00:00"}, {360000 + 3599, L"启动时间：100:59:59"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatClockText(seconds, TRUE, now), CString(text)) << seconds;
  EXPECT_EQ(FormatClockText(3661, FALSE, now), CString(L"当前时间：09:05:07"));
}

// The rows pin each value of askQuit: 0 stays silent, 1 asks once the list has rows even if all
// are done, 2 asks only while rows are unfinished, and 3 asks even with an empty list. The unknown
// value 7 behaves like 0.
TEST(FrameLogic, QuitQuestion) {
  struct Case {
    int askQuit, rows;
    BOOL allDone;
    bool asks;
  };
  const Case cases[] = {{0, 5, FALSE, false}, {1, 0, TRUE, false}, {1, 3, TRUE, true},  {2, 3, TRUE, false},
                        {2, 3, FALSE, true},  {2, 0, TRUE, false}, {3, 0, TRUE, true}, {7, 3, FALSE, false}};
  for (const Case& c : cases)
    EXPECT_EQ(NeedsQuitQuestion(c.askQuit, c.rows, c.allDone) != FALSE, c.asks) << c.askQuit << " " << c.rows;
}

// The second argument decides when the first is 2: 1 gives relative paths, 0 absolute ones. With 1
// or the unknown value 5 as the first, the second is set to 1 here and must not win.
TEST(FrameLogic, PathFormOfListFiles) {
  EXPECT_TRUE(RelativePathsByOptions(0, 0));
  EXPECT_FALSE(RelativePathsByOptions(1, 1));
  EXPECT_TRUE(RelativePathsByOptions(2, 1));
  EXPECT_FALSE(RelativePathsByOptions(2, 0));
  EXPECT_FALSE(RelativePathsByOptions(5, 1));
}

TEST(FrameLogic, RecentLists) {
  CRecentLists recent;
  // Twenty adds against a limit of 16: numbers 0 to 3 fall out, so the oldest entry, at the front,
  // is number 4.
  for (int i = 0; i < 20; ++i) recent.Add(CString(L"/l/") + CString(std::to_string(i)) + L".kwp");
  EXPECT_EQ(recent.Entries().size(), 16u);
  EXPECT_EQ(recent.Entries().front(), CString(L"/l/4.kwp"));
  // Adding a path already held moves it to the newest end instead of storing it twice; Newest then
  // lists from newest to oldest.
  recent.Add(L"/l/10.kwp");
  recent.Add(L"/L/10.kwp");  // another file: paths are exact
  EXPECT_EQ(recent.Newest(4), (std::vector<CString>{L"/L/10.kwp", L"/l/10.kwp", L"/l/19.kwp", L"/l/18.kwp"}));
  EXPECT_EQ(recent.Entries().size(), 16u);
}

TEST(FrameLogic, DroppedListFiles) {
  const std::vector<CString> names = {L"/a/x.kwp", L"/a/Y.KWP", L"a.KWP", L".kwp", L"/a/z.dwg", L"/a/kwp"};
  // "a.KWP" has five characters: no list file.
  EXPECT_EQ(DroppedListFiles(names), (std::vector<CString>{L"/a/x.kwp", L"/a/Y.KWP"}));
}

// A path is taken from behind the marker 文件： only if it starts with a slash and has more after it.
// Outer blanks are trimmed, while the blank inside A B.dwg stays.
TEST(FrameLogic, ReportPaths) {
  struct Case {
    const wchar_t* line;
    const wchar_t* path;  // nullptr: none
  };
  const Case cases[] = {
      {L"执行文件：/图纸/A.dwg", L"/图纸/A.dwg"},
      {L"  执行文件：/图纸/A B.dwg  ", L"/图纸/A B.dwg"},
      {L"执行结果：/图纸/A.dwg", nullptr},  // no "文件："
      {L"执行文件：图纸/A.dwg", nullptr},   // not absolute
      {L"执行文件：/", nullptr},
      {L"文件：", nullptr},
      {L"执行文件：//server/share/a.dwg", L"//server/share/a.dwg"},
  };
  for (const Case& c : cases) {
    CString path;
    const BOOL found = ExtractReportPath(c.line, path);
    EXPECT_EQ(found != FALSE, c.path != nullptr) << CString(c.line).ToUtf8String();
    if (c.path) {
      EXPECT_EQ(path, CString(c.path));
    }
  }
}

// Release indexes count from 0 and do not follow the years evenly: 0 is 2002, 1 is 2004, 14 is
// 2017 and 22 is 2025. Index 23 is one past the end and gives an empty name.
TEST(FrameLogic, ReleasesAndWelcome) {
  EXPECT_EQ(ReleaseName(0), CString(L"2002"));
  EXPECT_EQ(ReleaseName(1), CString(L"2004"));
  EXPECT_EQ(ReleaseName(14), CString(L"2017"));
  EXPECT_EQ(ReleaseName(22), CString(L"2025"));
  EXPECT_EQ(ReleaseName(23), CString());
  std::vector<CString> lines = WelcomeLines(14, FALSE);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], CString(L"欢迎使用QOR批量处理系统5.50（AutoCAD平台版），支持AutoCAD2000～2025（当前启动：AutoCAD2017）......"));
  // Index -1 stands for no known release, so the line says 未知 instead of a year.
  lines = WelcomeLines(-1, TRUE);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[1].EndsWith(L"（当前启动：未知）......"));
  EXPECT_EQ(FrameTitle(CString()), CString(L"QOR批量处理系统5.50 - [未命名]"));
  EXPECT_EQ(FrameTitle(L"/l/a.kwp"), CString(L"QOR批量处理系统5.50 - [/l/a.kwp]"));
}

// ------------------------------------------------------------------ platform

class CScriptedStartup : public IStartupDialogs {
 public:
  // Records the call and returns the scripted answer: 0 ends the start-up, the default 1 goes on
  // without a platform.
  int RunNoPlatform(const CString& message) override {
    shown.push_back("noplatform");
    EXPECT_EQ(message, NoPlatformMessage());
    return noPlatformChoice;
  }
  int RunChooser(CAutoCADSelLogic& sel) override {
    shown.push_back("chooser");
    // The presets are copied before the scripted answers overwrite sel, because the same object
    // carries the defaults in and the choices out.
    presets = sel;
    sel.m_nWay = way;
    sel.m_nSelVersion = selVersion;
    sel.m_nRunningIndex = runningIndex;
    sel.m_bShowAtStart = showAtStart;
    sel.m_bAutoCountdown = FALSE;
    sel.m_bShowAll = TRUE;
    return result;
  }
  // Names of the dialogs opened, in order; an empty list proves that the choice was made without
  // asking.
  std::vector<std::string> shown;
  int noPlatformChoice = 1;
  int result = IDOK, way = 0, selVersion = 9, runningIndex = 0;
  BOOL showAtStart = TRUE;
  CAutoCADSelLogic presets;
};

// The bitness outlives a single test, so TearDown puts Native64 back for those that follow.
struct PlatformChoice : ::testing::Test {
  void SetUp() override { SetProcessBitness(ProcessBitness::Wow64Process32); }
  void TearDown() override { SetProcessBitness(ProcessBitness::Native64); }
  // Stores the four options through a short-lived CSystemVariable; ChoosePlatform reads them back
  // through an object of its own.
  static void Options(int enable, int selUi, int cadVersion = 7, int useAutoCAD = 0) {
    CSystemVariable v;
    v.SetIValue(L"EnableStartPlatform", enable);
    v.SetIValue(L"AutoCADSelUI", selUi);
    v.SetIValue(L"CADVersion", cadVersion);
    v.SetIValue(L"UseAutoCAD", useAutoCAD);
  }
};

TEST_F(PlatformChoice, EveryOptionCase) {
  struct Case {
    int enable, selUi, useAutoCAD, running;  // running: release 1..23, 0 none
    int noPlatformChoice;
    bool goesOn;
    int mode, index;
    std::vector<std::string> shown;
    // Modes 0 and 1 are stored in UseAutoCAD, while -1 and a refused start leave it alone: the 1/3
    // row with nothing running turns 1 into 0, the last row keeps its 1.
    int usedAutoCAD;  // UseAutoCAD afterwards
  };
  const Case cases[] = {
      // EnableStartPlatform 0: attach, else the no-platform dialog.
      {0, 3, 0, 15, 1, true, 1, 14, {}, 1},
      {0, 1, 0, 0, 1, true, -1, 5, {"noplatform"}, 0},
      {0, 1, 0, 0, 0, false, 0, 5, {"noplatform"}, 0},
      // 1: start CADVersion.
      {1, 1, 0, 15, 1, true, 0, 7, {}, 0},
      // 2: attach.
      {1, 2, 0, 15, 1, true, 1, 14, {}, 1},
      {1, 2, 0, 0, 1, true, -1, 5, {"noplatform"}, 0},
      // 3: the running one, else start CADVersion.
      {1, 3, 0, 15, 1, true, 1, 14, {}, 1},
      {1, 3, 1, 0, 1, true, 0, 7, {}, 0},
      // 4: by UseAutoCAD.
      {1, 4, 0, 15, 1, true, 0, 7, {}, 0},
      {1, 4, 1, 15, 1, true, 1, 14, {}, 1},
      {1, 4, 1, 0, 0, false, 0, 5, {"noplatform"}, 1},
  };
  for (const Case& c : cases) {
    Options(c.enable, c.selUi, 7, c.useAutoCAD);
    CScriptedStartup dialogs;
    dialogs.noPlatformChoice = c.noPlatformChoice;
    CPlatformChoice choice;
    // 5 is a marker: going on without a platform must leave it, as the no-platform rows expect. A
    // running release of 15 gives index 14, since releases count from 1 and indexes from 0.
    choice.m_nAutoCADIndex = 5;
    const BOOL goesOn = ChoosePlatform(choice, dialogs, [&] { return c.running; });
    const std::string what = std::to_string(c.enable) + "/" + std::to_string(c.selUi) + "/" + std::to_string(c.running);
    EXPECT_EQ(goesOn != FALSE, c.goesOn) << what;
    EXPECT_EQ(dialogs.shown, c.shown) << what;
    if (c.goesOn) {
      EXPECT_EQ(choice.m_nPlatformMode, c.mode) << what;
      EXPECT_EQ(choice.m_nAutoCADIndex, c.index) << what;
    }
    EXPECT_EQ(CSystemVariable().GetUseAutoCAD(), c.usedAutoCAD) << what;
  }
}

TEST_F(PlatformChoice, TheChooser) {
  struct Case {
    int selUiBefore;
    int result, way, selVersion;
    BOOL showAtStart;
    bool goesOn;
    // Cancel, no release and way 2 all leave before anything is saved, so CADVersion stays at the
    // 7 set below even where the chooser named 9.
    int mode, index, selUiAfter, cadVersion;
  };
  const Case cases[] = {
      {0, IDOK, 0, 9, TRUE, true, 0, 9, 0, 9},
      {0, IDOK, 0, 9, FALSE, true, 0, 9, 3, 9},      // show-at-start off while 0: becomes 3
      {0, IDOK, 1, 9, TRUE, true, 1, 14, 0, 9},      // use the running one: its index
      {0, IDOK, 2, 9, TRUE, true, -1, 5, 0, 7},      // ignore the platform: nothing saved
      {0, IDCANCEL, 0, 9, TRUE, false, 0, 0, 0, 7},  // cancel ends the start-up
      {0, IDOK, 1, -1, TRUE, false, 0, 0, 0, 7},     // no release chosen ends it too
      {8, IDOK, 0, 11, FALSE, true, 0, 11, 8, 11},   // any other AutoCADSelUI value shows the chooser
  };
  for (const Case& c : cases) {
    Options(1, c.selUiBefore, 7);
    CSystemVariable().SetIValue(L"DecrTime", 1);
    CScriptedStartup dialogs;
    dialogs.result = c.result;
    dialogs.way = c.way;
    dialogs.selVersion = c.selVersion;
    // Way 1 takes its index from the chooser's m_nRunningIndex. The callback returning 15 is not
    // called on this path, so the expected 14 can only come from here.
    dialogs.runningIndex = 14;
    dialogs.showAtStart = c.showAtStart;
    CPlatformChoice choice;
    choice.m_nAutoCADIndex = 5;
    EXPECT_EQ(ChoosePlatform(choice, dialogs, [] { return 15; }) != FALSE, c.goesOn);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"chooser"});
    EXPECT_TRUE(dialogs.presets.m_bFindRunning);
    EXPECT_EQ(dialogs.presets.m_nSelVersion, 7);
    CSystemVariable v;
    if (c.goesOn) {
      EXPECT_EQ(choice.m_nPlatformMode, c.mode);
      EXPECT_EQ(choice.m_nAutoCADIndex, c.index);
    }
    EXPECT_EQ(v.GetAutoCADSelUI(), c.selUiAfter) << c.way;
    EXPECT_EQ(v.GetCADVersion(), c.cadVersion) << c.way;
  }
}

TEST_F(PlatformChoice, PlugInCheckOnlyWhenSomethingWillBeLoaded) {
  const std::string bin = qortest::MakeTempSubdir("bin");
  // The registered folder exists but holds no plug-in yet, so each row that would load one fails
  // until the file is written near the end.
  qreg::WriteString(HKEY_LOCAL_MACHINE, QOR_PRODUCT_KEY, L"Location", CString(bin), KEY_WOW64_64KEY);
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scoped(&boxes);
  struct Case {
    int mode, index;
    bool installed;
    bool goesOn;
    bool message;
  };
  const Case cases[] = {
      {-1, 14, true, true, false},  // nothing to load
      {0, 14, false, true, false},  // no editor of that release
      {0, 14, true, false, true},   // the editor would load a missing file
      {1, 14, true, false, true},
      {0, 30, true, true, false},   // an index outside the table starts nothing
  };
  for (const Case& c : cases) {
    boxes.Clear();
    CPlatformChoice choice;
    choice.m_nPlatformMode = c.mode;
    choice.m_nAutoCADIndex = c.index;
    // In mode 1 the installed callback plays no part, because an attached editor is already
    // running.
    EXPECT_EQ(CheckPlugInAtStart(choice, [&](int) { return c.installed; }) != FALSE, c.goesOn) << c.mode;
    EXPECT_EQ(!boxes.Boxes().empty(), c.message) << c.mode;
    // The path is filled in even where nothing is loaded, since a later attach uses it.
    if (c.index == 14) {
      EXPECT_EQ(choice.m_strPlugInPath, CString(bin + "/") + CGetAutoCADVerInfo::GetPlugInFileName(14));
    }
    if (c.message) {
      EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"缺少文件"));
    }
  }
  // With the file in place, the mode 1 case that was refused above now passes.
  qortest::WriteFile(bin + "/" + CGetAutoCADVerInfo::GetPlugInFileName(14).ToUtf8String(), "module");
  CPlatformChoice choice;
  choice.m_nPlatformMode = 1;
  choice.m_nAutoCADIndex = 14;
  EXPECT_TRUE(CheckPlugInAtStart(choice, [](int) { return true; }));
}

TEST(AppFolders, FoldersAndUpdater) {
  // No fixture guards this test, so it sets the bitness itself and puts it back on its last line.
  SetProcessBitness(ProcessBitness::Wow64Process32);
  const std::string root = qortest::MakeTempSubdir("folders");
  // Nothing registered, nothing there: each choice says why.
  const std::tuple<int, const wchar_t*, bool> missing[] = {
      {0, L"找不到安装目录", true}, {1, L"找不到公用目录", false}, {2, L"找不到数据目录", false}};
  for (const auto& [choice, caption, stays] : missing) {
    const COpenFolderAnswer answer = ResolveOpenFolder(choice);
    EXPECT_TRUE(answer.m_strFolder.IsEmpty()) << choice;
    EXPECT_EQ(answer.m_strCaption, CString(caption));
    EXPECT_EQ(answer.m_bStayOpen != FALSE, stays);
  }
  // Choice 3 does not depend on the registered folders, so it gives one even now.
  EXPECT_FALSE(ResolveOpenFolder(3).m_strFolder.IsEmpty());
  CString program, config, message, caption;
  EXPECT_FALSE(PrepareUpdater(program, config, message, caption));
  EXPECT_EQ(caption, CString(L"找不到系统目录"));

  // Installed in a folder named in UTF-8, then in one named in GBK (copied
  // from Windows): each name reaches the file system as its bytes.
  for (const std::string& folder : {root + "/安装", root + "/\xB0\xB2\xD7\xB0"}) {
    // Turns the raw bytes of a file name into the text form kept in the registry. The lookups must
    // return that same text, and the updater must be found on disk through it.
    const auto text = [&](const char* sub) { return CString(afx::FileNameToText(folder + sub)); };
    for (const char* sub : {"/bin", "/share", "/data"}) std::filesystem::create_directories(folder + sub);
    // The second pass overwrites the first folder's three values, and its own /share has no
    // updater yet, so the failing and the working case both run for each encoding.
    qreg::WriteString(HKEY_LOCAL_MACHINE, QOR_PRODUCT_KEY, L"Location", text("/bin"), KEY_WOW64_64KEY);
    qreg::WriteString(HKEY_LOCAL_MACHINE, QOR_PRODUCT_KEY, L"CommonFile", text("/share"), KEY_WOW64_64KEY);
    qreg::WriteString(HKEY_LOCAL_MACHINE, QOR_PRODUCT_KEY, L"CommonData", text("/data"), KEY_WOW64_64KEY);
    EXPECT_EQ(ResolveOpenFolder(0).m_strFolder, text("/bin"));
    EXPECT_EQ(ResolveOpenFolder(1).m_strFolder, text("/share"));
    EXPECT_EQ(ResolveOpenFolder(2).m_strFolder, text("/data"));
    // The common folder without the updater: said so, not a silent success.
    EXPECT_FALSE(PrepareUpdater(program, config, message, caption));
    EXPECT_EQ(caption, CString(L"找不到升级程序"));
    qortest::WriteFile(folder + "/share/QORControlUpdate", "#!/bin/sh\n");
    std::filesystem::permissions(folder + "/share/QORControlUpdate", std::filesystem::perms::owner_all);
    ASSERT_TRUE(PrepareUpdater(program, config, message, caption)) << message;
    EXPECT_EQ(program, text("/share/QORControlUpdate"));
    EXPECT_EQ(config, text("/share/QORBatchUpdate.cfg"));
  }
  SetProcessBitness(ProcessBitness::Native64);
}

}  // namespace
