#include "mainedit/textchecks.h"

#include "afx/crt.h"
#include "mainui/uiseams.h"

namespace {

BOOL Refuse(const wchar_t* text, const wchar_t* caption) {
  qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

double Number(const CString& text) { return _wtof(text.wc_str()); }

}  // namespace

BOOL CheckTextLayerStyle(CTextParams& p) {
  for (CString* t : {&p.m_strNewTextLayer, &p.m_strNewTextStyle, &p.m_strAutoStyleFont, &p.m_strAutoStyleFactor,
                     &p.m_strAutoStyleHeigh})
    t->Trim();
  if (p.m_nEditTextLayer && p.m_strNewTextLayer.IsEmpty())
    return Refuse(L"图层名称不能为空，请输入图层名称（不区分大小写）！", L"图层名称错误");
  if (p.m_nEditTextStyle && p.m_strNewTextStyle.IsEmpty())
    return Refuse(L"样式名称不能为空，请输入样式名称（不区分大小写）！", L"样式名称错误");
  if (p.m_nEditTextStyle && p.m_nAutoCreateStyle) {
    if (p.m_strAutoStyleFont.IsEmpty())
      return Refuse(L"字体名称不能为空，请输入字体名称（不区分大小写）！", L"字体名称错误");
    if (Number(p.m_strAutoStyleFactor) < 0.01)
      return Refuse(L"文本样式的宽高系数必须大于或等于0.01，请重新输入！", L"宽高系数错误");
    if (Number(p.m_strAutoStyleHeigh) < 0)
      return Refuse(L"文本样式的文本高度必须大于或等于0，请重新输入！", L"文本高度错误");
  }
  return TRUE;
}

BOOL CheckTextChanges(CTextParams& p) {
  for (CString* t : {&p.m_strNewTextHeigh, &p.m_strNewTextFactor, &p.m_strNewTextThickness, &p.m_strNewTextRoate,
                     &p.m_strNewTextOblique})
    t->Trim();
  if (p.m_nEditTextHeigh && Number(p.m_strNewTextHeigh) <= 0)
    return Refuse(L"文本高度必须大于0，请重新输入！", L"文本高度错误");
  if (p.m_nEditTextFactor && Number(p.m_strNewTextFactor) < 0.01)
    return Refuse(L"文本宽高系数必须大于或等于0.01，请重新输入！", L"宽高系数错误");
  return TRUE;
}
