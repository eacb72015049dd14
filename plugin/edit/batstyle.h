// KVT_XGWBYS: gives the text styles that pass up to six filters (name,
// font, big font, height, width factor, oblique angle) a new font, big
// font, height, width factor and oblique angle. Styles of external
// references are never changed. Leaves "TotalStyleCount", "RefStyleCount"
// and "EditStyleCount" in its profile.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/kwtcmdbase.h"

class CBatStyle : public CKWTCmdBase {
 public:
  CBatStyle();
  ~CBatStyle() override;
  int Execute();

 private:
  void ReadParams();
  int CollectStyles(AcDbObjectIdArray& ids);
  BOOL IsStyleMatch(const AcDbTextStyleTableRecord* style) const;
  void ChangeStyles(const AcDbObjectIdArray& ids);

  int m_nHasStyleName = 0, m_nStyleNameOperate = 1;
  CString m_strStyleNameValue = L"standard";
  int m_nHasStyleFont = 0, m_nStyleFontOperate = 1;
  CString m_strStyleFontValue = L"宋体";
  int m_nHasStyleBigFont = 0, m_nStyleBigFontOperate = 1;
  CString m_strStyleBigFontValue = L"fsdb.shx";
  int m_nHasTextHeigh = 1, m_nTextHeighOperate = 1;
  double m_dTextHeighValue = 3.5, m_dMinTextHeigh = 0, m_dMaxTextHeigh = 10;
  int m_nHasTextFactor = 0, m_nTextFactorOperate = 1;
  double m_dTextFactorValue = 0.85, m_dMinTextFactor = 0, m_dMaxTextFactor = 1;
  int m_nHasTextOblique = 0, m_nTextObliqueOperate = 1;
  double m_dTextObliqueValue = 0, m_dMinTextOblique = 0, m_dMaxTextOblique = 0;
  int m_nEditStyleFont = 1;
  CString m_strNewStyleFont = L"仿宋_GB2312";
  int m_nEditStyleBigFont = 0;
  CString m_strNewStyleBigFont = L"fsdb.shx";
  int m_nEditTextHeigh = 0;
  CString m_strNewTextHeigh = L"5";
  int m_nEditTextFactor = 0;
  CString m_strNewTextFactor = L"0.85";
  int m_nEditTextOblique = 0;
  CString m_strNewTextOblique = L"0";
  int m_nTotalCount = 0, m_nRefCount = 0, m_nEditCount = 0;
};
