// The application object of the main program: the start-up in its order
// (list conversion, single instance, platform choice, plug-in check, main
// window, placement, file type, tip of the day), the application's
// commands, and what it keeps for the windows (the platform choice, the
// display settings, the visual style).
#pragma once

#include <memory>
#include <vector>

#include "afx/cstring.h"
#include "com/afxdisp.h"
#include "mainshell/autocadconnection.h"
#include "mainshell/platformstart.h"
#include "mainui/uiseams.h"

class CMainFrame;
class wxSingleInstanceChecker;

class CPlenar2010App {
 public:
  CPlenar2010App();
  ~CPlenar2010App();
  CPlenar2010App(const CPlenar2010App&) = delete;
  CPlenar2010App& operator=(const CPlenar2010App&) = delete;

  // The start-up after the command-line conversion and the single-instance
  // check: platform choice, plug-in check, main window, placement, file
  // type, tip. FALSE ends the program. args are the program's arguments
  // after its name.
  BOOL InitInstance(const std::vector<CString>& args);
  // The end: the main window is gone; the busy filter of the start is
  // revoked.
  int ExitInstance();

  // "plenar LIST PR|PA": converts the list and answers TRUE (the program
  // then ends without a window, with a failure status unless *converted);
  // FALSE when the arguments ask for no conversion.
  static BOOL ProcessListConversion(const std::vector<CString>& args, BOOL* converted = nullptr);
  static BOOL ConvertListToRelative(const CString& path);
  static BOOL ConvertListToAbsolute(const CString& path);
  // The single-instance guard "{QOR_APP_PNR_EXE}" (a lock in the runtime
  // folder); FALSE, after the message, when the program runs already.
  BOOL CheckSingleInstance();

  BOOL ChoosePlatform();
  BOOL OpenStartDocument();
  BOOL ShowMainWindow();
  // The shell's file type: HKCR ".kwp" → "Plenar.Document".
  static void RegisterShellFileTypes();
  BOOL ShowStartupTip();

  // The application's commands (about, options sheets, tips); FALSE for
  // any other id.
  BOOL OnCommand(int id);
  // Reads the display settings from the options again.
  void ReadDisplaySettings();

  CPlatformChoice m_choice;  // m_nPlatformMode, m_nAutoCADIndex, m_strPlugInPath
  COleDispatchDriver* m_pAutoCADApp = nullptr;  // the view's application driver
  CString m_strCmdLineFile;
  qorui::CDisplaySettings m_display;
  BOOL m_bHiColorIcons = TRUE;
  int m_nAppLook = 210;
  CMainFrame* m_pMainWnd = nullptr;
  // The start-up's dialogs; the windows unless a test gives its own.
  IStartupDialogs* m_pStartupDialogs = nullptr;
  // Show the splash window while the frame is made (the command line's
  // show-splash flag).
  BOOL m_bShowSplash = TRUE;

 private:
  std::unique_ptr<wxSingleInstanceChecker> m_hSingleInstance;
  std::unique_ptr<IStartupDialogs> m_windowDialogs;
};

// The one application object.
CPlenar2010App& GetPlenarApp();
// Whether one exists (the windows ask before they read it).
bool HasPlenarApp();

// The framework's per-user profile key ("…\Plenar2010"): recent files,
// pane layout, ApplicationLook.
inline constexpr const wchar_t* kFrameworkProfileKey = L"Software\\QOR工作室\\QOR批量处理系统\\Plenar2010";
