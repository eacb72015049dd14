// What the file functions of the formula language read of a file. Paths are
// UTF-8 file names; both "/" and "\" separate folders. Text files are GBK
// unless they begin with a UTF-8 byte-order mark.
#pragma once

#include "afx/cstring.h"

namespace qorformula {

// The part after the last separator (the whole path when there is none).
CString PathFileName(const CString& path);
// The part up to and including the last separator (the whole path when
// there is none).
CString PathFolder(const CString& path);

// Seconds since 1970-01-01 UTC. The creation time is the birth time where
// the file system records it, else the time of the last status change.
struct FileTimes {
  long long created = 0;
  long long modified = 0;
  long long accessed = 0;
};
// False when the file is not found.
bool ReadFileTimes(const CString& path, FileTimes& times);

// Only regular files are opened (a device or a pipe could block or never
// end); -1 when the file cannot be opened.
long long FileSizeBytes(const CString& path);
long long CountFileLines(const CString& path);

enum class LineResult { Ok, CannotOpen, NoSuchLine, BadText, TooLong };
// Line `number` (1-based) without its line end. BadText: the line does not
// decode (description then names the file and the line); TooLong: the line
// holds more than maxBytes bytes.
LineResult ReadFileLine(const CString& path, long long number, size_t maxBytes, CString& line,
                        CString* description = nullptr);

}  // namespace qorformula
