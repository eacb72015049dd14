#include "fakeacadsupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "afx/atomicfile.h"
#include "testsupport/testenv.h"

extern char** environ;

namespace fakeacad {

std::string BinaryPath() { return QOR_FAKEACAD_PATH; }

CLSID Clsid() {
  CLSID clsid{};
  CLSIDFromString(kClsid, &clsid);
  return clsid;
}

void Install(const std::string& dir, const wchar_t* release, const wchar_t* progId, REGSAM view,
             const wchar_t* product) {
  std::filesystem::create_directories(dir);
  const std::string exe = dir + "/acad.exe";
  std::error_code ec;
  std::filesystem::remove(exe, ec);
  std::filesystem::create_symlink(QOR_FAKEACAD_PATH, exe);

  const CString productKey = CString(L"Software\\Autodesk\\AutoCAD\\") + release + L"\\" + product;
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, productKey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr);
  const std::string location = qreg::EncodeRegSz(CString(dir));
  RegSetValueExW(key, L"AcadLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.data()),
                 static_cast<DWORD>(location.size()));
  RegCloseKey(key);

  for (const wchar_t* id : {L"AutoCAD.Application", progId}) {
    qreg::WriteString(HKEY_CLASSES_ROOT, CString(id) + L"\\CLSID", L"", kClsid);
  }
  qreg::WriteString(HKEY_CLASSES_ROOT, CString(L"CLSID\\") + kClsid + L"\\LocalServer32", L"",
                    CString(exe) + L" /Automation");
}

std::string LogPath() {
  // Each test's environment starts afresh: the variable is set every time.
  const std::string path = qortest::ScratchDir() + "/fakeacad.log";
  setenv("FAKEACAD_LOG", path.c_str(), 1);
  return path;
}

std::string ReadLog() { return qortest::ReadFile(LogPath()); }

void ClearLog() { qortest::WriteFile(LogPath(), ""); }

int CountLog(const std::string& prefix) {
  const std::string log = ReadLog();
  int count = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    if (log.compare(start, prefix.size(), prefix) == 0) ++count;
    start = end + 1;
  }
  return count;
}

pid_t Launch(const std::string& exe, int lifetimeSeconds) {
  LogPath();
  const std::string lifetime = std::to_string(lifetimeSeconds);
  const char* argv[] = {exe.c_str(), "--lifetime", lifetime.c_str(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  const CLSID clsid = Clsid();
  for (int i = 0; i < 200; ++i) {
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(GetActiveObject(clsid, nullptr, &unknown)) && unknown) {
      unknown->Release();
      return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Kill(pid);
  return -1;
}

void Kill(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool WaitUntilGone(int timeoutMs) {
  const CLSID clsid = Clsid();
  for (int waited = 0; waited < timeoutMs; waited += 50) {
    IUnknown* unknown = nullptr;
    if (FAILED(GetActiveObject(clsid, nullptr, &unknown)) || !unknown) return true;
    unknown->Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace fakeacad
