// Every value under a key of the registry store, recursively, as text:
// what the gallery prints after a dialog has written its values, and what
// tests compare. Values read as "dword:N" or "sz:text" (other types as
// "type T, N bytes").
#pragma once

#include <map>
#include <string>

#include "afx/cstring.h"
#include "registry/winreg.h"

// Key path relative to the root + "\" + value name -> value text; empty
// when the key is missing. The 64-bit view.
std::map<CString, std::string> RegistrySnapshot(HKEY root, const CString& path);

// Deletes the key with everything below it (64-bit view); TRUE when it is
// gone afterwards.
BOOL DeleteRegistryTree(HKEY root, const CString& path);

// The lines "name=value" of what differs from before to after ("-name"
// for a value that went).
std::string RegistryChanges(const std::map<CString, std::string>& before, const std::map<CString, std::string>& after);
