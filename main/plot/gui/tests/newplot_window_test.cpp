// 批量打印 as the user meets it: plenar with a list and the real drawing
// editor with the plug-in; the ribbon button opens the sheet "批量打印文件",
// its three pages are set with the pointer and the keyboard, OK writes the
// settings, the progress window and the continue question come up over the
// disabled main window, and the files come out.
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>

#include "guitest.h"
#include "mainplot/newplot.h"
#include "mainplotgui/plotdialogs.h"
#include "mainui/shellopen.h"
#include "mainwindowtest.h"
#include "mainwnd/commandids.h"
#include "testsupport/testenv.h"

namespace {

using namespace guitest;

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// A choice set by the user: the entry whose text holds the part, then the
// selection event the page reacts to.
void Choose(wxWindow* page, int id, const wxString& part) {
  auto* choice = FindAs<wxChoice>(page, id);
  ASSERT_NE(choice, nullptr);
  int found = wxNOT_FOUND;
  for (unsigned i = 0; i < choice->GetCount() && found == wxNOT_FOUND; ++i)
    if (choice->GetString(i).Contains(part)) found = static_cast<int>(i);
  ASSERT_NE(found, wxNOT_FOUND) << Utf8(part);
  choice->SetSelection(found);
  wxCommandEvent select(wxEVT_CHOICE, id);
  select.SetEventObject(choice);
  select.SetInt(found);
  choice->ProcessWindowEvent(select);
  Settle();
}

// The check box ends up as wanted, clicked by the pointer when it is not.
void SetCheck(wxWindow* page, int id, bool on) {
  auto* box = FindAs<wxCheckBox>(page, id);
  ASSERT_NE(box, nullptr);
  if (box->GetValue() != on) Click(box);
  EXPECT_EQ(box->GetValue(), on) << id;
}

class NewPlotWindows : public mwtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    RegisterHost();
    SetOption(L"CompatOfAcad", 0);
    InstallNewPlotWindows();
    std::string out;
    ASSERT_EQ(qortest::RunCommand("/usr/bin/python3 " +
                                      qortest::ShellQuoted(qortest::SourceDir() + "/main/plot/e2e/make_newplot_fixtures.py") +
                                      " " + qortest::ShellQuoted(m_dir),
                                  &out),
              0)
        << out;
    m_out = m_dir + "/输出";
    std::filesystem::create_directories(m_out);
  }
  void TearDown() override {
    SetNewPlotUi(nullptr);
    MainWindowTest::TearDown();
  }

  std::string m_out;
};

