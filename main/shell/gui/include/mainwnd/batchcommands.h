// The batch commands of the ribbon: which command class runs for which
// ribbon id, and whether its handler asks the backup question. The table
// is in batchcommands.cpp; a command is added there with one line.
#pragma once

#include <functional>

#include "afx/cstring.h"
#include "maincore/autocadcombase.h"

class CPlenar2010View;

// Builds the command object on the stack, links it to the view's file
// list, the editor and the view, runs it, and answers its summary.
using BatchCommandRunner = std::function<CString(CPlenar2010View& view)>;

struct CBatchCommandEntry {
  int m_nId;
  const wchar_t* m_pszBackupTitle;  // the title of the backup question; nullptr: none
  BatchCommandRunner m_run;         // empty while the command class is not built
  // Runs in the drawing editor (the attachment guard first); the renaming
  // commands work on the files alone and need only a list.
  bool m_bNeedsEditor = true;
};

// The entry of a ribbon id, or null when the id is no batch command.
const CBatchCommandEntry* FindBatchCommand(int id);

// The handler shape of every command class: constructed with its
// parameters read, linked, run once, destroyed; its summary answered.
template <class Command>
CString RunBatchCommand(CPlenar2010View& view);

// Puts a runner under a ribbon id for the life of the process (the window
// tests run the core's end-to-end command this way).
void OverrideBatchCommand(int id, const wchar_t* backupTitle, BatchCommandRunner run);

// The message of a command that is not built yet.
CString NotProvidedMessage(int id);

// ---------------------------------------------------------------------------
#include "mainwnd/listview.h"

template <class Command>
CString RunBatchCommand(CPlenar2010View& view) {
  Command command;
  command.SetFileList(view.m_pFileList);
  // The commands that rename files leave the editor alone (it may not run).
  if constexpr (!requires { requires Command::kWorksWithoutEditor; })
    command.AttachApplication(&view.Connection().m_AutoCADApp);
  command.SetView(&view);
  command.RunBatch();
  return command.m_strSummary;
}
