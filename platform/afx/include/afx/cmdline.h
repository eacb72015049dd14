// How every program of the project answers its command line: --help (or -h)
// prints the usage on standard output and ends with exit code 0; an option it
// does not know (or arguments it cannot use) prints what is wrong and the
// usage on standard error and ends with exit code 2.
#pragma once

#include <string>

namespace afx {

// True when the arguments ask for the usage: --help or -h before a "--".
bool AsksForHelp(int argc, char** argv);

// Prints the usage on standard output; answers 0, the exit code.
int ShowUsage(const char* usage);

// Prints "program: problem" and the usage on standard error; answers 2, the
// exit code.
int UsageError(const char* program, const std::string& problem, const char* usage);

// The one optional argument of a program that takes a count (the fallback
// when there is none). False when there are more arguments or it is not a
// positive integer.
bool OptionalCount(int argc, char** argv, long fallback, long& count);

}  // namespace afx
