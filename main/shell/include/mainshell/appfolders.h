// The program's folders as the folder dialog opens them, and the command of
// the online updater.
#pragma once

#include "afx/cstring.h"

// What the folder dialog does with a choice: 0 the install folder, 1 the
// common folder, 2 the data folder, 3 the temporary folder. A folder that
// is found comes back in folder; otherwise message and caption say why, and
// stayOpen tells whether the dialog stays open (the install folder only).
struct COpenFolderAnswer {
  CString m_strFolder;
  CString m_strMessage;
  CString m_strCaption;
  BOOL m_bStayOpen = FALSE;
};
COpenFolderAnswer ResolveOpenFolder(int choice);

// The updater and its configuration file in the common folder. FALSE, with
// the message box's text and caption, when the common folder or the
// updater is missing.
BOOL PrepareUpdater(CString& program, CString& config, CString& message, CString& caption);
