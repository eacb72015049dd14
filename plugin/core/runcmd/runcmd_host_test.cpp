// The run-command, user-command and view commands in the real draweditor
// with KVTools2017X.arx loaded, driven through automation as the main
// program drives them: the profile written first, then the command line.
// What the editor ran is read from its command-line history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/afxdisp.h"
#include "hostsession.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const wchar_t kProfiles[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\";

// The "Command: …" lines of a piece of history, in order.
std::vector<std::string> CommandLines(const std::string& history) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = history.find("Command: ", at)) != std::string::npos) {
    size_t end = history.find('\n', at);
    lines.push_back(history.substr(at + 9, end - at - 9));
    at = end;
  }
  return lines;
}

class RunCommandHostTest : public qortest::HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    LoadModule(QOR_KVTOOLS_MODULE);
    static const std::string fixtures =
        qortest::MakeFixtures(qortest::SourceDir() + "/plugin/core/module/make_fixtures.py");
    m_drawing = fixtures + "/drawing.dxf";
  }
  static void WriteProfile(const wchar_t* command, const wchar_t* name, const wchar_t* text) {
    ASSERT_EQ(qreg::WriteString(HKEY_CURRENT_USER, (CString(kProfiles) + command).wc_str(), name, text),
              ERROR_SUCCESS);
  }
  static void WriteProfile(const wchar_t* command, const wchar_t* name, DWORD value) {
    ASSERT_EQ(qreg::WriteDword(HKEY_CURRENT_USER, (CString(kProfiles) + command).wc_str(), name, value),
              ERROR_SUCCESS);
  }
  // Sends the command line and answers the commands that ran for it.
  std::vector<std::string> Run(COleDispatchDriver& doc, const wchar_t* line) {
    const size_t before = History().size();
    SendCommand(doc, line);
    m_ran = History().substr(before);
    return CommandLines(m_ran);
  }
  std::string m_drawing;
  std::string m_ran;
};

using Lines = std::vector<std::string>;

TEST_F(RunCommandHostTest, RunCommandQueuesTheLoadAndTheTrimmedCommandLine) {
  COleDispatchDriver doc(Open(m_drawing));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  const struct {
    DWORD loadFile;
    const wchar_t* fileName;
    const wchar_t* command;
    Lines ran;
    bool empty;
  } cases[] = {
      // Blanks only: "空命令", nothing queued.
      {0, L"", L"   ", {"kvt_yxzdml"}, true},
      // Loading asked for without a file: the command still runs.
      {1, L"", L"REGEN", {"kvt_yxzdml", "REGEN"}, false},
      // The file first, then the command line of several words as one line.
      {1, L"/t/u s.lsp", L"  ZOOM E  ", {"kvt_yxzdml", "(load \"/t/u s.lsp\")", "ZOOM"}, false},
      {1, L"/t/m.arx", L"REGEN", {"kvt_yxzdml", "(ARXLOAD \"/t/m.arx\")", "REGEN"}, false},
      // A file that is not to be loaded, or loading not asked for.
      {1, L"/t/m.dll", L"REGEN", {"kvt_yxzdml", "REGEN"}, false},
      {0, L"/t/u.lsp", L"REGEN", {"kvt_yxzdml", "REGEN"}, false},
  };
  for (const auto& c : cases) {
    WriteProfile(L"KVT_YXZDML", L"LoadFile", c.loadFile);
    WriteProfile(L"KVT_YXZDML", L"FileName", c.fileName);
    WriteProfile(L"KVT_YXZDML", L"Command", c.command);
    WriteProfile(L"KVT_YXZDML", L"SaveFile", 1);
    EXPECT_EQ(Run(doc, L"kvt_yxzdml "), c.ran) << c.command << "\n" << m_ran;
    EXPECT_EQ(m_ran.find("空命令") != std::string::npos, c.empty) << m_ran;
  }
  Close(doc);
}

TEST_F(RunCommandHostTest, UserCommandLoadsItsFileAndRunsKxplenar) {
  COleDispatchDriver doc(Open(m_drawing));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  const struct {
    const wchar_t* fileName;
    Lines ran;
  } cases[] = {
      {L"", {"kvt_dzyhml"}},
      {L"/t/Plenar.lsp", {"kvt_dzyhml", "(load \"/t/Plenar.lsp\")", "KXPLENAR"}},
      {L"/t/Plenar.txt", {"kvt_dzyhml", "KXPLENAR"}},
  };
  for (const auto& c : cases) {
    WriteProfile(L"KVT_DZYHML", L"FileName", c.fileName);
    EXPECT_EQ(Run(doc, L"kvt_dzyhml "), c.ran) << c.fileName << "\n" << m_ran;
  }
  Close(doc);
}

TEST_F(RunCommandHostTest, ViewZoomsToTheExtentsThatSavingStores) {
  const std::string copy = qortest::MakeTempSubdir("view") + "/view.dxf";
  qortest::WriteFile(copy, qortest::ReadFile(m_drawing));
  COleDispatchDriver doc(Open(copy));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  SendCommand(doc, L"ZOOM W 0,0 1,1 ");
  EXPECT_EQ(Run(doc, L"kvt_wjylbc "), (Lines{"kvt_wjylbc", "ZOOM"})) << m_ran;
  Close(doc, true);
  // The "*Active" view shows the extents the drawing saved, in a window of
  // the editor's proportions (1.6).
  EXPECT_EQ(qortest::Ezdxf(copy, "(lambda a, lo, hi: abs(a.center[0] - (lo[0] + hi[0]) / 2) < 1e-6 and "
                                 "abs(a.center[1] - (lo[1] + hi[1]) / 2) < 1e-6 and "
                                 "abs(a.height - max(hi[1] - lo[1], (hi[0] - lo[0]) / 1.6)) < 1e-6)"
                                 "(d.viewports.get('*Active')[0].dxf, d.header[chr(36) + 'EXTMIN'], "
                                 "d.header[chr(36) + 'EXTMAX'])"),
            "True");
}

}  // namespace
