// The workspace without the window: a named group of list files (".kww":
// one list-file path per line) shown as a tree of one root and one item per
// list, the list open in the view marked, and the steps of the workspace
// pane on it. The pane shows this model in its tree.
#pragma once

#include <functional>
#include <vector>

#include "afx/cstring.h"

// Reads the list paths of a workspace file: lines trimmed, empty lines and
// lines without a folder skipped, "\" read as "/". FALSE (with the reason)
// when the file cannot be read; lists is then left alone.
BOOL ReadWorkspaceFile(const CString& path, std::vector<CString>& lists, CString* error = nullptr);
// Writes the paths one a line (GBK with CR LF, or UTF-8 with a byte-order
// mark when a path needs it), atomically.
BOOL WriteWorkspaceFile(const CString& path, const std::vector<CString>& lists, CString* error = nullptr);

// The title of a list: its file name without the last four characters.
CString ListTitleOfPath(const CString& path);
// The title of a workspace: its file name without the last four characters
// when it has more than four.
CString WorkspaceTitleOfPath(const CString& path);

inline constexpr const wchar_t* kNewWorkspaceTitle = L"当前工作区";
inline constexpr const wchar_t* kPlaceholderTitle = L"<新列表>";

struct CWorkspaceItem {
  CString m_strTitle;
  CString m_strPath;  // empty for the placeholder of an unsaved list
  BOOL m_bOpen = FALSE;
};

class CWorkspaceModel {
 public:
  CString m_strRootTitle = kNewWorkspaceTitle;
  std::vector<CWorkspaceItem> m_items;
  CString m_strWorkFile;  // the workspace file, empty while never saved
  CString m_strFirstList;  // the first list of the last file read
  BOOL m_bModified = FALSE;

  // A new, unsaved workspace with no lists.
  void Reset();
  // Reads a workspace file and adopts it: the root takes its title, the
  // lists its lines (titles already taken are skipped). A file that cannot
  // be read changes nothing (FALSE, with the reason).
  BOOL Open(const CString& path, CString* error = nullptr);
  // Writes the lists that have a path; on success the file becomes the
  // workspace file and the root takes its title.
  BOOL SaveAs(const CString& path, CString* error = nullptr);
  // Adds a list (title made from the path when empty); FALSE when a list of
  // that title (in any letter case) is there already.
  BOOL AddList(const CString& title, const CString& path, BOOL open);
  void AddPlaceholder();
  // Marks the list of that path (exact) as the open one; FALSE when none has it.
  BOOL MarkOpen(const CString& path);
  int FindPath(const CString& path) const;
  std::vector<CString> ListPaths() const;
};