TEST_F(NewPlotWindows, BatchPlotFromTheRibbonThroughTheThreePagesToFiles) {
  {
    // The folder the user chose the last time (with the folder chooser).
    CAutoCADComNewPlot earlier;
    earlier.m_params.m_strPlotPath = CString(m_out);
    earlier.WriteParams();
  }
  ASSERT_TRUE(Start());
  ASSERT_TRUE(View()->Connection().m_bAttached);
  qorui::CRecordedShellOpen opened;
  qorui::CScopedShellOpenUi scopedOpen(&opened);
  ASSERT_TRUE(View()->AddFiles({CString(m_dir + "/a.dxf"), CString(m_dir + "/b.dxf")}));

  bool progressSeen = false;
  RunModal(
      [&] {
        ClickRibbon(cmd::ID_FMENU_PLOT);
        EXPECT_TRUE(RunUntil(
            [&] {
              for (const CString& line : OutputLines())
                if (line.Find(L"执行报告：") >= 0) return true;
              return false;
            },
            120000));
        return 0;
      },
      {
          // The sheet: its three pages, set as the user sets them.
          [&](wxDialog* d) {
            EXPECT_TRUE(d->GetTitle().StartsWith(L"批量打印文件")) << Utf8(d->GetTitle());
            auto* sheet = dynamic_cast<wxPropertySheetDialog*>(d);
            ASSERT_NE(sheet, nullptr);
            wxBookCtrlBase* book = sheet->GetBookCtrl();
            ASSERT_EQ(book->GetPageCount(), 3u);
            EXPECT_EQ(Utf8(book->GetPageText(0)) + "|" + Utf8(book->GetPageText(1)) + "|" + Utf8(book->GetPageText(2)),
                      "打印范围|页面设置|文件打印");
            const auto page = [&](size_t n) {
              book->SetSelection(n);
              Settle();
              return book->GetPage(n);
            };
            // 打印范围: by frames (窗口打印), block frames only.
            wxWindow* range = page(0);
            Click(Find(range, 1007));
            EXPECT_TRUE(FindAs<wxRadioButton>(range, 1007)->GetValue());
            SetCheck(range, 1120, true);
            SetCheck(range, 1121, false);
            SetCheck(range, 1122, false);
            SetCheck(range, 1123, false);
            // 页面设置: the PDF device, full-bleed A3, fitted to the paper.
            wxWindow* setup = page(1);
            Choose(setup, 1062, L"DWG To PDF");
            Choose(setup, 1064, L"full bleed A3 (420");
            Choose(setup, 1084, L"布满图纸");
            // 文件打印: to files in the chosen folder, named by drawing and
            // run page, overwriting.
            wxWindow* file = page(2);
            SetCheck(file, 1075, true);
            Click(Find(file, 1139));
            Click(Find(file, 1136));
            EXPECT_EQ(Utf8(FindAs<wxTextCtrl>(file, 1081)->GetValue()), m_out);
            TypeInto(Find(file, 1078), "{F} - {ri}");
            Click(Find(d, wxID_OK));
          },
          // The continue question after the first page: over the progress
          // window, which shows the first drawing while the main window
          // takes no input.
          [&](wxDialog* d) {
            EXPECT_TRUE(d->GetTitle().StartsWith(L"继续批量打印")) << Utf8(d->GetTitle());
            CProgressExWindow* progress = CProgressExWindow::Current();
            ASSERT_NE(progress, nullptr);
            wxWindow* window = progress->Window();
            progressSeen = window->IsShown();
            EXPECT_EQ(Utf8(Find(window, progressex::kFileName)->GetLabel()), "文件名称：a.dxf");
            EXPECT_EQ(Utf8(Find(window, progressex::kOperation)->GetLabel()), "当前操作：打印中...");
            EXPECT_EQ(Utf8(Find(window, progressex::kPageTotal)->GetLabel()), "页面总数：2");
            EXPECT_FALSE(Find(window, progressex::kRun)->IsEnabled());
            EXPECT_TRUE(Find(window, progressex::kPause)->IsEnabled());
            EXPECT_TRUE(Find(window, progressex::kStop)->IsEnabled());
            EXPECT_FALSE(Frame()->IsEnabled());
            Click(Find(d, wxID_OK));
          },
      });
  EXPECT_TRUE(progressSeen);
  EXPECT_EQ(CProgressExWindow::Current(), nullptr);
  EXPECT_TRUE(Frame()->IsEnabled());

  EXPECT_EQ(View()->m_rows.m_results.at(0), CString(L"共2页"));
  EXPECT_EQ(View()->m_rows.m_results.at(1), CString(L"共1页"));
  EXPECT_EQ(qortest::RegularFileNames(m_out), (std::vector<std::string>{"a - 001.pdf", "a - 002.pdf", "b - 003.pdf"}));
  std::string info;
  ASSERT_EQ(qortest::RunCommand("pdfinfo " + qortest::ShellQuoted(m_out + "/a - 001.pdf"), &info), 0) << info;
  EXPECT_NE(info.find(" pts (A3)"), std::string::npos) << info;
  // The log was opened for the user at the end.
  ASSERT_EQ(opened.Requests().size(), 1u);
  EXPECT_TRUE(opened.Requests()[0].target.EndsWith(L"plotlog.txt"));

  // OK wrote what the pages showed.
  CAutoCADComNewPlot written;
  const CNewPlotParams& p = written.m_params;
  EXPECT_EQ(p.m_nPlotArea, 4);
  EXPECT_EQ(p.m_nHasBlock, 1);
  EXPECT_EQ(p.m_nHasXref + p.m_nHasPoly + p.m_nHasLine, 0);
  EXPECT_EQ(p.m_strDevice, CString(L"DWG To PDF.pc3"));
  EXPECT_TRUE(p.m_strTrueSize.Find(L"full_bleed_A3") >= 0) << p.m_strTrueSize.ToUtf8String();
  EXPECT_EQ(p.m_strPlotMm, CString(L"*"));
  EXPECT_EQ(p.m_nToFile, 1);
  EXPECT_EQ(p.m_nFolderType, 1);
  EXPECT_EQ(p.m_nSameType, 1);
  EXPECT_EQ(p.m_strPlotFile, CString(L"{F} - {ri}"));
}

}  // namespace
