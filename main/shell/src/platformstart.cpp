/*
 * Decides at start-up whether to attach to a running AutoCAD, start a release or go on without
 * one, then checks the plug-in file for that choice. ChoosePlatform fills the choice, with mode 1
 * for attach, 0 for start and -1 for neither; CheckPlugInAtStart then works from that mode and
 * index. FALSE from either means the start-up does not go on.
 */
#include "mainshell/platformstart.h"

#include "maincore/autocadinfo.h"
#include "maincore/comcmdbase.h"
#include "maincore/systemvariable.h"

CString NoPlatformMessage() {
  CString message;
  message.Format(L"%s没有搜索到任何启动的%s，请您在启动QOR前先启动%s。\n\n支持%s%d～%d，但不支持简化版和绿色版%s。",
                 L"QOR批量处理系统", L"AutoCAD", L"AutoCAD", L"AutoCAD", 2000, 2025, L"AutoCAD");
  return message;
}

// Releases count from 1 here, so 0 can mean none, also when the ProgID is not registered.
int FindRunningRelease() {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(kAutoCADProgId, &clsid))) return 0;
  return CGetAutoCADVerInfo::GetRunningRelease(clsid, nullptr);
}

namespace {

// The way "attach": the running editor, else the no-platform dialog.
BOOL AttachOrAsk(CPlatformChoice& choice, IStartupDialogs& dialogs, int running) {
  if (running > 0) {
    choice.m_nPlatformMode = 1;
    choice.m_nAutoCADIndex = running - 1;
    return TRUE;
  }
  if (dialogs.RunNoPlatform(NoPlatformMessage()) == 0) return FALSE;
  // The index keeps the caller's value; the mode alone says that no editor is used.
  choice.m_nPlatformMode = -1;
  return TRUE;
}

}  // namespace

BOOL ChoosePlatform(CPlatformChoice& choice, IStartupDialogs& dialogs, const std::function<int()>& runningRelease) {
  CSystemVariable options;
  BOOL go = TRUE;
  if (options.GetEnableStartPlatform() == 0) {
    go = AttachOrAsk(choice, dialogs, runningRelease());
  } else {
    switch (options.GetAutoCADSelUI()) {
      case 1:
        choice.m_nPlatformMode = 0;
        choice.m_nAutoCADIndex = options.GetCADVersion();
        break;
      case 2:
        go = AttachOrAsk(choice, dialogs, runningRelease());
        break;
      case 3: {
        // Asked once, so that mode and index rest on the same answer even if an editor opens or
        // closes meanwhile.
        const int running = runningRelease();
        choice.m_nPlatformMode = running > 0 ? 1 : 0;
        choice.m_nAutoCADIndex = running > 0 ? running - 1 : options.GetCADVersion();
        break;
      }
      case 4:
        if (options.GetUseAutoCAD() == 0) {
          choice.m_nPlatformMode = 0;
          choice.m_nAutoCADIndex = options.GetCADVersion();
        } else {
          go = AttachOrAsk(choice, dialogs, runningRelease());
        }
        break;
      default: {
        CAutoCADSelLogic sel;
        sel.m_bFindRunning = TRUE;
        sel.m_bShowAtStart = TRUE;
        sel.m_bAutoCountdown = options.GetDecrTime();
        sel.m_nSelVersion = options.GetCADVersion();
        sel.m_bShowAll = options.GetShowAllCAD();
        // Nothing has been stored yet, so cancelling changes no option.
        if (dialogs.RunChooser(sel) != IDOK || sel.m_nSelVersion == -1) return FALSE;
        // Way 2 leaves the switch before the saving below, so the release picked in the chooser is
        // not remembered.
        if (sel.m_nWay == 2) {
          choice.m_nPlatformMode = -1;
          break;
        }
        options.SetCADVersion(sel.m_nSelVersion);
        options.SetDecrTime(sel.m_bAutoCountdown);
        options.SetShowAllCAD(sel.m_bShowAll);
        if (sel.m_bShowAtStart) {
          options.SetAutoCADSelUI(0);
        } else if (options.GetAutoCADSelUI() == 0) {
          options.SetAutoCADSelUI(3);
        }
        choice.m_nPlatformMode = sel.m_nWay;
        choice.m_nAutoCADIndex = sel.m_nWay == 1 ? sel.m_nRunningIndex : sel.m_nSelVersion;
        break;
      }
    }
  }
  if (!go) return FALSE;
  // Mode -1 is not stored, so UseAutoCAD keeps the last attach or start choice for case 4.
  if (choice.m_nPlatformMode == 0 || choice.m_nPlatformMode == 1) options.SetUseAutoCAD(choice.m_nPlatformMode);
  return TRUE;
}

BOOL CheckPlugInAtStart(CPlatformChoice& choice, const std::function<bool(int)>& installed) {
  const int index = choice.m_nAutoCADIndex;
  // The range is tested before installed(index), so an index of 30 does not reach the callback.
  // Attaching skips both tests.
  const bool loads = choice.m_nPlatformMode == 1 ||
                     (choice.m_nPlatformMode == 0 && index >= 0 && index < kAutoCADReleaseCount && installed(index));
  if (!loads) {
    // Nothing will be loaded: the path is set for a later attach (F7
    // checks what it finds), nothing is shown.
    CString folder;
    CKWTComCmdBase::FindInstallLocation(folder);
    if (!folder.EndsWith(L"/")) folder += L"/";
    choice.m_strPlugInPath = folder + CGetAutoCADVerInfo::GetPlugInFileName(index);
    return TRUE;
  }
  return CheckPlugInFile(index, choice.m_strPlugInPath);
}
