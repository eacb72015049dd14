// The start-up's choice of the drawing-editor platform: attach to the
// running editor, start a release, or run without one, by the options
// EnableStartPlatform and AutoCADSelUI, asking through the platform dialogs
// when the options say so; then the plug-in file check.
#pragma once

#include <functional>

#include "maincore/platformchoice.h"
#include "mainshell/autocadconnection.h"

// The two dialogs of the start-up (windows in the program, scripted in
// tests).
class IStartupDialogs {
 public:
  virtual ~IStartupDialogs() = default;
  // "启动说明" with the message; answers its choice (0 quit, also after
  // Esc; 1 go on without a platform).
  virtual int RunNoPlatform(const CString& message) = 0;
  // "选择图形平台" with the presets of sel; IDOK or IDCANCEL, sel holds what
  // the user chose.
  virtual int RunChooser(CAutoCADSelLogic& sel) = 0;
};

// The message of "启动说明" when no running editor is found.
CString NoPlatformMessage();

// Decides m_nPlatformMode and m_nAutoCADIndex; saves what a confirmed
// chooser and a start or attach decide (CADVersion, DecrTime, ShowAllCAD,
// AutoCADSelUI, UseAutoCAD). runningRelease answers the running release
// (1..23), 0 when none runs. FALSE ends the start-up.
BOOL ChoosePlatform(CPlatformChoice& choice, IStartupDialogs& dialogs, const std::function<int()>& runningRelease);

// The plug-in check of the start-up: m_strPlugInPath is set; a missing
// file ends the start-up (after "缺少文件") only when the choice will load
// the plug-in into an editor: attach mode, or start mode with the release
// installed. installed answers whether a release index is installed.
BOOL CheckPlugInAtStart(CPlatformChoice& choice, const std::function<bool(int)>& installed);

// The running release of "AutoCAD.Application" (1..23), 0 when none runs.
int FindRunningRelease();
