// The new batch plot's runs that do not go as planned, end to end through
// the real host and plug-in: the user stops the run (停止, 暂停 then 取消打印,
// Esc held, 取消, the continue question's countdown cancelled), the
// plug-in cannot write its analysis, the sheet names a paper the device
// does not have, a merge fails. Each checks what the user sees (rows,
// report lines, summary, message boxes, the plot log) and that the files
// tell the truth: pages that were plotted are there, nothing of a stopped
// or failed drawing is merged, nothing is plotted from an earlier
// drawing's analysis, and no drawing or file in the way is changed.
#include <signal.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "mainui/shellopen.h"
#include "hostsession.h"
#include "newplote2e.h"
#include "profile/plotexchange.h"

namespace {

using namespace newplote2e;

std::string Utf8(const CString& s) { return s.ToUtf8String(); }

// A folder in the way of a file the run writes: it holds a file, so that
// nothing can remove it in passing.
void BlockWithFolder(const std::string& path) {
  std::filesystem::create_directories(path);
  qortest::WriteFile(path + "/keep", "kept");
}

bool StillBlocked(const std::string& path) { return qortest::ReadFile(path + "/keep") == "kept"; }

// The plot log reduced to what these tests check: the drawing lines (file
// names), the layout lines and one "图幅N" line per page (the description
// that follows depends on the device), each page file line (file name).
std::string LogOutline(const std::string& log) {
  std::string outline;
  std::istringstream in(log);
  std::string line;
  const std::regex page("^(图幅\\d+)：(.*)$"), file("^文件：.*/([^/]*)$");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_match(line, m, page)) {
      outline += m[1].str() + (m[2].length() > 0 ? "" : " (empty)") + "\n";
    } else if (std::regex_match(line, m, file)) {
      outline += "文件：" + m[1].str() + "\n";
    } else if (line.rfind("布局：", 0) == 0) {
      outline += line + "\n";
    }
  }
  return outline;
}

// The progress window shows that the drawing's first page is done and
// its second is next.
bool AfterFirstPageOf(const CHeadlessProgressExWindow& w, const wchar_t* drawing) {
  return w.Text(progressex::kFileName) == CString(L"文件名称：") + drawing &&
         w.Text(progressex::kOperation) == CString(L"当前操作：打印中...") && w.BarPos(progressex::kPageBar) == 1;
}

struct NewPlotFaults : NewPlotEndToEnd {
  void SetUp() override {
    NewPlotEndToEnd::SetUp();
    for (const char* name : {"a.dxf", "b.dxf"}) originals[name] = qortest::ReadFile(dir + "/" + name);
  }

  // The drawings as they were before the run: a stop closes without saving.
  void ExpectDrawingsUnchanged() {
    for (const auto& [name, bytes] : originals) EXPECT_EQ(qortest::ReadFile(dir + "/" + name), bytes) << name;
  }

  // The run of a.dxf and b.dxf ended at a.dxf with that result: b.dxf was
  // never started, nothing was counted and no file is left.
  void ExpectEndedAtTheFirstDrawing(const CRunResult& r, const CString& result) {
    const std::vector<std::pair<int, CString>> rows = {{kFileStateFailed, result}, {kFileStateReset, L""}};
    EXPECT_EQ(r.rows, rows);
    EXPECT_EQ(r.summary, CString(L"执行打印的文件有0个，共0页"));
    EXPECT_EQ(RegularFileNames(out), std::vector<std::string>{});
  }

  // The plot log of the last run, which the run opened for the user at
  // its end.
  std::string PlotLog() {
    CString folder;
    EXPECT_TRUE(CAutoCADComBase::GetTempFolder(folder));
    const CString path = folder + L"plotlog.txt";
    EXPECT_EQ(opened.Requests().size(), 1u);
    if (!opened.Requests().empty()) {
      EXPECT_EQ(opened.Requests().back().target, path);
    }
    return LogOutline(ReadGbk(Utf8(path)));
  }

  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& box : boxUi.Boxes()) captions.push_back(Utf8(box.caption));
    return captions;
  }

  std::map<std::string, std::string> originals;
  qorui::CRecordedShellOpen opened;
};

