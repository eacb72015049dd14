#include "mainplot/plotdialoglogic.h"

#include <algorithm>
#include <cmath>

#include "afx/crt.h"
#include "mainui/uiseams.h"

// ------------------------------------------------------ page-size rules

CString RuleColumnTitle(int column, int matchType) {
  static const wchar_t* const kTitles[] = {L"名称", nullptr, nullptr, L"纸张规格", L"方向", L"打印比例", L"打印偏移"};
  if (column == 1) return matchType == 1 ? L"长边尺寸" : L"横向尺寸";
  if (column == 2) return matchType == 1 ? L"短边尺寸" : L"竖向尺寸";
  return column >= 0 && column < 7 ? kTitles[column] : L"";
}

CString RuleRangeLabel(int measure, int matchType) {
  if (measure == 1) return matchType == 1 ? L"图框长边尺寸范围：" : L"图框横向尺寸范围：";
  return matchType == 1 ? L"图框短边尺寸范围：" : L"图框竖向尺寸范围：";
}

CString AnonymousRuleName(const CPageSizeRuleArray& rules, const CString& remembered, const CString& current) {
  if (!remembered.IsEmpty()) return remembered;
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    CString name;
    name.Format(L"*%c", letter);
    bool taken = false;
    for (int i = 0; i < rules.GetSize() && !taken; ++i) taken = rules[i].m_strName == name;
    if (!taken) return name;
  }
  return current;
}

BOOL MoveRules(CPageSizeRuleArray& rules, std::vector<int>& selected, bool up, CPlotCheck& message) {
  if (selected.empty()) {
    message = {L"当前没有选择规格规则，请先选择需要移动的规则！", L"没有选择规则"};
    return FALSE;
  }
  std::sort(selected.begin(), selected.end());
  for (size_t i = 1; i < selected.size(); ++i) {
    if (selected[i] != selected[i - 1] + 1) {
      message = {L"规格规则上下移操作时，只能连续选择规则！", L"规则选择不连续"};
      return FALSE;
    }
  }
  const int first = selected.front(), last = selected.back();
  const int n = static_cast<int>(selected.size());
  if (up) {
    if (first == 0) return TRUE;
    CPageSizeRuleItem above = rules[first - 1];
    rules.RemoveAt(first - 1);
    rules.InsertAt(first - 1 + n, above);
    for (int& row : selected) --row;
  } else {
    if (last >= rules.GetSize() - 1) return TRUE;
    CPageSizeRuleItem below = rules[last + 1];
    rules.RemoveAt(last + 1);
    rules.InsertAt(first, below);
    for (int& row : selected) ++row;
  }
  return TRUE;
}

int DeleteRules(CPageSizeRuleArray& rules, std::vector<int> selected) {
  if (selected.empty()) return rules.IsEmpty() ? -1 : 0;
  std::sort(selected.begin(), selected.end(), std::greater<int>());
  for (int row : selected)
    if (row >= 0 && row < rules.GetSize()) rules.RemoveAt(row);
  const int k = selected.back();
  if (k < rules.GetSize()) return k;
  return rules.IsEmpty() ? -1 : k - 1;
}

void TakeRowChecks(CPageSizeRuleArray& rules, const std::vector<bool>& checks) {
  for (int i = 0; i < rules.GetSize() && i < static_cast<int>(checks.size()); ++i) rules[i].m_nCheck = checks[i] ? 1 : 0;
}

