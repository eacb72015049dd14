// The command-line conversion of a list file ("plenar LIST PR" or "PA"):
// every line's path rewritten relative to the list file's folder or
// absolute, with the same line syntax as the list view writes.
#pragma once

#include "afx/cstring.h"

// Rewrites the list file: each entry keeps its flag, lines that give no
// usable path and empty lines stay as they were, the file keeps its
// encoding and is replaced atomically. FALSE (with the reason) when it
// cannot be read or written; the file is then unchanged.
BOOL ConvertListFile(const CString& path, BOOL relative, CString* error = nullptr);
