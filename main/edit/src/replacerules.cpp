#include "mainedit/replacerules.h"

#include <algorithm>

#include "mainui/uiseams.h"

namespace {

BOOL Tell(const CString& text, const wchar_t* caption) {
  qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

bool OnlyWhiteSpace(const CString& cell) { return CString(cell).Trim().IsEmpty(); }

std::vector<CString> SplitCells(const CString& row) {
  std::vector<CString> cells;
  int start = 0;
  for (;;) {
    const int tab = row.Find(L'\t', start);
    CString cell = row.Mid(start, tab < 0 ? row.GetLength() - start : tab - start);
    cells.push_back(OnlyWhiteSpace(cell) ? CString() : cell);
    if (tab < 0) return cells;
    start = tab + 1;
  }
}

}  // namespace

CClipTable ParseClipTable(const CString& text) {
  CClipTable table;
  int start = 0;
  for (;;) {
    const int end = text.Find(L"\r\n", start);
    if (end < 0) break;
    table.m_rows.push_back(SplitCells(text.Mid(start, end - start)));
    start = end + 2;
  }
  if (start < text.GetLength()) table.m_rows.push_back(SplitCells(text.Mid(start)));
  size_t columns = 0;
  for (const auto& row : table.m_rows) columns = std::max(columns, row.size());
  for (auto& row : table.m_rows) row.resize(columns);
  return table;
}

BOOL CReplaceText::CheckOk() {
  if (m_strOld.IsEmpty()) return Tell(L"原始文本不能为空，请重新输入原始文本！", L"原始文本错误");
  return TRUE;
}

int CReplaceMore::RowToEdit(const std::vector<int>& selected) const {
  if (selected.empty()) return Tell(L"请先选择需要编辑的文本替换规则！", L"选择规则"), -1;
  if (selected.size() > 1) return Tell(L"每次只能选择一个文本替换规则！", L"选择规则"), -1;
  return selected.front();
}

BOOL CReplaceMore::DeleteRows(const std::vector<int>& selected) {
  if (selected.empty()) return Tell(L"请先选择需要删除的文本替换规则！", L"选择规则");
  if (qorui::MessageBox(L"确实需要删除所选文本替换规则吗？", L"确认删除", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return FALSE;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) m_rules.erase(m_rules.begin() + *it);
  return TRUE;
}

BOOL CReplaceMore::MoveRows(std::vector<int>& selected, bool up) {
  if (selected.empty()) return Tell(L"当前没有选择文本替换规则，请先选择需要移动的规则！", L"没有选择规则");
  const int first = selected.front(), last = selected.back();
  if (last - first + 1 != static_cast<int>(selected.size()))
    return Tell(L"文本替换规则上下移操作时，只能连续选择规则！", L"规则选择不连续");
  if (up ? first == 0 : last + 1 >= static_cast<int>(m_rules.size())) return FALSE;
  // The neighbour passes to the block's other side.
  if (up) std::rotate(m_rules.begin() + first - 1, m_rules.begin() + first, m_rules.begin() + last + 1);
  else std::rotate(m_rules.begin() + first, m_rules.begin() + last + 1, m_rules.begin() + last + 2);
  for (int& row : selected) row += up ? -1 : 1;
  return TRUE;
}

void CReplaceMore::Paste(const CString& text) {
  const CClipTable table = ParseClipTable(text);
  if (table.m_rows.empty()) return;
  if (table.Columns() != 2) {
    CString message;
    message.Format(L"剪贴板上数据为%d列，不是系统要求的2列，请重新复制后操作！", table.Columns());
    Tell(message, L"无法粘贴");
    return;
  }
  int skipped = 0;
  for (const auto& row : table.m_rows) {
    const bool listed = std::any_of(m_rules.rbegin(), m_rules.rend(),
                                    [&](const CReplaceRule& r) { return r.m_strOld == row[0]; });
    if (listed) {
      ++skipped;
      continue;
    }
    m_rules.push_back(CReplaceRule{row[0], row[1], 1});
  }
  if (skipped > 0) {
    CString message;
    message.Format(L"剪贴板上%d个数据因与列表中重复，被系统忽略！", skipped);
    Tell(message, L"粘贴过滤");
  }
}

BOOL CheckReplacePairs(CReplaceParams& p) {
  const struct {
    const CString& oldText;
    const CString& newText;
    const wchar_t* message;
    const wchar_t* caption;
  } pairs[] = {
      {p.m_strOSTR1, p.m_strNSTR1, L"替换文本1非空情况下查找文本1不能为空！", L"查找替换1组合错误"},
      {p.m_strOSTR2, p.m_strNSTR2, L"替换文本2非空情况下查找文本2不能为空！", L"查找替换2组合错误"},
      {p.m_strOSTR3, p.m_strNSTR3, L"替换文本3非空情况下查找文本3不能为空！", L"查找替换3组合错误"},
  };
  for (const auto& pair : pairs)
    if (!pair.newText.IsEmpty() && pair.oldText.IsEmpty()) return Tell(pair.message, pair.caption);
  return TRUE;
}

BOOL CheckReplaceFilters(CReplaceParams& p) {
  if (!p.m_nHASTEXT && !p.m_nHASMTEXT && !p.m_nHASDIMS && !p.m_nHASATTRIBUTE && !p.m_nHASDEFINE)
    return Tell(L"至少需要选择一个实体", L"没有实体类型");
  if (p.m_nModeSpace == 0 && !p.m_nBlock) return Tell(L"没有选择块中替换时必须选择一个空间", L"没有实体空间");
  return TRUE;
}