CPlotCheck CheckSizeRule(CPageSizeRuleItem& rule, int matchType, int paperIndex, const CStringArray& papers,
                         const CStringArray& canonical, const CString& offsetX, const CString& offsetY) {
  if (rule.m_dSize1Max < rule.m_dSize1Min || rule.m_dSize2Max < rule.m_dSize2Min) {
    return {matchType == 0 ? L"图框“横向/竖向尺寸范围”最小值不能大于最大值" : L"图框“短边/长边尺寸范围”最小值不能大于最大值",
            L"尺寸错误"};
  }
  CPageSizeRuleItem r = rule;
  if (r.m_nPtPageSize) {
    if (paperIndex < 0 || paperIndex >= papers.GetSize()) {
      return {L"必须选择纸张规格，请在打印样式表中选择纸张规格", L"没有纸张"};
    }
    r.m_strPageSize = papers[paperIndex];
    if (paperIndex < canonical.GetSize()) r.m_strTrueSize = canonical[paperIndex];
  }
  if (r.m_nCenter == 0) {
    r.m_dOffsetX = _wtof(offsetX);
    r.m_dOffsetY = _wtof(offsetY);
  }
  if (!r.m_nPtPageSize && !r.m_nPtPlotScale && !r.m_nPtPlotOffset) {
    return {L"纸张规格、打印比例和打印偏移，至少需要指定一项！", L"设置错误"};
  }
  rule = r;
  return {};
}

// ------------------------------------------------ frame-selection dialogs

BOOL ConfirmLayoutFilter(int layoutType, const CString& layoutName) {
  if (layoutType != 0 || !layoutName.IsEmpty()) return TRUE;
  return qorui::MessageBox(L"按照当前过滤设置将没有符合条件的布局，是否需要继续？", L"确认继续",
                           MB_YESNO | MB_ICONQUESTION) == IDYES;
}

const std::vector<CString>& FrameSortEntries() {
  static const std::vector<CString> entries = {L"横向，左上→右下", L"横向，右上→左下", L"横向，左下→右上",
                                               L"横向，右下→左上", L"竖向，左上→右下", L"竖向，左下→右上",
                                               L"竖向，右上→左下", L"竖向，右下→左上"};
  return entries;
}

BOOL ConfirmFrameOffsets(int extendArea, int offsetRelative, double left, double right, double top, double bottom) {
  if (!extendArea) return TRUE;
  const double offsets[] = {left, right, top, bottom};
  const auto ask = [](const wchar_t* text, const wchar_t* caption) {
    return qorui::MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
  };
  if (std::any_of(std::begin(offsets), std::end(offsets), [](double v) { return v < 0; }) &&
      !ask(L"偏移值小于0，打印区域相对图框范围缩小，确定需要继续吗？", L"偏移值为负")) {
    return FALSE;
  }
  if (offsetRelative == 1 &&
      std::any_of(std::begin(offsets), std::end(offsets), [](double v) { return std::fabs(v) > 0.1; }) &&
      !ask(L"相对偏移值表示图框高度的倍数，部分偏移值设定大于0.1可能不正确，确定需要继续吗？", L"偏移值可能不对")) {
    return FALSE;
  }
  return TRUE;
}

const std::vector<CString>& ColorListEntries() {
  static const std::vector<CString> entries = [] {
    std::vector<CString> list = {L"随层", L"随块", L"红色", L"黄色", L"绿色", L"青色", L"蓝色", L"紫色", L"黑白"};
    for (int n = 8; n <= 255; ++n) {
      CString name;
      name.Format(L"颜色 %d", n);
      list.push_back(name);
    }
    return list;
  }();
  return entries;
}

void SelectAllOrNone(std::vector<bool>& checks) {
  const bool all = std::all_of(checks.begin(), checks.end(), [](bool c) { return c; });
  std::fill(checks.begin(), checks.end(), !all);
}

void InvertChecks(std::vector<bool>& checks) { checks.flip(); }

int FindLayerName(const CStringArray& names, const CString& name, int skip) {
  for (int i = 0; i < names.GetSize(); ++i)
    if (i != skip && names[i] == name) return i;
  return -1;
}

void TakeLayerChecks(const CStringArray& allLayers, const std::vector<bool>& checks, CStringArray& chosen) {
  chosen.RemoveAll();
  for (int i = 0; i < allLayers.GetSize() && i < static_cast<int>(checks.size()); ++i)
    if (checks[i]) chosen.Add(allLayers[i]);
}

void TakeColorChecks(const std::vector<bool>& checks, CArray<int, int>& colors) {
  colors.RemoveAll();
  for (int i = 0; i < static_cast<int>(checks.size()); ++i)
    if (checks[i]) colors.Add(i);
}
