#include "afx/cmdline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace afx {

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  }
  return false;
}

bool OptionalCount(int argc, char** argv, long fallback, long& count) {
  if (argc > 2) return false;
  if (argc < 2) {
    count = fallback;
    return true;
  }
  char* end = nullptr;
  errno = 0;
  count = std::strtol(argv[1], &end, 10);
  return errno == 0 && end != argv[1] && *end == 0 && count > 0;
}

int ShowUsage(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}

int UsageError(const char* program, const std::string& problem, const char* usage) {
  std::fprintf(stderr, "%s: %s\n%s", program, problem.c_str(), usage);
  return 2;
}

}  // namespace afx
