#include "afx/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "afx/filename.h"
#include "testsupport/testenv.h"

namespace {

// Also in a folder named in GBK (a home folder copied from Windows): the
// name comes back as its bytes.
TEST(Folders, TempFolderComesFromTheEnvironmentWithOneTrailingSlash) {
  for (const char* name : {"/x//", "/\xD6\xD0\xCE\xC4//"}) {
    const std::string dir = qortest::MakeTempSubdir("t") + name;
    setenv("QOR_TEMP_DIR", dir.c_str(), 1);
    const CString temp = afx::GetTempFolder();
    EXPECT_EQ(afx::FileNameToBytes(temp), dir.substr(0, dir.size() - 2) + "/");
    struct stat st {};
    ASSERT_EQ(stat(afx::FileNameToBytes(temp).c_str(), &st), 0) << dir;
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST(Folders, FallsBackToXdgRuntimeDirThenCache) {
  const std::string runtime = qortest::MakeTempSubdir("xdg");
  unsetenv("QOR_TEMP_DIR");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  EXPECT_EQ(afx::GetTempFolder().ToUtf8String(), runtime + "/qor-batch-tmp/");
  unsetenv("XDG_RUNTIME_DIR");
  const std::string cache = qortest::MakeTempSubdir("cache");
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  EXPECT_EQ(afx::GetTempFolder().ToUtf8String(), cache + "/qor-batch/tmp/");
}

// A folder of another user's (made by chown where this test runs as root,
// else one that root owns).
std::string OthersFolder() {
  if (geteuid() != 0) return "/";
  const std::string dir = qortest::MakeTempSubdir("others");
  EXPECT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  EXPECT_EQ(chmod(dir.c_str(), 0777), 0);
  return dir;
}

TEST(Folders, WhatCannotBeMadePrivateIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<std::string()> make;
  };
  const Case cases[] = {
      {"a planted link", [] {
         const std::string base = qortest::MakeTempSubdir("priv");
         EXPECT_EQ(symlink(qortest::MakeTempSubdir("elsewhere").c_str(), (base + "/link").c_str()), 0);
         return base + "/link";
       }},
      {"a folder of another user", [] { return OthersFolder(); }},
      {"a shared folder", [] {
         const std::string dir = qortest::MakeTempSubdir("shared");
         EXPECT_EQ(chmod(dir.c_str(), 01777), 0);
         return dir;
       }},
      {"a file", [] { return qortest::WriteFile(qortest::MakeTempSubdir("file") + "/f", "x"); }},
      {"below a file", [] { return qortest::WriteFile(qortest::MakeTempSubdir("file") + "/f", "x") + "/sub"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = c.make();
    struct stat before {};
    const bool existed = lstat(dir.c_str(), &before) == 0;
    std::string why;
    EXPECT_FALSE(afx::EnsurePrivateFolder(dir, &why));
    EXPECT_FALSE(why.empty());
    struct stat after {};
    if (existed) {
      ASSERT_EQ(lstat(dir.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_uid, before.st_uid);
    }

    // The temporary and the registry folder are refused the same way, with
    // a message that says how to fix it, once.
    setenv("QOR_TEMP_DIR", dir.c_str(), 1);
    setenv("QOR_REGISTRY_DIR", dir.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(afx::GetTempFolder(), CString());
    EXPECT_EQ(afx::GetTempFolder(), CString());
    EXPECT_EQ(afx::GetRegistryFolder(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("qor: refusing the folder " + dir), std::string::npos) << err;
    EXPECT_NE(err.find("To fix it"), std::string::npos) << err;
    EXPECT_NE(err.find("$QOR_TEMP_DIR"), std::string::npos) << err;
    EXPECT_EQ(err.find("$QOR_TEMP_DIR"), err.rfind("$QOR_TEMP_DIR")) << err;
  }
}

TEST(Folders, APlantedLinkOrAnOpenFolderIsNotTrusted) {
  const std::string base = qortest::MakeTempSubdir("priv");
  const std::string target = qortest::MakeTempSubdir("elsewhere");
  ASSERT_EQ(symlink(target.c_str(), (base + "/link").c_str()), 0);
  std::string why;
  EXPECT_FALSE(afx::EnsurePrivateFolder(base + "/link", &why));
  EXPECT_FALSE(why.empty());
  ASSERT_EQ(chmod(target.c_str(), 0777), 0);
  EXPECT_TRUE(afx::EnsurePrivateFolder(target, &why)) << why;
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
