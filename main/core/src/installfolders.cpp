#include "maincore/installfolders.h"

#include "afx/filename.h"
#include "afx/folders.h"

CString GetDefaultCommonFileFolder() { return CString(afx::FileNameToText(afx::GetDataFolder())) + L"/QorSoft Share"; }

CString GetDefaultCommonDataFolder() { return CString(afx::FileNameToText(afx::GetDataFolder())) + L"/QorSoft/KVTool"; }