// The log of a.dxf and b.dxf plotted whole into files of their own.
const char kWholeLog[] =
    "文件：a.dxf\n布局：Model\n图幅1\n文件：a - 001.pdf\n图幅2\n文件：a - 002.pdf\n"
    "文件：b.dxf\n布局：Model\n图幅1\n文件：b - 003.pdf\n";

// ------------------------------------------------------------------ stops

// One way the user can act on the progress window while a drawing is
// plotted: what is done, the answers given, and whether the run stops.
struct StopWay {
  const char* name;
  std::function<void(CHeadlessProgressExWindow&)> act;
  std::vector<int> pauseAnswers;    // the pause dialog's answers
  std::vector<int> questionAnswers; // the questions' answers
  std::vector<std::string> captions;  // the questions asked
  bool stops;
};

void PrintTo(const StopWay& way, std::ostream* os) { *os << way.name; }

void PressStop(CHeadlessProgressExWindow& w) { w.m_pLogic->OnStop(); }
void PressPause(CHeadlessProgressExWindow& w) { w.m_pLogic->OnPause(); }
void PressCancel(CHeadlessProgressExWindow& w) { w.m_pLogic->OnCancel(); }
void HoldEscape(CHeadlessProgressExWindow& w) { w.m_bEscapeDown = TRUE; }

const StopWay kStopWays[] = {
    {"StopAnsweredYes", PressStop, {}, {IDYES}, {"确认停止"}, true},
    {"StopAnsweredNo", PressStop, {}, {IDNO}, {"确认停止"}, false},
    {"PauseThenCancelPrintingYes", PressPause, {IDCANCEL}, {IDYES}, {"确认停止"}, true},
    {"PauseThenCancelPrintingNo", PressPause, {IDCANCEL}, {IDNO}, {"确认停止"}, false},
    {"PauseThenContinue", PressPause, {IDOK}, {}, {}, false},
    {"EscHeld", HoldEscape, {}, {}, {}, true},
    {"CancelAnsweredYes", PressCancel, {}, {IDYES}, {"确认取消"}, true},
    {"CancelAnsweredNo", PressCancel, {}, {IDNO}, {"确认取消"}, false},
};

struct NewPlotStops : NewPlotFaults, ::testing::WithParamInterface<StopWay> {};

// The user acts after the first of a.dxf's two pages. A stop closes a.dxf
// unsaved with state 2 and "已停止"; its first page file stays and counts,
// b.dxf is not touched. Otherwise the run plots everything.
TEST_P(NewPlotStops, AfterTheFirstPageOfTheFirstDrawing) {
  const StopWay& way = GetParam();
  CScopedNewPlotUi scopedUi(&ui);
  qorui::CScopedShellOpenUi scopedOpen(&opened);
  for (int answer : way.pauseAnswers) ui.m_pauseAnswers.push_back(answer);
  for (int answer : way.questionAnswers) boxUi.QueueAnswer(answer);
  bool acted = false;
  int escapeReleased = 0;
  ui.m_onPump = [&](CHeadlessProgressExWindow& w) {
    if (w.m_bEscapeDown && ++escapeReleased > 1) w.m_bEscapeDown = FALSE;  // held for one look only
    if (acted || !AfterFirstPageOf(w, L"a.dxf")) return;
    acted = true;
    way.act(w);
  };
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 0);
  EXPECT_TRUE(acted);
  EXPECT_EQ(Captions(), way.captions);
  EXPECT_EQ(ui.m_nPauses, static_cast<int>(way.pauseAnswers.size()));
  ExpectDrawingsUnchanged();
  if (way.stops) {
    const std::vector<std::pair<int, CString>> rows = {{kFileStateFailed, L"已停止"}, {kFileStateReset, L""}};
    EXPECT_EQ(r.rows, rows);
    EXPECT_EQ(RegularFileNames(out), (std::vector<std::string>{"a - 001.pdf"}));
    EXPECT_EQ(r.summary, CString(L"执行打印的文件有1个，共1页"));
    EXPECT_GE(r.pane.Find(L"已停止"), 0) << Utf8(r.pane);
    EXPECT_LT(r.pane.Find(L"b.dxf"), 0) << Utf8(r.pane);
    EXPECT_EQ(PlotLog(), "文件：a.dxf\n布局：Model\n图幅1\n文件：a - 001.pdf\n");
  } else {
    const std::vector<std::pair<int, CString>> rows = {{kFileStateDone, L"共2页"}, {kFileStateDone, L"共1页"}};
    EXPECT_EQ(r.rows, rows);
    EXPECT_EQ(RegularFileNames(out), (std::vector<std::string>{"a - 001.pdf", "a - 002.pdf", "b - 003.pdf"}));
    EXPECT_EQ(r.summary, CString(L"执行打印的文件有2个，共3页"));
    EXPECT_EQ(PlotLog(), kWholeLog);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, NewPlotStops, ::testing::ValuesIn(kStopWays),
                         [](const ::testing::TestParamInfo<StopWay>& info) { return std::string(info.param.name); });

