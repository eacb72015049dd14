// The rules of the new plot's small dialogs as plain functions: the
// page-size rule list and the rule editor ("多规格尺寸", "尺寸规则"), and the
// frame-selection dialogs (layout filter, frame order, advanced search,
// colours and layers). The windows call them; tests run them alone.
#pragma once

#include <vector>

#include "afx/cstring.h"
#include "mainplot/newplotpages.h"
#include "profile/pagesizerule.h"

// ------------------------------------------------------ page-size rules

// Column titles and range labels by MatchType (1: long and short side, 0:
// horizontal and vertical extent).
CString RuleColumnTitle(int column, int matchType);
CString RuleRangeLabel(int measure, int matchType);

// The name a rule gets when it is switched to anonymous: the anonymous
// name it had when the editor opened, else the first of *A … *Z that no
// rule of the list bears; current when all 26 are taken.
CString AnonymousRuleName(const CPageSizeRuleArray& rules, const CString& remembered, const CString& current);

// Moves the selected rules (consecutive rows) one place up or down. FALSE
// with the message when nothing is selected or the selection is not
// consecutive; TRUE otherwise (also when the block is already at the end
// and nothing moves). selected receives the rows the block then holds.
BOOL MoveRules(CPageSizeRuleArray& rules, std::vector<int>& selected, bool up, CPlotCheck& message);

// Deletes the selected rules; answers the row to select afterwards (the
// lowest deleted index when a row is there now, else the one before it;
// -1 for an empty list).
int DeleteRules(CPageSizeRuleArray& rules, std::vector<int> selected);

// Each row's check box into its rule.
void TakeRowChecks(CPageSizeRuleArray& rules, const std::vector<bool>& checks);

// The rule editor's OK: the ranges, the paper (the entry selected in the
// paper list, -1 for none, with the canonical name at the same position),
// the offsets typed while not centred, and at least one setting. A failure
// names its message; the rule is then unchanged.
CPlotCheck CheckSizeRule(CPageSizeRuleItem& rule, int matchType, int paperIndex, const CStringArray& papers,
                         const CStringArray& canonical, const CString& offsetX, const CString& offsetY);

// ------------------------------------------------ frame-selection dialogs

// "布局过滤规则" OK: including layouts with no name asks whether to go on.
BOOL ConfirmLayoutFilter(int layoutType, const CString& layoutName);

// "图框排列顺序": the eight orders as the list shows them.
const std::vector<CString>& FrameSortEntries();

// "图框检索设置" OK: with the area extended, negative offsets and relative
// offsets above 0.1 each ask whether to go on.
BOOL ConfirmFrameOffsets(int extendArea, int offsetRelative, double left, double right, double top, double bottom);

// "颜色图层设置": the 257 colour entries ("随层", "随块", the seven named
// colours, "颜色 %d" for 8 to 255).
const std::vector<CString>& ColorListEntries();
// "全选": all checked → none, else all. "反选": every entry inverted.
void SelectAllOrNone(std::vector<bool>& checks);
void InvertChecks(std::vector<bool>& checks);
// The position of an entry that equals name exactly, skipping one
// position; -1 when none.
int FindLayerName(const CStringArray& names, const CString& name, int skip = -1);
// OK: the chosen layers (checked entries in list order) and colours
// (checked positions, ascending).
void TakeLayerChecks(const CStringArray& allLayers, const std::vector<bool>& checks, CStringArray& chosen);
void TakeColorChecks(const std::vector<bool>& checks, CArray<int, int>& colors);
