// The message boxes of the formula language, the numeric evaluator and the
// templates: an information icon and an OK button, owned by a window (null:
// the application's main window). Each program routes them to its own window
// layer at start: the module to the editor's acedMessageBox, which never
// blocks while a command runs, the main program to its message-box seam.
// Until then a message goes to standard error.
#pragma once

#include "afx/cstring.h"

namespace qorformula {

using MessageHandler = void (*)(HWND owner, const CString& text, const CString& caption);

// Installs the handler (null: standard error); answers the one before.
MessageHandler SetMessageHandler(MessageHandler handler);
void ShowMessage(HWND owner, const CString& text, const CString& caption);

}  // namespace qorformula
