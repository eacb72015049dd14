#include "afx/process.h"

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace afx {

ProcessState ParseProcessState(std::string_view stat) {
  ProcessState state;
  // The command name in parentheses may hold anything, ")" too: the fields
  // follow the last one.
  size_t at = stat.rfind(')');
  if (at == std::string_view::npos || at + 2 >= stat.size()) return state;
  const char letter = stat[at + 2];
  if (letter == 'Z' || letter == 'X') return state;
  state.ended = false;
  // Fields 3 (the state) to 21 come before the start time.
  for (int field = 3; field <= 22; ++field) {
    at = stat.find(' ', at + 1);
    if (at == std::string_view::npos) return state;
  }
  std::from_chars(stat.data() + at + 1, stat.data() + stat.size(), state.startTime);
  return state;
}

ProcessState ReadProcessState(int pid) {
  if (pid <= 0) return ProcessState{};
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ProcessState{};
  // The line is far shorter than this, whatever the command name.
  char buf[1024];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return ProcessState{};
  return ParseProcessState(std::string_view(buf, static_cast<size_t>(n)));
}

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

std::size_t HelperThreadCount(std::size_t most) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                     : static_cast<int>(std::thread::hardware_concurrency());
  return std::min<std::size_t>(most, processors > 1 ? static_cast<std::size_t>(processors - 1) : 0);
}

namespace {
struct HeapStepState {
  std::mutex mutex;
  std::size_t holders = 0;
  std::size_t step = 0;  // set by holders; 0: the library's own
  bool chosenByProcess = false;
};
HeapStepState g_heapStep;

bool heapStepChosenByProcess() {
  if (std::getenv("MALLOC_TOP_PAD_")) return true;
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  return tunables && std::strstr(tunables, "glibc.malloc.top_pad");
}
}  // namespace

HeapStep::HeapStep(std::size_t bytes) {
  HeapStepState& h = g_heapStep;
  std::lock_guard lock(h.mutex);
  if (h.holders++ == 0) h.chosenByProcess = heapStepChosenByProcess();
  if (h.chosenByProcess || bytes <= h.step) return;
  if (mallopt(M_TOP_PAD, static_cast<int>(bytes)) == 1) h.step = bytes;
}

HeapStep::~HeapStep() {
  HeapStepState& h = g_heapStep;
  std::lock_guard lock(h.mutex);
  if (--h.holders > 0 || h.step == 0) return;
  mallopt(M_TOP_PAD, static_cast<int>(kUsual));
  h.step = 0;
}

std::size_t HeapStep::current() {
  std::lock_guard lock(g_heapStep.mutex);
  return g_heapStep.step;
}

}  // namespace afx
