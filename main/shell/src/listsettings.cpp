/*
 * Removes files from a list by filter rules, and loads and saves the list view's sort, search and
 * column-width settings. FiltrateFiles cuts the rule text into records and drops the files that an
 * enabled record matches. Load and Save share one profile, so both must use the same value names.
 */
#include "mainshell/listsettings.h"

#include "afx/crt.h"
#include "maincore/namecheck.h"

void CFileNameFiltrate::FiltrateFiles(std::vector<CString>& files, const CString& rules) const {
  std::vector<CString> records;
  SplitRules(records, rules);
  for (const CString& record : records) {
    const int amp = record.Find(L'&');
    // Record 1&0&TEMP splits into the switch 1 and the rule 0&TEMP. A switch that reads as 0 skips
    // the record, as does a missing &.
    if (amp < 0 || _wtoi(record.Left(amp).wc_str()) == 0) continue;
    const CString rule = record.Mid(amp + 1);
    std::vector<CString> kept;
    kept.reserve(files.size());
    for (const CString& file : files)
      if (!MatchRule(file, rule)) kept.push_back(file);
    files = std::move(kept);
  }
}

int CFileNameFiltrate::SplitRules(std::vector<CString>& out, const CString& rules) {
  out.clear();
  int start = 0;
  // Only text closed by a bar becomes a record: 1&0&A|0&1&B|tail gives two, and tail is dropped.
  for (int bar = rules.Find(L'|'); bar >= 0; bar = rules.Find(L'|', start)) {
    out.push_back(rules.Mid(start, bar - start));
    start = bar + 1;
  }
  return static_cast<int>(out.size());
}

BOOL CFileNameFiltrate::MatchRule(const CString& path, const CString& rule) {
  const int amp = rule.Find(L'&');
  if (amp < 0) return FALSE;
  const int kind = _wtoi(rule.Left(amp).wc_str());
  // Everything after the first & is keyword, so 3&R&D compares with R&D. Both sides are put in
  // upper case, which makes the match ignore letter case.
  CString keyword = rule.Mid(amp + 1);
  keyword.MakeUpper();
  const CString title = GetFileTitleUpper(path);
  switch (kind) {
    case 0: return title.Find(keyword) >= 0;
    case 1: return title.StartsWith(keyword);
    case 2: return title.EndsWith(keyword);
    case 3: return title == keyword;
    default: return FALSE;
  }
}

CString CFileNameFiltrate::GetFileTitleUpper(const CString& path) {
  CString title = path;
  title.MakeUpper();
  // Only these two extensions are cut, so PLAN.DWG.BAK stays whole, while /d/a.b/Plan.dxf ends up
  // as PLAN.
  if (title.EndsWith(L".DWG") || title.EndsWith(L".DXF")) title = title.Left(title.GetLength() - 4);
  const int slash = title.ReverseFind(L'/');
  return slash >= 0 ? title.Mid(slash + 1) : title;
}

namespace {

CViewParam ViewParam() {
  CViewParam param;
  param.SetProfileName(L"SystemParam");
  return param;
}

}  // namespace

// With nothing stored the defaults given here apply: search by name and both column-width switches
// on, the rest 0 or empty.
void CListViewSettings::Load() {
  const CViewParam p = ViewParam();
  int value = 0;
  p.ReadIValue(L"SortFileType", m_nSortFileType, 0);
  p.ReadIValue(L"SortFileDes", m_nSortFileDes, 0);
  p.ReadSValue(L"FindFileName", m_find.m_strName, L"");
  p.ReadIValue(L"FindNameType", m_find.m_nNameType, 0);
  p.ReadIValue(L"FindHasFileName", value, 1);
  m_find.m_bHasName = value;
  p.ReadIValue(L"FindHasFilePath", value, 0);
  m_find.m_bHasPath = value;
  p.ReadSValue(L"FindFilePath", m_find.m_strPath, L"");
  p.ReadIValue(L"FindPathType", m_find.m_nPathType, 0);
  p.ReadIValue(L"FindHasInfoText", value, 0);
  m_find.m_bHasInfo = value;
  p.ReadSValue(L"FindInfoText", m_find.m_strInfo, L"");
  p.ReadIValue(L"FindInfoTextType", m_find.m_nInfoType, 0);
  // The value is stored under this spelling; changing it here or in Save alone would lose the
  // user's setting.
  p.ReadIValue(L"AuotColWidth", value, 1);
  m_bAutoColWidth = value;
  p.ReadIValue(L"ColWidthScreen", value, 1);
  m_bColWidthScreen = value;
}

void CListViewSettings::Save() const {
  const CViewParam p = ViewParam();
  p.SaveIValue(L"SortFileType", m_nSortFileType);
  p.SaveIValue(L"SortFileDes", m_nSortFileDes);
  p.SaveSValue(L"FindFileName", m_find.m_strName);
  p.SaveIValue(L"FindNameType", m_find.m_nNameType);
  p.SaveIValue(L"FindHasFileName", m_find.m_bHasName);
  p.SaveIValue(L"FindHasFilePath", m_find.m_bHasPath);
  p.SaveSValue(L"FindFilePath", m_find.m_strPath);
  p.SaveIValue(L"FindPathType", m_find.m_nPathType);
  p.SaveIValue(L"FindHasInfoText", m_find.m_bHasInfo);
  p.SaveSValue(L"FindInfoText", m_find.m_strInfo);
  p.SaveIValue(L"FindInfoTextType", m_find.m_nInfoType);
  p.SaveIValue(L"AuotColWidth", m_bAutoColWidth);
  p.SaveIValue(L"ColWidthScreen", m_bColWidthScreen);
}
