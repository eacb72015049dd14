// The text replacement's rule table (文本内容替换 - 更多) and single rule
// (替换文本) as records, the clipboard table its 粘贴 takes, and the checks
// of the replacement pages' OK.
#pragma once

#include <vector>

#include "mainedit/editparams.h"
#include "mainedit/editwindows.h"

// A table copied from a spreadsheet: rows at CR LF, cells at tabs, a cell
// of white space only empty, every row padded to the longest.
struct CClipTable {
  std::vector<std::vector<CString>> m_rows;
  int Columns() const { return m_rows.empty() ? 0 : static_cast<int>(m_rows.front().size()); }
};
CClipTable ParseClipTable(const CString& text);

// One rule typed in: the old text may not be empty.
class CReplaceText : public CEditWindowRecord {
 public:
  static constexpr int kTemplateId = 312;
  CReplaceText() : CEditWindowRecord(kTemplateId) {}
  BOOL CheckOk() override;
  CString m_strOld, m_strNew;
};

// The rule table over a copy of the rules; rows are the rules in display
// order, a selection the rows' indexes in ascending order. Each operation
// shows the table's message when it cannot be done.
class CReplaceMore : public CEditWindowRecord {
 public:
  static constexpr int kTemplateId = 311;
  explicit CReplaceMore(const std::vector<CReplaceRule>& rules) : CEditWindowRecord(kTemplateId), m_rules(rules) {}

  // The one row 编辑 works on; -1 after the message for none or several.
  int RowToEdit(const std::vector<int>& selected) const;
  // 删除: after the question, the selected rows go; FALSE when nothing went.
  BOOL DeleteRows(const std::vector<int>& selected);
  // 上移 / 下移 of a consecutive block: the row next to it goes to its
  // other side; the selection follows the block. FALSE when nothing moved.
  BOOL MoveRows(std::vector<int>& selected, bool up);
  // 粘贴 of the clipboard's text: two columns, a row whose old text is
  // listed already skipped and counted; the rows added are enabled.
  void Paste(const CString& text);

  std::vector<CReplaceRule> m_rules;
};

// The checks of OK of the two pages, each with its message.
BOOL CheckReplacePairs(CReplaceParams& p);
BOOL CheckReplaceFilters(CReplaceParams& p);
