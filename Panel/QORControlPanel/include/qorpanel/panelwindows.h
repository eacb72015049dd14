// The control panel's windows: the main dialog with its command list (the
// built-in commands and those of the panel plug-ins), the about box and the
// two information sheets.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/dialog.h>

#include <vector>

#include "afx/cstring.h"
#include "qcpl.h"

class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

// One listed command.
struct CPanelExecute {
  void* library = nullptr;  // the plug-in that supplied it; null for a built-in one
  QCPL_ExecuteCommandProc executor = nullptr;
  int index = 0;
  CString name;
  CString description;
};

// The built-in commands 0 to 2, with the plug-ins' contract.
BOOL GetBuiltinCommandName(int index, CString* name, CString* description, const wxIcon** icon);
int ExecuteBuiltinCommand(int index, wxWindow* parent);

// The maker's web site (the build setting QOR_WEBSITE_URL; empty: none).
CString GetWebsiteUrl();

class CQORControlPanelDlg : public wxDialog {
 public:
  // pluginFolder: where the panel plug-ins are looked for (the program's
  // own folder).
  CQORControlPanelDlg(const CString& pluginFolder, wxWindow* parent = nullptr);
  ~CQORControlPanelDlg() override;

  // Builds the window's controls and fills the list.
  BOOL OnInitDialog();
  void AddBuiltinCommands();
  void LoadPanelPlugins();
  BOOL LoadPanelPlugin(const CString& fileName);
  void OnClickCommandList();
  void OnDblclkCommandList();
  void OnSysCommand(int id);

  static constexpr int kListId = 1000;
  static constexpr int kDescriptionId = 1003;
  static constexpr int kAboutId = 1025;

  wxListCtrl* GetList() const { return m_pList; }
  const std::vector<CPanelExecute>& Records() const { return m_records; }
  size_t LibraryCount() const { return m_libraries.size(); }
  CString GetDescription() const;

 private:
  // Adds one command: its picture, the record, the list item at position 0.
  void AddCommand(void* library, QCPL_ExecuteCommandProc executor, int index, const CString& name,
                  const CString& description, const wxBitmapBundle& icon);
  void OnContextMenu();

  CString m_strPluginFolder;
  wxListCtrl* m_pList = nullptr;
  wxStaticText* m_pDescription = nullptr;
  std::vector<wxBitmapBundle> m_images;
  std::vector<void*> m_libraries;
  std::vector<CPanelExecute> m_records;
};

// The about box (dialog 100).
class CAboutDlg : public wxDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
};

// The sheets of the built-in commands 0 and 1; both answer 1.
int ShowSystemInfoSheet(wxWindow* parent);
int ShowCreditsSheet(wxWindow* parent);