// Mode 2: a stop inside the second drawing still merges the run's PDF,
// from the first drawing only; the stopped drawing's page is not in it.
TEST_F(NewPlotFaults, AStopInModeTwoMergesTheDrawingsFinishedBefore) {
  CScopedNewPlotUi scopedUi(&ui);
  qorui::CScopedShellOpenUi scopedOpen(&opened);
  boxUi.QueueAnswer(IDYES);
  bool acted = false;
  ui.m_onPump = [&](CHeadlessProgressExWindow& w) {
    if (acted || !AfterFirstPageOf(w, L"a.dxf")) return;
    acted = true;
    w.m_pLogic->OnStop();
  };
  CDwgFileArray files = List({"b.dxf", "a.dxf"});
  const CRunResult r = RunList(*this, files, 2);
  const std::vector<std::pair<int, CString>> rows = {{kFileStateDone, L"共1页"}, {kFileStateFailed, L"已停止"}};
  EXPECT_EQ(r.rows, rows);
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有1个，共1页"));
  const std::vector<std::string> names = RegularFileNames(out);
  ASSERT_EQ(names.size(), 1u);
  const std::string pdf = out + "/" + names[0];
  EXPECT_GE(r.pane.Find(CString(L"输出文件：") + CString(pdf.c_str())), 0) << Utf8(r.pane);
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(PdfCheck("outline", pdf), "图纸目录@1\n  剖面图@1\n");
  EXPECT_NE(PdfText(pdf, 1).find("剖面图"), std::string::npos);
  ExpectDrawingsUnchanged();
  // Plotting into the merge folder, the log names no page files.
  EXPECT_EQ(PlotLog(), "文件：b.dxf\n布局：Model\n图幅1\n文件：a.dxf\n布局：Model\n图幅1\n");
}

// The host killed after the first of a.dxf's pages: the rows say the
// editor was lost, the page written is there and counts, and the summary
// says the run was broken off instead of reading as a run that finished.
TEST_F(NewPlotFaults, AHostKilledMidRunIsSaidAndWhatWasWrittenCounts) {
  CScopedNewPlotUi scopedUi(&ui);
  qorui::CScopedShellOpenUi scopedOpen(&opened);
  int killed = 0;
  ui.m_onPump = [&](CHeadlessProgressExWindow& w) {
    if (killed != 0 || !AfterFirstPageOf(w, L"a.dxf")) return;
    killed = qortest::AnnouncedPid();
    if (killed > 0) kill(killed, SIGKILL);
  };
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 0);
  ASSERT_GT(killed, 0);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0].first, kFileStateFailed);
  EXPECT_EQ(r.rows[1], std::make_pair(int(kFileStateFailed), CString(kEditorLost)));
  EXPECT_EQ(RegularFileNames(out), (std::vector<std::string>{"a - 001.pdf"}));
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有1个，共1页；") + kEditorLost);
  ExpectDrawingsUnchanged();
}

