// The older batch plot end to end, headless: the main program's run
// (CAutoCADComPlot) against the real host with the plug-in, PlotVerType 0,
// on drawings made by ezdxf; every page a PDF in its .plt file, read back
// with poppler (pdfinfo, pdftotext, pdftoppm).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "afx/filename.h"
#include "afx/folders.h"
#include "maincore/systemvariable.h"
#include "mainplot/autocadcomplot.h"
#include "mainplot/newplotui.h"
#include "mainside.h"
#include "mainshell/autocadconnection.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/commandcontrol.h"
#include "testsupport/testenv.h"

namespace {

const CString kProfileKey = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_DYTXWJ";

using qortest::PdfText;
using qortest::RunOrFail;
using qortest::ShellQuoted;

std::string PdfSize(const std::string& file) {
  const std::string info = RunOrFail("pdfinfo " + ShellQuoted(file));
  const size_t at = info.find("Page size:");
  return at == std::string::npos ? info : info.substr(at + 10, info.find('\n', at) - at - 10);
}

std::string History() { return qortest::HostHistory(); }

std::pair<int, int> InkBox(const std::string& file) {
  const std::string out =
      RunOrFail("/usr/bin/python3 " + ShellQuoted(QOR_OLDPLOT_E2E "/inkbox.py") + " " + ShellQuoted(file) + " 20");
  int w = 0, h = 0;
  std::sscanf(out.c_str(), "%d %d", &w, &h);
  return {w, h};
}

class OldPlotEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_mainSide.Begin(QOR_DRAWEDITOR, m_boxes, m_reports, m_plugIn)) << m_plugIn;
    m_previousUi = SetNewPlotUi(&m_ui);
    CCommandControl().SetIValue(L"PlotVerType", 0);
    m_dir = qortest::MakeTempSubdir("oldplot");
    RunOrFail("/usr/bin/python3 " + ShellQuoted(QOR_OLDPLOT_FIXTURES "/make_oldplot_fixtures.py") + " " +
              ShellQuoted(m_dir));
    RunOrFail("cp " + ShellQuoted(m_dir + "/frames.dxf") + " " + ShellQuoted(m_dir + "/second.dxf"));
    m_out = m_dir + "/plot files";
    // Every page to a PDF in its .plt file.
    Text(L"Device", L"DWG To PDF.pc3");
    Int(L"ToFile", 1);
    Text(L"FilePath", CString(m_out));
    m_sheetEdits = 0;
    SetBatPlotSheetEditor([this](CBatPlotSheet& sheet) {
      ++m_sheetEdits;
      EXPECT_EQ(sheet.m_nParamSetId, 1001);
      EXPECT_EQ(sheet.m_strCaption, CString(L"批量打印文件（V5.50）"));
      return IDOK;
    });
  }
  void TearDown() override {
    SetBatPlotSheetEditor(nullptr);
    SetNewPlotUi(m_previousUi);
    if (m_connection) m_connection->Close(TRUE);
    m_mainSide.End();
  }

  static void Text(const wchar_t* name, const CString& value) {
    qreg::WriteString(HKEY_CURRENT_USER, kProfileKey, name, value);
  }
  static void Int(const wchar_t* name, DWORD value) { qreg::WriteDword(HKEY_CURRENT_USER, kProfileKey, name, value); }

  // One page per "A3" block frame, on the PDF device's A2 paper.
  static void ByA3Frames() {
  Int(L"PlotArea", 4);
  Int(L"FrameType", 0);
  Int(L"FrameSize", 0);
  Int(L"FrameProp", 1);
  Text(L"Block", L"A3");
  Int(L"PageType", 3);
  Text(L"PageSize", L"ISO full bleed A2 (594.00 x 420.00 MM)");
  }

  void Connect() {
    // The connection keeps a reference to the choice.
    m_choice.m_nPlatformMode = 0;
    m_choice.m_nAutoCADIndex = 14;
    m_choice.m_strPlugInPath = m_plugIn;
    m_connection = std::make_unique<CAutoCADConnection>(m_choice);
    m_connection->Open();
    ASSERT_TRUE(m_connection->m_bAttached);
  }
  // One run over drawings of the fixture folder.
  BOOL RunPlot(std::initializer_list<const char*> names, CAutoCADComPlot* command = nullptr) {
    if (!m_connection) Connect();
    m_files.RemoveAll();
    for (const char* name : names) m_files.Add(CDwgFileInfo(NameText(m_dir), NameText(name)));
    CAutoCADComPlot own;
    CAutoCADComPlot& plot = command ? *command : own;
    plot.m_params.Read(plot);
    plot.SetFileList(&m_files);
    plot.SetView(&m_view);
    EXPECT_TRUE(plot.AttachApplication(&m_connection->m_AutoCADApp));
    const BOOL ran = plot.RunBatch();
    m_summary = plot.m_strSummary;
    return ran;
  }
  // FILEDIA as the editor has it now (set to value first when one is given).
  long FileDia(int value = -1) {
    LPDISPATCH docs = nullptr;
    m_connection->m_AutoCADApp.InvokeHelper(acad::kAppDocuments, DISPATCH_PROPERTYGET, VT_DISPATCH, &docs, VTS_NONE);
    COleDispatchDriver documents(docs);
    LPDISPATCH doc = nullptr;
    documents.InvokeHelper(acad::kDocsAdd, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_VARIANT, COleVariant(L""));
    COleDispatchDriver document(doc);
    if (value >= 0) {
      document.InvokeHelper(acad::kDocSetVariable, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT, L"FILEDIA",
                            COleVariant(static_cast<long>(value)));
    }
    COleVariant now;
    document.InvokeHelper(acad::kDocGetVariable, DISPATCH_METHOD, VT_VARIANT, static_cast<VARIANT*>(&now), VTS_BSTR,
                          L"FILEDIA");
    CAutoCADComBase::CloseDrawing(document, FALSE, L"");
    now.ChangeType(VT_I4);
    return now.lVal;
  }
  // A file name's bytes as text (the same as UTF-8 for a UTF-8 name).
  static CString NameText(const std::string& name) { return CString(afx::FileNameToText(name)); }
  std::string Out(const std::string& name) const { return m_out + "/" + name; }

  CString m_plugIn;
  CPlatformChoice m_choice;
  std::string m_dir, m_out;
  std::unique_ptr<CAutoCADConnection> m_connection;
  CDwgFileArray m_files;
  CRecordedFileListView m_view;
  CString m_summary;
  int m_sheetEdits = 0;
  qorui::CScriptedMessageBoxUi m_boxes;
  qorui::CRecordedOutputReport m_reports;
  CScriptedNewPlotUi m_ui;
  maintesting::CMainProgramSide m_mainSide;
  INewPlotUi* m_previousUi = nullptr;
};

