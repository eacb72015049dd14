// Three small commands of the module's core:
// - KVT_YXZDML (CBatRuncmd) runs a command line the user chose in the
//   drawing, after loading a program file when asked;
// - KVT_DZYHML (CBatDefcmd) loads a user's LISP file and runs the command
//   KXPLENAR that it defines;
// - KVT_WJYLBC (CBatView) zooms the drawing to its extents, so that the
//   main program saves it showing them.
// What they queue runs after the command has returned, in the order queued,
// before the main program's command call returns.
#pragma once

#include "afx/cstring.h"
#include "module/kwtcmdbase.h"

class CBatRuncmd : public CKWTCmdBase {
 public:
  CBatRuncmd();
  // 1 when a command line was queued, 0 for an empty command.
  int Execute();

 private:
  int m_nLoadFile = 0;
  CString m_strFileName;
  CString m_strCommand;
  // Read for the main program's sake, which decides by it whether it saves.
  int m_nSaveFile = 0;
};

class CBatDefcmd : public CKWTCmdBase {
 public:
  CBatDefcmd();
  // 1 when the file and the command were queued, 0 without a file.
  int Execute();

 private:
  CString m_strFileName;
};

class CBatView : public CKWTCmdBase {
 public:
  CBatView() = default;
  int Execute();
};
