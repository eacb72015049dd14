#include "testsupport/shell.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace qorshell {

std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int Run(const std::string& command, std::string* output) {
  std::string out;
  int code = -1;
  if (FILE* p = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int status = pclose(p);
    if (status != -1 && WIFEXITED(status)) code = WEXITSTATUS(status);
  }
  if (output) *output = out;
  return code;
}

int PdfPages(const std::string& pdf) {
  std::string info;
  if (Run("pdfinfo " + ShellQuoted(pdf) + " 2>/dev/null", &info) != 0) return -1;
  std::istringstream lines(info);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
  return -1;
}

}  // namespace qorshell
