// The gallery's entries: what each name opens, what it prints.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class wxWindow;

namespace qorgallery {

// Name and one line about it, in list order.
std::vector<std::pair<std::string, std::string>> Names();
bool Exists(const std::string& name);
// Opens the entry (modal windows return when closed) and answers what it
// printed: the results and choices of the windows.
std::string Run(const std::string& name);

// Windows of other parts of the program join the gallery from a source of
// the gallery program with
//   static const bool added = qorgallery::AddEntry("name", "about", [] { … });
// run answers what the entry printed. Answers true.
bool AddEntry(const std::string& name, const std::string& what, std::function<std::string()> run);

// Installs the window seams (message boxes, file dialogs, balloon) and the
// display preview.
void InstallWindowSeams();
// Windows to capture besides the top-level ones (popups, tips).
std::vector<wxWindow*> ExtraWindows();
// Called in a screenshot run once the entry's modal window is shown,
// before the capture (an entry may open its popup or tip then).
void WhenShown();
// Captures now (entries without a modal window call it).
void SetCaptureFunction(std::function<void()> capture);
bool IsCapturing();
void CaptureNow();

}  // namespace qorgallery
