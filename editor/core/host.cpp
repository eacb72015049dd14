#include "host.h"

#include <cstdio>

#include "afx/filename.h"
#include "afx/folders.h"
#include "afx/terminal.h"
#include "registration.h"

namespace editor {

std::string HistoryFilePath() { return afx::GetRuntimeFolder() + "/draweditor.log"; }

Host::Host(const Options& options) : m_options(options) {
  EditorSession::Options so;
  so.hostFolder = options.folder;
  if (!afx::GetRuntimeFolder().empty()) so.logPath = HistoryFilePath();
  m_session = std::make_unique<EditorSession>(so);
  m_lisp = std::make_unique<LispBridge>(*m_session, afx::FileNameToText(options.folder));
  m_session->SetLispEvaluator(m_lisp.get());
  m_automation = std::make_unique<Automation>(
      *m_session, [this] { RequestQuit(); }, [this] { m_userControl = true; });
  m_server = std::make_unique<com::CAutomationServer>(
      std::vector<CLSID>{ApplicationClassId()}, [this](REFCLSID, IDispatch** object) {
        m_clientSeen = true;
        *object = m_automation->NewApplicationReference();
        return S_OK;
      });
  // Calls that arrive while a command of the editor's own runs are turned
  // away as busy, as while a call runs.
  m_session->SetBusyListener([this](bool busy) { m_server->SetBusy(busy); });
  m_server->SetLastClientGoneCallback([this] { QuitIfUnused(); });
  m_session->Docs().SetChangeListener([this] {
    m_session->Ui().DocumentsChanged();
    QuitIfUnused();
  });
}

Host::~Host() {
  Stop();
  m_automation.reset();
  // The session closes its drawings as it goes; nothing of the host may
  // hear of it any more.
  m_session->Docs().SetChangeListener(nullptr);
  m_session->SetBusyListener(nullptr);
  m_session->SetLispEvaluator(nullptr);
  m_lisp.reset();
  m_session.reset();
}

bool Host::Start(std::string* why) { return m_server->Start(why); }

bool Host::Begin(const std::vector<wxString>& drawings, std::string* why) {
  wxString reason;
  if (!RegisterHost(wxString(afx::FileNameToText(m_options.folder)), &reason)) {
    m_session->PrintLine(L"Registration failed: " + reason);
  }
  if (!Start(why)) return false;
  if (!m_options.startedByAutomation && drawings.empty()) m_session->Docs().New();
  for (const wxString& d : drawings) {
    if (m_session->Docs().Open(d, false, &reason) == nullptr) m_session->PrintLine(reason);
  }
  return true;
}

void Host::Stop() {
  if (m_server) m_server->Shutdown();
}

void Host::RequestQuit() {
  // Told to quit (Quit, SIGTERM, the window closed) in the middle of an
  // endless LISP loop, the host ends it, or it would never get to quit.
  m_session->StopForQuit();
  if (m_quit.exchange(true)) return;
  m_server->Quit();
  if (m_onQuit) m_onQuit();
}

void Host::QuitIfUnused() {
  // Started for a client: it ends when its clients have gone and left no
  // drawing open, unless a client made it visible (then it is the user's,
  // as on the original platform, and a program that lets it go without
  // Quit leaves it running). Started by a user, it stays.
  if (!m_options.startedByAutomation || !m_clientSeen || m_userControl) return;
  if (m_session->Docs().documentCount() == 0 && m_server->ClientCount() == 0) RequestQuit();
}

void Host::RunConsole() {
  while (!m_quit.load()) {
    m_server->RunOnce(-1);
    m_session->RunQueuedInput();
  }
}

}  // namespace editor

namespace editor {

int Host::RunScript(const wxString& script, const std::vector<wxString>& drawings,
                    std::chrono::milliseconds lispTimeLimit) {
  m_session->SetLispTimeLimit(lispTimeLimit);
  // The command line goes to the terminal as UTF-8, with what could act on
  // the terminal (control characters from a drawing) and the bytes of file
  // names that are not UTF-8 shown as \xNN.
  m_session->Log().SetListener([](const wxString& text) {
    const std::string shown = afx::DisplayText(text.ToStdWstring(), true);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
  });
  bool ok = true;
  for (const wxString& path : drawings) {
    if (QuitRequested()) {
      ok = false;
      break;
    }
    wxString why;
    EditorDocument* doc = m_session->Docs().Open(path, false, &why);
    if (doc == nullptr) {
      m_session->PrintLine(why);
      ok = false;
      continue;
    }
    const unsigned long failedBefore = m_session->FailedLines();
    if (!m_session->RunScriptFile(script) || m_session->FailedLines() != failedBefore) ok = false;
    // The script may have closed or switched drawings: close what is open.
    while (!m_session->Docs().Documents().empty())
      m_session->Docs().Close(m_session->Docs().Documents().back().get());
  }
  m_session->Log().EndLine();
  m_session->Log().SetListener(nullptr);
  return ok ? 0 : 1;
}

}  // namespace editor
