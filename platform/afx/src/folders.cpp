#include "afx/folders.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace afx {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
  }
  return home.empty() ? std::string("/") : home;
}

std::string StripTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The user's cache, config or data home by the XDG rules.
std::string XdgFolder(const char* var, const char* fallback) {
  std::string v = Env(var);
  if (v.empty() || v[0] != '/') v = HomeFolder() + "/" + fallback;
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

std::string PrivateOrDie(const std::string& dir) {
  std::string why;
  if (!EnsurePrivateFolder(dir, &why)) std::fprintf(stderr, "qor: cannot use private folder %s: %s\n", dir.c_str(), why.c_str());
  return dir;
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
    if (why) *why = "owned by another user";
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
  dir = PrivateOrDie(StripTrailingSlash(dir));
  return CString(dir + "/");
}

std::string GetRuntimeFolder() {
  std::string dir = Env("QOR_RUNTIME_DIR");
  if (dir.empty()) {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    dir = runtime.empty() ? "/tmp/qor-" + std::to_string(geteuid()) : runtime + "/qor";
  }
  return PrivateOrDie(StripTrailingSlash(dir));
}

std::string GetRegistryFolder() {
  std::string dir = Env("QOR_REGISTRY_DIR");
  if (dir.empty()) dir = XdgFolder("XDG_CONFIG_HOME", ".config") + "/qor-batch/registry";
  return PrivateOrDie(StripTrailingSlash(dir));
}

std::string GetDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share") + "/qor-batch"; }

}  // namespace afx
