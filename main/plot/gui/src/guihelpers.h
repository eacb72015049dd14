// Small helpers the new plot's windows share.
#pragma once

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/app.h>
#include <wx/window.h>

#include <initializer_list>

#include "afx/cstring.h"
#include "maingui/ddx.h"
#include "maingui/dialogbase.h"
#include "maingui/propertysheet.h"
#include "mainplotgui/plotdialogs.h"

namespace plotgui {

// The owner of the plot windows: the main window, when there is one.
inline wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// The builder of a page's controls, in the page's sizer (wrap: the page's
// WrapWidth).
inline CLayoutBuilder PageBuilder(CQORPropertyPage* page, int wrap) {
  return CLayoutBuilder(page->GetSafeWindow(), page->GetSafeWindow()->GetSizer(), wrap);
}

inline void EnableItems(wxWindow* parent, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (wxWindow* w = parent->FindWindow(id)) w->Enable(on);
}

inline void ShowItems(wxWindow* parent, std::initializer_list<int> ids, bool on) {
  for (int id : ids)
    if (wxWindow* w = parent->FindWindow(id)) w->Show(on);
}

// Calls f on a click of any of the ids (radio buttons, check boxes,
// buttons).
template <typename F>
void OnClicks(wxWindow* window, std::initializer_list<int> ids, F f) {
  for (int id : ids) {
    window->Bind(wxEVT_RADIOBUTTON, [f](wxCommandEvent&) { f(); }, id);
    window->Bind(wxEVT_CHECKBOX, [f](wxCommandEvent&) { f(); }, id);
    window->Bind(wxEVT_BUTTON, [f](wxCommandEvent&) { f(); }, id);
  }
}

// A new selection in a choice.
template <typename F>
void OnSelection(wxWindow* window, int id, F f) {
  window->Bind(wxEVT_CHOICE, [f](wxCommandEvent&) { f(); }, id);
}

// An editable combo box's text.
inline void DDX_ComboText(CDataExchange& dx, int id, CString& value) {
  auto* combo = dynamic_cast<wxComboBox*>(dx.PrepareCtrl(id));
  if (!combo) return;
  if (dx.m_bSaveAndValidate) value = combo->GetValue();
  else combo->SetValue(value);
}

inline wxChoice* ChoiceOf(wxWindow* window, int id) { return dynamic_cast<wxChoice*>(window->FindWindow(id)); }

inline wxArrayString Items(std::initializer_list<const wchar_t*> items) {
  wxArrayString list;
  for (const wchar_t* item : items) list.Add(item);
  return list;
}

// The new plot's "打印偏移" row (page and page-setup rule alike): the
// choice 自定义/居中 and the X, Y edits; the labels are 1094, 1093, 1092.
inline void OffsetRow(CLayoutBuilder& b, int choiceId, int xId, int yId) {
  b.BeginRow();
  b.Label(1094, L"打印偏移：");
  b.Choice(choiceId, Items({L"自定义", L"居中"}));
  b.Label(1093, L"X");
  b.Edit(xId, 6);
  b.Label(1092, L"Y");
  b.Edit(yId, 6);
  b.EndRow();
}

// "过滤规则" and "图框排序" of either plot's range page: the dialog edits the
// layout filter or the frame order of the parameters, OK takes it back.
template <class Params>
void EditLayoutFilter(wxWindow* parent, Params& p) {
  CLayoutNameDlg dlg(parent);
  dlg.m_nLayoutType = p.m_nLayoutType;
  dlg.m_strLayoutName = p.m_strLayoutName;
  dlg.m_nLayoutNameEuqal = p.m_nLayoutNameEuqal;
  dlg.m_nLayoutNameAlpha = p.m_nLayoutNameAlpha;
  if (dlg.DoModal() != IDOK) return;
  p.m_nLayoutType = dlg.m_nLayoutType;
  p.m_strLayoutName = dlg.m_strLayoutName;
  p.m_nLayoutNameEuqal = dlg.m_nLayoutNameEuqal;
  p.m_nLayoutNameAlpha = dlg.m_nLayoutNameAlpha;
}

template <class Params>
void EditFrameOrder(wxWindow* parent, Params& p) {
  CUIFrameSortDlg dlg(parent);
  dlg.m_nSortType = p.m_nFrameSortType;
  if (dlg.DoModal() == IDOK) p.m_nFrameSortType = dlg.m_nSortType;
}

// Shows a plot settings sheet with its pages; IDOK or IDCANCEL.
inline int ShowPlotSheet(const wxString& caption, int paramSetId, int paramSetVersion,
                         std::initializer_list<CQORPropertyPage*> pages) {
  CUIPropertySheet window(caption, MainWindow());
  window.m_nParamSetId = paramSetId;
  window.m_nParamSetVersion = paramSetVersion;
  for (CQORPropertyPage* page : pages) window.AddPage(page);
  return window.DoModal();
}

}  // namespace plotgui
