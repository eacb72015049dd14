// The file-name filter rules of the option FiltrateRegulation: records
// "%d&%d&%s|" (enabled flag, rule number, characters) in list order. The
// rules skip files whose names (without extension) contain, begin with, end
// with or equal the characters when a folder is added to the list.
#pragma once

#include <vector>

#include "afx/cstring.h"

struct CFiltrateRule {
  BOOL m_bEnabled = TRUE;
  int m_nRule = 0;  // 0 contains, 1 begins with, 2 ends with, 3 equals
  CString m_strChars;
  bool operator==(const CFiltrateRule&) const = default;
};

inline constexpr int kFiltrateRuleCount = 4;

// The pattern the list shows: "*N*", "N*", "*N", "N"; "?" for a rule number
// outside 0 to 3 (such a record is shown and written back unchanged).
CString FiltrateRulePattern(int rule);
// The rule of a pattern; -1 for any other text.
int FiltrateRuleOfPattern(const CString& pattern);
// The entry of the rule dialog's list: "文件名称中包含指定字符；*N*" …
CString FiltrateRuleChoice(int rule);

// Records up to the first one that lacks either "&"; a text without "|"
// gives none. Flag and rule number are read as decimal integers.
std::vector<CFiltrateRule> ParseFiltrateRegulation(const CString& text);
CString FormatFiltrateRegulation(const std::vector<CFiltrateRule>& rules);

// Characters that would break the record they are stored in (a "|" ends the
// record early, and every record after it would be lost): the rule dialog
// refuses them with this message (caption "文件过滤"); empty when acceptable.
CString CheckFiltrateChars(const CString& chars);
