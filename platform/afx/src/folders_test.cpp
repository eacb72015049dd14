#include "afx/folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/testenv.h"

namespace {

TEST(Folders, TempFolderComesFromTheEnvironmentWithOneTrailingSlash) {
  const std::string dir = qortest::MakeTempSubdir("t") + "/x//";
  setenv("QOR_TEMP_DIR", dir.c_str(), 1);
  const CString temp = afx::GetTempFolder();
  EXPECT_EQ(temp.ToUtf8String(), dir.substr(0, dir.size() - 2) + "/");
  struct stat st {};
  ASSERT_EQ(stat(temp.ToUtf8String().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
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
