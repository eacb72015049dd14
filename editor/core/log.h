// The command-line history: every prompt, echoed input and printed line.
// The window shows it; headless, it goes to the log file in the runtime
// folder (draweditor.log, one line per entry with the process id).
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

namespace editor {

class CommandLog {
 public:
  CommandLog();
  ~CommandLog();
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  // Opens the log file (appending); a file grown past 1 MiB starts anew.
  bool OpenFile(const std::string& path, std::string* why = nullptr);
  const std::string& FilePath() const { return m_path; }

  // Text as printed: line ends split lines; a text without a final line end
  // stays pending on the current line until the next one.
  void Write(const wxString& text);
  // Ends a pending line.
  void EndLine();

  // Everything written since start (or Clear), for the window and tests.
  wxString History() const { return m_history; }
  void ClearHistory() { m_history.clear(); }

  // Called with every text written (the window appends it).
  void SetListener(std::function<void(const wxString&)> listener) { m_listener = std::move(listener); }

 private:
  void WriteFileLine(const wxString& line);
  std::string m_path;
  int m_fd = -1;
  wxString m_pendingLine;
  wxString m_history;
  std::function<void(const wxString&)> m_listener;
};

}  // namespace editor
