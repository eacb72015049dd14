// The interface of QOR批量处理系统 for plug-in libraries (libPlenar.so): the
// running program's main window, application, list of drawings and
// version, and named values of a library kept in the settings store beside
// the command profiles.
//
// Texts handed out are new char[] buffers in UTF-8 (the encoding of file
// names); the receiver frees each with delete[]. Paths use "/". Call the
// functions on the program's window thread.
#pragma once

#include "afx/cstring.h"

#define KVT_SDK_API __attribute__((visibility("default")))

class wxApp;
class wxFrame;
class wxListCtrl;
class wxMenuBar;
class wxStatusBar;
class wxToolBar;
class wxWindow;
struct IDispatch;

class KVT_SDK_API CKVTGlobeFunction {
 public:
  CKVTGlobeFunction();
  CKVTGlobeFunction(const CKVTGlobeFunction& other);
  CKVTGlobeFunction& operator=(const CKVTGlobeFunction& other);
  virtual ~CKVTGlobeFunction();

  // The main window; NULL before it exists.
  static wxFrame* GetMainWnd();
  static wxApp* GetWinApp();
  // The main window's menu bar; NULL without a main window or menu.
  static wxMenuBar* GetMainMenu();
  // The list of drawings; NULL before the list view exists.
  static wxListCtrl* GetMainList();
  // Always NULL.
  static wxToolBar* GetToolBar();
  static wxStatusBar* GetMainStatusBar();
  static IDispatch* GetAutoCADApplication();

  // Rows of the list (0 without a list).
  static int GetFileCount();
  // The row's folder, "/" and file name; 0 (out untouched) without a list
  // or for a row outside it, else 1.
  static int GetFileName(int row, char*& out);
  static int GetSelectFileCount();
  // The selected row at position (0 the selected row nearest the end of
  // the list); 0 (out untouched) when there is none.
  static int GetSelectFileName(int position, char*& out);

  // 5.5.
  static double GetApplicationVersion();
  // The drawing editor's install folder for the release in use; empty when
  // it is not installed. Always 1.
  static int GetApplicationLocation(char*& out);
  // The release number of the drawing editor in use (21.0 for AutoCAD 2017).
  static double GetCurrentAutoCADVersion();
  static void CopyString(const CString& text, char*& out);
};

// Named values of a library: integers, numbers and texts directly under
// HKEY_CURRENT_USER "SOFTWARE\QOR工作室\QOR批量处理系统\QORSoftProf\".
class KVT_SDK_API CParamReadAndSave {
 public:
  CParamReadAndSave();
  CParamReadAndSave(const CParamReadAndSave& other);
  CParamReadAndSave& operator=(const CParamReadAndSave& other);
  virtual ~CParamReadAndSave();

  // TRUE when written (a missing key is created).
  int SaveSValue(const CString& name, const CString& value);
  int SaveIValue(const CString& name, const int& value);
  int SaveDValue(const CString& name, const double& value);
  // FALSE with out = the default when the value is missing; TRUE when it
  // was read, or when it is of another type (out is then left alone).
  int ReadSValue(const CString& name, CString& out, const CString& def);
  int ReadIValue(const CString& name, int& out, const int& def);
  int ReadDValue(const CString& name, double& out, const double& def);

 private:
  CString m_strKeyPath;
};

// The plug-in contract: what a plug-in library exports (extern "C", by these
// names) so that a host adds its commands to its menus and runs them over
// the list. A host frees every text a plug-in hands it with delete[]; the
// plug-in makes them with CKVTGlobeFunction::CopyString. A plug-in checks
// its functions against these types, so that a wrong signature does not
// compile.

// Messages of a command's run, per file of the list (QORA_OnCommandMessage).
inline constexpr UINT KVTMESSAGE_OPENPR = 0x0581;   // before the file is opened
inline constexpr UINT KVTMESSAGE_OPENED = 0x0582;   // after it was opened
inline constexpr UINT KVTMESSAGE_CLOSEPR = 0x0583;  // before it is closed
inline constexpr UINT KVTMESSAGE_CLOSEED = 0x0584;  // after it was closed

// Required. name: the plug-in's name (NULL on entry); version: on entry the
// host's interface version, on return the plug-in's. FALSE: not loaded.
using QORA_GetAddSoftNameFunc = BOOL (*)(char*& name, int& version);
// Required. The number of commands (0: loaded, nothing else called).
using QORA_GetCommandCountFunc = int (*)();
// Required. The menu name and status-bar tip of a command (index from 0);
// FALSE: the host drops the command.
using QORA_GetCommandMenuInfoFunc = BOOL (*)(const int index, char*& name, char*& tip);
// Optional. The tip when the item shows; FALSE: the tip of MenuInfo stays.
using QORA_GetCommandMenuTipFunc = BOOL (*)(const int index, char*& tip);
// Optional. FALSE greys the item out; without it, always enabled.
using QORA_GetCommandMenuEnableFunc = BOOL (*)(const int index);
// Optional. FALSE stops the command before it runs; without it, ready.
using QORA_GetCommandPrepFunc = BOOL (*)(const int index);
// Required. The command's own windows; framePage may be NULL. FALSE stops
// the command.
using QORA_GetCommandDoUIFunc = BOOL (*)(const int index, wxFrame* mainFrame, wxWindow* framePage);
// Optional. One of the messages above for the file of the list at
// fileIndex; success: whether the host shows success; text: the result.
// FALSE stops the command; without it, TRUE.
using QORA_OnCommandMessageFunc = BOOL (*)(const UINT message, const int fileIndex, const CString& fileName,
                                           BOOL& success, char*& text);
