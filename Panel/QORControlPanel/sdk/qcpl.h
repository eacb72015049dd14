// The contract between the control panel (QORControlPanel) and a panel
// plug-in library (QORToolPanel.so, QORSelectPanel.so in the panel's own
// folder). A library exports these four functions with C linkage:
//
//   int  QCPL_GetExportVersion();   must exist; the panel never calls it
//   int  QCPL_GetCommandCount();    called once after loading
//   BOOL QCPL_GetCommandName(int index, CString* name, CString* description,
//                            const wxIcon** icon);
//        for index 0 to count - 1: assigns the command's name and
//        description into the panel's strings and points *icon at a 32 × 32
//        icon that the library keeps (null: the panel's own icon); FALSE
//        skips the index
//   int  QCPL_ExecuteCommand(int index, wxWindow* parent);
//        runs the command on a double-click; parent is the panel's dialog,
//        the parent of any window the command opens; the answer is ignored
//
// The strings are the panel's own objects, so a library must use the same
// shared wxWidgets (3.2, GTK) as the panel. The panel copies the icon and
// never destroys it; the library stays loaded until the panel's dialog
// goes. Build a library with -fPIC -shared -fno-gnu-unique.
#pragma once

#include "afx/cstring.h"

class wxIcon;
class wxWindow;

extern "C" {
using QCPL_GetExportVersionProc = int (*)();
using QCPL_GetCommandCountProc = int (*)();
using QCPL_GetCommandNameProc = BOOL (*)(int index, CString* name, CString* description, const wxIcon** icon);
using QCPL_ExecuteCommandProc = int (*)(int index, wxWindow* parent);
}
