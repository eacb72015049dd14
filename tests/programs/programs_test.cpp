// The command-line conventions of every program of the project: --help
// prints the usage on standard output with exit code 0 (and does nothing
// else: draweditor --help used to start a host); an unknown option prints
// the usage with exit code 2.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/testenv.h"

namespace {

namespace fs = std::filesystem;

// The staged programs (every executable of bin/ and editor/ that is not a
// library or a module) and the listed ones.
std::vector<std::string> Programs() {
  std::vector<std::string> programs;
  for (const char* folder : {"/bin", "/editor"}) {
    for (const auto& entry : fs::directory_iterator(qortest::StageDir() + folder)) {
      const std::string name = entry.path().filename().string();
      const bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
      if (!entry.is_regular_file() || !executable) continue;
      if (name.find(".so") != std::string::npos || name.ends_with(".arx") || name.ends_with(".cpl")) continue;
      programs.push_back(entry.path().string());
    }
  }
  const std::string listed = QOR_LISTED_PROGRAMS;
  for (size_t start = 0; start < listed.size();) {
    size_t end = listed.find(':', start);
    if (end == std::string::npos) end = listed.size();
    programs.push_back(listed.substr(start, end - start));
    start = end + 1;
  }
  return programs;
}

bool MentionsUsage(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("usage") != std::string::npos;
}

TEST(Programs, HelpPrintsTheUsageAndAnUnknownOptionIsRefused) {
  const std::vector<std::string> programs = Programs();
  ASSERT_GE(programs.size(), 15u);
  // No program may start anything here: no display, and a time limit.
  const std::string prefix = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 ";
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    std::string out;
    EXPECT_EQ(qortest::RunCommand(prefix + qortest::ShellQuoted(program) + " --help 2>/dev/null </dev/null", &out), 0)
        << out;
    EXPECT_TRUE(MentionsUsage(out)) << out;
    EXPECT_EQ(qortest::RunCommand(prefix + qortest::ShellQuoted(program) + " --no-such-option </dev/null", &out), 2)
        << out;
    EXPECT_TRUE(MentionsUsage(out)) << out;
  }
  // scripts/test hands its other options to ctest (after a build): only
  // its --help is tried here.
  std::string out;
  EXPECT_EQ(qortest::RunCommand(std::string(QOR_TEST_SCRIPT) + " --help", &out), 0) << out;
  EXPECT_TRUE(MentionsUsage(out)) << out;
}

}  // namespace