// By frames over two drawings: the numbers run on from drawing to drawing;
// a frame twice StandardWidth plots at 1:2, so both frames come out the
// same size on paper; the continue question comes once; FILEDIA is back.
TEST_F(OldPlotEndToEnd, FramesOverTwoDrawingsNumberedOnAndScaledByWidth) {
  ByA3Frames();
  Int(L"Direct", 1);
  Int(L"PCenter", 1);
  Int(L"PageIndex", 7);  // set back to 0 by the sheet's OK
  CCommandControl control;
  control.SetFrameAutoFit(1);
  control.SetFrameFitByHeight(0);
  control.SetStandardWidth(L"420");
  // FILEDIA goes back to what it was, not to 1.
  Connect();
  ASSERT_EQ(FileDia(0), 0);
  ASSERT_TRUE(RunPlot({"frames.dxf", "second.dxf"}));
  EXPECT_EQ(m_sheetEdits, 1);
  EXPECT_EQ(qortest::FolderNames(m_out),
            (std::vector<std::string>{"QOR_000.plt", "QOR_001.plt", "QOR_002.plt", "QOR_003.plt"}))
      << History() << m_reports.PaneText().utf8_string()
      << RunOrFail("/usr/bin/python3 " + ShellQuoted(QOR_OLDPLOT_FIXTURES "/oldplot_archive.py") + " " +
                   ShellQuoted(afx::GetTempFolder().utf8_string() + "KVTPlot.tmp"));
  for (const char* name : {"QOR_000.plt", "QOR_001.plt", "QOR_002.plt", "QOR_003.plt"}) {
    EXPECT_NE(PdfSize(Out(name)).find("1683.78 x 1190.55 pts"), std::string::npos) << name;
  }
  EXPECT_NE(PdfText(Out("QOR_000.plt")).find("PAGE-ONE"), std::string::npos);
  EXPECT_NE(PdfText(Out("QOR_001.plt")).find("PAGE-TWO"), std::string::npos);
  EXPECT_NE(PdfText(Out("QOR_003.plt")).find("PAGE-TWO"), std::string::npos);
  // 420 mm at 20 dpi is 331 pixels: the 420 frame at 1:1, the 840 one at 1:2.
  const auto one = InkBox(Out("QOR_000.plt"));
  const auto two = InkBox(Out("QOR_001.plt"));
  EXPECT_NEAR(one.first, 331, 3);
  EXPECT_NEAR(two.first, 331, 3);
  EXPECT_NEAR(one.second, two.second, 3);
  for (int row : {0, 1}) {
    EXPECT_EQ(m_view.State(row), kFileStateDone);
    EXPECT_EQ(m_view.Result(row), CString(L"共2页"));
  }
  EXPECT_EQ(m_summary, CString(L"执行打印的文件有2个，共4页"));
  EXPECT_EQ(m_ui.m_nContinues, 1);
  EXPECT_EQ(CBatPlotParams::ReadPageIndex(CAutoCADComPlot()), 4);
  EXPECT_EQ(FileDia(), 0);
}

