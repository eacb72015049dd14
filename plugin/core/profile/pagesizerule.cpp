#include "profile/pagesizerule.h"

namespace {

CString ValueName(int index, const wchar_t* field) {
  CString name;
  name.Format(L"Match%d-%s", index, field);
  return name;
}

// Seven decimals, trailing zeros and point removed (415.0 gives 415).
CString Number(double v) {
#if defined(QOR_MAIN_BUILD)
  return CQORCommandProfile::GetNumberString(v);
#else
  return CQORCommandProfile::GetNumberString(v, -7);
#endif
}

CString Range(double lo, double hi) { return Number(lo) + L" ～ " + Number(hi); }

}  // namespace

CPageSizeRuleItem::CPageSizeRuleItem()
    : m_nCheck(1),
      m_strName(L"未命名"),
      m_nAnonymous(0),
      m_dSize1Min(415.0),
      m_dSize1Max(425.0),
      m_dSize2Min(292.0),
      m_dSize2Max(302.0),
      m_nPtPageSize(0),
      m_nDirect(0),
      m_nPtPlotScale(0),
      m_strMM(L"1"),
      m_strPU(L"1"),
      m_dHighParam(277.0),
      m_nPtPlotOffset(0),
      m_nCenter(1),
      m_dOffsetX(0.0),
      m_dOffsetY(0.0) {}

void CPageSizeRuleItem::ReadProfile(const CQORCommandProfile& p, int i) {
  p.ReadIValue(ValueName(i, L"Check"), m_nCheck, 1);
  p.ReadSValue(ValueName(i, L"Name"), m_strName, CString());
  p.ReadIValue(ValueName(i, L"Anonymous"), m_nAnonymous, 0);
  p.ReadDValue(ValueName(i, L"Size1Min"), m_dSize1Min, 415.0);
  p.ReadDValue(ValueName(i, L"Size1Max"), m_dSize1Max, 425.0);
  p.ReadDValue(ValueName(i, L"Size2Min"), m_dSize2Min, 292.0);
  p.ReadDValue(ValueName(i, L"Size2Max"), m_dSize2Max, 302.0);
  p.ReadIValue(ValueName(i, L"PtPageSize"), m_nPtPageSize, 0);
  p.ReadSValue(ValueName(i, L"PageSize"), m_strPageSize, CString());
  p.ReadSValue(ValueName(i, L"TrueSize"), m_strTrueSize, CString());
  p.ReadIValue(ValueName(i, L"Direct"), m_nDirect, 2);
  p.ReadIValue(ValueName(i, L"PtPlotScale"), m_nPtPlotScale, 0);
  p.ReadSValue(ValueName(i, L"MM"), m_strMM, CString(L"1"));
  p.ReadSValue(ValueName(i, L"PU"), m_strPU, CString(L"1"));
  p.ReadDValue(ValueName(i, L"HighParam"), m_dHighParam, 277.0);
  p.ReadIValue(ValueName(i, L"PtPlotOffset"), m_nPtPlotOffset, 0);
  p.ReadIValue(ValueName(i, L"Center"), m_nCenter, 0);
  p.ReadDValue(ValueName(i, L"OffsetX"), m_dOffsetX, 0.0);
  p.ReadDValue(ValueName(i, L"OffsetY"), m_dOffsetY, 0.0);
}

void CPageSizeRuleItem::SaveProfile(const CQORCommandProfile& p, int i) const {
  p.SaveIValue(ValueName(i, L"Check"), m_nCheck);
  p.SaveSValue(ValueName(i, L"Name"), m_strName);
  p.SaveIValue(ValueName(i, L"Anonymous"), m_nAnonymous);
  p.SaveDValue(ValueName(i, L"Size1Min"), m_dSize1Min);
  p.SaveDValue(ValueName(i, L"Size1Max"), m_dSize1Max);
  p.SaveDValue(ValueName(i, L"Size2Min"), m_dSize2Min);
  p.SaveDValue(ValueName(i, L"Size2Max"), m_dSize2Max);
  p.SaveIValue(ValueName(i, L"PtPageSize"), m_nPtPageSize);
  p.SaveSValue(ValueName(i, L"PageSize"), m_strPageSize);
  p.SaveSValue(ValueName(i, L"TrueSize"), m_strTrueSize);
  p.SaveIValue(ValueName(i, L"Direct"), m_nDirect);
  p.SaveIValue(ValueName(i, L"PtPlotScale"), m_nPtPlotScale);
  p.SaveSValue(ValueName(i, L"MM"), m_strMM);
  p.SaveSValue(ValueName(i, L"PU"), m_strPU);
  p.SaveDValue(ValueName(i, L"HighParam"), m_dHighParam);
  p.SaveIValue(ValueName(i, L"PtPlotOffset"), m_nPtPlotOffset);
  p.SaveIValue(ValueName(i, L"Center"), m_nCenter);
  p.SaveDValue(ValueName(i, L"OffsetX"), m_dOffsetX);
  p.SaveDValue(ValueName(i, L"OffsetY"), m_dOffsetY);
}

CString CPageSizeRuleItem::GetSize1Text() const { return Range(m_dSize1Min, m_dSize1Max); }
CString CPageSizeRuleItem::GetSize2Text() const { return Range(m_dSize2Min, m_dSize2Max); }

CString CPageSizeRuleItem::GetPageSizeText() const { return m_nPtPageSize ? m_strPageSize : CString(L"-"); }

CString CPageSizeRuleItem::GetDirectText() const {
  if (!m_nPtPageSize) return L"-";
  switch (m_nDirect) {
    case 0: return L"纵向";
    case 1: return L"横向";
    case 2: return L"自动";
    // Only a hand-edited profile holds another value; it shows as such.
    default: {
      CString text;
      text.Format(L"%d", m_nDirect);
      return text;
    }
  }
}

CString CPageSizeRuleItem::GetScaleText() const {
  if (!m_nPtPlotScale) return L"-";
  if (m_strMM == L"*" || m_strPU == L"*") return L"布满图纸";
  if (m_strMM == L"[*]" || m_strPU == L"[*]") return L"1 ：短边/" + Number(m_dHighParam);
  return m_strMM + L" ：" + m_strPU;
}

CString CPageSizeRuleItem::GetOffsetText() const {
  if (!m_nPtPlotOffset) return L"-";
  if (m_nCenter) return L"居中";
  return Number(m_dOffsetX) + L"，" + Number(m_dOffsetY);
}

void ReadPageSizeRules(const CQORCommandProfile& profile, CPageSizeRuleArray& rules) {
  rules.RemoveAll();
  int count = 0;
  profile.ReadIValue(L"MatchCount", count, 0);
  CPageSizeRuleItem rule;
  for (int i = 0; i < count; ++i) {
    rule.ReadProfile(profile, i);
    rules.Add(rule);
  }
}

void SavePageSizeRules(const CQORCommandProfile& profile, const CPageSizeRuleArray& rules) {
  profile.SaveIValue(L"MatchCount", rules.GetSize());
  for (int i = 0; i < rules.GetSize(); ++i) rules[i].SaveProfile(profile, i);
}
