#pragma once
// Start of a program whose work is done in its windows.
#include <wx/app.h>

// Makes `app` the program's application object and runs its OnInit, then
// OnRun and OnExit, under the toolkit; the answer is OnRun's (1 when OnInit
// refuses). Without a display that can be opened it says so on the error
// output, naming `program`, and answers 1. (wxEntry reports that through a
// message box, which without a display aborts the program.)
int RunWindowProgram(const char* program, wxApp* app, int argc, char** argv);
