/*
 * Checks how a start command is cut into words and how a spawned process is followed to its end.
 * The first test compares a table of commands with the split they should give, using real files
 * because the split depends on which paths exist. The second starts processes and polls until the
 * end of one is seen.
 */
#include "startcmd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/testenv.h"

namespace {

TEST(StartCommandTest, SplitsWithoutAShell) {
  const std::string dir = qortest::MakeTempSubdir("start cmd");
  const std::string spaced = dir + "/my editor/acad.exe";
  mkdir((dir + "/my editor").c_str(), 0755);
  qortest::WriteFile(spaced, "");
  qortest::WriteFile(dir + "/plain", "");
  using V = std::vector<std::string>;
  struct Case {
    std::string command;
    V argv;
  } cases[] = {
      {"", V{}},
      {"   ", V{}},
      {dir + "/plain", V{dir + "/plain"}},
      {dir + "/plain /Automation", V{dir + "/plain", "/Automation"}},
      {spaced + " /Automation", V{spaced, "/Automation"}},  // longest prefix naming a file
      {spaced, V{spaced}},
      {"\"" + spaced + "\" /Automation -x", V{spaced, "/Automation", "-x"}},
      {"\"" + spaced + "\"", V{spaced}},
      {"/no/such/file /Automation", V{"/no/such/file", "/Automation"}},
      {dir + "/plain \"a b\" c\\\"d  ;rm -rf x $(id)", V{dir + "/plain", "a b", "c\"d", ";rm", "-rf", "x", "$(id)"}},
      {"  " + dir + "/plain\t-Embedding\r\n", V{dir + "/plain", "-Embedding"}},
  };
  for (const Case& c : cases) EXPECT_EQ(com::SplitStartCommand(c.command), c.argv) << c.command;
}

TEST(StartCommandTest, ASpawnThatCannotStartFailsAndOneThatEndsIsSeenToEnd) {
  std::string why;
  EXPECT_EQ(com::SpawnDetached({"/no/such/program"}, &why), -1);
  EXPECT_NE(why.find("/no/such/program"), std::string::npos);
  EXPECT_EQ(com::SpawnDetached({}, &why), -1);
  const int pid = com::SpawnDetached({"/bin/true"});
  // SpawnedProcessEnded answers true for a pid it has no record of, so without this check a failed
  // spawn would pass for an ended process.
  ASSERT_GT(pid, 0);
  // The reaper thread records the end in its own time, so this waits up to 500 times 10 ms, about
  // 5 seconds.
  for (int k = 0; k < 500 && !com::SpawnedProcessEnded(pid); ++k) usleep(10000);
  EXPECT_TRUE(com::SpawnedProcessEnded(pid));
}

}  // namespace
