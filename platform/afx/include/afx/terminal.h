// Messages for a terminal or a log. Whatever the process locale, what goes
// out is UTF-8; control characters (which could end a message's line early
// or act on the terminal) and bytes that are not UTF-8 are shown as \xNN,
// the bytes of a file name that is not UTF-8 too (see afx/filename.h).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace afx {

// Text shown as it should appear; line breaks are kept when asked.
std::string DisplayText(std::string_view utf8, bool keepLineBreaks = false);
std::string DisplayText(std::wstring_view text, bool keepLineBreaks = false);

// Writes a message as one line: shown as DisplayText does, and ending with
// exactly one line break.
void PrintLine(std::FILE* to, std::string_view utf8);
void PrintLine(std::FILE* to, std::wstring_view text);

}  // namespace afx
