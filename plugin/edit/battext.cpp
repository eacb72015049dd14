#include "battext.h"

#include <cmath>

#include "afx/crt.h"
#include "editwalk.h"
#include "formula/matching.h"
#include "module/dbopen.h"
#include "module/kvtgeom.h"
#include "module/xyzbasedraw.h"

namespace {
double Number(const CString& text) { return _wtof(text.wc_str()); }
}  // namespace

CBatText::CBatText() {
  SetCommandName(L"KVT_XGDHWB");
  ReadParams();
}

CBatText::~CBatText() {
  SaveIValue(L"TotalCount", m_nTotalCount);
  SaveIValue(L"EditCount", m_nEditCount);
}

void CBatText::ReadText(const wchar_t* what, TextFilter& filter, const wchar_t* value) {
  ReadIValue(CString(L"HasText") + what, filter.has, 0);
  ReadIValue(CString(L"Text") + what + L"Operate", filter.code, 1);
  ReadSValue(CString(L"Text") + what + L"Value", filter.value, value);
}

void CBatText::ReadNumber(const wchar_t* what, NumberFilter& filter, double value, double low, double high) {
  ReadIValue(CString(L"HasText") + what, filter.has, 0);
  ReadIValue(CString(L"Text") + what + L"Operate", filter.code, 1);
  ReadDValue(CString(L"Text") + what + L"Value", filter.value, value);
  ReadDValue(CString(L"MinText") + what, filter.low, low);
  ReadDValue(CString(L"MaxText") + what, filter.high, high);
}

void CBatText::ReadParams() {
  ReadIValue(L"HasModel", m_nHasModel, 1);
  ReadIValue(L"HasPaper", m_nHasPaper, 0);
  ReadIValue(L"HasBlock", m_nHasBlock, 1);
  ReadText(L"Layer", m_layer, L"0");
  ReadIValue(L"HasTextColor", m_nHasTextColor, 0);
  ReadIValue(L"TextColorOperate", m_nTextColorOperate, 1);
  ReadIValue(L"TextColorValue", m_nTextColorValue, 256);
  ReadIValue(L"MinTextColor", m_nMinTextColor, 256);
  ReadIValue(L"MaxTextColor", m_nMaxTextColor, 256);
  ReadText(L"Content", m_content, L"");
  ReadIValue(L"HasTextContent", m_content.has, 1);
  ReadText(L"Style", m_style, L"standard");
  ReadText(L"Font", m_font, L"宋体");
  ReadText(L"BigFont", m_bigFont, L"fsdb.shx");
  ReadNumber(L"Heigh", m_height, 5.0, 0.0, 3.5);
  ReadNumber(L"Factor", m_factor, 0.85, 0.01, 1.0);
  ReadNumber(L"Oblique", m_oblique, 0.0, -85.0, 85.0);
  ReadNumber(L"Roate", m_rotation, 0.0, 0.0, 180.0);
  ReadNumber(L"Thickness", m_thickness, 0.0, 0.0, 2.0);
  ReadIValue(L"EditTextLayer", m_nEditTextLayer, 0);
  ReadSValue(L"NewTextLayer", m_strNewTextLayer, L"0");
  ReadIValue(L"AutoCreateLayer", m_nAutoCreateLayer, 0);
  ReadIValue(L"NewLayerColor", m_nNewLayerColor, 1);
  ReadIValue(L"EditTextColor", m_nEditTextColor, 0);
  ReadIValue(L"NewTextColor", m_nNewTextColor, 256);
  ReadIValue(L"EditTextContent", m_nEditTextContent, 0);
  ReadSValue(L"NewTextContent", m_strNewTextContent, L"");
  ReadIValue(L"EditTextStyle", m_nEditTextStyle, 0);
  ReadSValue(L"NewTextStyle", m_strNewTextStyle, L"standard");
  ReadIValue(L"AutoCreateStyle", m_nAutoCreateStyle, 0);
  ReadSValue(L"AutoStyleHeigh", m_strAutoStyleHeigh, L"0.0");
  ReadSValue(L"AutoStyleFactor", m_strAutoStyleFactor, L"0.85");
  ReadSValue(L"AutoStyleFont", m_strAutoStyleFont, L"宋体");
  ReadIValue(L"EditTextHeigh", m_nEditTextHeigh, 0);
  ReadSValue(L"NewTextHeigh", m_strNewTextHeigh, L"3.5");
  ReadIValue(L"EditTextFactor", m_nEditTextFactor, 0);
  ReadSValue(L"NewTextFactor", m_strNewTextFactor, L"0.85");
  ReadIValue(L"EditTextOblique", m_nEditTextOblique, 0);
  ReadSValue(L"NewTextOblique", m_strNewTextOblique, L"0.0");
  ReadIValue(L"EditTextRoate", m_nEditTextRoate, 0);
  ReadSValue(L"NewTextRoate", m_strNewTextRoate, L"0.0");
  ReadIValue(L"EditTextThickness", m_nEditTextThickness, 0);
  ReadSValue(L"NewTextThickness", m_strNewTextThickness, L"0.0");
  ReadIValue(L"TextOperator", m_nTextOperator, 0);
  ReadSValue(L"EditTranX", m_strEditTranX, L"0.0");
  ReadSValue(L"EditTranY", m_strEditTranY, L"0.0");
  ReadSValue(L"EditTranZ", m_strEditTranZ, L"0.0");
}

