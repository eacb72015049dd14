// The wizard's window: the framework's project page, the custom wizard's
// steps, the confirmation and Finish, which generates the project.
#pragma once

#include <string>
#include <vector>

#include "appwiz/customappwiz.h"

class wxWindow;

// Runs the registered custom wizard in its window (modal). Answers true when
// the project was generated; written: its files. firstPage: how many times
// Next is pressed before the window shows (0: the project page), for
// looking at a page directly.
bool RunAppWizDialog(CCustomAppWiz& wizard, wxWindow* parent, const CString& name, const CString& folder,
                     std::vector<std::string>& written, int firstPage = 0);
