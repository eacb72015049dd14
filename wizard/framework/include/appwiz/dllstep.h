// The framework's standard DLL step, which a custom wizard borrows with
// GetDialog(APWZDLG_DLLPROJOPTIONS): the kind of library (regular, or an
// extension library: "EXTDLL") and whether the sources get comments
// ("VERBOSE", on at the start). Libraries always use the shared wxWidgets
// of the program that loads them: a second, static copy in that process
// does not work, so it is not offered.
#pragma once

// The step's id and its controls' ids.
enum {
  IDD_DLLPROJOPTIONS = 0x7100,
  IDC_DLL_REGULAR = 0x7101,
  IDC_DLL_EXTENSION = 0x7102,
  IDC_DLL_COMMENTS = 0x7103,
};
