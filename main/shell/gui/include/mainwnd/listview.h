// The list of drawings: a virtual report list over the file list (name,
// folder, result, a coloured state dot), the owner of the connection to
// the drawing editor, the receiver of every batch run's row states and
// results, and the handler of the list commands and the batch commands.
#pragma once

#include <wx/dnd.h>
#include <wx/listctrl.h>

#include <vector>

#include "afx/cstring.h"
#include "maincore/filelistview.h"
#include "mainshell/autocadconnection.h"
#include "mainshell/filerows.h"
#include "mainshell/listfile.h"
#include "mainshell/listsettings.h"

class CMainFrame;

class CPlenar2010View : public wxListCtrl, public IFileListView {
 public:
  // The view's construction: registers the busy filter and starts or
  // attaches the drawing editor, then reads the list settings.
  explicit CPlenar2010View(CPlatformChoice& choice);
  ~CPlenar2010View() override;

  // Creates the window with its columns (the frame calls it).
  BOOL Create(wxWindow* parent, CMainFrame* frame);
  // The first update: the frame learns its view; the workspace's first
  // list is opened.
  void OnInitialUpdate();

  // IFileListView: WM_FILE_STATE and WM_FILE_RESULT.
  void OnFileState(int row, int state) override;
  void OnFileResult(int row, const CString& text) override;
  void OnEntriesChanged() override;
  void OnEntriesMoved(const std::vector<int>& order) override;

  // Commands of the view; FALSE for an id it does not handle.
  BOOL OnCommand(int id);
  // A key of the list (Delete, Ctrl+A, Ctrl+M, Ctrl+Up, Ctrl+Down, F7);
  // FALSE when the list handles it itself.
  BOOL OnKey(int key, bool ctrl);

  // "第一步…", "第二步…" for an empty text, "第三步：批处理完成，…" otherwise.
  void ShowStepHint(const CString& summary);
  void NewList();
  BOOL QueryQuit();
  BOOL AllRowsHaveResult() const { return m_rows.AllRowsHaveResult(); }
  void ApplyListStyle();
  void FitColumns();
  int CountSelected() const;
  std::vector<int> GetSelectedRows() const;
  void SelectRows(const std::vector<int>& rows, bool only);
  // Selects every row that passes the conditions; the others keep their
  // selection.
  void SelectMatching(const CFindConditions& conditions);

  // List files.
  BOOL WriteListFile(const CString& path);
  BOOL ReadListFile(const CString& path, CString* error = nullptr);
  BOOL SaveList();
  BOOL SaveListAs();
  BOOL OpenList(const CString& path);

  // Adding: TRUE unless the user cancelled.
  BOOL AddFiles(const std::vector<CString>& paths);
  BOOL AddDroppedFiles(const std::vector<CString>& names);
  static void CollectFiles(const CString& folder, const CString& extension, BOOL withSubFolders,
                           std::vector<CString>& paths);
  void Sort(int key, BOOL descending);
  void OnColumnClick(int column);

  // The batch guards.
  BOOL CheckAttached();
  BOOL CheckEmptyList();
  BOOL ConfirmBackup(const CString& title);

  // The context menu at a point of the list (client coordinates).
  void ShowContextMenu(const wxPoint& point);
  // The row tooltip at a point of the list ("" for none).
  CString ToolTipAt(const wxPoint& point) const;

  // The pane texts of the status bar.
  CString FileCountText() const;
  CString SelectedText() const;
  CString ReleaseText() const;

  CAutoCADConnection& Connection() { return m_connection; }
  // The window of the rows (below the heading): it takes the keys, the
  // mouse and the drops.
  wxWindow* GetMainWindow() const;
  CFileRows m_rows;
  CDwgFileArray* m_pFileList = nullptr;  // the file list lent to the batch runs
  CMainFrame* m_pMainFrame = nullptr;
  CListViewSettings m_settings;
  BOOL m_bModified = FALSE;
  CString m_strListFile;
  CString m_strLastListFile;
  BOOL m_bCloseAutoCAD = FALSE;
  int m_nSortColumn = -1;
  BOOL m_bSortDescending = FALSE;

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  wxItemAttr* OnGetItemAttr(long item) const override;

 private:
  void RefreshRows();
  void Changed();  // the list's content or order changed
  void InsertEntries(int position, const std::vector<CDwgFileInfo>& entries);
  void AfterAdding();
  void RemoveSelected();
  void MoveSelection(bool up);
  void SetFlagOfSelected(int flag);
  void RenameSelected();
  void OpenSelectedInEditor();
  void OpenSelectedFolders();
  void OutputResults();
  void EditPlatformChoice();
  void AddFilesCommand();
  void AddFolderCommand();
  void PasteFiles();
  void ReadListCommand();
  void FindCommand();
  void SortCommand();
  void NewListCommand();
  void SaveCommand(BOOL saveAs);
  void RunBatchCommand(int id);
  int AskSubFolders();
  void ReportSkippedLines(const CString& path, const CListFileReadResult& read);
  void OnMouseMove(wxMouseEvent& event);

  CPlatformChoice& m_choice;
  CAutoCADConnection m_connection;
  mutable wxItemAttr m_attrNorm, m_attrOdd, m_attrEven;
  long m_nTipRow = -2;
  bool m_bSelectingRows = false;  // SelectRows is at work: one status update at its end
};