// Whole layouts, pages beside each drawing, the page setup "缺省" of another
// drawing (A4 upright): with the layout list in name order the pages still
// land on their own layouts.
TEST_F(OldPlotEndToEnd, WholeLayoutsBesideTheDrawingWithTheDefaultPageSetup) {
  CCommandControl().SetIValue(L"LayoutSort", 2);
  CSystemVariable().SetIValue(L"ShowPlotWaitUI", 0);
  Int(L"HasPaper", 1);
  Int(L"PlotArea", 2);
  Int(L"IndexType", 1);
  Int(L"PageType", 2);
  Text(L"FileName", CString(m_dir + "/setup.dxf"));
  Text(L"PageName", L"缺省");
  ASSERT_TRUE(RunPlot({"frames.dxf"}));
  EXPECT_EQ(m_ui.m_nContinues, 0);
  EXPECT_EQ(m_view.Result(0), CString(L"共3页"));
  // Name order: Alpha, Model, Zeta.
  const std::string alpha = m_dir + "/frames-00.plt", model = m_dir + "/frames-01.plt", zeta = m_dir + "/frames-02.plt";
  for (const std::string& file : {alpha, model, zeta}) EXPECT_NE(PdfSize(file).find("595.276 x 841.89 pts"), std::string::npos) << file;
  EXPECT_NE(PdfText(alpha).find("ALPHA PAGE"), std::string::npos);
  EXPECT_NE(PdfText(zeta).find("ZETA PAGE"), std::string::npos);
  EXPECT_NE(PdfText(model).find("PAGE-ONE"), std::string::npos);
  EXPECT_EQ(m_summary, CString(L"执行打印的文件有1个，共3页"));
}

