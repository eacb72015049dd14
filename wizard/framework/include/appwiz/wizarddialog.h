// The wizard's window: the framework's project page, the custom wizard's
// steps, the confirmation and Finish, which generates the project.
#pragma once

#include <string>
#include <vector>

#include "appwiz/customappwiz.h"

class wxWindow;

// The controls of the framework's own pages.
enum { IDC_PROJECT_NAME = 0x7001, IDC_PROJECT_FOLDER, IDC_PROJECT_BROWSE, IDC_CONFIRM_TEXT };

// Runs the registered custom wizard in its window (modal). Answers true when
// the project was generated; written: its files. firstPage: how many times
// Next is pressed before the window shows (0: the project page), for
// looking at a page directly.
bool RunAppWizDialog(CCustomAppWiz& wizard, wxWindow* parent, const CString& name, const CString& folder,
                     std::vector<std::string>& written, int firstPage = 0);
