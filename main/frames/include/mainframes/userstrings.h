// The user string sequence of the two user-string dialogs: strings taken
// from the clipboard text or a text file, shown (the first 20) and counted,
// and written to "KVTString.txt" in the temporary folder, which the
// plug-in's symbol, combination and attribute modes read. The dialogs keep
// the strings in memory and write the file only on OK, so that Cancel, an
// empty clipboard or an unreadable file leave the file of an earlier run
// whole.
#pragma once

#include <vector>

#include "afx/cstring.h"

inline constexpr const wchar_t* kUserStringPlaceholder = L"[用户定义，确定后输入]";
inline constexpr int kUserStringsShown = 20;

struct CUserStrings {
  std::vector<CString> m_strings;  // trimmed, in source order
  int m_nEmpty = 0;
  bool m_bLoaded = false;          // a source was read
  int Shown() const { return std::min(static_cast<int>(m_strings.size()), kUserStringsShown); }
  // "文本预览（共有%d个，空文本%d个，预览前%d个）：" (clipboard, with the colon) or
  // without it (text file).
  CString PreviewLabel(bool clipboard) const;
};

// The clipboard's text cut into lines (a line ends at LF, a CR before it is
// dropped); a rest after the last line end counts when it is not empty.
CUserStrings SplitUserStrings(const CString& text);
// A text file the user chose: UTF-8 when valid, else GBK. FALSE with the
// reason when it cannot be read.
bool ReadUserStringFile(const CString& path, CUserStrings& strings, CString* why = nullptr);

// The file's path: the temporary folder + "KVTString.txt" (empty when the
// folder is refused).
CString UserStringFilePath();
// Each string with its "*" end mark, CR LF, GBK (UTF-8 with a byte-order
// mark when GBK cannot hold a string), atomically.
bool WriteUserStringFile(const CUserStrings& strings, CString* why = nullptr);
