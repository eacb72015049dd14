// What the system says of a running process, from /proc/PID/stat: the
// one reading of that file for the registry of running objects, the saves'
// temporary names and the tests that wait for a process to end.
#pragma once

#include <cstddef>
#include <string_view>

namespace afx {

struct ProcessState {
  // Gone, a zombie waiting for its reaper, or its stat not readable.
  bool ended = true;
  // Clock ticks after boot (field 22); 0 where it has ended. With the
  // process id it names one process: an id used again belongs to a process
  // that started later.
  unsigned long long startTime = 0;
};

ProcessState ReadProcessState(int pid);

// Every program that writes files calls this first: a write past the file
// size limit (ulimit -f) then fails with EFBIG, reported and cleaned up like
// a full disk, instead of SIGXFSZ killing the program mid-write. Children
// started through afx::Spawn get the signal's default back.
void IgnoreFileSizeLimitSignal();
// The same from the text of a stat file.
ProcessState ParseProcessState(std::string_view stat);

// The threads that may help one piece of work (reading or writing a
// drawing): one fewer than the processors this process may run on, and
// at most `most`.
std::size_t HelperThreadCount(std::size_t most);

// The C library's heap step (how much a heap grows by at least, and how
// much it keeps free at its top when memory goes back) for the whole
// process while a large piece of work goes on (a drawing read or written).
// Helper threads build in heaps of their own, which otherwise grow a page
// at a time and give back each large block freed, each step a system call
// that stops every thread of the process and flushes their address
// translations. Memory is used only where it is touched.
// The step is one setting for the whole process, and such work may go on
// on several threads at once: the first sets it, one that needs more
// raises it, and the last to end puts back the library's own. The library
// gives no way to read the setting back: a step the process chose through
// its environment is left alone altogether (a program that calls mallopt
// itself would have to do so outside such work).
class HeapStep {
 public:
  static constexpr std::size_t kUsual = 128 * 1024;  // the C library's own
  explicit HeapStep(std::size_t bytes);
  ~HeapStep();
  HeapStep(const HeapStep&) = delete;
  HeapStep& operator=(const HeapStep&) = delete;

  // For tests: the step set now (0: the C library's own).
  static std::size_t current();
};

}  // namespace afx
