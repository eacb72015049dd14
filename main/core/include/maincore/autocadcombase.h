// The base of every batch command: the drawing editor's application and
// documents, the file list and the list view, and the steps every run
// strings together (start line, open under the watchdog, pre- and
// post-commands, the loop over the list), plus the plot queries.
//
// Automation calls throw the dispatch exceptions of platform/com. The run
// loop (RunBatchFiles) catches them per drawing: the drawing is marked
// failed with the error and closed when it was open, and the run goes on;
// when the editor then no longer answers, the run ends and the remaining
// rows say why.
#pragma once

#include <functional>

#include "afx/cstring.h"
#include "com/afxdisp.h"
#include "maincore/automationids.h"
#include "maincore/comcmdbase.h"
#include "maincore/filelistview.h"
#include "mainshell/dwgfileinfo.h"

// The liveness probe: the object answers GetTypeInfoCount with a count other
// than 0 (a failed call counts as 0).
BOOL IsDispatchAlive(const COleDispatchDriver& driver);

// The text of an automation error, for a row's result and the report.
CString DescribeAutomationError(const std::exception& error);

// One drawing of a run, as the command's own step sees it.
struct CBatchDrawing {
  int m_nIndex = 0;
  CString m_strPath;
  COleDispatchDriver* m_pDocument = nullptr;  // the open drawing
  // What the step leaves: the row's state and result, an extra report line,
  // and whether the drawing is saved when it is closed.
  BOOL m_bSucceeded = TRUE;
  CString m_strResult;
  CString m_strExtra;
  BOOL m_bHasExtra = FALSE;
  BOOL m_bSave = FALSE;
  // Saved under its own name (document Save) before it is closed, which
  // then closes it unsaved; a refused save raises as any failed call.
  BOOL m_bSaveBeforeClose = FALSE;
  // The run ends after this drawing, as after the last one.
  BOOL m_bEndRun = FALSE;
  // The step could not work on the drawing (an input of its command was
  // missing): no post-commands, closed unsaved, its row shows its state and
  // result, and the report gets no result line for it.
  BOOL m_bGivenUp = FALSE;
};

// Counts of a run, for the command's summary.
struct CBatchRunTally {
  int m_nFiles = 0;      // entries in the list
  int m_nStarted = 0;    // drawings the loop reached
  int m_nDone = 0;       // finished as succeeded
  int m_nFailed = 0;     // failed, not found or not opened
  BOOL m_bCancelled = FALSE;
  BOOL m_bEditorLost = FALSE;  // the run ended because the editor stopped answering
};

struct CBatchRunSettings {
  CString m_strTitle;             // the command's title: the start line
  CString m_strProgressCaption;   // empty: the title followed by the version text
  BOOL m_bSavesDrawings = TRUE;   // a command that saves refuses lists with DXF files
  int m_nReadOnly = 0;            // read-only flag of the open
  CString m_strNotFound = L"找不到文件";
  CString m_strOpenFailed = L"打不开文件";
  // Each list entry before BeginFile, missing files too (the values the
  // command hands the plug-in for this drawing, a counting pass, the end of
  // a file group); a failed automation call there fails the entry's row.
  std::function<void(int index, const CString& path)> m_beforeFile;
  // After a drawing's close, before its row and report are sent (the step
  // may still change its result).
  std::function<void(CBatchDrawing&)> m_afterClose;
  // After the loop, also after a cancel, before the summary.
  std::function<void()> m_afterLoop;
  // The command's summary line (EndCommand); the default counts the files.
  std::function<CString(const CBatchRunTally&)> m_makeSummary;
};

// The result of a drawing that the editor opened read-only.
inline constexpr const wchar_t* kReadOnlyResult = L"文件无法保存，请检查文件是否打开或只读";
// The rows left and the summary's end when the editor stopped answering.
inline constexpr const wchar_t* kEditorLost = L"AutoCAD已经退出或没有响应，批量处理中止";

class CAutoCADComBase : public CKWTComCmdBase {
 public:
  CAutoCADComBase();
  ~CAutoCADComBase() override;

  // Keeps the view's application driver and gets its documents. FALSE when
  // the editor does not answer (the documents stay empty).
  BOOL AttachApplication(COleDispatchDriver* application);
  void SetFileList(CDwgFileArray* files) { m_pFileList = files; }
  void SetView(IFileListView* view) { m_pView = view; }

