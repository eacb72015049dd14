// The tables of formula and numeric-expression cases, run through qorcalc as
// a user would run it: one input line per case, one output line per case.
#include <gtest/gtest.h>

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
  const std::string command =
      "TZ=UTC " + qortest::StageDir() + "/bin/qorcalc " + options + " < " + input + " > " + output;
  ASSERT_EQ(qortest::RunCommand(command), 0) << command;
  const std::vector<std::string> results = SplitLines(qortest::ReadFile(output));
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(results[i], cases[i].expected) << table << ":" << cases[i].line << ": " << cases[i].input;
}

TEST(QorCalc, FormulaTable) { RunTable("formula_cases.txt", ""); }

TEST(QorCalc, NumericTable) { RunTable("numeric_cases.txt", "--numeric"); }

TEST(QorCalc, LineEndsInAResultStayOnTheirLine) {
  const std::string input = qortest::MakeTempSubdir("qorcalc") + "/in.txt";
  qortest::WriteFile(input, "\"a\"&char(10)&\"b\"\r\n1+1\n");
  std::string output;
  ASSERT_EQ(qortest::RunCommand(qortest::StageDir() + "/bin/qorcalc < " + input, &output), 0);
  EXPECT_EQ(output, "text\t\"a\\nb\"\nreal\t2\n");
}

}  // namespace
