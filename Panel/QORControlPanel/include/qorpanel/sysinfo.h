// What the information sheets show of this computer, read the Linux way:
// the system's name and version, the emulated bitness, the language, the
// host and login names, the account's rights, the installed products.
#pragma once

#include <string>
#include <vector>

#include "afx/cstring.h"

// The system's name (PRETTY_NAME of /etc/os-release, else uname's system
// and release); versionText gets "%d.%d.%d %s Build %d" from the kernel
// release. Both empty when nothing is known.
CString GetWindowsVersionName(CString& versionText);
// The same from the texts given (os-release's contents, uname's fields).
CString OsReleaseName(const std::string& osRelease, const std::string& sysname, const std::string& release);
CString KernelVersionText(const std::string& release);

// TRUE when the process runs as a 32-bit program on a 64-bit system.
BOOL IsWow64();

// The Windows language id of a locale name ("zh_CN.UTF-8" → 0x804); 0 for
// one the table does not hold.
unsigned LanguageIdOfLocale(const std::string& locale);
// The user's default language id (LC_ALL, LC_MESSAGES, LANG).
unsigned GetDefaultLanguageId();
// "简体中文" for 2052, else the id in hexadecimal.
CString LanguageText(unsigned id);

CString GetComputerNameText();
CString GetLoginNameText();
// flag: TRUE for root and for members of sudo, wheel or admin.
void IsUserAdministrator(const CString& account, BOOL& flag);

// One product of the maker installed on this computer (HKLM
// "Software\QOR工作室", 64-bit view): its name and its three rows.
struct CInstalledProduct {
  CString name;
  CString versionRow;
  CString locationRow;
  CString timeRow;
};
std::vector<CInstalledProduct> ReadInstalledProducts();
