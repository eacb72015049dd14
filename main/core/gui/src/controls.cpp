/*
 * Supplies wxWidgets controls and file dialogs: a line-weight choice, a folder edit, a hyperlink
 * and pickers for files and folders. The choice keeps a separate list object in step with its own
 * selection. In the folder edit, drops and pasted file lists meet in TakeDroppedPaths, which
 * decides what may replace the text; pasted data is first decoded from URIs into plain paths. The
 * link routes clicks through Open, which records success or failure in the visited state. The
 * dialogs translate MFC-style flags and filters to wx ones and write the caller's path only when
 * the user confirms.
 */
#include "maingui/controls.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dirdlg.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/uri.h>
#include <wx/utils.h>

#include "afx/filename.h"
#include "maincore/settingsfile.h"
#include "maingui/dialogbase.h"
#include "mainui/shellopen.h"

// ---------------------------------------------------------------------------

CIuLineWeightCmb::CIuLineWeightCmb(wxWindow* parent, int id) : wxChoice(parent, id) {
  // The user's pick is copied to m_list, so the list and the control agree on the current row.
  // Skip lets other handlers of the same event still run.
  Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
    m_list.Select(GetSelection());
    e.Skip();
  });
}

void CIuLineWeightCmb::InitLineWeights() {
  m_list.InitLineWeights();
  // Rows are appended in list order, so a row index in the control is also the index in m_list.
  // The selection code relies on this match.
  for (int i = 0; i < m_list.GetCount(); ++i) Append(m_list.GetText(i));
}

void CIuLineWeightCmb::SetLineWeight(int value) {
  m_list.SetLineWeight(value);
  // The list turns the value into a row and the control follows it. SetSelection sends no
  // wxEVT_CHOICE, so the handler bound in the constructor does not run here.
  SetSelection(m_list.GetSelection());
}

// ---------------------------------------------------------------------------

namespace {

// A file:// URI as a path (percent escapes decoded); "" for anything else.
wxString UriToPath(wxString line) {
  // Trimming both ends also removes the '\r' left when CRLF text is split at '\n'.
  line.Trim().Trim(false);
  if (!line.StartsWith("file://")) return wxString();
  wxString rest = line.Mid(7);
  const size_t slash = rest.find('/');
  if (slash == wxString::npos) return wxString();
  const wxString host = rest.Left(slash);
  if (!host.empty() && host != "localhost") return wxString();
  const std::string escaped = rest.Mid(slash).ToStdString(wxConvUTF8);
  // Escapes are decoded to raw bytes first and read as UTF-8 only at the end, because one
  // character may span several escapes: "%C3%A9" is a single letter.
  std::string bytes;
  for (size_t i = 0; i < escaped.size(); ++i) {
    // Both hex digits must be present; otherwise the '%' is copied as it stands, as in "50%" or
    // "%zz". The cast matters because isxdigit is undefined for negative char values.
    if (escaped[i] == '%' && i + 2 < escaped.size() && isxdigit(static_cast<unsigned char>(escaped[i + 1])) &&
        isxdigit(static_cast<unsigned char>(escaped[i + 2]))) {
      bytes += static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += escaped[i];
    }
  }
  return wxString::FromUTF8(bytes);
}

// Takes dropped file names into the edit.
class CPathDropTarget : public wxFileDropTarget {
 public:
  explicit CPathDropTarget(CQORFilePathEdit* edit) : m_edit(edit) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) override { return m_edit->TakeDroppedPaths(paths); }

 private:
  // Not owned. The edit owns this drop target through SetDropTarget, so the pointer stays valid as
  // long as the target is in use.
  CQORFilePathEdit* m_edit;
};

}  // namespace

CQORFilePathEdit::CQORFilePathEdit(wxWindow* parent, int id, const wxString& value) : wxTextCtrl(parent, id, value) {
  SetDropTarget(new CPathDropTarget(this));
  Bind(wxEVT_TEXT_PASTE, [this](wxClipboardTextEvent& e) {
    // Leaving the event unskipped suppresses the normal text paste; skipping it lets ordinary text
    // through.
    if (!PasteFileList()) e.Skip();
  });
}

// Accepts exactly one path, which must be a folder, and otherwise leaves the text alone.
// ChangeValue, unlike SetValue, sends no text-changed event.
BOOL CQORFilePathEdit::TakeDroppedPaths(const wxArrayString& paths) {
  if (!m_bAcceptDrops || paths.size() != 1 || !afx::IsFolder(paths[0])) return FALSE;
  ChangeValue(paths[0]);
  return TRUE;
}

