/*
 * Keeps a register of running servers as small JSON files in a private folder, one file per
 * announced class and server. Announce writes an entry and returns its path, which the server
 * later passes to Withdraw. Live reads the entries of one class, newest first, and deletes those
 * that are unreadable or whose process has ended, so servers that died without withdrawing are
 * tidied up by the next lookup. Process id and start time together identify the process.
 */
#include "rot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "afx/folders.h"
#include "afx/process.h"
#include "json.h"

namespace com::rot {

std::string GuidText(REFGUID guid) {
  wchar_t buf[40];
  StringFromGUID2(guid, buf, 40);
  std::string s;
  // The text holds only braces, dashes and hex digits, so narrowing each character loses nothing.
  for (const wchar_t* p = buf; *p; ++p) s.push_back(static_cast<char>(*p));
  return s;
}

// An empty result means failure, and callers must stop there rather than build paths from it.
std::string Folder(std::string* why) {
  const std::string runtime = afx::GetRuntimeFolder();
  if (runtime.empty()) {
    if (why) *why = "the runtime folder is refused (see the message above)";
    return std::string();
  }
  const std::string dir = runtime + "/rot";
  if (!afx::EnsurePrivateFolder(dir, why)) return std::string();
  return dir;
}

std::string Announce(REFCLSID clsid, const std::string& socketPath, std::string* why) {
  const std::string dir = Folder(why);
  if (dir.empty()) return std::string();
  static std::atomic<int> counter{0};
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const int pid = static_cast<int>(getpid());
  // The class comes first because Live selects files by that prefix. The process id and the
  // counter keep apart several entries for the same class.
  const std::string name = GuidText(clsid) + "-" + std::to_string(pid) + "-" + std::to_string(++counter) + ".json";
  std::string text = "{\"clsid\":";
  json::AppendString(&text, GuidText(clsid));
  text += ",\"pid\":";
  json::AppendInt(&text, pid);
  text += ",\"start\":";
  // Process ids are reused; the start time lets Live tell this process from a later one with the
  // same id.
  json::AppendInt(&text, static_cast<long long>(afx::ReadProcessState(pid).startTime));
  text += ",\"announced\":";
  json::AppendInt(&text, ns);
  text += ",\"socket\":";
  json::AppendString(&text, socketPath);
  text += "}\n";
  // Written aside and renamed, so a reader never sees half an entry.
  const std::string tmp = dir + "/." + name + ".tmp";
  const std::string file = dir + "/" + name;
  // O_NOFOLLOW refuses a symbolic link under the temporary name. The leading dot in that name
  // keeps Live from picking the file up.
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (why) *why = tmp + ": " + std::strerror(errno);
    return std::string();
  }
  // A short write counts as a failure, so a truncated entry is never renamed into place.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (!written || rename(tmp.c_str(), file.c_str()) != 0) {
    if (why) *why = file + ": " + std::strerror(errno);
    unlink(tmp.c_str());
    return std::string();
  }
  return file;
}

void Withdraw(const std::string& file) {
  // An empty name, as a failed Announce returns, is accepted and does nothing.
  if (!file.empty()) unlink(file.c_str());
}

namespace {

bool ReadEntry(const std::string& file, Entry* e) {
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > 16384) return false;
  json::Value v;
  if (!json::Parse(text, &v)) return false;
  const json::Value* clsid = v.Find("clsid");
  const json::Value* pid = v.Find("pid");
  const json::Value* start = v.Find("start");
  const json::Value* announced = v.Find("announced");
  const json::Value* socket = v.Find("socket");
  // Find gives null for a missing key, so each pointer is tested before its type. The range of pid
  // makes the cast to int below exact and rules out zero and negative ids.
  if (!clsid || clsid->type != json::Value::String || !pid || pid->type != json::Value::Int || !start ||
      start->type != json::Value::Int || !announced || announced->type != json::Value::Int || !socket ||
      socket->type != json::Value::String || socket->s.empty() || pid->i <= 0 || pid->i > 0x7FFFFFFF)
    return false;
  const std::wstring w = json::Widen(clsid->s);
  if (FAILED(CLSIDFromString(w.c_str(), &e->clsid))) return false;
  e->pid = static_cast<int>(pid->i);
  e->processStart = static_cast<unsigned long long>(start->i);
  e->announced = announced->i;
  e->socketPath = socket->s;
  e->file = file;
  return true;
}

void RemoveStale(const Entry& e) {
  unlink(e.file.c_str());
  // The dead server's socket goes too, when it is one.
  struct stat st {};
  // lstat does not follow links, so only a socket itself is removed, never an ordinary file or a
  // link that the entry happens to name.
  if (!e.socketPath.empty() && lstat(e.socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
    unlink(e.socketPath.c_str());
}

}  // namespace

std::vector<Entry> Live(REFCLSID clsid) {
  std::vector<Entry> live;
  const std::string dir = Folder();
  if (dir.empty()) return live;
  const std::string prefix = GuidText(clsid) + "-";
  DIR* d = opendir(dir.c_str());
  if (!d) return live;
  std::vector<std::string> names;
  while (dirent* de = readdir(d)) {
    const std::string name = de->d_name;
    if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > 5 &&
        name.compare(name.size() - 5, 5, ".json") == 0)
      names.push_back(name);
  }
  // Names are gathered first, so that the deletions below do not change the folder while it is
  // being read.
  closedir(d);
  for (const std::string& name : names) {
    Entry e;
    const std::string file = dir + "/" + name;
    // The class inside the file must match the one in its name; an entry that fails either test is
    // deleted.
    if (!ReadEntry(file, &e) || e.clsid != clsid) {
      unlink(file.c_str());
      continue;
    }
    const unsigned long long start = afx::ReadProcessState(e.pid).startTime;
    // Zero is taken as no such process. If an entry says process 4711 started at 5000 and 4711 now
    // shows 9000, the id was reused and the server is gone.
    if (start == 0 || start != e.processStart) {
      RemoveStale(e);
      continue;
    }
    live.push_back(std::move(e));
  }
  // Newest announcement first; equal times fall back to the file name, so the order does not
  // depend on how the folder was read.
  std::sort(live.begin(), live.end(), [](const Entry& a, const Entry& b) {
    return a.announced != b.announced ? a.announced > b.announced : a.file > b.file;
  });
  return live;
}

}  // namespace com::rot