BOOL CBatText::Execute() {
  kvtedit::FilterCodes codes;
  codes.Text(L"TextLayerOperate", m_layer.has != 0, m_layer.code);
  codes.Number(L"TextColorOperate", m_nHasTextColor != 0, m_nTextColorOperate);
  codes.Text(L"TextContentOperate", m_content.has != 0, m_content.code);
  codes.Text(L"TextStyleOperate", m_style.has != 0, m_style.code);
  codes.Text(L"TextFontOperate", m_font.has != 0, m_font.code);
  codes.Text(L"TextBigFontOperate", m_bigFont.has != 0, m_bigFont.code);
  codes.Number(L"TextHeighOperate", m_height.has != 0, m_height.code);
  codes.Number(L"TextFactorOperate", m_factor.has != 0, m_factor.code);
  codes.Number(L"TextRoateOperate", m_rotation.has != 0, m_rotation.code);
  codes.Number(L"TextObliqueOperate", m_oblique.has != 0, m_oblique.code);
  codes.Number(L"TextThicknessOperate", m_thickness.has != 0, m_thickness.code);
  if (!codes.CheckAll()) return TRUE;
  kvtedit::EditSpaces spaces;
  spaces.model = m_nHasModel != 0;
  spaces.paper = m_nHasPaper != 0;
  spaces.blocks = m_nHasBlock != 0;
  return kvtedit::WalkBlocks(m_pWorkDb, spaces, [this](AcDbBlockTableRecord* block) { ModifyBlockTexts(block); });
}

void CBatText::ModifyBlockTexts(AcDbBlockTableRecord* block) {
  for (const AcDbObjectId& id : block->entityIds()) {
    if (id.isErased()) continue;
    bool match = false;
    {
      kvt::Opened<AcDbText> text;
      if (!text.open(id, AcDb::kForRead)) continue;
      match = IsTextMatch(text.get());
    }
    if (!match) continue;
    ++m_nTotalCount;
    if (ModifyText(id)) ++m_nEditCount;
  }
}

BOOL CBatText::IsTextMatch(const AcDbText* text) const {
  if (m_layer.has != 0 && !CINMatchingString::IsMatch(GetEntityLayer(text, TRUE), m_layer.value, FALSE, m_layer.code))
    return FALSE;
  if (m_nHasTextColor != 0 && !CINMatchingInt::IsMatch(text->colorIndex(), m_nTextColorValue, m_nMinTextColor,
                                                        m_nMaxTextColor, m_nTextColorOperate))
    return FALSE;
  if (m_content.has != 0 && !CINMatchingString::IsMatch(GetTextString(text), m_content.value, TRUE, m_content.code))
    return FALSE;
  if (m_style.has != 0 || m_font.has != 0 || m_bigFont.has != 0) {
    kvt::Opened<AcDbTextStyleTableRecord> style;
    if (!style.open(text->textStyle(), AcDb::kForRead)) return FALSE;
    if (m_style.has != 0 && !CINMatchingString::IsMatch(style->name(), m_style.value, FALSE, m_style.code))
      return FALSE;
    CString name;
    if (m_font.has != 0 && (!kvtedit::GetStyleFontName(style.get(), name) ||
                            !CINMatchingString::IsMatch(name, m_font.value, FALSE, m_font.code)))
      return FALSE;
    if (m_bigFont.has != 0 && (!kvtedit::GetStyleBigFontName(style.get(), name) ||
                               !CINMatchingString::IsMatch(name, m_bigFont.value, FALSE, m_bigFont.code)))
      return FALSE;
  }
  auto number = [](double v, const NumberFilter& f) {
    return f.has == 0 || CINMatchingDouble::IsMatch(v, f.value, f.low, f.high, f.code);
  };
  auto angle = [](double v, const NumberFilter& f) {
    return f.has == 0 || kvtedit::IsAngleMatch(v, CKWTGeom::DegreeToRadian(f.value), CKWTGeom::DegreeToRadian(f.low),
                                               CKWTGeom::DegreeToRadian(f.high), f.code);
  };
  return number(text->height(), m_height) && number(text->widthFactor(), m_factor) &&
         angle(text->rotation(), m_rotation) && angle(text->oblique(), m_oblique) &&
         number(text->thickness(), m_thickness);
}

