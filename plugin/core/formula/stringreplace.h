// Text templates: ordinary text with items in braces. {F}, {P} and {S} stand
// for three texts of the command (cut and changed in case by options before
// a ";"); any other item is a numeric expression over twelve counters, written
// as a number, a zero-padded number, a Roman or Chinese numeral or letters.
// "{{" is a literal "{". A template that is exactly the user-string marker is
// replaced by the next line of the user-string file KVTString.txt.
#pragma once

#include "afx/cstring.h"

class CStringReplace {
 public:
  CStringReplace() = default;
  virtual ~CStringReplace() = default;

  // Expands m_strTemplate into m_strOutput. FALSE on a syntax error, after a
  // message box (a "}" without "{" gives FALSE without one).
  BOOL DoReplace();
  // Sets the output to the user string that the selected counter picks;
  // FALSE, with the output "Error", when there is none.
  BOOL GetUserString();

  static constexpr const wchar_t* kUserStringMarker = L"[用户定义，确定后输入]";

  CString m_strTemplate;
  CString m_strOutput;
  CString m_strF;  // {F}: the drawing's file name without extension
  CString m_strP;  // {P}: the name of the drawing's folder
  CString m_strS;  // {S}: the text being replaced
  // The counters numeric items see as variables: pairs of a count (C) and
  // an index (I).
  int m_nFC = 20, m_nFI = 3, m_nRC = 70, m_nRI = 12, m_nIC = 7, m_nII = 2;
  int m_nLC = 3, m_nLI = 1, m_nNC = 2, m_nNI = 1, m_nAC = 100, m_nAI = 2;
  // Which counter picks the user string: 0 "RI", 1 "FI".
  int m_nUserStringSelector = 0;
  int m_nReserved1 = -1;
  // The style "D" (1 to 7) and parameter "L" (0 to 7) of a numeric item that
  // gives none or an invalid one.
  int m_nDefaultIndexStyle = -1;
  int m_nDefaultStyleParam = -1;
  int m_nReserved2 = -1;

 protected:
  // The value of one item's content; FALSE when it cannot be expanded.
  BOOL ExpandItem(const CString& content, CString& value) const;
  BOOL ExpandTextItem(const CString& key, const CString& options, CString& value) const;
  BOOL ExpandNumberItem(const CString& body, const CString& options, CString& value) const;
};
