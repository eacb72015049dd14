// Writes the tips of the day (a text file, one tip a line, "#" comments)
// into Tip.dat, the archive the tip dialog reads.
#include <cstdio>
#include <vector>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/process.h"
#include "afx/textfile.h"
#include "mainshell/tipfile.h"

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  constexpr const char* kUsage = "usage: qormaketips TIPS.txt Tip.dat\nWrites the tips of TIPS.txt (UTF-8, one a line) as Tip.dat.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  if (argc != 3) return afx::UsageError("qormaketips", "two files are needed", kUsage);
  CStringArray lines;
  CString error;
  if (!afx::ReadUserTextFileLines(CString(afx::FileNameToText(argv[1])), lines, &error)) {
    std::fprintf(stderr, "qormaketips: %s\n", error.ToUtf8String().c_str());
    return 1;
  }
  std::vector<CString> tips;
  for (CString line : lines) {
    line.Trim();
    if (!line.IsEmpty() && !line.StartsWith(L"#")) tips.push_back(line);
  }
  if (!CTipFile::Write(CString(afx::FileNameToText(argv[2])), tips, &error)) {
    std::fprintf(stderr, "qormaketips: %s\n", error.ToUtf8String().c_str());
    return 1;
  }
  return 0;
}