BOOL CBatText::ModifyText(AcDbObjectId id) {
  kvt::Opened<AcDbText> text;
  if (!text.open(id, AcDb::kForWrite)) return FALSE;
  // Every selected change is made that can be; the text counts as edited
  // when all of them were.
  bool applied = true;
  CXYZBaseDraw draw;
  if (m_nEditTextLayer != 0) {
    AcDbObjectId layer = draw.GetLayerId(m_strNewTextLayer);
    if (layer.isNull() && m_nAutoCreateLayer != 0) draw.CreateLayer(m_strNewTextLayer, layer, m_nNewLayerColor);
    applied = !layer.isNull() && text->setLayer(layer, true, false) == Acad::eOk && applied;
  }
  if (m_nEditTextColor != 0)
    applied = text->setColorIndex(static_cast<Adesk::UInt16>(m_nNewTextColor), true) == Acad::eOk && applied;
  if (m_nEditTextContent != 0) applied = text->setTextString(m_strNewTextContent.wc_str()) == Acad::eOk && applied;
  if (m_nEditTextStyle != 0) {
    AcDbObjectId style;
    if (!draw.GetTextStyleId(style, m_strNewTextStyle) && m_nAutoCreateStyle != 0) style = CreateAutoStyle();
    applied = !style.isNull() && text->setTextStyle(style) == Acad::eOk && applied;
  }
  if (m_nEditTextHeigh != 0) {
    const double height = Number(m_strNewTextHeigh);
    applied = height > 0 && text->setHeight(height) == Acad::eOk && applied;
  }
  if (m_nEditTextFactor != 0) {
    const double factor = Number(m_strNewTextFactor);
    applied = factor > 0.01 && text->setWidthFactor(factor) == Acad::eOk && applied;
  }
  if (m_nEditTextOblique != 0) {
    const double oblique = CKWTGeom::DegreeToRadian(Number(m_strNewTextOblique));
    applied = std::fabs(oblique) <= 1.4835 && text->setOblique(oblique) == Acad::eOk && applied;
  }
  if (m_nEditTextRoate != 0)
    applied = text->setRotation(CKWTGeom::DegreeToRadian(Number(m_strNewTextRoate))) == Acad::eOk && applied;
  if (m_nEditTextThickness != 0) applied = text->setThickness(Number(m_strNewTextThickness)) == Acad::eOk && applied;
  if (m_nTextOperator == 1) {
    applied = text->erase() == Acad::eOk && applied;
  } else if (m_nTextOperator == 2) {
    const AcGeVector3d move(Number(m_strEditTranX), Number(m_strEditTranY), Number(m_strEditTranZ));
    applied = text->transformBy(AcGeMatrix3d::translation(move)) == Acad::eOk && applied;
  }
  return applied ? TRUE : FALSE;
}

AcDbObjectId CBatText::CreateAutoStyle() {
  CString font = m_strAutoStyleFont;
  CString other = L"txt.shx";
  if (const int comma = font.Find(L','); comma >= 0) {
    other = font.Left(comma);
    font = font.Mid(comma + 1);
  }
  CXYZBaseDraw draw;
  AcDbObjectId id;
  if (!draw.CreateTextStyle(m_strNewTextStyle, font, id, 0.85, other)) return AcDbObjectId();
  kvt::Opened<AcDbTextStyleTableRecord> style;
  if (style.open(id, AcDb::kForWrite)) {
    style->setTextSize(std::fabs(Number(m_strAutoStyleHeigh)));
    const double factor = std::fabs(Number(m_strAutoStyleFactor));
    if (factor > 0.01) style->setXScale(factor);
  }
  return id;
}
