// The window system's clipboard (wxWidgets) behind CQORClipboardData.
// Programs with a GUI call InstallWxClipboard once after their wxApp is
// initialised; link qor_clipboard_wx together with qor_core_main or
// qor_core_plugin. Without a running GUI (no display) every operation
// answers FALSE, as a clipboard that cannot be opened does.
#pragma once

namespace qorformula {
void InstallWxClipboard();
}
