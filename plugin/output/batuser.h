// KVT_YHDYML: the open drawing handed to a user's own editor extension. The
// profile names the user's library (FileName); its extension is the module
// of the same name with "X" before the module extension (MyCmd.dll:
// MYCMDX.arx), which must already be loaded in the editor. The command
// finds it among the loaded modules, calls its RMQ_OnCommandMessage with
// the command index and a CBatchCommandInfo of the drawing (and, when
// asked, its frames) and keeps the answer text and mark as its results.
#pragma once

#include "afx/module.h"
#include "batframebase.h"
#include "module/batchcommandinfo.h"

class CBatUser : public BatFrameBase {
 public:
  CBatUser();
  ~CBatUser() override;

  // TRUE when the extension was called; CmdInfo and CmdMark are written on
  // every way out.
  BOOL Execute();
  // FALSE when FileName is empty or CmdIndex negative; reads the frame
  // search from the library's own section.
  BOOL ReadParams();
  // The frames of every searched layout into the record; FALSE only when
  // the layout list cannot be built.
  BOOL CollectFrames();

  // The module name of a user library: its file name upper-cased, ".DLL",
  // ".EXE" or ".SO" removed, "X.arx" added; the folder stays as given.
  static CString ExtensionModuleName(const CString& fileName);
  // The profile section of the library's frame search: "<LIB>\<index>".
  static CString FrameSection(const CString& fileName, int cmdIndex);

  CBatchCommandInfo m_info;
  int m_nHasFrameInfo = 0;
  CString m_strFileName;
  int m_nCmdIndex = -1;
  HMODULE m_hModule = nullptr;
  RMQ_OnCommandMessageProc m_pCommand = nullptr;

 private:
  // Writes CmdInfo and CmdMark.
  void SaveResult(const CString& info, int mark);
};
