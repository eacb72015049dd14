// Which drawings enter the list and how the user orders and finds them: the
// file-name filter of the add commands, and the sort, find and column
// settings the list view keeps in its own command profile ("SystemParam"
// under QORSoftProf) between runs of the program.
#pragma once

#include <vector>

#include "afx/cstring.h"
#include "mainshell/filerows.h"

// Removes the files whose title an enabled rule matches. Rules are records
// "%d&%d&%s|" (enabled, kind, keyword); kinds 0 contains, 1 starts with,
// 2 ends with, 3 equals, all without regard to letter case.
class CFileNameFiltrate {
 public:
  virtual ~CFileNameFiltrate() = default;

  void FiltrateFiles(std::vector<CString>& files, const CString& rules) const;
  // The records before each "|"; text after the last "|" is not a rule.
  static int SplitRules(std::vector<CString>& out, const CString& rules);
  // rule: kind, "&", keyword (which may hold "&" itself).
  static BOOL MatchRule(const CString& path, const CString& rule);
  // The path upper-cased, without ".DWG" or ".DXF" at its end and without
  // its folder.
  static CString GetFileTitleUpper(const CString& path);
};

// The list view's settings of the sort and find dialogs and of the column
// fitting, with their defaults.
struct CListViewSettings {
  int m_nSortFileType = 0;
  int m_nSortFileDes = 0;
  CFindConditions m_find;
  BOOL m_bAutoColWidth = TRUE;
  BOOL m_bColWidthScreen = TRUE;

  // Every value from the view's profile; a missing one keeps its default.
  void Load();
  // Every value back, the key created when missing.
  void Save() const;
};
