// The per-user folders every process agrees on. Each is private to the user
// (mode 0700, owned by the user, never a symbolic link), because exchange
// files with fixed names live there. A folder that cannot be made private is
// refused: the function answers an empty text, after one message on standard
// error that says how to fix it, and the caller does without the folder.
#pragma once

#include <string>

#include "afx/cstring.h"

namespace afx {

// The user's temporary folder with one trailing "/": $QOR_TEMP_DIR, else a
// private folder under $XDG_RUNTIME_DIR, else under the user's cache folder.
CString GetTempFolder();

// Sockets and running-object entries: $QOR_RUNTIME_DIR, else a short private
// folder of the user (socket paths must stay under 108 bytes). No trailing "/".
std::string GetRuntimeFolder();

// Where the registry store lives: $QOR_REGISTRY_DIR, else under
// $XDG_CONFIG_HOME (or ~/.config). No trailing "/".
std::string GetRegistryFolder();
// The same folder's name as the environment gives it now, neither made nor
// checked: what a connection to the store compares with the folder it opened.
std::string RegistryFolderName();

// The user's data folder ($XDG_DATA_HOME or ~/.local/share)/qor-batch, the
// counterpart of the common application-data folders. No trailing "/".
std::string GetDataFolder();

// Creates dir (and its parents) and makes sure it is a private folder of
// this user: a real directory, owned by us, mode 0700. Answers false, with a
// reason, when that cannot be ensured.
bool EnsurePrivateFolder(const std::string& dir, std::string* why = nullptr);

// The user's home folder: $HOME, else the password database's, else "/".
std::string GetHomeFolder();

// mkdir -p with mode 0755 for ordinary output folders.
bool EnsureFolder(const std::string& dir, std::string* why = nullptr);

}  // namespace afx
