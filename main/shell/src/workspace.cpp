#include "mainshell/workspace.h"

#include "afx/encoding.h"
#include "afx/textfile.h"

BOOL ReadWorkspaceFile(const CString& path, std::vector<CString>& lists, CString* error) {
  CStringArray lines;
  if (!afx::ReadTextFileLines(path, lines, error)) return FALSE;
  std::vector<CString> read;
  for (CString line : lines) {
    line.Trim();
    line.Replace(L'\\', L'/');
    if (line.IsEmpty() || line.Find(L'/') < 0) continue;
    read.push_back(line);
  }
  lists = std::move(read);
  return TRUE;
}

BOOL WriteWorkspaceFile(const CString& path, const std::vector<CString>& lists, CString* error) {
  CStringArray lines;
  bool gbk = true;
  for (const CString& list : lists) {
    if (list.IsEmpty()) continue;
    lines.Add(list);
    gbk = gbk && afx::GbkCanHold(list);
  }
  return afx::WriteTextFileLines(path, lines, gbk ? afx::TextEncoding::Gbk : afx::TextEncoding::Utf8Bom, error);
}

CString ListTitleOfPath(const CString& path) {
  const CString name = path.Mid(path.ReverseFind(L'/') + 1);
  return name.Left(name.GetLength() - 4);
}

CString WorkspaceTitleOfPath(const CString& path) {
  const CString name = path.Mid(path.ReverseFind(L'/') + 1);
  return name.GetLength() > 4 ? name.Left(name.GetLength() - 4) : name;
}

void CWorkspaceModel::Reset() {
  m_strRootTitle = kNewWorkspaceTitle;
  m_items.clear();
  m_strWorkFile.Empty();
  m_bModified = FALSE;
}

BOOL CWorkspaceModel::Open(const CString& path, CString* error) {
  std::vector<CString> lists;
  if (!ReadWorkspaceFile(path, lists, error)) return FALSE;
  m_items.clear();
  m_strRootTitle = WorkspaceTitleOfPath(path);
  m_strFirstList.Empty();
  for (const CString& list : lists) {
    AddList(CString(), list, FALSE);
    if (m_strFirstList.IsEmpty()) m_strFirstList = list;
  }
  m_strWorkFile = path;
  m_bModified = FALSE;
  return TRUE;
}

BOOL CWorkspaceModel::SaveAs(const CString& path, CString* error) {
  if (!WriteWorkspaceFile(path, ListPaths(), error)) return FALSE;
  m_strWorkFile = path;
  m_strRootTitle = WorkspaceTitleOfPath(path);
  m_bModified = FALSE;
  return TRUE;
}

BOOL CWorkspaceModel::AddList(const CString& titleIn, const CString& path, BOOL open) {
  const CString title = titleIn.IsEmpty() ? ListTitleOfPath(path) : titleIn;
  for (const CWorkspaceItem& item : m_items)
    if (item.m_strTitle.CompareNoCase(title) == 0) return FALSE;
  m_items.push_back({title, path, open});
  return TRUE;
}

void CWorkspaceModel::AddPlaceholder() {
  for (CWorkspaceItem& item : m_items) item.m_bOpen = FALSE;
  m_items.push_back({kPlaceholderTitle, CString(), TRUE});
}

int CWorkspaceModel::FindPath(const CString& path) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (!path.IsEmpty() && m_items[i].m_strPath == path) return static_cast<int>(i);
  return -1;
}

BOOL CWorkspaceModel::MarkOpen(const CString& path) {
  const int found = FindPath(path);
  if (found < 0) return FALSE;
  for (CWorkspaceItem& item : m_items) item.m_bOpen = FALSE;
  m_items[static_cast<size_t>(found)].m_bOpen = TRUE;
  return TRUE;
}

std::vector<CString> CWorkspaceModel::ListPaths() const {
  std::vector<CString> paths;
  for (const CWorkspaceItem& item : m_items)
    if (!item.m_strPath.IsEmpty()) paths.push_back(item.m_strPath);
  return paths;
}
