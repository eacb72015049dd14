// The data exchange between a dialog's controls and its members, in both
// directions, with the checks of integer edits: what every dialog and page
// of the main program does when it opens (members to controls), when the
// user leaves a page and when OK is pressed (controls to members, checked).
#pragma once

#include <initializer_list>
#include <vector>

#include "afx/cstring.h"

class wxWindow;

class CDataExchange {
 public:
  CDataExchange(wxWindow* window, BOOL saveAndValidate) : m_pDlgWnd(window), m_bSaveAndValidate(saveAndValidate) {}

  // The control of the id, remembered as the one a failed check returns to.
  wxWindow* PrepareCtrl(int id);
  // Ends the exchange: the focus goes back to the last control prepared
  // and the window stays as it is. Raises CDataExchange::Failure.
  [[noreturn]] void Fail();

  struct Failure {};

  wxWindow* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  wxWindow* m_pLastCtrl = nullptr;
};

// A check box: 0 or 1.
void DDX_Check(CDataExchange& dx, int id, int& value);
// A radio group: the position of the selected button among ids (0 for the
// first). A value outside the group shows the first button.
void DDX_Radio(CDataExchange& dx, std::initializer_list<int> ids, int& value);
// An edit box's text.
void DDX_Text(CDataExchange& dx, int id, CString& value);
// An edit box holding an integer: a text that is no integer shows
// "请输入一个整数！" and fails.
void DDX_Text(CDataExchange& dx, int id, int& value);
// An edit box or editable combo box holding a number (shown in its
// shortest exact form, read in the C locale whatever the language): a text
// that is no number shows "请输入一个数字！" and fails.
void DDX_Text(CDataExchange& dx, int id, double& value);
// After DDX_Text of an integer: out of min..max shows
// "请输入%d到%d之间的整数！" and fails.
void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max);
// The selected entry of a choice or list box (-1 none).
void DDX_CBIndex(CDataExchange& dx, int id, int& index);
