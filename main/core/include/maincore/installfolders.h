// The folders of the installation: the per-machine values under
// HKEY_LOCAL_MACHINE "SOFTWARE\QOR工作室\QOR批量处理系统" that the
// registration step (qorsetup) writes, and the folders in the user's data
// folder that stand in for the common program-files and application-data
// folders when a value is missing.
#pragma once

#include "afx/cstring.h"
#include "settings/productkey.h"

// <data folder>/QorSoft Share
CString GetDefaultCommonFileFolder();
// <data folder>/QorSoft/KVTool
CString GetDefaultCommonDataFolder();
