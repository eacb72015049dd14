// What the pages of the drawing-edit sheets share: the page over its
// sheet's copy of the parameters, the condition lists (a position while
// shown, a code in the set), the colour and line-weight lists, and the
// sheet window that shows the pages over the copy.
#pragma once

#include <wx/choice.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "guihelpers.h"
#include "maingui/controls.h"
#include "mainedit/editcommands.h"
#include "mainedit/editpages.h"
#include "mainframesgui/blockpage.h"

namespace editgui {

using namespace plotgui;

// A page of an edit command's sheet, over the sheet's copy.
template <typename Params>
class CEditSheetPage : public CBlockPage {
 public:
  CEditSheetPage(int templateId, const wxString& title, CEditSheet<Params>& sheet, CFramePageBlock* block)
      : CBlockPage(templateId, title, block), m_sheet(sheet) {}

 protected:
  // A page whose checks belong to OK alone: an export only takes the
  // controls, so it asks no question and refuses nothing.
  void ChecksOnOkOnly() {
    m_pBlock->m_saveCheck = [this] { return !GetSafeWindow() || UpdateData(TRUE); };
  }
  Params& P() { return m_sheet.m_params; }
  CEditSheet<Params>& m_sheet;
};

// A condition's list position while the page shows it, its code in the set
// and the settings file (texts: kind TRUE, numbers: FALSE).
inline void DDX_Condition(CDataExchange& dx, int id, int& code, BOOL texts) {
  int position = code;
  if (!dx.m_bSaveAndValidate) ConvertMatchOperator(position, texts, TRUE);
  DDX_CBIndex(dx, id, position);
  if (dx.m_bSaveAndValidate) {
    ConvertMatchOperator(position, texts, FALSE);
    code = position;
  }
}
inline void DDX_TextCondition(CDataExchange& dx, int id, int& code) { DDX_Condition(dx, id, code, TRUE); }
inline void DDX_NumberCondition(CDataExchange& dx, int id, int& code) { DDX_Condition(dx, id, code, FALSE); }

template <size_t N>
wxChoice* ConditionList(CLayoutBuilder& b, int id, const wchar_t* const (&names)[N]) {
  wxArrayString items;
  for (const wchar_t* name : names) items.Add(name);
  return b.Choice(id, items);
}
inline wxChoice* TextConditions(CLayoutBuilder& b, int id) { return ConditionList(b, id, kTextConditionNames); }
inline wxChoice* NumberConditions(CLayoutBuilder& b, int id) { return ConditionList(b, id, kNumberConditionNames); }

// Whether a number condition's position is one of the ranges, which take a
// start and an end instead of one value.
inline bool IsRangeCondition(wxWindow* page, int listId) {
  wxChoice* list = ChoiceOf(page, listId);
  return list && list->GetSelection() >= 7;
}

// A colour list with by layer and by block.
inline CHeadColorCmb* ColorList(CLayoutBuilder& b, int id, int index) {
  auto* color = new CHeadColorCmb(b.Parent(), id);
  color->InitColorList(index, 0);
  b.Add(color, 1);
  return color;
}
inline void DDX_Color(CDataExchange& dx, int id, int& index) {
  auto* color = dynamic_cast<CHeadColorCmb*>(dx.PrepareCtrl(id));
  if (!color) return;
  if (dx.m_bSaveAndValidate) index = color->GetColorIndex();
  else color->SetColorIndex(index);
}

inline CIuLineWeightCmb* LineWeightList(CLayoutBuilder& b, int id) {
  auto* weight = new CIuLineWeightCmb(b.Parent(), id);
  weight->InitLineWeights();
  b.Add(weight, 1);
  return weight;
}
inline void DDX_LineWeight(CDataExchange& dx, int id, int& value) {
  auto* weight = dynamic_cast<CIuLineWeightCmb*>(dx.PrepareCtrl(id));
  if (!weight) return;
  if (dx.m_bSaveAndValidate) value = weight->GetLineWeight();
  else weight->SetLineWeight(value);
}

// The sheet of an edit command over its record, with its pages in order:
// the pages edit the record's copy, which the record takes back whole on OK
// only.
template <typename... Pages, typename Params>
int ShowEditSheet(CEditSheet<Params>& record, wxWindow* parent) {
  CEditSheet<Params> sheet = record;
  CEditPages blocks = MakeEditPages(sheet.m_params);
  std::vector<std::unique_ptr<CQORPropertyPage>> pages;
  size_t next = 0;
  (pages.push_back(std::make_unique<Pages>(sheet, blocks.at(next++).get())), ...);
  CUIPropertySheet window(sheet.m_strCaption, parent);
  window.m_nParamSetId = sheet.GetTemplateId();
  window.m_nParamSetVersion = sheet.m_nVersion;
  for (auto& page : pages) window.AddPage(page.get());
  const int result = window.DoModal();
  if (result == IDOK) record.m_params = sheet.m_params;
  return result;
}

}  // namespace editgui