wxArrayString CQORFilePathEdit::ParseUriList(const std::string& data) {
  wxArrayString paths;
  // The '\0' argument turns off wxSplit's escape character, so a backslash in the data is kept as
  // is.
  for (const wxString& line : wxSplit(wxString::FromUTF8(data), '\n', '\0')) {
    // Lines starting with '#' are comments in the text/uri-list format.
    if (line.StartsWith("#") || line.Strip(wxString::both).empty()) continue;
    const wxString path = UriToPath(line);
    if (!path.empty()) paths.Add(path);
  }
  return paths;
}

wxArrayString CQORFilePathEdit::ParseGnomeCopiedFiles(const std::string& data) {
  const size_t eol = data.find('\n');
  if (eol == std::string::npos) return wxArrayString();
  const std::string verb = data.substr(0, eol);
  if (verb != "copy" && verb != "cut") return wxArrayString();
  return ParseUriList(data.substr(eol + 1));
}

// TRUE means that a file list was read from the clipboard, not that the edit changed:
// TakeDroppedPaths may still refuse it. FALSE lets the caller fall back to a text paste.
BOOL CQORFilePathEdit::PasteFileList() {
  if (!m_bAcceptDrops) return FALSE;
  // Holds the clipboard open until the function returns, on every path out.
  wxClipboardLocker lock;
  if (!lock) return FALSE;
  for (const char* format : {"x-special/gnome-copied-files", "text/uri-list"}) {
    const wxDataFormat dataFormat(format);
    if (!wxTheClipboard->IsSupported(dataFormat)) continue;
    wxCustomDataObject data(dataFormat);
    if (!wxTheClipboard->GetData(data)) continue;
    // Built with an explicit size because clipboard data need not end in a null byte.
    const std::string bytes(static_cast<const char*>(data.GetData()), data.GetSize());
    const wxArrayString paths = std::string(format) == "text/uri-list" ? ParseUriList(bytes) : ParseGnomeCopiedFiles(bytes);
    TakeDroppedPaths(paths);
    return TRUE;  // a file list: handled as a drop, never pasted as text
  }
  return FALSE;
}

// ---------------------------------------------------------------------------

CQORLinkStatic::CQORLinkStatic(wxWindow* parent, int id, const wxString& label, const wxString& url)
    : wxGenericHyperlinkCtrl(parent, id, label.empty() ? url : label, url.empty() ? label : url, wxDefaultPosition,
                             wxDefaultSize, wxHL_ALIGN_LEFT | wxNO_BORDER) {
  SetNormalColour(wxColour(0, 0, 238));
  SetHoverColour(wxColour(0, 0, 238));
  SetVisitedColour(wxColour(85, 26, 139));
  SetCursor(wxCursor(wxCURSOR_HAND));
  SetToolTip(GetURL());
  // The event is not skipped, so the base control does not launch the browser itself and Open
  // alone handles the click.
  Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { Open(); });
}

// The new address becomes the label only if the label is empty, and the tooltip only if no tip
// text was set. The best size is dropped because the label may have changed.
void CQORLinkStatic::SetURL(const wxString& url) {
  wxGenericHyperlinkCtrl::SetURL(url);
  if (GetLabel().empty()) SetLabel(url);
  SetToolTip(m_strTip.empty() ? url : m_strTip);
  InvalidateBestSize();
}

void CQORLinkStatic::SetTipText(const wxString& tip) {
  m_strTip = tip;
  SetToolTip(tip.empty() ? GetURL() : tip);
}

// Open passes 2 for a missing local path and 31 when the shell call fails; any other code is shown
// as a number.
CString CQORLinkStatic::FailureText(int code) {
  switch (code) {
    case 2: return L"The specified file was not found.";
    case 31: return L"There is no application associated\nwith the given filename extension.";
    default: {
      CString text;
      text.Format(L"Unknown Error (%d) occurred.", code);
      return text;
    }
  }
}

