// What the pages of the drawing-edit sheets share: the page over its
// sheet's copy of the parameters, the condition lists (a position while
// shown, a code in the set), the colour and line-weight lists, check boxes
// that enable their rows, the sheet window that shows the pages over the
// copy, and a dialog over a record's copy.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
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

// A colour list with by layer and by block (mode 0), or without (mode 1).
inline CHeadColorCmb* ColorList(CLayoutBuilder& b, int id, int index, int mode = 0) {
  auto* color = new CHeadColorCmb(b.Parent(), id);
  color->InitColorList(index, mode);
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

// A check box that enables the controls after it: each of them only while
// the box is ticked and the page's switch allows.
template <typename Params>
struct CCondition {
  int check;
  int Params::*flag;
  std::vector<int> controls;
};
template <typename Params>
using CConditions = std::vector<CCondition<Params>>;

template <typename Params>
void EnableConditions(wxWindow* page, const Params& p, const CConditions<Params>& rows, bool allowed = true) {
  for (const CCondition<Params>& row : rows) {
    EnableItems(page, {row.check}, allowed);
    for (int id : row.controls)
      if (wxWindow* w = page->FindWindow(id)) w->Enable(allowed && p.*row.flag != 0);
  }
}

// Rows that start with these controls line up their second column.
inline void AlignFirstColumn(const std::vector<wxWindow*>& first) {
  int width = 0;
  for (wxWindow* w : first) width = std::max(width, w->GetBestSize().x);
  for (wxWindow* w : first) w->SetMinSize(wxSize(width, -1));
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

// A dialog over a copy of its record, handed back whole on OK.
template <typename Record>
class CRecordDialog : public CQORIconDialog {
 public:
  CRecordDialog(const Record& record, wxWindow* parent) : CQORIconDialog(Record::kTemplateId, parent), m_edit(record) {}
  Record m_edit;

 protected:
  void OnOK() override {
    if (!UpdateData(TRUE) || !m_edit.CheckOk()) return;
    EndDialog(IDOK);
  }
};

template <typename Window, typename Record>
int RunRecordDialog(Record& record, wxWindow* parent) {
  Window window(record, parent);
  const int result = window.DoModal();
  if (result == IDOK) record = window.m_edit;
  return result;
}

// The dialog's top sizer, its width in dialog units; then OK and Cancel
// below what was built.
inline CLayoutBuilder DialogBuilder(wxDialog* dialog, int widthDu) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  dialog->SetSizer(top);
  return CLayoutBuilder(dialog, top, DialogUnits(dialog, widthDu, 0).x);
}
inline void FinishDialog(wxDialog* dialog) {
  dialog->GetSizer()->Add(CreateOkCancel(dialog), 0, wxEXPAND | wxALL, dialog->FromDIP(6));
  dialog->GetSizer()->SetSizeHints(dialog);
}

}  // namespace editgui
