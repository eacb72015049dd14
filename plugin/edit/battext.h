// KVT_XGDHWB: finds the single-line texts of the chosen spaces that pass
// the filters (layer, colour, content, style, font, big font, height, width
// factor, rotation, oblique angle, thickness) and changes them (layer,
// colour, content, style, height, width factor, oblique angle, rotation,
// thickness), then erases or moves them when asked. Leaves "TotalCount" and
// "EditCount" in its profile.
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/kwtcmdbase.h"

class CBatText : public CKWTCmdBase {
 public:
  CBatText();
  ~CBatText() override;
  BOOL Execute();

 private:
  // A number filter: used or not, its code, the value and the range.
  struct NumberFilter {
    int has = 0, code = 1;
    double value = 0, low = 0, high = 0;
  };
  struct TextFilter {
    int has = 0, code = 1;
    CString value;
  };
  void ReadParams();
  void ReadNumber(const wchar_t* what, NumberFilter& filter, double value, double low, double high);
  void ReadText(const wchar_t* what, TextFilter& filter, const wchar_t* value);
  void ModifyBlockTexts(AcDbBlockTableRecord* block);
  BOOL IsTextMatch(const AcDbText* text) const;
  BOOL ModifyText(AcDbObjectId id);
  AcDbObjectId CreateAutoStyle();

  int m_nHasModel = 1, m_nHasPaper = 0, m_nHasBlock = 1;
  TextFilter m_layer, m_content, m_style, m_font, m_bigFont;
  int m_nHasTextColor = 0, m_nTextColorOperate = 1, m_nTextColorValue = 256, m_nMinTextColor = 256,
      m_nMaxTextColor = 256;
  NumberFilter m_height, m_factor, m_oblique, m_rotation, m_thickness;
  int m_nEditTextLayer = 0;
  CString m_strNewTextLayer = L"0";
  int m_nAutoCreateLayer = 0, m_nNewLayerColor = 1;
  int m_nEditTextColor = 0, m_nNewTextColor = 256;
  int m_nEditTextContent = 0;
  CString m_strNewTextContent;
  int m_nEditTextStyle = 0;
  CString m_strNewTextStyle = L"standard";
  int m_nAutoCreateStyle = 0;
  CString m_strAutoStyleHeigh = L"0.0", m_strAutoStyleFactor = L"0.85", m_strAutoStyleFont = L"宋体";
  int m_nEditTextHeigh = 0;
  CString m_strNewTextHeigh = L"3.5";
  int m_nEditTextFactor = 0;
  CString m_strNewTextFactor = L"0.85";
  int m_nEditTextOblique = 0;
  CString m_strNewTextOblique = L"0.0";
  int m_nEditTextRoate = 0;
  CString m_strNewTextRoate = L"0.0";
  int m_nEditTextThickness = 0;
  CString m_strNewTextThickness = L"0.0";
  int m_nTextOperator = 0;
  CString m_strEditTranX = L"0.0", m_strEditTranY = L"0.0", m_strEditTranZ = L"0.0";
  int m_nTotalCount = 0, m_nEditCount = 0;
};
