// The editor services a module calls while one of its commands runs (or at
// load and unload): system variables, synchronous built-in commands,
// coordinate conversion, user break, the status-bar progress meter,
// message boxes, selection sets and interactive input. Each forwards to the
// host's implementation (arx/services/editorhost.h); without a host they
// answer RTERROR.
#pragma once

#include <cstddef>
#include <vector>

#include "afx/cstring.h"
#include "arx/db/adesk.h"
#include "arx/services/adslib.h"

// ------------------------------------------------------------ variables
// Reads a system variable into result (restype becomes the variable's type;
// a text is allocated and released with the buffer by acutRelRb). RTNORM, or
// RTERROR for an unknown name.
int acedGetVar(const ACHAR* name, resbuf* result);
// Sets a system variable from value (RTSHORT, RTREAL, RTSTR, RT3DPOINT,
// RTPOINT as the variable expects; RTLONG is taken for a short variable
// within range). RTNORM; RTERROR for an unknown name, a read-only variable
// or a value out of range.
int acedSetVar(const ACHAR* name, const resbuf* value);

// ------------------------------------------------------------ commands
// Runs a built-in command synchronously with its arguments: (type, value)
// pairs as acutBuildList takes them, ended by RTNONE (or 0). RTSTR tokens
// are typed words ("" is a bare Enter), RT3DPOINT/RTPOINT points in the
// current user coordinate system, RTSHORT/RTREAL/RTLONG numbers. RTNORM when
// the command ran to its end; RTCAN when it was cancelled (its arguments ran
// out before it ended); RTREJ for an unknown command or while a synchronous
// command already runs.
int acedCommandS(int rtype, ...);
// The same with the arguments as a result-buffer list.
int acedCmdS(const resbuf* args);

// ------------------------------------------------------------ coordinates
// Converts a point (disp 0) or displacement (disp 1) between coordinate
// systems. from and to hold RTSHORT codes: 0 world, 1 current user, 2 the
// current viewport's display coordinates, 3 paper-space display; or an
// RT3DPOINT extrusion direction (entity coordinate system).
int acedTrans(const ads_point pt, const resbuf* from, const resbuf* to, int disp, ads_point result);
// Between the current user coordinate system and world coordinates:
// acdbUcs2Wcs/acdbWcs2Ucs of the database (arx/db/dbmain.h).

// ------------------------------------------------------------ user feedback
// 1 when the user asked to stop (Esc) since the last check, else 0.
int acedUsrBrk();
int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos);
int acedSetStatusBarProgressMeterPos(int pos);
void acedRestoreStatusBar();
// Brings the window's picture up to date (nothing headless).
void acedUpdateDisplay();
// A message with an OK button; never blocks inside the host.
int acedAlert(const ACHAR* message);
int acedPrompt(const ACHAR* message);

// ------------------------------------------------------------ message boxes
#ifndef MB_OK
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#endif
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#endif
// The button a message box of that type answers when nobody can click: its
// default button (MB_DEFBUTTONn, else the first).
int qarxDefaultMessageBoxAnswer(unsigned type);
// The buttons of a message box of that type, left to right (IDOK …).
std::vector<int> qarxMessageBoxButtons(unsigned type);
// A message box of the editor, owned by its main window. Inside the host it
// never blocks: the text goes to the command line and the log, and the
// answer is the button that the running command's scripted input names
// next (its next token is "Yes", "No", "OK" …), else the default button.
int acedMessageBox(const ACHAR* text, const ACHAR* caption, unsigned type);

// ------------------------------------------------------------ main window
#ifndef WM_SETICON
#define WM_SETICON 0x0080u
#define ICON_SMALL 0
#define ICON_BIG 1
#endif
// An icon handle: created from image data (PNG, ICO, XPM …) by
// acedCreateIcon, owned by its creator (release with acedDestroyIcon).
struct HICON__;
using HICON = HICON__*;
HICON acedCreateIcon(const void* imageData, std::size_t size);
void acedDestroyIcon(HICON icon);

// The editor's main frame: its title and its icons exist whether the
// window is shown or not.
class CAcadMainFrame {
 public:
  virtual ~CAcadMainFrame();
  virtual CString GetWindowText() const = 0;
  virtual void GetWindowText(CString& text) const { text = GetWindowText(); }
  virtual void SetWindowText(const ACHAR* text) = 0;
  // WM_SETICON with ICON_BIG or ICON_SMALL and an HICON as lParam sets that
  // icon and answers the previous one (0 when none was set by a module).
  // Other messages answer 0.
  virtual LRESULT SendMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0) = 0;
  int MessageBox(const ACHAR* text, const ACHAR* caption = nullptr, unsigned type = MB_OK) {
    return acedMessageBox(text, caption, type);
  }
};
// Never null inside the host; null without one.
CAcadMainFrame* acedGetAcadFrame();

// ------------------------------------------------------------ profiles
// The editor's user profiles; the current one is named by CPROFILE.
class AcApProfileManager {
 public:
  // The registry key (under HKEY_CURRENT_USER) of the named profile:
  // "Software\Autodesk\AutoCAD\R21.0\<product key>\Profiles\<name>".
  void ProfileRegistryKey(CString& key, const ACHAR* profileName) const;
};
AcApProfileManager* acProfileManagerPtr();
#define acProfileManager acProfileManagerPtr()

// ------------------------------------------------------------ input
// Prompts. Inside an automation call the input comes from the rest of the
// command text; typed by the user in the window otherwise. A prompt that
// finds no more input answers RTCAN (the command is cancelled as by Esc).
int acedInitGet(int flags, const ACHAR* keywords);
int acedGetPoint(const ads_point base, const ACHAR* prompt, ads_point result);
int acedGetCorner(const ads_point base, const ACHAR* prompt, ads_point result);
int acedGetInt(const ACHAR* prompt, int* result);
int acedGetReal(const ACHAR* prompt, ads_real* result);
// cronly non-zero: blanks belong to the text, only a line end ends it.
int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, std::size_t bufferLength);
int acedGetKword(const ACHAR* prompt, ACHAR* result, std::size_t bufferLength);
// After a prompt answered RTKWORD: the keyword.
int acedGetInput(ACHAR* result, std::size_t bufferLength);
// Picks one entity; point is where it was picked (world coordinates).
int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point);

// ------------------------------------------------------------ selection sets
// mode: nullptr or "" asks the user (object selection), "W" window and "C"
// crossing between pt1 and pt2 (user coordinates; geometric, wholly inside
// for "W", inside or crossing for "C"), "A" and "X" the whole drawing,
// "_:$" with pt1 pointing to two prompts (select, remove). filter: a
// result-buffer list with group codes and -4 operators. RTNORM with a new set
// in ss; RTERROR when nothing was selected; RTCAN when cancelled.
int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int acedSSFree(const ads_name ss);
int acedSSLength(const ads_name ss, Adesk::Int32* length);
int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity);
int acedSSAdd(const ads_name entity, const ads_name ss, ads_name result);
int acedSSDel(const ads_name entity, const ads_name ss);
