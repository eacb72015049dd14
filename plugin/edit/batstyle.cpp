#include "batstyle.h"

#include <cmath>

#include "afx/crt.h"
#include "editwalk.h"
#include "formula/matching.h"
#include "module/dbopen.h"
#include "module/kvtgeom.h"

CBatStyle::CBatStyle() {
  SetCommandName(L"KVT_XGWBYS");
  ReadParams();
}

CBatStyle::~CBatStyle() {
  SaveIValue(L"TotalStyleCount", m_nTotalCount);
  SaveIValue(L"RefStyleCount", m_nRefCount);
  SaveIValue(L"EditStyleCount", m_nEditCount);
}

void CBatStyle::ReadParams() {
  ReadIValue(L"HasStyleName", m_nHasStyleName, 0);
  ReadIValue(L"StyleNameOperate", m_nStyleNameOperate, 1);
  ReadSValue(L"StyleNameValue", m_strStyleNameValue, L"standard");
  ReadIValue(L"HasStyleFont", m_nHasStyleFont, 0);
  ReadIValue(L"StyleFontOperate", m_nStyleFontOperate, 1);
  ReadSValue(L"StyleFontValue", m_strStyleFontValue, L"宋体");
  ReadIValue(L"HasStyleBigFont", m_nHasStyleBigFont, 0);
  ReadIValue(L"StyleBigFontOperate", m_nStyleBigFontOperate, 1);
  ReadSValue(L"StyleBigFontValue", m_strStyleBigFontValue, L"fsdb.shx");
  ReadIValue(L"HasTextHeigh", m_nHasTextHeigh, 1);
  ReadIValue(L"TextHeighOperate", m_nTextHeighOperate, 1);
  ReadDValue(L"TextHeighValue", m_dTextHeighValue, 3.5);
  ReadDValue(L"MinTextHeigh", m_dMinTextHeigh, 0);
  ReadDValue(L"MaxTextHeigh", m_dMaxTextHeigh, 10);
  ReadIValue(L"HasTextFactor", m_nHasTextFactor, 0);
  ReadIValue(L"TextFactorOperate", m_nTextFactorOperate, 1);
  ReadDValue(L"TextFactorValue", m_dTextFactorValue, 0.85);
  ReadDValue(L"MinTextFactor", m_dMinTextFactor, 0);
  ReadDValue(L"MaxTextFactor", m_dMaxTextFactor, 1);
  ReadIValue(L"HasTextOblique", m_nHasTextOblique, 0);
  ReadIValue(L"TextObliqueOperate", m_nTextObliqueOperate, 1);
  ReadDValue(L"TextObliqueValue", m_dTextObliqueValue, 0);
  ReadDValue(L"MinTextOblique", m_dMinTextOblique, 0);
  ReadDValue(L"MaxTextOblique", m_dMaxTextOblique, 0);
  ReadIValue(L"EditStyleFont", m_nEditStyleFont, 1);
  ReadSValue(L"NewStyleFont", m_strNewStyleFont, L"仿宋_GB2312");
  ReadIValue(L"EditStyleBigFont", m_nEditStyleBigFont, 0);
  ReadSValue(L"NewStyleBigFont", m_strNewStyleBigFont, L"fsdb.shx");
  ReadIValue(L"EditTextHeigh", m_nEditTextHeigh, 0);
  ReadSValue(L"NewTextHeigh", m_strNewTextHeigh, L"5");
  ReadIValue(L"EditTextFactor", m_nEditTextFactor, 0);
  ReadSValue(L"NewTextFactor", m_strNewTextFactor, L"0.85");
  ReadIValue(L"EditTextOblique", m_nEditTextOblique, 0);
  ReadSValue(L"NewTextOblique", m_strNewTextOblique, L"0");
}

int CBatStyle::Execute() {
  kvtedit::FilterCodes codes;
  codes.Text(L"StyleNameOperate", m_nHasStyleName != 0, m_nStyleNameOperate);
  codes.Text(L"StyleFontOperate", m_nHasStyleFont != 0, m_nStyleFontOperate);
  codes.Text(L"StyleBigFontOperate", m_nHasStyleBigFont != 0, m_nStyleBigFontOperate);
  codes.Number(L"TextHeighOperate", m_nHasTextHeigh != 0, m_nTextHeighOperate);
  codes.Number(L"TextFactorOperate", m_nHasTextFactor != 0, m_nTextFactorOperate);
  codes.Number(L"TextObliqueOperate", m_nHasTextOblique != 0, m_nTextObliqueOperate);
  if (!codes.CheckAll()) return 1;
  AcDbObjectIdArray ids;
  CollectStyles(ids);
  ChangeStyles(ids);
  return 1;
}