// The continue question after the run's first page: its countdown shows in
// the caption; cancelled, the run stops after that page. In mode 2 no
// drawing was merged, so there is no run PDF and no "输出文件：" line.
TEST_F(NewPlotFaults, CancellingTheCountdownStopsAfterTheFirstPage) {
  CScopedNewPlotUi scopedUi(&ui);
  qorui::CScopedShellOpenUi scopedOpen(&opened);
  CSystemVariable().SetIValue(L"ShowPlotWaitUI", 1);
  CSystemVariable().SetIValue(L"PlotWait", 5);
  std::vector<std::string> captions;
  ui.m_continueScript = [&](CContinuePlotDlg& dlg, const std::function<BOOL()>& tick) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(tick());
      captions.push_back(Utf8(dlg.m_strCaption));
    }
    return IDCANCEL;
  };
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 2);
  EXPECT_EQ(ui.m_nContinues, 1);
  EXPECT_EQ(captions, (std::vector<std::string>{"继续批量打印（4）", "继续批量打印（3）"}));
  ExpectEndedAtTheFirstDrawing(r, L"已停止");
  EXPECT_LT(r.pane.Find(L"输出文件："), 0) << Utf8(r.pane);
  EXPECT_EQ(PlotLog(), "文件：a.dxf\n布局：Model\n图幅1\n");
  ExpectDrawingsUnchanged();
}

// The device can only plot to files and the sheet does not: the plug-in's
// verdict ends the run at the first drawing, closed unsaved with the
// verdict as its result; nothing is plotted.
TEST_F(NewPlotFaults, ADeviceThatMustPlotToFilesEndsTheRunWhenNotPlottingToFiles) {
  CScopedNewPlotUi scopedUi(&ui);
  qorui::CScopedShellOpenUi scopedOpen(&opened);
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 0, [](CAutoCADComNewPlot& cmd) {
    cmd.m_params.m_nToFile = 0;
    cmd.WriteParams();
  });
  ExpectEndedAtTheFirstDrawing(r, L"打印机DWG To PDF.pc3必须打印到文件");
  EXPECT_LT(r.pane.Find(L"b.dxf"), 0) << Utf8(r.pane);
  EXPECT_EQ(PlotLog(), "文件：a.dxf\n");
  ExpectDrawingsUnchanged();
}

// ------------------------------------------------- the analysis not written

// The plug-in cannot write KVTPlot.tmp for the second drawing (a folder of
// that name is in the way): that drawing fails with the reason and plots
// nothing; the first drawing's analysis is never taken for it.
TEST_F(NewPlotFaults, AnAnalysisThePlugInCannotWriteFailsThatDrawingOnly) {
  CScopedNewPlotUi scopedUi(&ui);
  qorui::CScopedShellOpenUi scopedOpen(&opened);
  const std::string analysis = Utf8(GetPlotExchangePath(kPlotFramesFile));
  ui.m_onPump = [&](CHeadlessProgressExWindow& w) {
    if (w.Text(progressex::kFileName) == CString(L"文件名称：b.dxf") && !std::filesystem::is_directory(analysis)) {
      std::filesystem::remove(analysis);
      BlockWithFolder(analysis);
    }
  };
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 2);
  const std::vector<std::pair<int, CString>> rows = {{kFileStateDone, L"共2页"},
                                                     {kFileStateFailed, L"图框分析没有完成（没有KVTPlot.tmp）"}};
  EXPECT_EQ(r.rows, rows);
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有1个，共2页"));
  const std::vector<std::string> names = RegularFileNames(out);
  ASSERT_EQ(names.size(), 1u);
  const std::string pdf = out + "/" + names[0];
  EXPECT_EQ(PdfPages(pdf), 2);
  EXPECT_EQ(PdfCheck("outline", pdf), "图纸目录@1\n  总平面图@1\n  立面图@2\n");
  EXPECT_EQ(PlotLog(), "文件：a.dxf\n布局：Model\n图幅1\n图幅2\n文件：b.dxf\n");
  EXPECT_TRUE(StillBlocked(analysis));
}

// ------------------------------------------------------------------- paper

