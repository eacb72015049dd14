// The windows of the renaming commands on wxWidgets: "增加文件序号" with
// its live preview and "桥梁专业文件排序". Each edits a copy of its record
// and hands it back whole on OK.
#pragma once

#include "mainedit/renamecommands.h"

class wxWindow;

int EditFileNameWindow(CEditFileNameDlg& dialog, wxWindow* parent = nullptr);
int BridgeFileNameWindow(CBridgeFileNameEdit& dialog, wxWindow* parent = nullptr);

// Installs the windows as the edit commands' window seam.
void InstallEditWindows();
