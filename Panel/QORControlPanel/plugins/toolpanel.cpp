// QORToolPanel.so: the panel plug-in of the batch system with one command,
// "在线升级", which starts the online updater with the product's update
// configuration as the main program does.
#include <wx/icon.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "mainshell/appfolders.h"
#include "panelres/panelicons.h"
#include "qcpl.h"

#define QCPL_EXPORT extern "C" __attribute__((visibility("default")))

QCPL_EXPORT int QCPL_GetExportVersion() { return 1; }

QCPL_EXPORT int QCPL_GetCommandCount() { return 1; }

QCPL_EXPORT BOOL QCPL_GetCommandName(int index, CString* name, CString* description, const wxIcon** icon) {
  if (index != 0) return FALSE;
  static wxIcon updateIcon;
  if (!updateIcon.IsOk()) updateIcon.CopyFromBitmap(PanelBitmapAt("panel", 145, 32));
  *name = L"在线升级";
  *description = L"通过网络检查QOR批量处理系统是否有新版本，有新版本时下载经数字签名验证的安装程序并启动升级";
  *icon = &updateIcon;
  return TRUE;
}

QCPL_EXPORT int QCPL_ExecuteCommand(int index, wxWindow* parent) {
  if (index != 0) return 0;
  CString program, config, message, caption;
  if (!PrepareUpdater(program, config, message, caption)) {
    wxMessageBox(message, caption, wxOK | wxICON_INFORMATION, parent);
    return 0;
  }
  // The arguments go to the updater as they are, never through a shell.
  const wxString programArg = program, configArg = config;
  const wchar_t* argv[] = {programArg.wc_str(), configArg.wc_str(), nullptr};
  if (wxExecute(argv, wxEXEC_ASYNC) == 0) {
    wxMessageBox(L"在线升级程序无法启动：\n" + program, L"在线升级", wxOK | wxICON_INFORMATION, parent);
    return 0;
  }
  return 1;
}