// The sheet names a paper the device does not have (the page's paper, or
// a page-size rule's): "没有纸张" and the sheet again; cancelled there,
// nothing runs and the profile keeps what it held.
TEST_F(NewPlotFaults, APaperTheDeviceLacksRefusesTheSheet) {
  struct Case {
    const char* name;
    std::function<void(CNewPlotParams&)> edit;
  } cases[] = {
      {"page paper", [](CNewPlotParams& p) { p.m_strSize = L"ISO A0 (841.00 x 1189.00 毫米) 无此纸张"; }},
      {"rule paper",
       [](CNewPlotParams& p) {
         p.m_nMult = 1;
         CPageSizeRuleItem rule;
         rule.m_strName = L"A1";
         rule.m_nPtPageSize = 1;
         rule.m_strPageSize = L"无此纸张";
         rule.m_strTrueSize.Empty();
         p.m_aRules.Add(rule);
       }},
  };
  CScopedNewPlotUi scopedUi(&ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxUi.Clear();
    ui.m_nSheets = 0;
    CString sizeBefore;
    ui.m_sheetEdits.push_back([&](CNewPlotSheet& sheet) {
      sizeBefore = sheet.m_params.m_strSize;
      c.edit(sheet.m_params);
      return IDOK;
    });
    CDwgFileArray files = List({"a.dxf"});
    CString sizeAfter, trueSizeBefore, trueSizeAfter;
    const CRunResult r = RunList(*this, files, 0, [&](CAutoCADComNewPlot& cmd) {
      cmd.ReadSValue(L"TrueSize", trueSizeBefore, CString());
    });
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(ui.m_nSheets, 2);
    ASSERT_EQ(boxUi.Boxes().size(), 1u);
    EXPECT_EQ(boxUi.Boxes()[0].caption, CString(L"没有纸张"));
    EXPECT_EQ(boxUi.Boxes()[0].text, CString(L"必须选择纸张规格，请在打印样式表中选择纸张规格"));
    EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateReset, L""}}));
    EXPECT_TRUE(view.Messages().empty());
    EXPECT_EQ(RegularFileNames(out), std::vector<std::string>{});
    CAutoCADComNewPlot reader;
    reader.ReadSValue(L"Size", sizeAfter, CString());
    reader.ReadSValue(L"TrueSize", trueSizeAfter, CString());
    EXPECT_EQ(sizeAfter, sizeBefore);
    EXPECT_EQ(trueSizeAfter, trueSizeBefore);
  }
}

// The sheet refused once, then the user picks A3: the pages come out on A3
// although the profile's device paper (TrueSize) still named A1 from
// before; the profile now names A3.
TEST_F(NewPlotFaults, AfterARefusedPaperTheChosenPaperIsPlottedNotTheOldOne) {
  CScopedNewPlotUi scopedUi(&ui);
  CString a3Shown, a3, a1;
  ui.m_sheetEdits.push_back([](CNewPlotSheet& sheet) {
    sheet.m_params.m_strSize = L"无此纸张";
    return IDOK;
  });
  ui.m_sheetEdits.push_back([&](CNewPlotSheet& sheet) {
    EXPECT_EQ(sheet.m_strFailedCheck, CString(L"必须选择纸张规格，请在打印样式表中选择纸张规格"));
    sheet.m_params.m_strSize = a3Shown;
    return IDOK;
  });
  CDwgFileArray files = List({"a.dxf"});
  const CRunResult r = RunList(*this, files, 0, [&](CAutoCADComNewPlot& cmd) {
    a3Shown = NewPlotEndToEnd::MediaShownName(cmd, L"full_bleed_A3", &a3);
    NewPlotEndToEnd::MediaShownName(cmd, L"full_bleed_A1", &a1);
    ASSERT_FALSE(a1.IsEmpty());
    cmd.m_params.m_strTrueSize = a1;
    cmd.WriteParams();
  });
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(ui.m_nSheets, 2);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"没有纸张"}));
  EXPECT_EQ(r.rows, (std::vector<std::pair<int, CString>>{{kFileStateDone, L"共2页"}}));
  ASSERT_EQ(RegularFileNames(out), (std::vector<std::string>{"a - 001.pdf", "a - 002.pdf"}));
  for (const std::string& name : RegularFileNames(out))
    EXPECT_EQ(PdfCheck("pages", out + "/" + name), "297 x 420\n") << name;
  CString trueSize;
  CAutoCADComNewPlot().ReadSValue(L"TrueSize", trueSize, CString());
  EXPECT_EQ(trueSize, a3);
}

