// The tables of formula and numeric-expression cases, run through qorcalc as
// a user would run it: one input line per case, one output line per case.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/testenv.h"

namespace {

struct Case {
  int line = 0;
  std::string input;
  std::string expected;
};

std::vector<Case> ReadCases(const std::string& path) {
  std::ifstream in(path);
  std::vector<Case> cases;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    cases.push_back({number, line.substr(0, tab), line.substr(tab + 1)});
  }
  return cases;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void RunTable(const std::string& table, const std::string& options) {
  const std::string source = qortest::SourceDir() + "/plugin/core/formula/testdata/" + table;
  const std::vector<Case> cases = ReadCases(source);
  ASSERT_GT(cases.size(), 20u) << source;
  const std::string input = qortest::MakeTempSubdir("qorcalc") + "/input.txt";
  std::string text;
  for (const Case& c : cases) text += c.input + "\n";
  qortest::WriteFile(input, text);
  const std::string output = input + ".out";
  const std::string command = "TZ=UTC " + qortest::ShellQuoted(qortest::StageDir() + "/bin/qorcalc") + " " + options +
                              " < " + qortest::ShellQuoted(input) + " > " + qortest::ShellQuoted(output);
  ASSERT_EQ(qortest::RunCommand(command), 0) << command;
  const std::vector<std::string> results = SplitLines(qortest::ReadFile(output));
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(results[i], cases[i].expected) << table << ":" << cases[i].line << ": " << cases[i].input;
}

TEST(QorCalc, FormulaTable) { RunTable("formula_cases.txt", ""); }

TEST(QorCalc, NumericTable) { RunTable("numeric_cases.txt", "--numeric"); }

std::string QorCalc(const std::string& input, const std::string& options = "") {
  const std::string file = qortest::WriteFile(qortest::MakeTempSubdir("qorcalc") + "/in.txt", input);
  std::string output;
  EXPECT_EQ(qortest::RunCommand(qortest::StageDir() + "/bin/qorcalc " + options + " < " + file, &output), 0);
  return output;
}

// Every result and error text stays on its line and in its column.
TEST(QorCalc, LineEndsAndTabsInAResultOrAnErrorStayOnTheirLine) {
  EXPECT_EQ(QorCalc("\"a\"&char(10)&\"b\"\r\n1+1\n"), "text\t\"a\\nb\"\nreal\t2\n");
  EXPECT_EQ(QorCalc("\"a\"&char(9)&\"b\"\n"), "text\t\"a\\tb\"\n");
  // The error text names the formula's own word, tab and all.
  EXPECT_EQ(QorCalc("1+x\ty\n"), "error\t6\t变量或常量x\\ty错误\n");
  EXPECT_EQ(QorCalc("1+2\n", "--numeric").find('\t'), 4u);
}

// A line of 100 MB used to take gigabytes: it is answered with an error line
// without being kept, and the lines after it are evaluated.
TEST(QorCalc, AnOverLongLineIsAnErrorLineAndTheNextLinesGoOn) {
  const std::string file = qortest::MakeTempSubdir("qorcalc") + "/long.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << "1+1\n\"";
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 64; ++i) out << chunk;
    out << "\"\n2+2\nlen(rept(\"x\",1000))\n";
  }
  // qorcalc alone, so that its own peak memory is what is measured.
  const std::string out = file + ".out";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int in = open(file.c_str(), O_RDONLY);
    const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || to < 0 || dup2(in, 0) < 0 || dup2(to, 1) < 0) _exit(126);
    const std::string program = qortest::StageDir() + "/bin/qorcalc";
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(qortest::ReadFile(out),
            "real\t2\nerror\t\tinput line longer than 1048576 bytes\nreal\t4\ninteger\t1000\n");
  // 64 MiB through the evaluator would take gigabytes.
  EXPECT_LT(usage.ru_maxrss, 300L * 1024) << "peak kB of qorcalc";
}

TEST(QorCalc, HelpAndUnknownOptions) {
  std::string out;
  EXPECT_EQ(qortest::RunCommand(qortest::StageDir() + "/bin/qorcalc --help", &out), 0);
  EXPECT_NE(out.find("usage: qorcalc"), std::string::npos) << out;
  EXPECT_EQ(qortest::RunCommand(qortest::StageDir() + "/bin/qorcalc --bogus </dev/null", &out), 2);
  EXPECT_NE(out.find("usage: qorcalc"), std::string::npos) << out;
}

}  // namespace
