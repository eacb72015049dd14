#include "log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "afx/terminal.h"

namespace editor {

namespace {
constexpr off_t kMaxLogSize = 1 << 20;
// The history kept in memory for the window and tests.
constexpr size_t kMaxHistory = 4u << 20;
}  // namespace

CommandLog::CommandLog() = default;

CommandLog::~CommandLog() {
  EndLine();
  if (m_fd >= 0) ::close(m_fd);
}

bool CommandLog::OpenFile(const std::string& path, std::string* why) {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  struct stat st {};
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxLogSize) flags |= O_TRUNC;
  m_fd = ::open(path.c_str(), flags, 0600);
  if (m_fd < 0) {
    if (why) *why = path + ": " + std::strerror(errno);
    return false;
  }
  m_path = path;
  return true;
}

void CommandLog::Write(const wxString& text) {
  if (text.empty()) return;
  m_history += text;
  if (m_history.length() > kMaxHistory) m_history.erase(0, m_history.length() - kMaxHistory / 2);
  if (m_listener) m_listener(text);
  wxString rest = text;
  for (;;) {
    int nl = rest.Find(L'\n');
    if (nl == wxNOT_FOUND) break;
    WriteFileLine(m_pendingLine + rest.Left(static_cast<size_t>(nl)));
    m_pendingLine.clear();
    rest = rest.Mid(static_cast<size_t>(nl) + 1);
  }
  m_pendingLine += rest;
}

void CommandLog::EndLine() {
  if (m_pendingLine.empty()) return;
  WriteFileLine(m_pendingLine);
  m_pendingLine.clear();
  m_history += L"\n";
  if (m_listener) m_listener(L"\n");
}

void CommandLog::WriteFileLine(const wxString& line) {
  if (m_fd < 0) return;
  std::string bytes = "[" + std::to_string(::getpid()) + "] ";
  // Texts from drawings may hold control characters: one line stays one.
  bytes += afx::DisplayText(line.ToStdWstring());
  bytes += '\n';
  // One write per line: lines of several hosts never interleave.
  ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
  (void)n;
}

}  // namespace editor
