// One side of the two-process test: writes COUNT distinct values (REG_DWORD
// and REG_SZ in turn) into a key that the other side writes too, reads each
// of its own back at once and the other side's as they come, and at the end
// checks that every value of both sides is there.
//
//   registry_stress REGISTRY_DIR ME PEER COUNT
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "afx/cmdline.h"
#include "registry/winreg.h"

namespace {

constexpr const wchar_t* kKey = L"SOFTWARE\\Stress";

std::wstring Name(const std::wstring& side, int i) { return side + L"-" + std::to_wstring(i); }
CString Text(const std::wstring& side, int i) { return CString(side + L":" + std::to_wstring(i) + L" 数值"); }
DWORD Number(const std::wstring& side, int i) { return static_cast<DWORD>(i) * 2654435761u + static_cast<DWORD>(side.size()); }

// 0 when the value is there and right, 1 when missing, 2 when wrong or
// unreadable.
int Check(const std::wstring& side, int i) {
  const std::wstring name = Name(side, i);
  if (i % 2) {
    CString text;
    const LONG rc = qreg::ReadString(HKEY_CURRENT_USER, kKey, name.c_str(), text);
    if (rc == ERROR_FILE_NOT_FOUND) return 1;
    return rc == ERROR_SUCCESS && text == Text(side, i) ? 0 : 2;
  }
  DWORD v = 0;
  const LONG rc = qreg::ReadDword(HKEY_CURRENT_USER, kKey, name.c_str(), v);
  if (rc == ERROR_FILE_NOT_FOUND) return 1;
  return rc == ERROR_SUCCESS && v == Number(side, i) ? 0 : 2;
}

bool WaitFor(const std::wstring& side, int i) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Check(side, i) == 1) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: registry_stress REGISTRY_DIR ME PEER COUNT\n"
      "Writes COUNT values as ME while the process PEER does the same in the same store,\n"
      "and checks that every value of both reads back.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  if (argc != 5) return afx::UsageError("registry_stress", "needs four arguments", kUsage);
  setenv("QOR_REGISTRY_DIR", argv[1], 1);
  const std::wstring me = CString(argv[2]).ToStdWstring();
  const std::wstring peer = CString(argv[3]).ToStdWstring();
  const int count = std::atoi(argv[4]);

  // Start together, so that the two runs overlap.
  if (const LONG rc = qreg::WriteDword(HKEY_CURRENT_USER, kKey, (L"ready-" + me).c_str(), 1); rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "%s: cannot write to the store (%d)\n", argv[2], rc);
    return 1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  DWORD ready = 0;
  while (qreg::ReadDword(HKEY_CURRENT_USER, kKey, (L"ready-" + peer).c_str(), ready) != ERROR_SUCCESS) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "%s: the other side never started\n", argv[2]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int seenWhileRunning = 0;
  for (int i = 0; i < count; ++i) {
    const std::wstring name = Name(me, i);
    const LONG rc = i % 2 ? qreg::WriteString(HKEY_CURRENT_USER, kKey, name.c_str(), Text(me, i))
                          : qreg::WriteDword(HKEY_CURRENT_USER, kKey, name.c_str(), Number(me, i));
    if (rc != ERROR_SUCCESS) {
      std::fprintf(stderr, "%s: writing value %d failed with %d\n", argv[2], i, rc);
      return 1;
    }
    if (Check(me, i) != 0) {
      std::fprintf(stderr, "%s: value %d does not read back\n", argv[2], i);
      return 1;
    }
    const int peerState = Check(peer, i);
    if (peerState == 2) {
      std::fprintf(stderr, "%s: the other side's value %d is wrong\n", argv[2], i);
      return 1;
    }
    if (peerState == 0) ++seenWhileRunning;
  }

  if (!WaitFor(peer, count - 1)) {
    std::fprintf(stderr, "%s: the other side did not finish\n", argv[2]);
    return 1;
  }
  int missing = 0;
  for (int i = 0; i < count; ++i) missing += (Check(me, i) != 0) + (Check(peer, i) != 0);
  std::printf("%s: wrote %d values, saw %d of the other side's while both ran, %d missing or wrong at the end\n",
              argv[2], count, seenWhileRunning, missing);
  return missing == 0 ? 0 : 1;
}
