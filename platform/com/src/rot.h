// The running object table: one small file per announced class in the
// runtime folder's "rot" sub-folder, naming the serving process (pid and
// process start time, so that a reused pid is not taken for the server) and
// its socket. Entries of processes that are gone are ignored and removed.
#pragma once

#include <string>
#include <vector>

#include "com/oleauto.h"

namespace com::rot {

struct Entry {
  CLSID clsid{};
  int pid = 0;
  unsigned long long processStart = 0;  // /proc/<pid>/stat field 22
  long long announced = 0;              // ns since the epoch
  std::string socketPath;
  std::string file;                     // the entry's own file
};

// The table's folder (created private on demand); empty with a reason when
// the runtime folder cannot be used.
std::string Folder(std::string* why = nullptr);

// Announces this process as serving clsid at socketPath. Answers the entry
// file (for Withdraw), or "" with a reason.
std::string Announce(REFCLSID clsid, const std::string& socketPath, std::string* why = nullptr);
void Withdraw(const std::string& file);

// The live entries of clsid, the most recently announced first. Entries of
// dead processes and unreadable entries are removed on the way.
std::vector<Entry> Live(REFCLSID clsid);

// The start time of a process (0 when it does not exist or is a zombie).
unsigned long long ProcessStartTime(int pid);

std::string GuidText(REFGUID guid);

}  // namespace com::rot
