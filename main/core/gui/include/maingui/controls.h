// The small controls the pages of the batch commands share: the line-
// weight list, the folder edit that takes a dropped or pasted folder, the
// hyperlink, the folder chooser and the file dialog with the program icon.
#pragma once

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>

#include "afx/cstring.h"
#include "maincore/lineweight.h"
#include "mainui/uiseams.h"

// The drawing editor's line weights as a drop-down list (the values of
// CLineWeightList: by layer and by block survive without an entry).
class CIuLineWeightCmb : public wxChoice {
 public:
  CIuLineWeightCmb(wxWindow* parent, int id);
  // Fills the list from "默认" on; pages call it once.
  void InitLineWeights();
  void SetLineWeight(int value);
  int GetLineWeight() const { return m_list.GetLineWeight(); }

 private:
  CLineWeightList m_list;
};

// A folder path edit: one existing folder dropped on it, or pasted as a
// file from the clipboard (a file list of the desktop), becomes its text;
// several items, a file or a missing path change nothing. Ordinary text is
// pasted as text.
class CQORFilePathEdit : public wxTextCtrl {
 public:
  CQORFilePathEdit(wxWindow* parent, int id, const wxString& value = wxString());
  BOOL m_bAcceptDrops = TRUE;

  // What a drop or a pasted file list does with its paths; TRUE when taken.
  BOOL TakeDroppedPaths(const wxArrayString& paths);
  // A paste: a file list on the clipboard is taken as a drop; TRUE when
  // the clipboard held one (the paste is then done).
  BOOL PasteFileList();

  // The desktop clipboard's file-list forms: "text/uri-list" (one
  // file:// URI a line, "#" lines are comments) and
  // "x-special/gnome-copied-files" ("copy" or "cut", then the URIs).
  static wxArrayString ParseUriList(const std::string& data);
  static wxArrayString ParseGnomeCopiedFiles(const std::string& data);
};

// A hyperlink in the link colours (RGB 0,0,238 and visited 85,26,139), with
// the hand cursor and its address as its tip. A click opens the address
// with the desktop's browser; a failure loses the visited colour and says
// why ("Unable to open hyperlink:" and the reason).
class CQORLinkStatic : public wxGenericHyperlinkCtrl {
 public:
  CQORLinkStatic(wxWindow* parent, int id, const wxString& label, const wxString& url = wxString());
  void SetURL(const wxString& url);
  void SetTipText(const wxString& tip);
  BOOL IsVisited() const { return m_bVisited; }
  // Opens the address as a click does; TRUE when it was opened.
  BOOL Open();
  // The reason shown for a failed open: a missing file (2) or no program
  // for it (31).
  static CString FailureText(int code);

 private:
  BOOL m_bVisited = FALSE;
  wxString m_strTip;
};

// The desktop's folder chooser with the program's title.
class CQORPathDialog {
 public:
  virtual ~CQORPathDialog() = default;
  BOOL DoModal(CString& path, wxWindow* owner = nullptr);
  CString m_strTitle = L"选择文件夹";
  CString m_strDisplayName;
};

// The open and save dialogs with the program icon.
class CQORIconFileDlg : public wxFileDialog {
 public:
  CQORIconFileDlg(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags, const CString& filter,
                  wxWindow* parent = nullptr);
  // The path chosen, with the default extension added when it has none.
  CString GetPathName() const;

 private:
  CString m_strDefaultExt;
};

// The file dialogs of the seam, as windows.
class CWxFileDialogUi : public qorui::IFileDialogUi {
 public:
  BOOL ChooseFile(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags, const CString& filter,
                  const CString& title, CString& path) override;
  BOOL ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter, const CString& title,
                   std::vector<CString>& paths) override;
  // The folder chooser (CQORPathDialog).
  BOOL ChooseFolder(const CString& title, CString& folder) override;
};

// Installs CWxFileDialogUi as the file-dialog seam.
void InstallFileDialogSeam();

// The MFC filter form ("文本(*.txt)|*.txt||") as a wxWidgets wildcard.
wxString FilterToWildcard(const CString& filter);
