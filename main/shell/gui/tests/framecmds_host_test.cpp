// Two frame commands as a user meets them, from their ribbon buttons with
// the real drawing editor and plug-in: 图幅统计 opens "统计图幅个数" with its
// two pages, OK counts the listed drawings into their rows; 符号模式 opens
// its four pages, then the position preview, whose OK writes the numbers
// into the frames.
#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include "e2ecommand.h"
#include "mainframes/framecommands.h"
#include "mainframesgui/framewindows.h"
#include "mainwindowtest.h"
#include "mainwnd/commandids.h"
#include "testsupport/testenv.h"

namespace mwtest {
namespace {

const CString kProfiles = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\";

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

class FrameCommandsWithHost : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    RegisterHost();
    SetOption(L"CompatOfAcad", 0);
    InstallFrameWindows();
    std::string out;
    ASSERT_EQ(qortest::RunCommand("/usr/bin/python3 " +
                                      qortest::ShellQuoted(qortest::SourceDir() + "/main/frames/e2e/make_frames_fixtures.py") +
                                      " " + qortest::ShellQuoted(m_dir) + " 2>&1",
                                  &out),
              0)
        << out;
    // The backup question and the text-position question.
    m_boxes.AnswerCaption(L"确认继续", IDYES);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SetFrameCmdUi(nullptr);
    if (m_host > 0 && kill(m_host, 0) == 0) e2e::KillHost(m_host);
  }
  void StartWithHost(std::initializer_list<const char*> names) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(View()->Connection().m_bAttached);
    e2e::LoadTestModule(View()->Connection().m_AutoCADApp, CString(QOR_E2E_MODULE), true);
    m_host = e2e::HostPid();
    ASSERT_GT(m_host, 0);
    std::vector<CString> files;
    for (const char* name : names) files.push_back(CString(m_dir + "/" + name));
    ASSERT_TRUE(View()->AddFiles(files));
  }
  // Block frames of 420 × 297 in a command's section.
  static void BlockFrames(const wchar_t* section) {
    const CString key = kProfiles + section;
    qreg::WriteDword(HKEY_CURRENT_USER, key, L"FrameSize", 1);
    qreg::WriteString(HKEY_CURRENT_USER, key, L"TKWidth", L"420");
    qreg::WriteString(HKEY_CURRENT_USER, key, L"TKHeigh", L"297");
  }
  CString Result(int row) const { return View()->m_rows.m_results[static_cast<size_t>(row)]; }
  bool HasOutputLine(const CString& part) const {
    for (const CString& line : OutputLines())
      if (line.Find(part) >= 0) return true;
    return false;
  }

  pid_t m_host = 0;
};

TEST_F(FrameCommandsWithHost, SheetCountingFromItsButton) {
  BlockFrames(L"KVT_TJTFGS");
  StartWithHost({"b2.dxf", "b3.dxf"});
  std::string caption;
  int pages = 0;
  guitest::RunModal(
      [&] {
        ClickRibbon(cmd::ID_FMENU_COUNT);
        EXPECT_TRUE(RunUntil([&] { return HasOutputLine(L"执行统计文件有"); }, 120000));
        return 0;
      },
      {[&](wxDialog* sheet) {
        caption = Utf8(sheet->GetTitle());
        pages = static_cast<int>(dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->GetPageCount());
        guitest::Click(guitest::Find(sheet, wxID_OK));
      }});
  EXPECT_EQ(caption, "统计图幅个数（V5.50）");
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(Result(0), CString(L"共2页,累计2页"));
  EXPECT_EQ(Result(1), CString(L"共3页,累计5页"));
  EXPECT_TRUE(Frame()->GetCaptionText().Find(L"执行统计文件有2个，共5页") >= 0) << Utf8(Frame()->GetCaptionText());
}

TEST_F(FrameCommandsWithHost, SymbolModeFromItsButtonThroughThePreview) {
  const CAutoCADComBase::CScopedDxfTestSwitch dxf;
  BlockFrames(L"KVT_CLTFXX");
  const CString key = kProfiles + L"KVT_CLTFXX";
  qreg::WriteString(HKEY_CURRENT_USER, key, L"FrameInfo", L"{ri}");
  qreg::WriteDword(HKEY_CURRENT_USER, key, L"Align", 15);
  qreg::WriteDword(HKEY_CURRENT_USER, key, L"OrginPoint", 0);
  for (const auto& [name, value] : {std::pair{L"XS", L"10"}, std::pair{L"YS", L"10"}, std::pair{L"XE", L"100"},
                                    std::pair{L"YE", L"40"}})
    qreg::WriteString(HKEY_CURRENT_USER, key, name, value);
  StartWithHost({"b2.dxf"});
  std::string sheetCaption, previewCaption;
  int pages = 0;
  guitest::RunModal(
      [&] {
        ClickRibbon(cmd::ID_FMENU_FRAME);
        EXPECT_TRUE(RunUntil([&] { return HasOutputLine(L"执行图框处理文件有"); }, 120000));
        return 0;
      },
      {[&](wxDialog* sheet) {
         sheetCaption = Utf8(sheet->GetTitle());
         pages = static_cast<int>(dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->GetPageCount());
         guitest::Click(guitest::Find(sheet, wxID_OK));
       },
       [&](wxDialog* preview) {
         previewCaption = Utf8(preview->GetTitle());
         guitest::Click(guitest::Find(preview, wxID_OK));
       }});
  EXPECT_EQ(sheetCaption, "批量处理信息-符号（V5.50）");
  EXPECT_EQ(pages, 4);
  EXPECT_EQ(previewCaption, "图幅信息位置预览（V5.50）");
  EXPECT_EQ(Result(0), CString(L"共2页，处理2个"));
  EXPECT_TRUE(HasOutputLine(L"执行图框处理文件有1个，共2页幅图，处理2页"));
}

}  // namespace
}  // namespace mwtest