// Faults: a page-setup drawing that is missing stops the run before it
// starts; a name with a line break is never typed and the page fails; a
// stop from the continue question closes the drawing, with FILEDIA back.
TEST_F(OldPlotEndToEnd, FaultsFailCleanly) {
  Int(L"PageType", 2);
  Text(L"FileName", CString(m_dir + "/missing.dxf"));
  Text(L"PageName", L"缺省");
  EXPECT_FALSE(RunPlot({"frames.dxf"}));
  ASSERT_EQ(m_boxes.Boxes().size(), 1u);
  EXPECT_EQ(m_boxes.Boxes()[0].text, CString(L"请选择读入页面设置的文件及页面设置名称，通过读入按钮操作"));
  EXPECT_EQ(m_boxes.Boxes()[0].caption, CString(L"没有选择页面设置文件"));
  EXPECT_TRUE(m_reports.Reports().empty());
  // A named setup the drawing does not hold.
  Text(L"FileName", CString(m_dir + "/setup.dxf"));
  Text(L"PageName", L"NO-SUCH");
  EXPECT_FALSE(RunPlot({"frames.dxf"}));
  EXPECT_EQ(m_boxes.Boxes().size(), 2u);

  Int(L"PageType", 3);
  Text(L"FileTitle", L"QOR\nZOOM\n*");
  ASSERT_TRUE(RunPlot({"frames.dxf", "missing.dxf"}));
  EXPECT_EQ(m_view.State(0), kFileStateFailed);
  EXPECT_EQ(m_view.Result(0), CString(L"共0页，1页失败"));
  EXPECT_EQ(m_view.Result(1), CString(L"找不到文件"));
  EXPECT_TRUE(qortest::FolderNames(m_out).empty());

  Text(L"FileTitle", L"QOR_*");
  Int(L"HasPaper", 1);
  m_ui.m_continueScript = [](CContinuePlotDlg&, const std::function<BOOL()>&) { return IDCANCEL; };
  ASSERT_TRUE(RunPlot({"frames.dxf", "second.dxf"}));
  EXPECT_EQ(m_view.State(0), kFileStateFailed);
  EXPECT_EQ(m_view.Result(0), CString(L"已停止"));
  EXPECT_EQ(m_view.State(1), kFileStateReset) << "the run ended";
  EXPECT_EQ(qortest::FolderNames(m_out), (std::vector<std::string>{"QOR_000.plt"}));
  EXPECT_EQ(m_summary, CString(L"执行打印的文件有0个，共1页"));
  EXPECT_EQ(FileDia(), 1);
}

// A drawing and an output folder whose names came from Windows as GBK bytes:
// the drawing is found and its pages are seen written.
TEST_F(OldPlotEndToEnd, NamesThatAreGbkBytes) {
  ByA3Frames();
  RunOrFail("cp " + ShellQuoted(m_dir + "/frames.dxf") + " " + ShellQuoted(m_dir + "/\xD6\xD0.dxf"));
  const std::string out = m_dir + "/\xCD\xBC";
  Text(L"FilePath", NameText(out));
  ASSERT_TRUE(RunPlot({"\xD6\xD0.dxf"}));
  EXPECT_EQ(m_view.State(0), kFileStateDone);
  EXPECT_EQ(m_view.Result(0), CString(L"共2页"));
  EXPECT_EQ(qortest::FolderNames(out), (std::vector<std::string>{"QOR_000.plt", "QOR_001.plt"}));
}

// The progress window's 停止 pressed while the second page is on its way,
// and a list file in the way of the plug-in (a folder of that name): the
// drawing fails with the cause instead of plotting stale pages.
TEST_F(OldPlotEndToEnd, StopDuringAPageAndAListThatIsNotWritten) {
  ByA3Frames();
  bool pressed = false;
  m_ui.m_onPump = [&](CHeadlessProgressExWindow& window) {
    if (!pressed && std::filesystem::exists(Out("QOR_000.plt"))) {
      pressed = true;
      m_boxes.QueueAnswer(IDYES);
      window.m_pLogic->OnStop();
    }
  };
  ASSERT_TRUE(RunPlot({"frames.dxf", "second.dxf"}));
  EXPECT_TRUE(pressed);
  EXPECT_EQ(m_view.Result(0), CString(L"已停止"));
  EXPECT_EQ(m_view.State(0), kFileStateFailed);
  EXPECT_EQ(qortest::FolderNames(m_out), (std::vector<std::string>{"QOR_000.plt"}));
  EXPECT_NE(m_reports.PaneText().Find(L"执行结果：已停止"), -1);
  EXPECT_EQ(FileDia(), 1);

  m_ui.m_onPump = nullptr;
  const std::string list = afx::GetTempFolder().utf8_string() + "KVTPlot.tmp";
  std::filesystem::remove(list);
  std::filesystem::create_directories(list + "/in the way");
  ASSERT_TRUE(RunPlot({"frames.dxf"}));
  EXPECT_EQ(m_view.State(0), kFileStateFailed);
  EXPECT_EQ(m_view.Result(0), CString(L"插件没有列出打印页面，没有打印"));
  std::filesystem::remove_all(list);
}

}  // namespace
