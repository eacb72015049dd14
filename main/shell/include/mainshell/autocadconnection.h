// The main program's one connection to the drawing editor: start the chosen
// release or attach to the running one, make it visible, load the plug-in,
// re-attach on request (F7), and at the end unload the plug-in and, when so
// chosen, make the editor quit. The list view holds one of these; the busy
// filter is registered for exactly its lifetime.
#pragma once

#include "afx/cstring.h"
#include "com/afxdisp.h"
#include "maincore/messagefilter.h"
#include "mainui/uiseams.h"

// The start-up's choice of platform (the application object keeps it).
struct CPlatformChoice {
  int m_nPlatformMode = 0;  // -1 no editor, 0 start release m_nAutoCADIndex, 1 attach
  int m_nAutoCADIndex = 0;  // release index 0 to 22
  CString m_strPlugInPath;  // full path of the plug-in file for that release
};

// The loading balloon is one of the UI seams (mainui/uiseams.h).
using qorui::ILoadingBalloonUi;
using qorui::SetLoadingBalloonUi;

class CAutoCADConnection {
 public:
  explicit CAutoCADConnection(CPlatformChoice& choice);
  ~CAutoCADConnection();
  CAutoCADConnection(const CAutoCADConnection&) = delete;
  CAutoCADConnection& operator=(const CAutoCADConnection&) = delete;

  // The view's construction: registers the busy filter, then starts or
  // attaches the editor with the filter's start-up flag set.
  void Open();
  // The view's destruction: revokes the filter first, then releases the
  // editor (closeAutoCAD: tell it to quit).
  void Close(BOOL closeAutoCAD);

  void StartOrAttachAutoCAD();
  // F7: gives the connection up and attaches to whichever editor runs now.
  // The new connection is taken only when it is complete (the plug-in file
  // exists and is loaded); otherwise the previous one stays.
  void ReattachAutoCAD();
  // Loads the plug-in (unless CompatOfAcad); a failing call is reported to
  // the output pane and answered FALSE.
  BOOL LoadPlugIn();
  // Attached, and the application answers the liveness probe.
  BOOL IsAutoCADAlive() const;

  static CString FormatLoadingText(const CString& loadingName);

  COleDispatchDriver m_AutoCADApp;
  BOOL m_bStartAutoCAD = FALSE;
  BOOL m_bAttached = FALSE;
  COleMessageFilterExtend m_MessageFilter;

 private:
  BOOL LoadPlugInInto(COleDispatchDriver& app, const CString& path, CString* error);
  void ReleaseAutoCAD(BOOL closeAutoCAD);

  CPlatformChoice& m_choice;
  BOOL m_bOpen = FALSE;
};

// The plug-in file check of the start-up: the install folder ("Location")
// and the plug-in file name of the release. FALSE, after the message
// "缺少文件", when no such file exists; path receives the full path either way.
BOOL CheckPlugInFile(int index, CString& path);
