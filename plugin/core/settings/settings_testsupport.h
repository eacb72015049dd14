// What the settings tests share: each test runs on a fresh registry store;
// in the main program's build the process declares itself a 32-bit program
// under WOW64, as the main program does at start; the reports to the error
// sink are recorded; raw values are read in the 64-bit view, where both
// programs' values meet.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "registry/winreg.h"
#include "settings/dsdebuging.h"
#include "testsupport/testenv.h"

// The two builds' test binaries run the same cases; their suites carry the
// build in their names so that the two runs can be told apart.
#ifdef QOR_MAIN_BUILD
#define QOR_BUILD_SUITE(name) name##InMainBuild
#else
#define QOR_BUILD_SUITE(name) name##InPluginBuild
#endif

namespace settingstest {

inline std::vector<std::string>& Reports() {
  static std::vector<std::string> reports;
  return reports;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::getenv("QOR_REGISTRY_DIR");
    setenv("QOR_REGISTRY_DIR", qortest::MakeTempSubdir("settings").c_str(), 1);
    qreg::CloseStores();
#ifdef QOR_MAIN_BUILD
    SetProcessBitness(ProcessBitness::Wow64Process32);
#endif
    Reports().clear();
    previous_ = CQORDSDebuging::SetListener([](const CString&, const CString& cls, const CString& op, const CString& number) {
      Reports().push_back(cls.ToUtf8String() + "::" + op.ToUtf8String() + " " + number.ToUtf8String());
    });
  }
  void TearDown() override {
    CQORDSDebuging::SetListener(previous_);
    SetProcessBitness(ProcessBitness::Native64);
    qreg::CloseStores();
    setenv("QOR_REGISTRY_DIR", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
  CQORDSDebuging::Listener previous_ = nullptr;
};

// The stored type and bytes of a value, read in the 64-bit view; false when
// missing.
inline bool RawValue(HKEY root, const wchar_t* path, const wchar_t* name, DWORD& type, std::string& bytes) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return false;
  const bool ok = qreg::QueryValue(key, name, type, bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

inline void SetRaw(HKEY root, const wchar_t* path, const wchar_t* name, DWORD type, const std::string& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

inline std::string Utf16(const char* utf8) { return qreg::EncodeRegSz(CString(utf8), false); }
inline std::string Dword(std::uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

}  // namespace settingstest
