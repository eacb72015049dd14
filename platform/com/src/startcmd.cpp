#include "startcmd.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "afx/spawn.h"

namespace com {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Windows-style argument words.
void SplitArguments(const std::string& s, size_t pos, std::vector<std::string>* out) {
  while (true) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    if (pos >= s.size()) return;
    std::string word;
    bool quoted = false;
    while (pos < s.size() && (quoted || !IsBlank(s[pos]))) {
      const char c = s[pos];
      if (c == '\\' && pos + 1 < s.size() && s[pos + 1] == '"') {
        word.push_back('"');
        pos += 2;
      } else if (c == '"') {
        quoted = !quoted;
        ++pos;
      } else {
        word.push_back(c);
        ++pos;
      }
    }
    out->push_back(std::move(word));
  }
}

// Reaper threads are detached and may still run while the process exits, so
// what they touch is never destroyed.
std::mutex& EndedMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<int, bool>& Ended() {
  static auto* ended = new std::map<int, bool>;
  return *ended;
}

}  // namespace

std::vector<std::string> SplitStartCommand(const std::string& command) {
  std::vector<std::string> argv;
  size_t first = 0;
  while (first < command.size() && IsBlank(command[first])) ++first;
  size_t last = command.size();
  while (last > first && (IsBlank(command[last - 1]) || command[last - 1] == '\n' || command[last - 1] == '\r'))
    --last;
  const std::string s = command.substr(first, last - first);
  if (s.empty()) return argv;
  size_t rest = 0;
  if (s[0] == '"') {
    const size_t close = s.find('"', 1);
    argv.push_back(s.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    rest = close == std::string::npos ? s.size() : close + 1;
  } else {
    // The longest prefix that names a file, so that a path with blanks needs
    // no quotes (as Windows resolves an unquoted command).
    size_t end = std::string::npos;
    for (size_t k = s.size();; --k) {
      if ((k == s.size() || IsBlank(s[k])) && k > 0 && !IsBlank(s[k - 1]) && IsFile(s.substr(0, k))) {
        end = k;
        break;
      }
      if (k == 0) break;
    }
    if (end == std::string::npos) {
      end = 0;
      while (end < s.size() && !IsBlank(s[end])) ++end;
    }
    argv.push_back(s.substr(0, end));
    rest = end;
  }
  SplitArguments(s, rest, &argv);
  return argv;
}

int SpawnDetached(const std::vector<std::string>& argv, std::string* why) {
  if (argv.empty() || argv[0].empty()) {
    if (why) *why = "empty start command";
    return -1;
  }
  // Standard streams on /dev/null too: the server outlives us and must not
  // hold a pipe that someone waits on to close.
  std::string reason;
  const int pid = afx::SpawnProcess(argv, afx::SpawnOptions{}, &reason);
  if (pid < 0) {
    if (why) *why = argv[0] + ": " + reason;
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(EndedMutex());
    Ended()[pid] = false;
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> lock(EndedMutex());
    Ended()[pid] = true;
  }).detach();
  return pid;
}

bool SpawnedProcessEnded(int pid) {
  std::lock_guard<std::mutex> lock(EndedMutex());
  auto it = Ended().find(pid);
  return it == Ended().end() || it->second;
}

}  // namespace com