BOOL CQORLinkStatic::Open() {
  const wxString url = GetURL();
  if (url.empty()) return FALSE;
  // A local file that is not there fails as such; anything else goes to
  // the desktop's browser.
  int failure = 0;
  if (url.StartsWith("/") && !wxFileName::Exists(url)) failure = 2;
  else if (!qorui::ShellOpenUrl(url)) failure = 31;
  if (failure == 0) {
    m_bVisited = TRUE;
    SetVisited(true);
    Refresh();
    return TRUE;
  }
  // A failed attempt also clears the mark left by an earlier success, so the visited colour
  // reflects the latest try.
  m_bVisited = FALSE;
  SetVisited(false);
  Refresh();
  wxBell();
  qorui::MessageBox(CString(L"Unable to open hyperlink:\n\n") + FailureText(failure), CString(), MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

// ---------------------------------------------------------------------------

BOOL CQORPathDialog::DoModal(CString& path, wxWindow* owner) {
  wxDirDialog dialog(owner, m_strTitle.IsEmpty() ? CString(L"Open") : m_strTitle, path, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return FALSE;
  m_strDisplayName = dialog.GetPath();
  path = m_strDisplayName;
  return TRUE;
}

// Drops the closing bars of an MFC-style filter, since wx expects only description and pattern
// pairs: "Icons|*.ico||" becomes "Icons|*.ico".
wxString FilterToWildcard(const CString& filter) {
  wxString wildcard = filter;
  while (wildcard.EndsWith("|")) wildcard.RemoveLast();
  return wildcard;
}

// Flags count only in their own mode: must-exist and multi-select when opening, the overwrite
// prompt when saving.
CQORIconFileDlg::CQORIconFileDlg(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags,
                                 const CString& filter, wxWindow* parent)
    : wxFileDialog(parent, wxString(), wxString(), fileName, FilterToWildcard(filter),
                   open ? (wxFD_OPEN | ((flags & OFN_FILEMUSTEXIST) ? wxFD_FILE_MUST_EXIST : 0) |
                           ((flags & OFN_ALLOWMULTISELECT) ? wxFD_MULTIPLE : 0))
                        : (wxFD_SAVE | ((flags & OFN_OVERWRITEPROMPT) ? wxFD_OVERWRITE_PROMPT : 0))),
      m_strDefaultExt(defaultExt) {
  SetIcons(GetProgramIcons());
}

CString CQORIconFileDlg::GetPathName() const {
  wxFileName name(GetPath());
  // The default extension fills a gap but never replaces one: with "ico", "logo" becomes
  // "logo.ico" while "logo.bmp" stays.
  if (!m_strDefaultExt.IsEmpty() && !name.HasExt()) name.SetExt(m_strDefaultExt);
  return name.GetFullPath();
}

BOOL CWxFileDialogUi::ChooseFile(BOOL open, const CString& defaultExt, const CString& fileName, DWORD flags,
                                 const CString& filter, const CString& title, CString& path) {
  CQORIconFileDlg dialog(open, defaultExt, fileName, flags, filter, wxGetActiveWindow());
  // A name with a folder starts the dialog in that folder.
  if (fileName.Find(L'/') >= 0) {
    const wxFileName start(fileName);
    dialog.SetDirectory(start.GetPath());
    dialog.SetFilename(start.GetFullName());
  }
  dialog.SetTitle(title);
  if (dialog.ShowModal() != wxID_OK) return FALSE;
  path = dialog.GetPathName();
  return TRUE;
}

BOOL CWxFileDialogUi::ChooseFiles(const CString& defaultExt, DWORD flags, const CString& filter, const CString& title,
                                  std::vector<CString>& paths) {
  // Multi-select is forced on here, whatever flags the caller passes, because the result is a
  // list.
  CQORIconFileDlg dialog(TRUE, defaultExt, CString(), flags | OFN_ALLOWMULTISELECT, filter, wxGetActiveWindow());
  dialog.SetTitle(title);
  if (dialog.ShowModal() != wxID_OK) return FALSE;
  wxArrayString chosen;
  dialog.GetPaths(chosen);
  paths.assign(chosen.begin(), chosen.end());
  return TRUE;
}

BOOL CWxFileDialogUi::ChooseFolder(const CString& title, CString& folder) {
  CQORPathDialog dialog;
  dialog.m_strTitle = title;
  return dialog.DoModal(folder, wxGetActiveWindow());
}

void InstallFileDialogSeam() {
  // Static, so the object outlives this call and the registered pointer stays valid.
  static CWxFileDialogUi fileDialogs;
  qorui::SetFileDialogUi(&fileDialogs);
}
