// The shell support the tests and the benchmarks share: a quoted word stays
// one word whatever it holds, a command's status and standard output come
// back, and pdfinfo's page count is read off a real PDF.
#include "testsupport/shell.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/testenv.h"

namespace {

TEST(Shell, AQuotedWordStaysOneWord) {
  for (const std::string word : {"", "plain", "two words", "it's", "'", "$HOME `id` \"x\" \\ ;|&", "图纸 \xD6\xD0"}) {
    std::string out;
    EXPECT_EQ(qorshell::Run("printf '%s|' " + qorshell::ShellQuoted(word), &out), 0);
    EXPECT_EQ(out, word + "|");
  }
}

TEST(Shell, RunAnswersTheStatusAndTheStandardOutputOnly) {
  std::string out = "stale";
  EXPECT_EQ(qorshell::Run("printf out; printf err >&2; exit 4", &out), 4);
  EXPECT_EQ(out, "out");
  EXPECT_EQ(qorshell::Run("kill -9 $$", &out), -1);  // did not exit
  EXPECT_EQ(out, "");
  EXPECT_EQ(qorshell::Run("true"), 0);
}

TEST(Shell, PdfPagesCountsWhatPdfinfoReads) {
  const std::string dir = qortest::MakeTempSubdir("pdf pages");
  const std::string pdf = dir + "/three 'pages'.pdf";
  qortest::RunOrFail("/usr/bin/python3 -c " +
                     qorshell::ShellQuoted("import sys, pypdf\n"
                                           "w = pypdf.PdfWriter()\n"
                                           "for _ in range(3): w.add_blank_page(200, 100)\n"
                                           "w.write(sys.argv[1])") +
                     " " + qorshell::ShellQuoted(pdf));
  EXPECT_EQ(qorshell::PdfPages(pdf), 3);
  EXPECT_EQ(qorshell::PdfPages(qortest::WriteFile(dir + "/not.pdf", "%PDF-1.4 nothing\n")), -1);
  EXPECT_EQ(qorshell::PdfPages(dir + "/missing.pdf"), -1);
}

}  // namespace
