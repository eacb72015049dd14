// One entry of the file list and the path helpers of the list files.
//
// Paths are Linux paths: "/" separates, a path that starts with "/" is
// absolute, and comparisons are case-sensitive as the file system is. The
// helpers keep their names ("SetPathBackslash" adds or drops the separator).
#pragma once

#include "afx/carray.h"
#include "afx/cstring.h"

inline constexpr wchar_t kPathSeparator = L'/';

class CDwgFileInfo {
 public:
  CDwgFileInfo() = default;
  CDwgFileInfo(const CString& folder, const CString& name, int flag = 0)
      : m_strName(name), m_strFolder(folder), m_nFlag(flag) {}
  virtual ~CDwgFileInfo() = default;
  CDwgFileInfo(const CDwgFileInfo&) = default;
  CDwgFileInfo& operator=(const CDwgFileInfo&) = default;

  // An entry for a full path: the folder before the last "/", the name after.
  static CDwgFileInfo FromFullPath(const CString& path, int flag = 0);

  CString GetFullPath() const;
  // Four blanks before the name of a subordinate drawing (flag not 0).
  CString GetDisplayName() const;
  CString GetTitle() const;
  CString GetExtension() const;
  void SetTitle(const CString& title);

  CString m_strName;    // file name with extension, no folder
  CString m_strFolder;  // folder without a trailing "/" ("" for the root)
  int m_nFlag = 0;      // 0 main drawing, 1 subordinate drawing of the group above
};

using CDwgFileArray = CArray<CDwgFileInfo, CDwgFileInfo>;

// With add TRUE appends a "/" when the path does not end in one; with add
// FALSE removes one trailing "/".
CString SetPathBackslash(const CString& path, BOOL bAdd);

// The text before the last "/" (the whole path when it has none), with "/".
CString GetPathFolder(const CString& path);

// The target's path relative to the folder ("../" per level up). A target
// that shares nothing with the folder comes back unchanged.
CString MakeRelativePath(const CString& target, const CString& folder);

// An absolute path for a path read from a list file in the given folder;
// "\" is read as "/" as well. Answers "" when the path is unusable: fewer
// than 4 characters, or a ".." that climbs above the root (then
// *pClimbsAboveRoot is set, when given). "." and ".." are resolved.
CString MakeAbsolutePath(const CString& path, const CString& folder, BOOL* pClimbsAboveRoot = nullptr);
