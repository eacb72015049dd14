// The editor's window: the main frame with the drawing, the command-line
// history and the command line, and the event loop that serves automation
// calls while it runs.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <vector>

#include "host.h"

namespace editor {

// Runs the host with a window. False when no display can be used (nothing
// has been started then); otherwise true with the exit code in *rc. The
// toolkit gets the program's name alone: it would stop on a drawing name
// that is not UTF-8 with a message box, and has no options of its own here.
bool RunWindowed(const Host::Options& options, bool visible, const std::vector<wxString>& drawings, char* programName,
                 std::atomic<Host*>& hostSlot, int* rc);

}  // namespace editor
