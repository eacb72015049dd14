// The modules (shared objects) mapped into the process, found as the
// platform finds its loaded libraries: by file name, compared without regard
// to case, and never loaded by the lookup. A name with a folder ("/" or "\"
// separates) finds only a module in that folder (the same folder after
// symbolic links are resolved); a name without one finds the first module
// of that file name, in load order.
#pragma once

#include "afx/cstring.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using FARPROC = void (*)();

// The module of that name when it is loaded, else null. The handle stays
// valid while the module stays loaded; it holds no reference of its own.
HMODULE GetModuleHandle(const wchar_t* moduleName);
// The address of an exported symbol of a loaded module; null when the
// module or the symbol is missing.
FARPROC GetProcAddress(HMODULE module, const char* procName);

namespace afx {
// The file names of every module loaded now, in load order (the program
// itself has none and is left out).
CStringArray LoadedModulePaths();
}  // namespace afx
