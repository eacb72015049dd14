// The two dockable panes of the main window: the output pane with the
// report lines of every batch run, and the workspace pane with the list
// files of the workspace.
#pragma once

#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <map>

#include "afx/cstring.h"
#include "mainshell/workspace.h"

class CMainFrame;
class wxAuiToolBar;

// The list of report lines; multiple selection unless the option
// OutputWndSingleSelect was set when it was made.
class COutputList : public wxListBox {
 public:
  COutputList(wxWindow* parent, BOOL multiple);
  void AddReport(int code, const CString& text);
  BOOL IsMultiple() const { return m_bMultiple; }
  // The path of the selected report line (exactly one line with multiple
  // selection, the current line with single selection).
  BOOL GetSelectedPath(CString& path) const;
  // The lines to copy: the selected ones (multiple), or all (single).
  CString CopyText() const;
  // The context menu at a point (client coordinates).
  void ShowContextMenu(const wxPoint& point);
  BOOL OnListCommand(int id);

 private:
  BOOL m_bMultiple;
};

class COutputWnd : public wxPanel {
 public:
  explicit COutputWnd(wxWindow* parent);
  COutputList* List() const { return m_wndOutputList; }
  void AddReport(int code, const CString& text) { m_wndOutputList->AddReport(code, text); }

 private:
  COutputList* m_wndOutputList = nullptr;
};

// The workspace pane: a toolbar and a tree of one root and one item per
// list file of the workspace (the list open in the view marked).
class CWorkSpaceView : public wxPanel {
 public:
  CWorkSpaceView(wxWindow* parent, CMainFrame* frame);
  ~CWorkSpaceView() override;

  // The path of a list the view opened, created (empty) or saved.
  void OnWorkspaceList(const CString& path);
  CString GetFirstList() const { return m_model.m_strFirstList; }
  BOOL OnPaneCommand(int id);
  // The command the selected item allows (33007-33009 need a list item).
  BOOL IsListSelected() const;

  wxTreeCtrl* Tree() const { return m_tree; }
  const CWorkspaceModel& Model() const { return m_model; }
  // Opens a workspace file as the start-up does (FALSE: not read, nothing
  // changed).
  BOOL OpenWorkspaceFile(const CString& path);

 private:
  void Rebuild();
  int SelectedIndex() const;
  void OpenSelectedList();
  BOOL AskSaveWorkspace(BOOL withCancel);
  BOOL SaveWorkspaceAs();
  BOOL AskSaveList();
  void NewWorkspace();
  void OpenWorkspace();
  void AddLists();
  void ClearLists();
  void RemoveSelectedList();
  void ShowMenu(const wxPoint& point);
  void EnableListTools();

  CMainFrame* m_pFrame;
  CWorkspaceModel m_model;
  CString m_strUnreadWorkFile;  // the start's workspace file that could not be read
  wxTreeCtrl* m_tree = nullptr;
  wxAuiToolBar* m_toolbar = nullptr;
  std::map<int, int> m_toolCommands;  // tool id -> command id
};
