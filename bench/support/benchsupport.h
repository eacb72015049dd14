#pragma once
// What several benchmark programs need alike: a word for the shell, a
// command's output and exit status, the time since a moment, a PDF's pages,
// the median and best of runs, the process's resident memory, and a host of
// their own.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/shell.h"

namespace bench {

using qorshell::PdfPages;
using qorshell::ShellQuoted;

// What a shell command writes to its standard output (empty when it could
// not be started); status, when given, gets its exit status (-1 when it
// could not be started or did not exit).
inline std::string Output(const std::string& command, int* status = nullptr) {
  std::string out;
  const int code = qorshell::Run(command, &out);
  if (status != nullptr) *status = code;
  return out;
}

// The wall time since a moment, in seconds.
inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The middle of the runs (the mean of the two middle ones for an even count).
inline double Median(std::vector<double> runs) {
  if (runs.empty()) return 0;
  std::sort(runs.begin(), runs.end());
  const size_t n = runs.size();
  return n % 2 ? runs[n / 2] : (runs[n / 2 - 1] + runs[n / 2]) / 2;
}

// The best and the median of several timings of the same work.
struct Timings {
  std::vector<double> runs;
  double best() const { return *std::min_element(runs.begin(), runs.end()); }
  double median() const { return Median(runs); }
};

// The resident memory of this process now, in KiB.
inline long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The benchmark's working folder: the one given, else a new one under /tmp
// that goes (with everything in it) when the benchmark ends.
class WorkFolder {
 public:
  WorkFolder(std::string given, const char* name) : m_dir(std::move(given)) {
    if (!m_dir.empty()) return;
    m_dir = std::string("/tmp/qor-") + name + "-bench-XXXXXX";
    m_own = mkdtemp(m_dir.data()) != nullptr;
    if (!m_own) m_dir.clear();
  }
  ~WorkFolder() {
    if (m_own) std::system(("rm -rf " + ShellQuoted(m_dir)).c_str());
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  // Empty when no folder could be made.
  const std::string& Path() const { return m_dir; }

 private:
  std::string m_dir;
  bool m_own = false;
};

// This process and the programs it starts use a private registry store,
// runtime and temporary folder inside dir.
inline void UsePrivateFolders(const std::string& dir) {
  setenv("QOR_RUNTIME_DIR", dir.c_str(), 1);
  setenv("QOR_REGISTRY_DIR", (dir + "/registry").c_str(), 1);
  setenv("QOR_TEMP_DIR", (dir + "/temp").c_str(), 1);
}

// Hosts started from here get the private folders of dir, no display, and
// are registered.
inline bool UsePrivateHost(const std::string& dir, const std::string& draweditor) {
  UsePrivateFolders(dir);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  return std::system((ShellQuoted(draweditor) + " --register").c_str()) == 0;
}

}  // namespace bench
