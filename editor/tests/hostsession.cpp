/*
 * Starts the editor as a separate process, drives it through late-bound automation calls and
 * watches it through the files it leaves in the runtime folder. SetUp registers the program,
 * creates the application object, reads the host's pid from its table entry and keeps the
 * documents collection. The helpers then call by dispatch id on that collection, on the
 * application or on a document the test holds. TearDown undoes this in reverse and uses the pid to
 * wait for the process to end.
 */
#include "hostsession.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "afx/folders.h"
#include "testsupport/testenv.h"

namespace qortest {

std::vector<std::string> ListFolder(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      // The size test comes first because the subtraction is unsigned and would wrap for a name
      // shorter than the suffix.
      if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
        names.push_back(n);
      }
    }
    closedir(d);
  }
  return names;
}

int AnnouncedPid() {
  // Entries are named after the application's class and the pid.
  const std::string prefix = "{1365A45F-0C8F-4806-A26A-6B22AD37EC66}-";
  for (const std::string& n : ListFolder(afx::GetRuntimeFolder() + "/rot", ".json")) {
    // The prefix must stand at position 0; atoi then stops at the first non-digit, so "4321.json"
    // after the prefix gives 4321.
    if (n.rfind(prefix, 0) == 0) return std::atoi(n.c_str() + prefix.size());
  }
  return 0;
}

LPDISPATCH DocumentsOf(COleDispatchDriver& app) {
  LPDISPATCH docs = nullptr;
  app.GetProperty(32, VT_DISPATCH, &docs);
  return docs;
}

LPDISPATCH ItemOf(COleDispatchDriver& collection, const COleVariant& item) {
  LPDISPATCH found = nullptr;
  collection.InvokeHelper(0, DISPATCH_METHOD, VT_DISPATCH, &found, VTS_VARIANT, item);
  return found;
}

void HostSessionTest::SetUp() {
  // The host runs headless, whatever display the tests have.
  unsetenv("DISPLAY");
  // The host inherits this process's environment, so both variables must go before anything is
  // started.
  unsetenv("WAYLAND_DISPLAY");
  std::string out;
  // Registration has to precede CreateDispatch, which finds the program through its ProgID.
  ASSERT_EQ(RunCommand(qortest::ShellQuoted(m_program) + " --register", &out), 0) << out;
  COleException error(S_OK);
  ASSERT_TRUE(m_app.CreateDispatch(L"AutoCAD.Application.21", &error)) << std::hex << error.m_sc;
  m_pid = AnnouncedPid();
  ASSERT_GT(m_pid, 0);
  m_docs.AttachDispatch(DocumentsOf(m_app));
}

void HostSessionTest::TearDown() {
  m_docs.ReleaseDispatch();
  // TearDown also runs after a failed SetUp, when there may be no application to quit.
  if (m_app.m_lpDispatch != nullptr) {
    try {
      m_app.InvokeHelper(25, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    } catch (const std::exception&) {
    }
    m_app.ReleaseDispatch();
  }
  // (A sanitizer build takes its time to end.)
  for (int i = 0; i < 600 && !ProcessGone(m_pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(ProcessGone(m_pid));
  EXPECT_TRUE(ListFolder(afx::GetRuntimeFolder() + "/rot", ".json").empty());
  EXPECT_TRUE(ListFolder(afx::GetRuntimeFolder(), ".sock").empty());
}

LPDISPATCH HostSessionTest::Open(const std::string& path, bool readOnly) {
  LPDISPATCH doc = nullptr;
  // The temporary CString lives until the full call ends, so its pointer stays valid throughout.
  m_docs.InvokeHelper(0x60020005, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_BSTR VTS_VARIANT, CString(path).wc_str(),
                      COleVariant(readOnly ? 1L : 0L));
  return doc;
}

void HostSessionTest::SendCommand(COleDispatchDriver& doc, const wchar_t* text) {
  // Nothing is appended: the caller's text must carry the blank that ends the input.
  doc.InvokeHelper(63, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, text);
}

void HostSessionTest::SetVariable(COleDispatchDriver& doc, const wchar_t* name, short value) {
  doc.InvokeHelper(52, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT, name, COleVariant(value));
}

COleDispatchDriver HostSessionTest::Layout(COleDispatchDriver& doc, const COleVariant& item) {
  LPDISPATCH layoutsDisp = nullptr;
  doc.GetProperty(20, VT_DISPATCH, &layoutsDisp);
  COleDispatchDriver layouts(layoutsDisp);
  return COleDispatchDriver(ItemOf(layouts, item));
}

void HostSessionTest::Close(COleDispatchDriver& doc, bool save, const std::string& name) {
  doc.InvokeHelper(58, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_VARIANT VTS_VARIANT, COleVariant(save ? 1L : 0L),
                   COleVariant(CString(name)));
}

void HostSessionTest::LoadModule(const std::string& path) {
  m_app.InvokeHelper(19, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, CString(path).wc_str());
}

std::string HostSessionTest::History() { return HostHistory(); }

}  // namespace qortest