// ------------------------------------------------------------------- merges

// Mode 1, each drawing's PDF blocked by a folder of its name: the merge of
// a.dxf's two pages and the copy of b.dxf's one page fail, their rows say
// why, nothing counts and the folders in the way keep what they hold.
TEST_F(NewPlotFaults, AFailedDrawingMergeFailsItsRowAndCountsNothing) {
  CScopedNewPlotUi scopedUi(&ui);
  BlockWithFolder(out + "/a - 003.pdf");
  BlockWithFolder(out + "/b - 004.pdf");
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 1);
  ASSERT_EQ(r.rows.size(), 2u);
  const char* targets[] = {"a - 003.pdf", "b - 004.pdf"};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r.rows[i].first, kFileStateFailed) << i;
    const std::string result = Utf8(r.rows[i].second);
    EXPECT_EQ(result.rfind(out + "/" + targets[i] + "：无法写入（", 0), 0u) << result;
  }
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有0个，共0页"));
  EXPECT_EQ(RegularFileNames(out), std::vector<std::string>{});
  EXPECT_TRUE(StillBlocked(out + "/a - 003.pdf"));
  EXPECT_TRUE(StillBlocked(out + "/b - 004.pdf"));
  // The extra line names no file; no outline was attempted.
  EXPECT_LT(r.pane.Find(L"输出文件：/"), 0) << Utf8(r.pane);
  EXPECT_GE(r.pane.Find(L"输出文件："), 0) << Utf8(r.pane);
  EXPECT_TRUE(boxUi.Boxes().empty());
}

// Mode 2 with the run's PDF blocked: the drawings were merged, but the
// pane gives the merge's message instead of "输出文件：" and a name.
TEST_F(NewPlotFaults, AFailedRunMergeReportsItsMessageInsteadOfAFile) {
  CScopedNewPlotUi scopedUi(&ui);
  const std::tm now = qortest::LocalTime(2026, 12, 17, 9, 5, 7);
  const std::string target = out + "/12-17-9-5-7.pdf";
  BlockWithFolder(target);
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 2, [&](CAutoCADComNewPlot& cmd) { cmd.m_now = [now] { return now; }; });
  const std::vector<std::pair<int, CString>> rows = {{kFileStateDone, L"共2页"}, {kFileStateDone, L"共1页"}};
  EXPECT_EQ(r.rows, rows);
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有2个，共3页"));
  EXPECT_LT(r.pane.Find(L"输出文件："), 0) << Utf8(r.pane);
  EXPECT_GE(r.pane.Find(CString(target) + L"：无法写入（"), 0) << Utf8(r.pane);
  EXPECT_EQ(RegularFileNames(out), std::vector<std::string>{});
  EXPECT_TRUE(StillBlocked(target));
  EXPECT_TRUE(boxUi.Boxes().empty());
}

// Without the PDF component: "组件不全" is shown, the drawing that needed a
// merge fails with that text; a one-page drawing is copied and counts.
TEST_F(NewPlotFaults, AMissingPdfComponentFailsTheDrawingsThatNeedIt) {
  CScopedNewPlotUi scopedUi(&ui);
  CDwgFileArray files = List({"a.dxf", "b.dxf"});
  const CRunResult r = RunList(*this, files, 1, [&](CAutoCADComNewPlot& cmd) {
    cmd.m_strPdfHelper = dir + "/no-such-helper";
  });
  const std::vector<std::pair<int, CString>> rows = {{kFileStateFailed, L"系统组件不全，缺少PdfSharp组件"},
                                                     {kFileStateDone, L"共1页"}};
  EXPECT_EQ(r.rows, rows);
  EXPECT_EQ(r.summary, CString(L"执行打印的文件有1个，共1页"));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"组件不全"}));
  ASSERT_EQ(RegularFileNames(out), (std::vector<std::string>{"b - 004.pdf"}));
  EXPECT_EQ(PdfPages(out + "/b - 004.pdf"), 1);
}

}  // namespace
