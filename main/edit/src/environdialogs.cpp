#include "mainedit/environdialogs.h"

#include "mainui/uiseams.h"

namespace {

BOOL Refuse(const wchar_t* text, const wchar_t* caption) {
  qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

// Names are compared as the drawing compares them, without letter case.
bool Repeats(const CString& name, const std::vector<CString>& names) {
  const CString upper = CString(name).MakeUpper();
  for (const CString& other : names)
    if (CString(other).MakeUpper() == upper) return true;
  return false;
}

const wchar_t* YesNo(int flag) { return flag ? L"是" : L"否"; }

}  // namespace

BOOL CNewLayerDlg::CheckOk() {
  m_layer.m_strName.Trim();
  if (m_layer.m_strName.IsEmpty()) return Refuse(L"图层名称不能为空，请输入图层名称！", L"图名错误");
  if (Repeats(m_layer.m_strName, m_names)) return Refuse(L"图层名称不能重复，请输入新图层名称！", L"图名重复");
  m_layer.m_strType.Trim();
  if (m_layer.m_strType.IsEmpty()) return Refuse(L"图层的线型不能为空，请输入线型名称！", L"线型错误");
  return TRUE;
}

BOOL CNewStyleDlg::CheckOk() {
  m_style.m_strName.Trim();
  if (m_style.m_strName.IsEmpty()) return Refuse(L"样式名称不能为空，请输入样式名称！", L"样式名称错误");
  if (Repeats(m_style.m_strName, m_names)) return Refuse(L"样式名称不能重复，请输入新样式名称！", L"样式名称重复");
  m_style.m_strFont.Trim();
  if (m_style.m_strFont.IsEmpty()) return Refuse(L"样式的字体名不能为空，请输入字体名称！", L"字体错误");
  if (m_style.m_dHeight < 0) return Refuse(L"样式字高不能小于0，请重新输入样式字高！", L"字高错误");
  if (m_style.m_dFactor <= 0) return Refuse(L"宽度因子必须大于0，请重新输入宽度因子！", L"宽度因子错误");
  return TRUE;
}

CString DescribeLayer(const CEnvironLayer& l) {
  static const wchar_t* const kColourNames[] = {L"红色", L"黄色", L"绿色", L"青色", L"蓝色", L"紫色", L"黑白"};
  CString colour;
  if (l.m_nColor >= 1 && l.m_nColor <= 7) colour = kColourNames[l.m_nColor - 1];
  else colour.Format(L"%d", l.m_nColor);
  CString text;
  text.Format(L"层名：%s\n\n颜色：%s\n线型：%s\n线宽：%.2fmm\n\n隐藏：%s\n锁定：%s\n冻结：%s\n打印：%s\n\n操作：%s", l.m_strName,
              colour, l.m_strType, l.m_nWeight * 0.01, YesNo(l.m_nHide), YesNo(l.m_nLock), YesNo(l.m_nFrozen),
              l.m_nNotPlot ? L"不可打印" : L"可打印", l.m_nOperator ? L"修改，修改已有图层" : L"忽略，放弃新建图层");
  return text;
}

CString DescribeStyle(const CEnvironStyle& s) {
  CString text;
  text.Format(
      L"样式名称：%s\n\n字体名称：%s\n大字体名：%s\n样式字高：%g\n宽度因子：%g\n倾斜角度：%g\n\n样式颠倒：%s\n样式反向：%s\n样式垂直：%"
      L"s\n\n重名操作：%s",
      s.m_strName, s.m_strFont, s.m_strBig, s.m_dHeight, s.m_dFactor, s.m_dAngle, YesNo(s.m_nReverse),
      YesNo(s.m_nMirror), YesNo(s.m_nVertical), s.m_nOperator ? L"修改，修改已有样式" : L"忽略，放弃新建样式");
  return text;
}
