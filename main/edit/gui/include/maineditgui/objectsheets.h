// The sheets of the drawing-edit commands that change blocks, attributes,
// external references, entities and text styles, and the user-defined
// commands' dialog. Each edits its record's copy and hands it back whole on
// OK.
#pragma once

#include "mainedit/editcommands.h"
#include "mainedit/usercommands.h"

class wxWindow;

int AttribModifySheetWindow(CEditSheet<CAttribModifyParams>& sheet, wxWindow* parent = nullptr);
int BlockReplaceSheetWindow(CEditSheet<CBlockReplaceParams>& sheet, wxWindow* parent = nullptr);
int XrefSheetWindow(CEditSheet<CXrefParams>& sheet, wxWindow* parent = nullptr);
int EntitySheetWindow(CEditSheet<CEntityParams>& sheet, wxWindow* parent = nullptr);
int StyleSheetWindow(CEditSheet<CStyleParams>& sheet, wxWindow* parent = nullptr);
int DefindCommandWindow(CDefindCommandDlg& dialog, wxWindow* parent = nullptr);
