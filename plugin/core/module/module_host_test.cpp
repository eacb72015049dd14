// The module in the real draweditor program, driven through automation the
// way the main program drives it: LoadArx with the module's full path, a
// drawing opened (FileOpened), the command line sent with SendCommand,
// UnloadArx, and a second load. What the editor printed is read from its
// command-line history file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "afx/folders.h"
#include "com/afxdisp.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const wchar_t kRunStatus[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\RunStatus";

std::string Fixtures() {
  static const std::string dir = qortest::MakeFixtures(qortest::SourceDir() + "/plugin/core/module/make_fixtures.py");
  return dir;
}

// The pid of the announced editor, from its entry in the running object
// table (named after the application's class and the pid).
int AnnouncedPid() {
  const std::string prefix = "{1365A45F-0C8F-4806-A26A-6B22AD37EC66}-";
  int pid = 0;
  if (DIR* d = opendir((afx::GetRuntimeFolder() + "/rot").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.rfind(prefix, 0) == 0) pid = std::atoi(name.c_str() + prefix.size());
    }
    closedir(d);
  }
  return pid;
}

bool ProcessGone(int pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return true;
  const std::string stat = qortest::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::string HistoryText() { return qortest::ReadFile(afx::GetRuntimeFolder() + "/draweditor.log"); }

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

class ModuleHostTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string out;
    ASSERT_EQ(qortest::RunCommand(std::string(QOR_DRAWEDITOR) + " --register 2>&1", &out), 0) << out;
    COleException error(0);
    ASSERT_TRUE(m_app.CreateDispatch(L"AutoCAD.Application.21", &error)) << std::hex << error.m_sc;
    m_pid = AnnouncedPid();
    LPDISPATCH docs = nullptr;
    m_app.GetProperty(32, VT_DISPATCH, &docs);
    m_docs.AttachDispatch(docs);
  }
  void TearDown() override {
    m_docs.ReleaseDispatch();
    if (m_app.m_lpDispatch != nullptr) {
      try {
        m_app.InvokeHelper(25, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
      } catch (const std::exception&) {
      }
      m_app.ReleaseDispatch();
    }
    // The editor ends with the test: nothing keeps running behind it.
    for (int i = 0; i < 200 && !ProcessGone(m_pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(ProcessGone(m_pid));
  }

  LPDISPATCH Open(const std::string& path) {
    LPDISPATCH doc = nullptr;
    m_docs.InvokeHelper(0x60020005, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_BSTR VTS_VARIANT,
                        CString(path).wc_str(), COleVariant(0L));
    return doc;
  }
  static void Send(COleDispatchDriver& doc, const wchar_t* text) {
    doc.InvokeHelper(63, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, text);
  }
  static void SetVariable(COleDispatchDriver& doc, const wchar_t* name, short value) {
    doc.InvokeHelper(52, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT, name, COleVariant(value));
  }
  static void Close(COleDispatchDriver& doc) {
    doc.InvokeHelper(58, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_VARIANT VTS_VARIANT, COleVariant(0L),
                     COleVariant(CString()));
  }
  void LoadArx(int dispid) {
    m_app.InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, CString(QOR_KVTOOLS_MODULE).wc_str());
  }

  COleDispatchDriver m_app;
  COleDispatchDriver m_docs;
  int m_pid = 0;
};

TEST_F(ModuleHostTest, LoadsRunsAndUnloadsThroughAutomationTwice) {
  const std::string drawing = Fixtures() + "/drawing.dxf";
  for (int round = 1; round <= 2; ++round) {
    COleDispatchDriver first(Open(drawing));
    ASSERT_NE(first.m_lpDispatch, nullptr);
    SetVariable(first, L"DWGCHECK", 2);

    LoadArx(19);
    std::string history = HistoryText();
    EXPECT_EQ(Count(history, "QOR批量处理系统接管成功（"), round) << history;
    Send(first, L"DWGCHECK ");
    EXPECT_EQ(LastShownValue(HistoryText(), "DWGCHECK"), "0");

    // The main program writes 0 before it opens a drawing and waits for 1.
    qreg::WriteDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", 0);
    COleDispatchDriver second(Open(Fixtures() + "/parts.dxf"));
    ASSERT_NE(second.m_lpDispatch, nullptr);
    DWORD opened = 0;
    ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kRunStatus, L"FileOpened", opened), ERROR_SUCCESS);
    EXPECT_EQ(opened, 1u);

    // The command line the main program sends reaches the module's handler.
    Send(second, L"kvt_pldyex ");
    Send(second, L"KVT_CXTK ");
    history = HistoryText();
    EXPECT_EQ(Count(history, "命令KVT_PLDYEX尚未提供，没有执行任何操作。"), round) << history;
    EXPECT_EQ(Count(history, "命令KVT_CXTK尚未提供，没有执行任何操作。"), round) << history;
    EXPECT_EQ(UnknownCommandCount(history, "KVT_PLDYEX"), round - 1) << history;
    Close(second);

    LoadArx(23);
    history = HistoryText();
    EXPECT_EQ(Count(history, "QOR批量处理系统放弃控制（"), round) << history;
    EXPECT_EQ(Count(history, "Warning"), 0) << history;  // nothing left registered
    Send(first, L"DWGCHECK ");
    EXPECT_EQ(LastShownValue(HistoryText(), "DWGCHECK"), "2");
    // After unloading none of the names is a command.
    Send(first, L"kvt_pldyex ");
    EXPECT_EQ(UnknownCommandCount(HistoryText(), "KVT_PLDYEX"), round) << HistoryText();
    Close(first);
  }
}

}  // namespace
