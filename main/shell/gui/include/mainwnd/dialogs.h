// The small windows around the main frame: the splash, the tip of the day,
// the about box, the folder dialog, the update launcher, and the dialogs of
// the list (sort, find, result output).
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include "mainshell/filerows.h"
#include "mainshell/tipfile.h"
#include "maingui/dialogbase.h"

class wxStaticText;

// The splash shown over the main frame while it is made: gone at the first
// key or button press (which it takes) or after 750 ms.
class CSplashWnd : public wxFrame {
 public:
  static void EnableSplashScreen(BOOL enable) { c_bShowSplashWnd = enable; }
  static void ShowSplashScreen(wxWindow* parent);
  static CSplashWnd* Current() { return c_pSplashWnd; }
  // The key or button press the splash takes: TRUE when it was shown and is
  // hidden now.
  static BOOL PreTranslateAppMessage();
  void HideSplashScreen();
  // The splash picture, drawn for the scale of the display.
  static wxBitmap DrawSplash(double scale);

 private:
  explicit CSplashWnd(wxWindow* parent);
  ~CSplashWnd() override;
  static BOOL c_bShowSplashWnd;
  static CSplashWnd* c_pSplashWnd;
  wxTimer m_timer;
};

// "日积月累": the tips of Tip.dat, one after the other.
class CSystemTipDlg : public CQORIconDialog {
 public:
  explicit CSystemTipDlg(wxWindow* parent = nullptr);
  ~CSystemTipDlg() override;
  void ShowNextTip();
  CString m_strTipFile;
  int m_nTipIndex = 1;
  BOOL m_bStartup = TRUE;
  CString m_strTip;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  CTipFile m_tips;
  BOOL m_bTipsRead = FALSE;
};

class CKWTAboutDlg : public CQORIconDialog {
 public:
  explicit CKWTAboutDlg(wxWindow* parent = nullptr);
  static CString VersionLine();

 protected:
  BOOL OnInitDialog() override;
};

// "打开安装目录": one of the program's folders in the file manager.
class COpenPathDlg : public CQORIconDialog {
 public:
  explicit COpenPathDlg(wxWindow* parent = nullptr);
  int m_nFolder = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
};

// The online updater: started with its configuration file as its only
// argument; a missing common folder or updater is reported.
class CKWTJczxbb {
 public:
  BOOL StartUpdater();
  CString m_strUnused;
};

// "文件自动排序"
class CFileSortDialog : public CQORIconDialog {
 public:
  explicit CFileSortDialog(wxWindow* parent = nullptr);
  int m_nSortType = 0;
  int m_nSortDes = 0;
  CString m_strSortNote;
  static CString SortNote(int type);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
};

// "选择指定文件"
class CFindFileDlg : public CQORIconDialog {
 public:
  explicit CFindFileDlg(wxWindow* parent = nullptr);
  CFindConditions m_find;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void EnableGroups();
};

// "输出结果信息"
class COutputInfoDlg : public CQORIconDialog {
 public:
  explicit COutputInfoDlg(wxWindow* parent = nullptr);
  int m_nInfoLayout = 0;
  CString m_strInfoFile;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void ChooseFile();
};

// Control ids of these dialogs.
namespace dlgid {
inline constexpr int kTipFrame = 1000, kTipStartup = 1001, kTipNext = 1002, kTipText = 1004;
inline constexpr int kAboutVersion = 1004, kAboutLink = 1078;
inline constexpr int kFolderInstall = 1373, kFolderCommon = 1374, kFolderData = 1375, kFolderTemp = 1376;
inline constexpr int kSortType = 1174, kSortNote = 1175, kSortAscending = 1185, kSortDescending = 1186;
inline constexpr int kFindName = 1187, kFindNameType = 1192, kFindHasName = 1186, kFindHasPath = 1189,
                     kFindPath = 1190, kFindPathType = 1193, kFindHasInfo = 1191, kFindInfo = 1197,
                     kFindInfoType = 1198, kFindNameLabel = 1194, kFindPathLabel = 1195, kFindInfoLabel = 1196;
inline constexpr int kInfoFile = 1178, kInfoChoose = 1179, kInfoLayout0 = 1181, kInfoLayout1 = 1182,
                     kInfoLayout2 = 1183;
}  // namespace dlgid
