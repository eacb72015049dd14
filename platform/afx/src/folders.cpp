#include "afx/folders.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "afx/filename.h"

namespace afx {

std::string GetHomeFolder() {
  const char* env = std::getenv("HOME");
  std::string home = env != nullptr ? env : "";
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  return home.empty() ? std::string("/") : home;
}

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string StripTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The user's cache, config or data home by the XDG rules.
std::string XdgFolder(const char* var, const char* fallback) {
  std::string v = Env(var);
  if (v.empty() || v[0] != '/') v = GetHomeFolder() + "/" + fallback;
  return StripTrailingSlash(v);
}

bool MakeDirs(const std::string& dir, mode_t mode, std::string* why) {
  if (dir.empty()) {
    if (why) *why = "empty folder name";
    return false;
  }
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    partial = dir.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
      if (why) *why = partial + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (why) *why = dir + ": not a folder";
    return false;
  }
  return true;
}

// The folder when it is private; otherwise "" after one message per folder
// and process that names it, the reason and how to fix it. Files with fixed
// names (exchange files, the registry store with the commands automation
// starts) must never sit where another user can read or replace them.
std::string PrivateOrRefused(const std::string& dir, const char* variable) {
  std::string why;
  if (EnsurePrivateFolder(dir, &why)) return dir;
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> lock(mutex);
  if (reported.insert(dir).second) {
    struct stat st {};
    const bool exists = lstat(dir.c_str(), &st) == 0;
    std::fprintf(stderr,
                 "qor: refusing the folder %s (%s).%s To fix it, %spoint $%s at a folder of your own (it is created "
                 "with mode 0700 when missing).\n",
                 dir.c_str(), why.c_str(), exists ? " Another user could read or replace the files kept there." : "",
                 exists ? "make it a real folder of your own that only you can open (chmod 700), or " : "",
                 variable);
  }
  return std::string();
}

}  // namespace

bool EnsureFolder(const std::string& dir, std::string* why) { return MakeDirs(StripTrailingSlash(dir), 0755, why); }

bool EnsurePrivateFolder(const std::string& dirIn, std::string* why) {
  const std::string dir = StripTrailingSlash(dirIn);
  if (!MakeDirs(dir, 0700, why)) return false;
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    if (why) *why = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (why) *why = "not a real folder (a link or a file)";
    return false;
  }
  if (st.st_uid != geteuid()) {
    if (why) *why = "owned by another user (uid " + std::to_string(st.st_uid) + ")";
    return false;
  }
  // A folder meant to be shared (the sticky bit, as /tmp has) is never
  // taken over: closing it would break it for everyone else.
  if ((st.st_mode & S_ISVTX) != 0) {
    if (why) *why = "a shared folder (its sticky bit is set)";
    return false;
  }
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    if (why) *why = std::string("cannot make it private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

CString GetTempFolder() {
  std::string dir = Env("QOR_TEMP_DIR");
  if (dir.empty()) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    dir = runtime.empty() ? XdgFolder("XDG_CACHE_HOME", ".cache") + "/qor-batch/tmp" : runtime + "/qor-batch-tmp";
  }
  dir = PrivateOrRefused(StripTrailingSlash(dir), "QOR_TEMP_DIR");
  return dir.empty() ? CString() : CString(FileNameToText(dir + "/"));
}

std::string GetRuntimeFolder() {
  std::string dir = Env("QOR_RUNTIME_DIR");
  if (dir.empty()) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    dir = runtime.empty() ? "/tmp/qor-" + std::to_string(geteuid()) : runtime + "/qor";
  }
  return PrivateOrRefused(StripTrailingSlash(dir), "QOR_RUNTIME_DIR");
}

std::string RegistryFolderName() {
  std::string dir = Env("QOR_REGISTRY_DIR");
  if (dir.empty()) dir = XdgFolder("XDG_CONFIG_HOME", ".config") + "/qor-batch/registry";
  return StripTrailingSlash(dir);
}

std::string GetRegistryFolder() { return PrivateOrRefused(RegistryFolderName(), "QOR_REGISTRY_DIR"); }

std::string GetDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/qor-batch"; }

}  // namespace afx
