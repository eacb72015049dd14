// Starting a class's server from its registered start command.
#pragma once

#include <string>
#include <vector>

namespace com {

// Splits a start command without a shell: the program is a quoted path, or
// else the longest prefix (ending before a blank) that names an existing
// file, or else the first word; the rest are arguments, separated by blanks,
// with "…" grouping and \" a literal quote. Empty for an empty command.
std::vector<std::string> SplitStartCommand(const std::string& command);

// Starts argv detached into a session of its own (standard streams on
// /dev/null, no descriptors of ours inherited). The process outlives the caller; a helper
// thread reaps it when it ends, so the caller never leaves a zombie. Answers
// the pid, or -1 with a reason.
int SpawnDetached(const std::vector<std::string>& argv, std::string* why = nullptr);

// Whether a process started by SpawnDetached has ended.
bool SpawnedProcessEnded(int pid);

}  // namespace com
