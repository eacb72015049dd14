// The list file (".kwp"): one line per drawing, the flag in decimal, "*" and
// the path, relative to the list file's folder or absolute; a line without
// "*" is a path with flag 0. Text in GBK with CR LF line ends; a list holding
// a name that GBK cannot hold is written as UTF-8 with a byte-order mark,
// and a list that starts with one is read as UTF-8.
#pragma once

#include <vector>

#include "afx/textfile.h"
#include "mainshell/dwgfileinfo.h"

// A line of a list file that was not read, and why.
struct CListFileProblem {
  int m_nLine = 0;      // 1-based line number
  CString m_strText;    // the line as read (trimmed)
  CString m_strReason;  // why it was skipped
};

struct CListFileReadResult {
  afx::TextEncoding m_encoding = afx::TextEncoding::Gbk;
  std::vector<CListFileProblem> m_skipped;  // lines that gave no usable path
  CString m_strError;                       // why the file could not be read at all
};

// List files are named by the user or the command line; a relative name is
// taken from the working folder so that the list's own folder is known.
CString AbsoluteListPath(const CString& path);

// The line of one entry: relative to listFolder (GetPathFolder of the list
// file) or absolute.
CString FormatListLine(const CDwgFileInfo& entry, const CString& listFolder, BOOL bRelative);

// Reads one trimmed, non-empty line into entry. FALSE (with the reason) when
// it gives no usable path.
BOOL ParseListLine(const CString& line, const CString& listFolder, CDwgFileInfo& entry, CString* reason = nullptr);

// Writes the whole list (atomically). FALSE, with the reason, when the file
// cannot be written; the old file is then left as it was.
BOOL WriteListFile(const CString& path, const CDwgFileArray& files, BOOL bRelative, CString* error = nullptr);

// Appends the list file's entries to files. FALSE when the file cannot be
// read (missing, or bytes that do not decode: nothing is appended then, and
// the error names the line); skipped lines are listed in the result.
BOOL ReadListFile(const CString& path, CDwgFileArray& files, CListFileReadResult* result = nullptr);

// Where the list goes when the program closes with a changed list that the
// user does not save: "LastList.kwp" in the user's temporary folder; empty
// while that folder is refused.
CString GetLastListFilePath();
