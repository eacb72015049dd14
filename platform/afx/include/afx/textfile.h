// Text files as the system exchanges them: ANSI text in GBK with CR LF line
// ends, or UTF-8 when the file starts with a byte-order mark. A byte sequence
// that does not decode is reported with its line, never dropped.
#pragma once

#include <string>

#include "afx/cstring.h"

namespace afx {

enum class TextEncoding { Gbk, Utf8Bom };

// Reads all lines (ends CR LF or LF; a last line without an end counts).
// encoding receives what the file was written in.
bool ReadTextFileLines(const CString& path, CStringArray& lines, CString* error = nullptr,
                       TextEncoding* encoding = nullptr);

// The same reading, the whole text in UTF-8 with its line ends as they
// stand: for readers of large files that need no text object per line.
bool ReadTextFileUtf8(const CString& path, std::string& text, CString* error = nullptr,
                      TextEncoding* encoding = nullptr);

// Reads all lines of a file a user wrote (a script, a LISP file): UTF-8
// after a byte-order mark, UTF-8 without one when all of it is valid UTF-8,
// else GBK. Line ends CR LF or LF.
bool ReadUserTextFileLines(const CString& path, CStringArray& lines, CString* error = nullptr);

// Writes lines with CR LF ends, atomically. In GBK a character without a GBK
// form fails the write (the error names the line) and the file is untouched.
bool WriteTextFileLines(const CString& path, const CStringArray& lines, TextEncoding encoding = TextEncoding::Gbk,
                        CString* error = nullptr);

// Splits decoded bytes into lines; shared with readers of in-memory texts.
void SplitLines(const CString& text, CStringArray& lines);

}  // namespace afx
