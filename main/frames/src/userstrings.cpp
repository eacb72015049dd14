/*
 * Turns clipboard text or the lines of a text file into a list of trimmed strings with a count of
 * the blank ones, and writes such a list to a file in the temp folder. Both sources pass their
 * lines through Add, so trimming and the blank count agree.
 */
#include "mainframes/userstrings.h"

#include <algorithm>

#include "afx/folders.h"
#include "afx/textfile.h"

namespace {

void Add(CUserStrings& s, CString line) {
  line.Trim();
  if (line.IsEmpty()) ++s.m_nEmpty;
  s.m_strings.push_back(line);
}

}  // namespace

CString CUserStrings::PreviewLabel(bool clipboard) const {
  CString text;
  text.Format(L"文本预览（共有%d个，空文本%d个，预览前%d个）%s", static_cast<int>(m_strings.size()), m_nEmpty, Shown(),
              clipboard ? L"：" : L"");
  return text;
}

CUserStrings SplitUserStrings(const CString& text) {
  CUserStrings s;
  s.m_bLoaded = true;
  int start = 0;
  for (int at = text.Find(L'\n'); at >= 0; at = text.Find(L'\n', start)) {
    CString line = text.Mid(start, at - start);
    if (line.EndsWith(L"\r")) line.RemoveLast();
    Add(s, line);
    start = at + 1;
  }
  // A closing line end adds no string: "a\r\nb\r\n" leaves an empty rest and gives 2.
  const CString rest = text.Mid(start);
  if (!rest.IsEmpty()) Add(s, rest);
  return s;
}

bool ReadUserStringFile(const CString& path, CUserStrings& strings, CString* why) {
  CStringArray lines;
  if (!afx::ReadUserTextFileLines(path, lines, why)) return false;
  // Filled apart and assigned last, so a failed read leaves the caller's strings alone.
  CUserStrings s;
  s.m_bLoaded = true;
  for (int i = 0; i < lines.GetSize(); ++i) Add(s, lines[i]);
  strings = s;
  return true;
}

CString UserStringFilePath() {
  const CString folder = afx::GetTempFolder();
  return folder.IsEmpty() ? CString() : folder + L"KVTString.txt";
}

bool WriteUserStringFile(const CUserStrings& strings, CString* why) {
  const CString path = UserStringFilePath();
  if (path.IsEmpty()) return false;
  CStringArray lines;
  // The star makes a blank string a visible "*" line.
  for (const CString& s : strings.m_strings) lines.Add(s + L"*");
  // A GBK failure is not reported, since UTF-8 is tried next.
  if (afx::WriteTextFileLines(path, lines, afx::TextEncoding::Gbk, nullptr)) return true;
  return afx::WriteTextFileLines(path, lines, afx::TextEncoding::Utf8Bom, why);
}
