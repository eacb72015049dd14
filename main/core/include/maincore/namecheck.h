// The checks of the naming dialog (CUITNameDlg) and the main view's own
// command profile, without windows.
#pragma once

#include <vector>

#include "afx/cstring.h"
#include "maincore/comcmdbase.h"

// Trims the name at both ends; empty, or equal (exactly, case-sensitive) to
// the name of another item than the one at ownIndex: FALSE after the
// message ("名称为空" or "名称重复"); else TRUE.
BOOL CheckInfoName(CString& name, const std::vector<CString>* items, int ownIndex);

// The main view's parameters: the command profile "SystemParam" under
// QORSoftProf (sort, find and column-width settings of the list).
class CViewParam : public CKWTComCmdBase {
 public:
  CViewParam() = default;
  ~CViewParam() override = default;
};
