#include "mainshell/appfolders.h"

#include <unistd.h>

#include "afx/filename.h"
#include "afx/folders.h"
#include "maincore/comcmdbase.h"
#include "mainshell/producttexts.h"

namespace {

constexpr const wchar_t* kNotInstalled = L"没有正确安装QOR批量处理系统或系统安装信息丢失！";

}  // namespace

COpenFolderAnswer ResolveOpenFolder(int choice) {
  COpenFolderAnswer answer;
  CString folder;
  switch (choice) {
    case 0:
      if (CKWTComCmdBase::FindInstallLocation(folder) && afx::IsFolder(folder)) {
        answer.m_strFolder = folder;
      } else {
        answer.m_strMessage = kNotInstalled;
        answer.m_strCaption = L"找不到安装目录";
        answer.m_bStayOpen = TRUE;
      }
      break;
    case 1:
      CKWTComCmdBase::GetCommonFolder(folder);
      if (afx::IsFolder(folder)) {
        answer.m_strFolder = folder;
      } else {
        answer.m_strMessage = kNotInstalled;
        answer.m_strCaption = L"找不到公用目录";
      }
      break;
    case 2:
      CKWTComCmdBase::GetDataFolder(folder);
      if (afx::IsFolder(folder)) {
        answer.m_strFolder = folder;
      } else {
        answer.m_strMessage = kNotInstalled;
        answer.m_strCaption = L"找不到数据目录";
      }
      break;
    default:
      folder = afx::GetTempFolder();
      if (afx::IsFolder(folder)) {
        answer.m_strFolder = folder;
      } else {
        answer.m_strMessage = L"无法获取系统临时目录，请检查windows系统设置！";
        answer.m_strCaption = L"找不到临时目录";
      }
      break;
  }
  return answer;
}

BOOL PrepareUpdater(CString& program, CString& config, CString& message, CString& caption) {
  CString folder;
  CKWTComCmdBase::GetCommonFolder(folder);
  caption = L"找不到系统目录";
  if (!afx::IsFolder(folder)) {
    message = L"没有正确安装QOR辅助工具系统或系统安装信息丢失！";
    return FALSE;
  }
  if (!folder.EndsWith(L"/")) folder += L"/";
  program = folder + product::kUpdaterProgram;
  config = folder + product::kUpdaterConfig;
  if (::access(afx::FileNameToBytes(program).c_str(), X_OK) != 0) {
    message.Format(L"找不到在线升级程序，无法进行在线升级！\n%s", program);
    caption = L"找不到升级程序";
    return FALSE;
  }
  return TRUE;
}
