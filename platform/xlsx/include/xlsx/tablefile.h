// Where a finished table goes: written under a temporary name in the user's
// temporary folder, then renamed, never over another file, into the table
// folder as "<title>_YYYYMMDD_HHMMSS.xlsx" ("_2", "_3" … when the name is
// taken). A table that cannot be written leaves no file behind.
#pragma once

#include <ctime>

#include "afx/cstring.h"
#include "xlsx/workbook.h"

namespace xlsx {

// $QOR_TABLE_DIR, else the user's documents folder.
CString TableFolder();

// savedPath receives the file's full path. False with the reason (which
// names the folder or file) when anything fails.
bool SaveTable(const Workbook& workbook, const CString& title, CString& savedPath, CString* why = nullptr);
// The same with the time the name gives.
bool SaveTable(const Workbook& workbook, const CString& title, std::time_t when, CString& savedPath,
               CString* why = nullptr);

}  // namespace xlsx
