#include "mainshell/tipfile.h"

#include "afx/archive.h"

BOOL CTipFile::Open(const CString& path) {
  m_nCount = 0;
  m_tips.clear();
  CFile file;
  try {
    if (!file.Open(path.wc_str(), CFile::modeRead)) return FALSE;
    CArchive ar(&file, CArchive::load);
    ar >> m_nCount;
    // Every tip is at least eight bytes, so the file's length bounds the
    // count a broken head may claim.
    for (int i = 0; i < m_nCount && file.Remaining() >= 4; ++i) {
      Tip tip;
      ar >> tip.m_nNumber;
      if (tip.m_nNumber == 0) break;  // the end mark
      tip.m_strText = ar.ReadCString();
      m_tips.push_back(tip);
    }
  } catch (const CArchiveException&) {
    // An early end or a broken text: the tips read so far are kept.
    if (m_tips.empty() && m_nCount == 0) return FALSE;
  }
  return TRUE;
}

BOOL CTipFile::TakeTip(int& index, CString& text) const {
  if (m_nCount <= 0 || m_tips.empty()) return FALSE;
  if (index > m_nCount || index < 1) index = 1;
  const Tip* found = nullptr;
  const Tip* first = nullptr;
  for (const Tip& tip : m_tips) {
    if (tip.m_nNumber == index && !found) found = &tip;
    if (tip.m_nNumber == 1 && !first) first = &tip;
  }
  if (!found) found = first;
  if (!found) return FALSE;
  text = CString(L"    ") + found->m_strText;
  index = found->m_nNumber + 1;
  return TRUE;
}

BOOL CTipFile::Write(const CString& path, const std::vector<CString>& tips, CString* error) {
  CFile file;
  if (!file.Open(path.wc_str(), CFile::modeWrite | CFile::modeCreate, error)) return FALSE;
  {
    CArchive ar(&file, CArchive::store);
    ar << static_cast<int>(tips.size());
    for (size_t i = 0; i < tips.size(); ++i) {
      ar << static_cast<int>(i + 1);
      ar.WriteString(tips[i]);
    }
    ar << 0;
  }
  return file.Close(error);
}
