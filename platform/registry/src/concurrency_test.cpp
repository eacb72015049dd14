// Two processes write 5,000 distinct values each into one key and read the
// other's back while both run; afterwards every value is there.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "registry/winreg.h"
#include "testsupport/testenv.h"

extern char** environ;

namespace {

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RegistryConcurrency, TwoProcessesLoseNoWrite) {
  constexpr int kCount = 5000;
  const std::string dir = qortest::MakeTempSubdir("two-processes");
  const auto start = std::chrono::steady_clock::now();
  const pid_t a = Spawn({QOR_REGISTRY_STRESS, dir, "A", "B", std::to_string(kCount)});
  const pid_t b = Spawn({QOR_REGISTRY_STRESS, dir, "B", "A", std::to_string(kCount)});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("two processes, %d values each: %.2f s\n", kCount, seconds);

  // An independent look from a third process's connection.
  const std::string saved = std::getenv("QOR_REGISTRY_DIR");
  setenv("QOR_REGISTRY_DIR", dir.c_str(), 1);
  qreg::CloseStores();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Stress", 0, KEY_READ, &key), ERROR_SUCCESS);
  // Exactly the values of both sides and their two start marks.
  wchar_t name[64];
  DWORD size = 64;
  EXPECT_EQ(RegEnumValueW(key, 2 * kCount + 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  size = 64;
  EXPECT_EQ(RegEnumValueW(key, 2 * kCount + 2, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  int missing = 0;
  for (const wchar_t* side : {L"A-", L"B-"}) {
    for (int i = 0; i < kCount; ++i) {
      DWORD type = 0;
      std::string data;
      missing += qreg::QueryValue(key, (side + std::to_wstring(i)).c_str(), type, data) != ERROR_SUCCESS ||
                 type != (i % 2 ? REG_SZ : REG_DWORD);
    }
  }
  EXPECT_EQ(missing, 0);
  RegCloseKey(key);
  CString text;
  EXPECT_EQ(qreg::ReadString(HKEY_CURRENT_USER, L"SOFTWARE\\Stress", L"b-4999", text), ERROR_SUCCESS);
  EXPECT_EQ(text, CString("B:4999 数值"));
  qreg::CloseStores();
  setenv("QOR_REGISTRY_DIR", saved.c_str(), 1);
}

}  // namespace
