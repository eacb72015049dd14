// The test main's promise: every test starts on fresh folders, and what a
// test changes in the environment or of the working folder is undone after
// it. Checked by running
// this binary's probes, which change everything they can, in a second
// process, twice over (--gtest_repeat).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "testsupport/testenv.h"

namespace {

namespace fs = std::filesystem;

const char* const kFolders[] = {"QOR_TEMP_DIR", "QOR_RUNTIME_DIR", "QOR_REGISTRY_DIR", "XDG_CONFIG_HOME"};

bool Probing() { return getenv("QOR_SUPPORT_PROBE") != nullptr; }

// A probe that leaves all it can behind: files in each folder, a variable
// set, one changed and one removed, the working folder changed.
TEST(SupportProbe, LeavesThingsBehind) {
  if (!Probing()) GTEST_SKIP() << "run by EveryTestStartsAfresh";
  for (const char* name : kFolders) {
    const std::string dir = getenv(name);
    fs::create_directories(dir);
    qortest::WriteFile(dir + "/left-behind", "x");
  }
  setenv("QOR_PROBE_LEFT", "1", 1);
  setenv("QOR_SUPPORT_PROBE", "changed", 1);
  unsetenv("HOME");
  ASSERT_EQ(chdir(getenv("QOR_TEMP_DIR")), 0);
}

// A probe that finds nothing of the one before it.
TEST(SupportProbe, FindsNothingOfTheTestBefore) {
  if (!Probing()) GTEST_SKIP() << "run by EveryTestStartsAfresh";
  static std::set<std::string> seen;
  for (const char* name : kFolders) {
    const std::string dir = getenv(name);
    EXPECT_FALSE(fs::exists(dir + "/left-behind")) << name;
    EXPECT_TRUE(seen.insert(dir).second) << name << " is the folder of an earlier test";
  }
  EXPECT_EQ(getenv("QOR_PROBE_LEFT"), nullptr);
  EXPECT_STREQ(getenv("QOR_SUPPORT_PROBE"), "1");
  EXPECT_NE(getenv("HOME"), nullptr);
  static std::set<std::filesystem::path> folders;
  folders.insert(fs::current_path());
  EXPECT_EQ(folders.size(), 1u) << "the working folder of an earlier test: " << fs::current_path();
}

TEST(TestSupport, EveryTestStartsAfreshAndLeavesTheEnvironmentAsItFoundIt) {
  if (Probing()) GTEST_SKIP();
  if (getenv("HOME") == nullptr) GTEST_SKIP() << "needs HOME to see it restored";
  std::string out;
  const int status = qortest::RunCommand(
      "QOR_SUPPORT_PROBE=1 /proc/" + std::to_string(getpid()) +
          "/exe --gtest_filter='SupportProbe.*' --gtest_repeat=2",
      &out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 2 tests."), std::string::npos) << out;
}

// A command's output comes back whole (what it wrote to stderr too); one
// that ends with another status fails the test, naming the command and what
// it said.
TEST(TestSupport, RunOrFailAnswersTheOutputAndFailsOnAnExitStatus) {
  EXPECT_EQ(qortest::RunOrFail("printf 'one\\n'; printf 'two' >&2"), "one\ntwo");
  EXPECT_NONFATAL_FAILURE(qortest::RunOrFail("printf 'went wrong'; exit 3"), "went wrong");
  EXPECT_NONFATAL_FAILURE(qortest::RunOrFail("exit 3"), "exit 3");
}

}  // namespace
