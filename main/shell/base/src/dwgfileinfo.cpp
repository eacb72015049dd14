#include "mainshell/dwgfileinfo.h"

#include <algorithm>
#include <vector>

CDwgFileInfo CDwgFileInfo::FromFullPath(const CString& path, int flag) {
  const int slash = path.ReverseFind(kPathSeparator);
  if (slash < 0) return CDwgFileInfo(CString(), path, flag);
  return CDwgFileInfo(path.Left(slash), path.Mid(slash + 1), flag);
}

CString CDwgFileInfo::GetFullPath() const { return m_strFolder + kPathSeparator + m_strName; }

CString CDwgFileInfo::GetDisplayName() const { return m_nFlag != 0 ? CString(CString(L"    ") + m_strName) : m_strName; }

CString CDwgFileInfo::GetTitle() const {
  const int dot = m_strName.ReverseFind(L'.');
  return dot < 0 ? m_strName : m_strName.Left(dot);
}

CString CDwgFileInfo::GetExtension() const {
  const int dot = m_strName.ReverseFind(L'.');
  return dot < 0 ? CString() : m_strName.Mid(dot + 1);
}

void CDwgFileInfo::SetTitle(const CString& title) { m_strName = title + L"." + GetExtension(); }

CString SetPathBackslash(const CString& path, BOOL bAdd) {
  const bool ends = !path.IsEmpty() && path[path.GetLength() - 1] == kPathSeparator;
  if (bAdd && !ends) return path + kPathSeparator;
  if (!bAdd && ends) return path.Left(path.GetLength() - 1);
  return path;
}

CString GetPathFolder(const CString& path) {
  const int slash = path.ReverseFind(kPathSeparator);
  return SetPathBackslash(slash < 0 ? path : path.Left(slash), TRUE);
}

CString MakeRelativePath(const CString& target, const CString& folder) {
  const CString base = SetPathBackslash(folder, TRUE);
  const int shorter = std::min(base.GetLength(), target.GetLength());
  int same = 0;
  while (same < shorter && base[same] == target[same]) ++same;
  if (same == 0) return target;

  // Cut at the last separator of the common part, so that /L/B and /L/Bc
  // part at "/L/", not inside a folder name.
  const int cut = base.Left(same).ReverseFind(kPathSeparator);
  const CString restOfBase = base.Mid(cut + 1);
  const CString restOfTarget = target.Mid(cut + 1);
  CString result;
  for (int i = 0; i < restOfBase.GetLength(); ++i) {
    if (restOfBase[i] == kPathSeparator) result += L"../";
  }
  return result + restOfTarget;
}

CString MakeAbsolutePath(const CString& pathIn, const CString& folder, BOOL* pClimbsAboveRoot) {
  if (pClimbsAboveRoot) *pClimbsAboveRoot = FALSE;
  if (pathIn.GetLength() < 4) return CString();
  CString path = pathIn;
  path.Replace(L'\\', kPathSeparator);
  if (path[0] != kPathSeparator) path = SetPathBackslash(SetPathBackslash(folder, FALSE), TRUE) + path;

  // Resolve "." and ".." by the text, never through the file system, so a
  // line cannot reach above the root or follow a link to somewhere else.
  std::vector<CString> parts;
  int start = 0;
  bool climbed = false;
  const int n = path.GetLength();
  for (int i = 0; i <= n; ++i) {
    if (i < n && path[i] != kPathSeparator) continue;
    const CString part = path.Mid(start, i - start);
    start = i + 1;
    if (part.IsEmpty() || part == L".") continue;
    if (part == L"..") {
      if (parts.empty()) climbed = true;
      else parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (climbed) {
    if (pClimbsAboveRoot) *pClimbsAboveRoot = TRUE;
    return CString();
  }
  // The last component must name a file: "sub/", "x/." and "x/.." do not.
  const int lastSlash = path.ReverseFind(kPathSeparator);
  const CString last = path.Mid(lastSlash + 1);
  if (parts.empty() || last.IsEmpty() || last == L"." || last == L"..") return CString();

  CString result;
  for (const CString& part : parts) result += kPathSeparator + part;
  return result;
}
