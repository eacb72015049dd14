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

}  // namespace plotgui
