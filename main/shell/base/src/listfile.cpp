#include "mainshell/listfile.h"

#include "afx/crt.h"
#include "afx/encoding.h"
#include "afx/filename.h"
#include "afx/folders.h"

CString AbsoluteListPath(const CString& path) { return afx::AbsoluteFileName(path.ToStdWstring()); }

CString FormatListLine(const CDwgFileInfo& entry, const CString& listFolder, BOOL bRelative) {
  CString line;
  if (bRelative) {
    line.Format(L"%d*%s", entry.m_nFlag, MakeRelativePath(entry.GetFullPath(), listFolder));
  } else {
    line.Format(L"%d*%s", entry.m_nFlag, entry.GetFullPath());
  }
  return line;
}

BOOL ParseListLine(const CString& line, const CString& listFolder, CDwgFileInfo& entry, CString* reason) {
  int flag = 0;
  CString pathText = line;
  const int star = line.Find(L'*');
  if (star >= 0) {
    flag = _wtoi(line.Left(star).wc_str());
    pathText = line.Mid(star + 1);
  }
  BOOL climbs = FALSE;
  const CString path = MakeAbsolutePath(pathText, listFolder, &climbs);
  if (path.IsEmpty()) {
    if (reason) *reason = climbs ? L"路径超出了根目录" : L"不是有效的文件路径";
    return FALSE;
  }
  entry = CDwgFileInfo::FromFullPath(path, flag);
  return TRUE;
}

BOOL WriteListFile(const CString& pathIn, const CDwgFileArray& files, BOOL bRelative, CString* error) {
  const CString path = AbsoluteListPath(pathIn);
  const CString folder = GetPathFolder(path);
  CStringArray lines;
  bool gbk = true;
  for (const CDwgFileInfo& entry : files) {
    const int i = lines.Add(FormatListLine(entry, folder, bRelative));
    gbk = gbk && afx::GbkCanHold(lines[i]);
  }
  return afx::WriteTextFileLines(path, lines, gbk ? afx::TextEncoding::Gbk : afx::TextEncoding::Utf8Bom, error);
}

BOOL ReadListFile(const CString& pathIn, CDwgFileArray& files, CListFileReadResult* result) {
  CListFileReadResult local;
  CListFileReadResult& out = result ? *result : local;
  out = CListFileReadResult();
  const CString path = AbsoluteListPath(pathIn);
  CStringArray lines;
  if (!afx::ReadTextFileLines(path, lines, &out.m_strError, &out.m_encoding)) return FALSE;

  const CString folder = GetPathFolder(path);
  for (int i = 0; i < lines.GetSize(); ++i) {
    CString line = lines[i];
    line.Trim();
    if (line.IsEmpty()) continue;
    CDwgFileInfo entry;
    CString reason;
    if (!ParseListLine(line, folder, entry, &reason)) {
      out.m_skipped.push_back({i + 1, line, reason});
      continue;
    }
    files.Add(entry);
  }
  return TRUE;
}

CString GetLastListFilePath() {
  const CString folder = afx::GetTempFolder();
  return folder.IsEmpty() ? CString() : folder + L"LastList.kwp";
}
