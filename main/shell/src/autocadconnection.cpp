#include "mainshell/autocadconnection.h"

#include <memory>

#include "afx/filename.h"
#include "maincore/autocadcombase.h"
#include "maincore/autocadinfo.h"
#include "maincore/comcmdbase.h"
#include "maincore/systemvariable.h"
#include "mainui/uiseams.h"

namespace {

const wchar_t kProductName[] = L"QOR批量处理系统";

void ReportLine(const CString& text) { qorui::SendOutputReport(qorui::kReportText, text); }

}  // namespace

BOOL CheckPlugInFile(int index, CString& path) {
  CString folder;
  CKWTComCmdBase::FindInstallLocation(folder);
  if (!folder.EndsWith(L"/")) folder += L"/";
  path = folder + CGetAutoCADVerInfo::GetPlugInFileName(index);
  if (afx::IsFile(path)) return TRUE;
  CString text;
  text.Format(L"安装目录下找不到程序运行所需要的文件，无法继续运行！\n%s", path);
  qorui::MessageBox(text, L"缺少文件", MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

CAutoCADConnection::CAutoCADConnection(CPlatformChoice& choice) : m_choice(choice) {}

CAutoCADConnection::~CAutoCADConnection() {
  if (m_bOpen) Close(FALSE);
}

void CAutoCADConnection::Open() {
  m_MessageFilter.Register();
  m_bOpen = TRUE;
  m_MessageFilter.m_bStarting = TRUE;
  StartOrAttachAutoCAD();
  m_MessageFilter.m_bStarting = FALSE;
}

void CAutoCADConnection::Close(BOOL closeAutoCAD) {
  m_MessageFilter.Revoke();
  m_bOpen = FALSE;
  ReleaseAutoCAD(closeAutoCAD);
}

CString CAutoCADConnection::FormatLoadingText(const CString& name) {
  CString text;
  text.Format(
      L"QOR批量处理系统正在加载%s，请稍后（部分情况下可能较慢）……<br><br>"
      L"提示：启动过程中可能出现服务器忙提示，建议采用以下方式启动<br>（1）先启动%s；<br>（2）再启动QOR批量处理系统；<br>"
      L"（3）在平台选择界面上选择“使用已经启动的CAD平台”",
      name, name);
  return text;
}

BOOL CAutoCADConnection::IsAutoCADAlive() const { return m_bAttached && IsDispatchAlive(m_AutoCADApp); }

void CAutoCADConnection::StartOrAttachAutoCAD() {
  if (m_choice.m_nPlatformMode < 0) {
    m_bStartAutoCAD = FALSE;
    m_bAttached = FALSE;
    return;
  }
  const CGetAutoCADVerInfo scan;
  if (m_choice.m_nPlatformMode != 0) {
    m_bStartAutoCAD = FALSE;
    CLSID clsid{};
    if (SUCCEEDED(CLSIDFromProgID(kAutoCADProgId, &clsid)) &&
        CGetAutoCADVerInfo::GetRunningRelease(clsid, &m_AutoCADApp) > 0) {
      m_bAttached = TRUE;
    }
  } else {
    m_bStartAutoCAD = TRUE;
    const int index = m_choice.m_nAutoCADIndex;
    const CString progId = CGetAutoCADVerInfo::GetProgID(index);
    const CString releaseKey = CGetAutoCADVerInfo::GetReleaseKey(index);
    const CString location = index >= 1 ? scan.GetLocation(releaseKey) : CString();
    ILoadingBalloonUi* balloon = qorui::GetLoadingBalloonUi();
    if (balloon) {
      balloon->Create(FormatLoadingText(CGetAutoCADVerInfo::GetLoadingName(index)) +
                      L"<br><ct=0x00FF00><hr=100%><ct=0x0000FF><br><al_c>----QOR工作室----</FONT>");
    }
    if (!releaseKey.IsEmpty() && scan.IsInstalled(releaseKey)) {
      if (balloon) balloon->Show();
      std::unique_ptr<CSetCurrentAutoCAD> redirect;
      if (index >= 1) redirect = std::make_unique<CSetCurrentAutoCAD>(location);
      m_bAttached = m_AutoCADApp.CreateDispatch(progId);
    }
    if (balloon) balloon->Destroy();
  }
  if (!m_bAttached) return;
  try {
    m_AutoCADApp.SetProperty(acad::kAppVisible, VT_BOOL, TRUE);
  } catch (const std::exception& error) {
    ReportLine(CString(L"无法显示AutoCAD：") + DescribeAutomationError(error));
  }
  LoadPlugIn();
}

BOOL CAutoCADConnection::LoadPlugInInto(COleDispatchDriver& app, const CString& path, CString* error) {
  if (CSystemVariable().GetCompatOfAcad() != 0) return TRUE;
  try {
    app.InvokeHelper(acad::kAppLoadArx, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, path);
    return TRUE;
  } catch (const std::exception& e) {
    if (error) *error = DescribeAutomationError(e);
    return FALSE;
  }
}

BOOL CAutoCADConnection::LoadPlugIn() {
  CString error;
  if (LoadPlugInInto(m_AutoCADApp, m_choice.m_strPlugInPath, &error)) return TRUE;
  CString line;
  line.Format(L"加载插件%s失败：%s", m_choice.m_strPlugInPath, error);
  ReportLine(line);
  return FALSE;
}

void CAutoCADConnection::ReattachAutoCAD() {
  if (IsAutoCADAlive()) {
    CString question;
    question.Format(L"确实需要放弃现在使用的%s，重新挂接一个CAD系统吗？", L"AutoCAD");
    if (qorui::MessageBox(question, L"重选平台", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  }
  m_bStartAutoCAD = FALSE;

  COleDispatchDriver running;
  CLSID clsid{};
  int release = 0;
  if (SUCCEEDED(CLSIDFromProgID(kAutoCADProgId, &clsid))) {
    release = CGetAutoCADVerInfo::GetRunningRelease(clsid, &running);
  }
  if (release == 0) {
    CString text;
    text.Format(L"没有找到可用的%s平台（%d～%d），请先启动%s然后再进行本操作！", L"AutoCAD", 2000, 2025, L"AutoCAD");
    qorui::MessageBox(text, L"没有平台", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const int index = release - 1;
  // The connection changes only when the new one is complete: a missing or
  // unloadable plug-in leaves the previous editor, path and index in use.
  CString path;
  if (!CheckPlugInFile(index, path)) return;
  CString error;
  if (!LoadPlugInInto(running, path, &error)) {
    CString text;
    text.Format(L"无法在%s中加载插件文件，挂接没有完成：\n%s\n%s", CGetAutoCADVerInfo::GetProductName(index), path,
                error);
    qorui::MessageBox(text, L"挂接失败", MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_AutoCADApp.AttachDispatch(running.DetachDispatch());
  m_bAttached = TRUE;
  m_choice.m_strPlugInPath = path;
  m_choice.m_nAutoCADIndex = index;

  const CString product = CGetAutoCADVerInfo::GetProductName(index);
  CString text;
  text.Format(L"%s已经成功挂接到%s", kProductName, product);
  qorui::MessageBox(text, L"挂接成功", MB_OK | MB_ICONINFORMATION);
  CString line;
  line.Format(L"%s已经成功挂接到%s，时间：%s", kProductName, product, CKWTComCmdBase::GetReportTime());
  qorui::SendOutputReport(qorui::kReportText, line);
}

void CAutoCADConnection::ReleaseAutoCAD(BOOL closeAutoCAD) {
  if (IsAutoCADAlive()) {
    if (CSystemVariable().GetCompatOfAcad() == 0) {
      try {
        m_AutoCADApp.InvokeHelper(acad::kAppUnloadArx, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR,
                                  m_choice.m_strPlugInPath);
      } catch (const std::exception&) {
        // The editor keeps the plug-in; the program ends all the same.
      }
    }
    if (closeAutoCAD) {
      try {
        m_AutoCADApp.InvokeHelper(acad::kAppQuit, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
      } catch (const std::exception&) {
        // An editor that went away during the quit has quit.
      }
    }
  }
  m_AutoCADApp.ReleaseDispatch();
  m_bAttached = FALSE;
}
