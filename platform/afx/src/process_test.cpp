#include "afx/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProcessState, ReadFromTheStatText) {
  struct Case {
    const char* stat;
    bool ended;
    unsigned long long start;
  };
  // Fields 3 to 21 after the name, then the start time (field 22).
  const Case cases[] = {
      {"", true, 0},  // reaped between kill() and the read
      {"4242 (cut", true, 0},
      {"4242 (draweditor) Z 1 4242", true, 0},
      {"4242 (draweditor) X 1 4242", true, 0},
      {"4242 (draweditor) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 987654 19 20", false, 987654},
      // Command names with ")" and blanks: the fields follow the last ")".
      {"4242 (a) R) R 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 55 19", false, 55},
      {"4242 (a) Z) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 56 19", false, 56},
      {"4242 (draweditor) S 1 2 3", false, 0},  // cut before the start time
  };
  for (const Case& c : cases) {
    const afx::ProcessState s = afx::ParseProcessState(c.stat);
    EXPECT_EQ(s.ended, c.ended) << c.stat;
    EXPECT_EQ(s.startTime, c.start) << c.stat;
  }
}

TEST(ProcessState, OfThisProcessAndOfAChildThatEnded) {
  const afx::ProcessState self = afx::ReadProcessState(getpid());
  EXPECT_FALSE(self.ended);
  EXPECT_NE(self.startTime, 0u);
  EXPECT_EQ(afx::ReadProcessState(getpid()).startTime, self.startTime);
  EXPECT_TRUE(afx::ReadProcessState(0).ended);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // A zombie until it is reaped: ended either way.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_TRUE(afx::ReadProcessState(child).ended);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_TRUE(afx::ReadProcessState(child).ended);
}

}  // namespace