int CBatStyle::CollectStyles(AcDbObjectIdArray& ids) {
  if (m_pWorkDb == nullptr) return 0;
  std::vector<AcDbObjectId> records;
  {
    kvt::Opened<AcDbTextStyleTable> table;
    if (m_pWorkDb->getTextStyleTable(table.out(), AcDb::kForRead) != Acad::eOk || !table) return 0;
    for (const AcDbObjectId& id : table->recordIds())
      if (!id.isErased()) records.push_back(id);
  }
  m_nTotalCount = m_nRefCount = m_nEditCount = 0;
  for (const AcDbObjectId& id : records) {
    kvt::Opened<AcDbTextStyleTableRecord> style;
    if (!style.open(id, AcDb::kForRead)) continue;
    ++m_nTotalCount;
    if (CString(style->name()).Find(L'|') >= 0) {
      ++m_nRefCount;
      continue;
    }
    if (IsStyleMatch(style.get())) {
      ids.append(id);
      ++m_nEditCount;
    }
  }
  return ids.length();
}

BOOL CBatStyle::IsStyleMatch(const AcDbTextStyleTableRecord* style) const {
  if (m_nHasStyleName != 0 &&
      !CINMatchingString::IsMatch(style->name(), m_strStyleNameValue, FALSE, m_nStyleNameOperate))
    return FALSE;
  CString name;
  if (m_nHasStyleFont != 0 && (!kvtedit::GetStyleFontName(style, name) ||
                               !CINMatchingString::IsMatch(name, m_strStyleFontValue, FALSE, m_nStyleFontOperate)))
    return FALSE;
  if (m_nHasStyleBigFont != 0 &&
      (!kvtedit::GetStyleBigFontName(style, name) ||
       !CINMatchingString::IsMatch(name, m_strStyleBigFontValue, FALSE, m_nStyleBigFontOperate)))
    return FALSE;
  if (m_nHasTextHeigh != 0 && !CINMatchingDouble::IsMatch(style->textSize(), m_dTextHeighValue, m_dMinTextHeigh,
                                                          m_dMaxTextHeigh, m_nTextHeighOperate))
    return FALSE;
  if (m_nHasTextFactor != 0 && !CINMatchingDouble::IsMatch(style->xScale(), m_dTextFactorValue, m_dMinTextFactor,
                                                           m_dMaxTextFactor, m_nTextFactorOperate))
    return FALSE;
  if (m_nHasTextOblique != 0 &&
      !kvtedit::IsAngleMatch(style->obliquingAngle(), CKWTGeom::DegreeToRadian(m_dTextObliqueValue),
                             CKWTGeom::DegreeToRadian(m_dMinTextOblique), CKWTGeom::DegreeToRadian(m_dMaxTextOblique),
                             m_nTextObliqueOperate))
    return FALSE;
  return TRUE;
}

void CBatStyle::ChangeStyles(const AcDbObjectIdArray& ids) {
  for (const AcDbObjectId& id : ids) {
    kvt::Opened<AcDbTextStyleTableRecord> style;
    if (!style.open(id, AcDb::kForWrite)) continue;
    // A style whose TrueType settings cannot be read is left as it is.
    if (m_nEditStyleFont != 0 && !kvtedit::SetStyleFont(style.get(), m_strNewStyleFont)) continue;
    if (m_nEditStyleBigFont != 0 && kvtedit::EndsWithShx(m_strNewStyleBigFont)) {
      CString bigFont = m_strNewStyleBigFont;
      style->setBigFontFileName(bigFont.MakeUpper().wc_str());
    }
    if (m_nEditTextHeigh != 0) {
      const double height = _wtof(m_strNewTextHeigh.wc_str());
      if (height >= 0.0) style->setTextSize(height);
    }
    if (m_nEditTextFactor != 0) {
      const double factor = _wtof(m_strNewTextFactor.wc_str());
      if (factor >= 0.01) style->setXScale(factor);
    }
    if (m_nEditTextOblique != 0) {
      const double oblique = CKWTGeom::DegreeToRadian(_wtof(m_strNewTextOblique.wc_str()));
      if (std::fabs(oblique) <= 1.4835) style->setObliquingAngle(oblique);
    }
  }
}
