// The module's debug log: a plain-text trace in KVTDebug.txt in the user's
// temporary folder, written while the control option CmdDebug is set. One
// log is open at a time and any code of the module may append a line to it;
// while it is closed, writing costs nothing.
//
// The file is GBK text with CR LF line ends. Every line is flushed as it is
// written, so a log still open when the module is unloaded loses nothing.
// Each line: as many TABs as its indent, the local time as "%d:%d:%d  "
// (no leading zeros, two blanks), then the text.
#pragma once

#include "afx/cstring.h"

// Reads CmdDebug; when it is 0 does nothing else and answers 1. Otherwise
// opens the log (newFile: created or truncated; else appended to) and writes
// its header naming the command; answers 0 when the file cannot be opened.
// A log still open is closed first.
int OpenDebugLog(int newFile, const CString& commandName);
// Appends one line when the log is open. Answers 1.
int WriteDebugLog(const CString& text, int indent);
// Closes an open log and, with show set, shows it. Nothing on a closed log.
// Answers 1.
int CloseDebugLog(int show);
// Opens the log with the desktop's default program when the last
// OpenDebugLog found CmdDebug set and a desktop is there. Answers 1.
int ShowDebugLog();
// The temporary folder followed by "KVTDebug.txt"; empty while the temporary
// folder is refused.
CString GetDebugLogPath();
bool IsDebugLogOpen();

namespace kvt {
// Replaces how ShowDebugLog opens a file (tests); nullptr restores the
// desktop's default program. Answers the previous one.
using DebugLogViewer = bool (*)(const CString& path);
DebugLogViewer SetDebugLogViewer(DebugLogViewer viewer);
}  // namespace kvt
