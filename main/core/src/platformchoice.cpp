#include "maincore/platformchoice.h"

#include "maincore/autocadinfo.h"
#include "maincore/comcmdbase.h"
#include "maincore/systemvariable.h"
#include "mainui/uiseams.h"

CAutoCADSelLogic::CAutoCADSelLogic() : m_nCountdown(CSystemVariable().GetCADSelTime()) {}

CAutoCADSelLogic::InstalledTest CAutoCADSelLogic::ScanInstalled(const CGetAutoCADVerInfo& scan) {
  return [&scan](int index) { return scan.IsInstalled(CGetAutoCADVerInfo::GetReleaseKey(index)) != FALSE; };
}

std::vector<CString> CAutoCADSelLogic::FillList(const InstalledTest& installed, int& selectedLine) {
  std::vector<CString> lines;
  m_arrListIndex.RemoveAll();
  selectedLine = -1;
  for (int i = 0; i < kAutoCADReleaseCount; ++i) {
    const bool isInstalled = installed(i);
    if (!m_bShowAll && !isInstalled) continue;
    CString text(CGetAutoCADVerInfo::GetRelease(i)->listText);
    if (!isInstalled) text += L"      - （未安装）";
    if (i == m_nSelVersion) selectedLine = static_cast<int>(lines.size());
    lines.push_back(text);
    m_arrListIndex.Add(i);
  }
  return lines;
}

CString CAutoCADSelLogic::CountdownText() const {
  CString text;
  text.Format(L"%d", m_nCountdown);
  return text;
}

CString CAutoCADSelLogic::Caption() const {
  CString caption;
  caption.Format(L"选择图形平台（%d）    --    QOR批量处理系统V%s（%s版）", m_nCountdown,
                 QORFormatFixed(kProgramVersion, 2), L"AutoCAD");
  return caption;
}

CAutoCADSelLogic::Tick CAutoCADSelLogic::OnTimer(CString& countdownText, CString& caption) {
  if (!m_bAutoCountdown) return kTickIgnored;
  countdownText = CountdownText();
  caption = Caption();
  if (m_nCountdown <= 0) return kTickConfirm;
  --m_nCountdown;
  return kTickShown;
}

void CAutoCADSelLogic::RunPaused(const std::function<void()>& run) {
  const BOOL saved = m_bAutoCountdown;
  m_bAutoCountdown = FALSE;
  run();
  m_bAutoCountdown = saved;
}

std::vector<CString> CAutoCADSelLogic::OnShowAllChanged(BOOL showAll, int selectedLine,
                                                        const InstalledTest& installed, int& newSelectedLine) {
  m_nSelVersion = selectedLine >= 0 && selectedLine < m_arrListIndex.GetSize() ? m_arrListIndex[selectedLine] : -1;
  m_bShowAll = showAll;
  return FillList(installed, newSelectedLine);
}

BOOL CAutoCADSelLogic::OnOK(int selectedLine, const CString& selectedText) {
  if (m_nWay == 0) {
    if (selectedLine < 0 || selectedLine >= m_arrListIndex.GetSize()) {
      qorui::MessageBox(L"请在列表中选择需要启动CAD版本！", L"选择平台", MB_OK | MB_ICONINFORMATION);
      return FALSE;
    }
    if (selectedText.Find(L"未安装") >= 0) {
      qorui::MessageBox(L"所选CAD版本在本计算机上没有安装，请选择其他CAD版本！", L"选择平台",
                        MB_OK | MB_ICONINFORMATION);
      return FALSE;
    }
    m_nSelVersion = m_arrListIndex[selectedLine];
  }
  return TRUE;
}

void ApplyNoPlatformChoice(int choice, BOOL allowStart) {
  if (choice != 0 || !allowStart) return;
  CSystemVariable v;
  v.SetIValue(L"EnableStartPlatform", 1);
  v.SetIValue(L"AutoCADSelUI", 0);
}
