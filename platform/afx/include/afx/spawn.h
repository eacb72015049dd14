// Starting a child program the way every part of the system does: nothing
// of ours is inherited but the streams asked for, no signal is blocked, and
// the signals a parent may block or ignore (SIGPIPE, SIGINT, SIGTERM, SIGHUP,
// SIGCHLD, SIGXFSZ) are at their defaults.
#pragma once

#include <string>
#include <vector>

namespace afx {

struct SpawnOptions {
  // Descriptors that become the child's standard input and output; -1 gives
  // /dev/null. Standard error is always /dev/null.
  int input = -1;
  int output = -1;
  // A session of its own (it outlives us, apart from our terminal), or
  // only a process group of its own (ended whole with kill(-pid, …)).
  enum class Apart { Session, ProcessGroup } apart = Apart::Session;
};

// Answers the child's pid, or -1 with the reason (the system's error text).
// The caller reaps the child.
int SpawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options, std::string* why = nullptr);

}  // namespace afx
