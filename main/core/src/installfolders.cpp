#include "maincore/installfolders.h"

#include "afx/folders.h"

CString GetDefaultCommonFileFolder() { return CString(afx::GetDataFolder()) + L"/QorSoft Share"; }

CString GetDefaultCommonDataFolder() { return CString(afx::GetDataFolder()) + L"/QorSoft/KVTool"; }
