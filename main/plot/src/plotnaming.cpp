#include "mainplot/plotnaming.h"

#include "afx/filename.h"

namespace {

bool EndsWithSeparator(const CString& path) {
  return !path.IsEmpty() && (path.Right(1) == L"/" || path.Right(1) == L"\\");
}

}  // namespace

void CPlotNameInfo::SetExtension(const CString& extension) {
  m_strExtension = extension;
  if (!extension.IsEmpty() && extension[0] != L'.') m_strExtension = L"." + extension;
}

void SplitDrawingPath(const CString& path, int folderType, const CString& plotPath, CString& folder, CString& title) {
  const int slash = afx::LastPathSeparator(path);
  if (folderType == 1) {
    folder = plotPath;
    if (!EndsWithSeparator(folder)) folder += L"/";
  } else {
    folder = slash >= 0 ? path.Left(slash + 1) : CString();
  }
  title = path.Mid(slash + 1);
  const int dot = title.ReverseFind(L'.');
  if (dot >= 0) title = title.Left(dot);
}

CString FormatIndex(int number, int indexLen) {
  CString text;
  text.Format(L"%0*d", indexLen + 1, number);
  return text;
}

CString ExpandPlotFileName(const CString& plotFile, const CPlotNameInfo& info, int indexLen) {
  CString pattern = plotFile;
  pattern.Replace(L"{*}", L"*");
  pattern.Replace(L"*", L"{ri}");

  struct Number {
    const wchar_t* token;
    int value;
  };
  const Number numbers[] = {
      {L"{fc}", info.m_nFileCount},
      {L"{fi}", info.m_nFileIndex},
      {L"{ri}", info.m_nStartValue + info.m_nRunPage - 1},
      {L"{tc}", info.m_nLayoutCount},
      {L"{ti}", info.m_nLayoutIndex},
      {L"{ic}", info.m_nDrawingPageCount},
      {L"{ii}", info.m_nDrawingPageIndex},
      {L"{yc}", info.m_nLayoutPageCount},
      {L"{yi}", info.m_nLayoutPageIndex},
  };
  CString out;
  for (int i = 0; i < pattern.GetLength();) {
    const CString rest = pattern.Mid(i);
    CString put;
    int taken = 0;
    if (rest.StartsWith(L"{F}")) {
      put = PlotFileNameSafe(info.m_strTitle);
      taken = 3;
    } else if (rest.StartsWith(L"{T}")) {
      put = PlotFileNameSafe(info.m_strLayoutName);
      taken = 3;
    } else {
      for (const Number& n : numbers) {
        if (rest.StartsWith(n.token)) {
          put = FormatIndex(n.value, indexLen);
          taken = 4;
          break;
        }
      }
    }
    if (taken > 0) {
      out += put;
      i += taken;
    } else {
      out += pattern[i];
      ++i;
    }
  }
  return out;
}

CString RunPdfName(const CString& folder, const std::tm& time) {
  return folder + FormatPlotTime(time) + L".pdf";
}
