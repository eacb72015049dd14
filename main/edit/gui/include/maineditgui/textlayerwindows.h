// The windows of the environment (创建绘图环境), layer (修改图层参数), text
// replacement (批量替换文本) and single-line text (修改单行文本) sheets, and
// their entry and rule dialogs. Each edits its record's copy and hands it
// back whole on OK.
#pragma once

#include "mainedit/editcommands.h"
#include "mainedit/environdialogs.h"
#include "mainedit/replacerules.h"

class wxWindow;

int EnvironSheetWindow(CEditSheet<CEnvironParams>& sheet, wxWindow* parent = nullptr);
int NewLayerWindow(CNewLayerDlg& dialog, wxWindow* parent = nullptr);
int NewStyleWindow(CNewStyleDlg& dialog, wxWindow* parent = nullptr);
int LayerSheetWindow(CEditSheet<CLayerParams>& sheet, wxWindow* parent = nullptr);
int ReplaceSheetWindow(CEditSheet<CReplaceParams>& sheet, wxWindow* parent = nullptr);
int ReplaceMoreWindow(CReplaceMore& table, wxWindow* parent = nullptr);
int ReplaceTextWindow(CReplaceText& rule, wxWindow* parent = nullptr);
int TextSheetWindow(CEditSheet<CTextParams>& sheet, wxWindow* parent = nullptr);
