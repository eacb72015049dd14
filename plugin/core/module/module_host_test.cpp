// The module in the real draweditor program, driven through automation the
// way the main program drives it: LoadArx with the module's full path, a
// drawing opened (FileOpened), the command line sent with SendCommand,
// UnloadArx, and a second load. What the editor printed is read from its
// command-line history file.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "com/afxdisp.h"
#include "hostsession.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const wchar_t kRunStatus[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\RunStatus";

std::string Fixtures() {
  static const std::string dir = qortest::MakeFixtures(qortest::SourceDir() + "/plugin/core/module/make_fixtures.py");
  return dir;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

int UnknownCommandCount(const std::string& text, const std::string& name) {
  const std::regex unknown("Unknown command \"" + name + "\"", std::regex::icase);
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), unknown), std::sregex_iterator()));
}

// The last value the editor showed for a variable typed as a command.
std::string LastShownValue(const std::string& history, const std::string& variable) {
  const std::regex shown("Enter new value for " + variable + " <([^>]*)>");
  std::string value;
  for (auto it = std::sregex_iterator(history.begin(), history.end(), shown); it != std::sregex_iterator(); ++it) {
    value = (*it)[1];
  }
  return value;
}

class ModuleHostTest : public qortest::HostSessionTest {
 protected:
  void LoadArx(int dispid) {
    m_app.InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, CString(QOR_KVTOOLS_MODULE).wc_str());
  }
};

TEST_F(ModuleHostTest, LoadsRunsAndUnloadsThroughAutomationTwice) {
  const std::string drawing = Fixtures() + "/drawing.dxf";
  for (int round = 1; round <= 2; ++round) {
    COleDispatchDriver first(Open(drawing));
    ASSERT_NE(first.m_lpDispatch, nullptr);
    SetVariable(first, L"DWGCHECK", 2);

    LoadArx(19);
    std::string history = History();
    EXPECT_EQ(Count(history, "QOR批量处理系统接管成功（"), round) << history;
    SendCommand(first, L"DWGCHECK ");
    EXPECT_EQ(LastShownValue(History(), "DWGCHECK"), "0");

    // The main program writes 0 before it opens a drawing and waits for 1.
    qreg::WriteDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", 0);
    COleDispatchDriver second(Open(Fixtures() + "/parts.dxf"));
    ASSERT_NE(second.m_lpDispatch, nullptr);
    DWORD opened = 0;
    ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", opened), ERROR_SUCCESS);
    EXPECT_EQ(opened, 1u);

    // The command line the main program sends reaches the module's handler.
    SendCommand(second, L"kvt_plthtk ");
    SendCommand(second, L"KVT_QLTXWJ ");
    history = History();
    // (Without a profile the block replacement has no name condition to use.)
    EXPECT_EQ(Count(history, "NameOperate = 0"), round) << history;
    // (The purge runs the editor's -PURGE, for every kind without a profile.)
    EXPECT_EQ(Count(history, "Command: -PURGE"), round) << history;
    EXPECT_EQ(UnknownCommandCount(history, "KVT_PLTHTK"), round - 1) << history;
    Close(second);

    LoadArx(23);
    history = History();
    EXPECT_EQ(Count(history, "QOR批量处理系统放弃控制（"), round) << history;
    EXPECT_EQ(Count(history, "Warning"), 0) << history;  // nothing left registered
    SendCommand(first, L"DWGCHECK ");
    EXPECT_EQ(LastShownValue(History(), "DWGCHECK"), "2");
    // After unloading none of the names is a command.
    SendCommand(first, L"kvt_plthtk ");
    EXPECT_EQ(UnknownCommandCount(History(), "KVT_PLTHTK"), round) << History();
    Close(first);
  }
}

}  // namespace