  // The format test and the start line; FALSE when the run must not start.
  // A command that saves drawings refuses a list with DXF files, unless the
  // test switch below is on.
  virtual BOOL StartCommand(BOOL savesDrawings, const CString& title);
  BOOL HasDxfFiles() const;

  // The one switch with which tests run DXF lists through the commands that
  // save drawings: on, process-wide, while an object of this class lives.
  // Only test code makes one; no option or variable reaches it.
  class CScopedDxfTestSwitch {
   public:
    CScopedDxfTestSwitch();
    ~CScopedDxfTestSwitch();
    CScopedDxfTestSwitch(const CScopedDxfTestSwitch&) = delete;
    CScopedDxfTestSwitch& operator=(const CScopedDxfTestSwitch&) = delete;

   private:
    bool m_bPrevious;
  };

  // Opens a drawing under the watchdog (run stage 2 during the call).
  // TRUE when the editor returned a document; it is attached to document
  // when one is given.
  BOOL OpenDrawing(const CString& path, int readOnly, COleDispatchDriver* document);
  // The view's open command: writable, the document not kept. Never throws.
  BOOL TryOpenDrawing(const CString& path);
  BOOL RunPreCommands(COleDispatchDriver& document);
  BOOL RunPostCommands(COleDispatchDriver& document);
  int FindFileGroup(int n) const;
  int CountGroupFrames(int first, int count, const CString& countCommand, int& layouts);
  // Closes a drawing with or without saving (document method 58).
  static void CloseDrawing(COleDispatchDriver& document, BOOL save, const CString& path);
  // Sends a command line (document method 63).
  static void SendCommand(COleDispatchDriver& document, const CString& commandLine);
  // The open drawing's ReadOnly (document property 38).
  static BOOL IsDocumentReadOnly(COleDispatchDriver& document);
  // The read-only test of the commands that save: a read-only drawing
  // fails with kReadOnlyResult and is closed unsaved. TRUE when it was
  // read-only.
  static BOOL TestReadOnly(CBatchDrawing& drawing);

  // The run skeleton over the whole list: start line, progress window, rows
  // reset, then per drawing: the entry's hook, report, progress, cancel
  // test, missing file, open, pre-commands, step, post-commands, close, the
  // close hook, row state and result, report (a drawing the step gave up
  // gets neither post-commands nor its report line); then the hook after the loop
  // and the summary. FALSE when the run did not start (empty list, start
  // refused).
  BOOL RunBatchFiles(const CBatchRunSettings& settings, const std::function<void(CBatchDrawing&)>& step);

  // The editor answers (the liveness probe on the application).
  BOOL IsApplicationAlive() const;

  // The user's temporary folder with its trailing "/"; FALSE while it is
  // refused.
  static BOOL GetTempFolder(CString& folder);
  static BOOL EnsureFolder(const CString& folder);
  // CommandWorking := 1, the product key created when missing.
  static BOOL SetCommandWorking();
  static int GetCommandWorking();
  // The REG_SZ "AutoSaveDir" of an existing key under the current user (any
  // length); an empty value deletes it.
  static void SetAutoCADProfileValue(const CString& keyPath, const CString& value);

  BOOL GetPlotDeviceNames(CStringArray& names);
  BOOL GetPlotStyleTableNames(CStringArray& names);
  BOOL GetMediaNames(const CString& device, CStringArray* canonical, CStringArray& displayed);
  BOOL GetPageSetupNames(const CString& path, CStringArray& names);
  static int VariantToStringArray(CStringArray& names, const VARIANT& value);

  COleDispatchDriver* m_pAutoCADApp = nullptr;
  COleDispatchDriver m_AutoCADDocs;
  CDwgFileArray* m_pFileList = nullptr;
  IFileListView* m_pView = nullptr;
  CString m_strSummary;

 protected:
  // A failed automation call while the row's drawing was worked on: the row
  // fails with the error ("调用AutoCAD失败：%s") and its report line, and the
  // drawing is closed unsaved when it was open and the editor still
  // answers. FALSE when the editor no longer answers: the rows from the
  // next one on then say so, and the run must end.
  BOOL FailDrawingOnError(int row, const std::exception& error, COleDispatchDriver* openDocument,
                          const CString& path);

  void SendFileState(int row, int state) const;
  void SendFileResult(int row, const CString& text) const;
  // The first layout of an open (or a new) drawing, for the plot queries.
  BOOL GetFirstLayout(COleDispatchDriver& layout);
  // The list of names a method of the first layout answers.
  BOOL GetFirstLayoutNames(DISPID method, CStringArray& names);
};
