// Running shell commands and reading their answers, for the tests and the
// benchmark programs alike (no test framework: the benchmarks link it too).
#pragma once

#include <string>

namespace qorshell {

// A word for /bin/sh, whatever characters it holds.
std::string ShellQuoted(const std::string& text);

// Runs a command through /bin/sh and answers its exit status: -1 when it
// could not be started or did not exit. output, when given, gets what it
// wrote to its standard output.
int Run(const std::string& command, std::string* output = nullptr);

// The pages of a PDF as pdfinfo counts them; -1 when pdfinfo cannot read it.
int PdfPages(const std::string& pdf);

}  // namespace qorshell
