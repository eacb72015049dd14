// What the end-to-end tests share: the batch command whose own step hands
// the drawing's name to the test module's QORE2ETEST command (through the
// command profile QORE2ETEST) and reads the result back, and the host
// helpers around the test module (load it, learn the editor's process id,
// keep the editor busy from a second client).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

#include "maincore/autocadcombase.h"
#include "maincore/autocadinfo.h"
#include "registry/winreg.h"

extern char** environ;

namespace e2e {

inline const CString kProfile = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\QORE2ETEST";

// b.dxf is closed without saving; every other drawing that got its text
// is saved.
class CE2ECommand : public CAutoCADComBase {
 public:
  CE2ECommand() { SetProfileName(L"QORE2ETEST"); }
  // Runs before the step's command is sent (tests make the host busy or
  // end it here).
  std::function<void(CBatchDrawing&)> m_beforeCommand;

  BOOL RunBatch() {
    CBatchRunSettings settings;
    settings.m_strTitle = L"端到端测试";
    // The test command saves drawings; its DXF lists run through the test
    // switch.
    const CScopedDxfTestSwitch dxfLists;
    return RunBatchFiles(settings, [this](CBatchDrawing& d) {
      const CString name = d.m_strPath.Mid(d.m_strPath.ReverseFind(L'/') + 1);
      SaveSValue(L"Input", name);
      SaveSValue(L"Result", L"");
      if (m_beforeCommand) m_beforeCommand(d);
      SendCommand(*d.m_pDocument, L"QORE2ETEST ");
      ReadSValue(L"Result", d.m_strResult, L"");
      d.m_bSucceeded = !d.m_strResult.IsEmpty();
      d.m_bSave = name != L"b.dxf";
    });
  }
};

// Loads the test module into the editor (unless it was loaded as the
// plug-in) and has the editor write its process id.
inline void LoadTestModule(COleDispatchDriver& app, const CString& module, bool load) {
  if (load) app.InvokeHelper(acad::kAppLoadArx, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, module);
  LPDISPATCH docs = nullptr;
  app.InvokeHelper(acad::kAppDocuments, DISPATCH_PROPERTYGET, VT_DISPATCH, &docs, VTS_NONE);
  COleDispatchDriver documents(docs);
  LPDISPATCH doc = nullptr;
  documents.InvokeHelper(acad::kDocsAdd, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_VARIANT, COleVariant(L""));
  COleDispatchDriver document(doc);
  CAutoCADComBase::SendCommand(document, L"QORE2EPID ");
  CAutoCADComBase::CloseDrawing(document, FALSE, L"");
}

// The editor's process id as the test module wrote it (0: none).
inline pid_t HostPid() {
  DWORD pid = 0;
  qreg::ReadDword(HKEY_CURRENT_USER, kProfile, L"Pid", pid);
  return static_cast<pid_t>(pid);
}

// Starts the second client that keeps the editor busy for three seconds,
// and waits until it does. -1 when it never does (the client could not be
// started, ended without making the editor busy, or did not get there within
// the bound): the client is gone then, and the caller must not go on as if
// the editor were busy. The bound only ends a wait that went wrong; the
// editor is busy as soon as the flag comes.
inline pid_t StartBusyClient(const char* program) {
  qreg::WriteDword(HKEY_CURRENT_USER, kProfile, L"BusyStarted", 0);
  const auto busy = [] {
    DWORD started = 0;
    return qreg::ReadDword(HKEY_CURRENT_USER, kProfile, L"BusyStarted", started) == ERROR_SUCCESS && started != 0;
  };
  const char* argv[] = {program, nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!busy()) {
    // A client that has ended is looked at, not reaped: the caller reaps
    // one that made the editor busy.
    siginfo_t info{};
    const bool ended = waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    if (ended && busy()) break;
    if (ended || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return pid;
}

inline void Reap(pid_t pid) {
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
}

// Kills the editor and waits until it is gone.
inline void KillHost(pid_t pid) {
  kill(pid, SIGKILL);
  for (int i = 0; i < 200 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace e2e
