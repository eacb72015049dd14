// Registry helpers of the main program's tests: the values of a key as a
// sorted listing, and emptying a key between cases.
#pragma once

#include <map>
#include <string>

#include "afx/cstring.h"
#include "registry/winreg.h"

namespace qortest {

// HKCU "SOFTWARE\QOR工作室\QOR批量处理系统" and its two option keys.
inline const CString kProductKey = L"SOFTWARE\\QOR工作室\\QOR批量处理系统";
inline const CString kSystemParamKey = kProductKey + L"\\SystemParam";
inline const CString kControlParamKey = kProductKey + L"\\ControlParam";

// Every value of the key under HKCU (64-bit view): name -> "dword:N" or
// "sz:text"; empty when the key is missing.
std::map<CString, std::string> KeyValues(const CString& path);
// Deletes every value of the key (the key stays).
void ClearKeyValues(const CString& path);
// Deletes the product key and everything under it.
void ClearProductKey();

}  // namespace qortest
