// Test support around the stand-in drawing editor (fakeacad): installing it
// in the private registry store as an editor release, launching it as a
// running editor, and reading its call log.
#pragma once

#include <sys/types.h>

#include <string>

#include "com/oleauto.h"
#include "registry/winreg.h"

namespace fakeacad {

inline constexpr const wchar_t* kClsid = L"{1365A45F-0C8F-4806-A26A-6B22AD37EC66}";

// The fake editor's executable.
std::string BinaryPath();

// Makes <dir>/acad.exe (a link to the fake editor) and registers it as an
// installation of release in the given registry view, with the ProgIDs of
// the release table ("AutoCAD.Application" and progId) and the start command
// "<dir>/acad.exe /Automation".
void Install(const std::string& dir, const wchar_t* release = L"R21.0", const wchar_t* progId = L"AutoCAD.Application.21",
             REGSAM view = KEY_WOW64_64KEY, const wchar_t* product = L"ACAD-F001:804");

// The call log every fake editor of this test process appends to (set in
// the environment, so editors started through automation inherit it).
std::string LogPath();
std::string ReadLog();
void ClearLog();
// Lines of the log that start with prefix.
int CountLog(const std::string& prefix);

// Starts the fake editor as a user would; answers its process id once it is
// announced in the running object table (or -1).
pid_t Launch(const std::string& exe, int lifetimeSeconds = 60);
// Kills an editor this test launched and reaps it.
void Kill(pid_t pid);
// Waits until no editor is announced any more (or the timeout passes).
bool WaitUntilGone(int timeoutMs = 10000);
CLSID Clsid();

}  // namespace fakeacad
