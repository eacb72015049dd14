// One draweditor process: the session, its automation objects and the
// automation server that serves them, and the rules for ending.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "automation.h"
#include "lispbridge.h"
#include "session.h"

namespace editor {

class Host {
 public:
  struct Options {
    bool startedByAutomation = false;  // "/Automation" on the command line
    std::string folder;                // the program's folder, its bytes
  };

  explicit Host(const Options& options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  EditorSession& Session() { return *m_session; }
  com::CAutomationServer& Server() { return *m_server; }

  // Starts serving (and announces the application in the running object
  // table). False with the reason.
  bool Start(std::string* why);
  // What every start does: registers the host again (a failure goes to the
  // history), starts serving, and opens the drawings named on the command
  // line, or a new drawing when a user started it without any.
  bool Begin(const std::vector<wxString>& drawings, std::string* why);
  // Asks the host to end; callable from any thread. The loop that runs the
  // host (RunConsole, or the window's) sees it through QuitRequested and
  // the quit callback.
  void RequestQuit();
  bool QuitRequested() const { return m_quit.load(); }
  // Called (from the thread that asked) when the host is asked to end; the
  // window installs it to close itself.
  void SetQuitCallback(std::function<void()> quit) { m_onQuit = std::move(quit); }

  // Headless: serves calls until asked to end.
  void RunConsole();
  // The console form of a script run, without automation: opens each
  // drawing, runs the script on it and closes it unsaved (the script saves
  // what it means to keep). The command line goes to standard output too.
  // Answers the exit code: 0, or 1 when a drawing could not be opened, the
  // script could not be read or a line of it failed.
  // LISP evaluated on one line of the script for longer than
  // lispTimeLimit is cancelled, and that line fails.
  int RunScript(const wxString& script, const std::vector<wxString>& drawings,
                std::chrono::milliseconds lispTimeLimit);
  // Ends serving: withdraws the announcement and closes connections.
  void Stop();

 private:
  void QuitIfUnused();

  Options m_options;
  std::unique_ptr<EditorSession> m_session;
  std::unique_ptr<LispBridge> m_lisp;
  std::unique_ptr<Automation> m_automation;
  std::unique_ptr<com::CAutomationServer> m_server;
  std::atomic<bool> m_quit{false};
  bool m_clientSeen = false;
  // Made visible by a client: the user's now, it no longer ends with its
  // clients.
  bool m_userControl = false;
  std::function<void()> m_onQuit;
};

// The runtime folder's history file of the editor.
std::string HistoryFilePath();

}  // namespace editor
