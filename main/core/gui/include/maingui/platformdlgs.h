// The platform-choice dialogs of the start-up and of the list view's
// platform command: CAutoCADSelDlg ("选择图形平台"), CNoPlatformDlg
// ("启动说明") and CPlatInfoDlg ("平台说明"), and the naming dialog
// CUITNameDlg.
#pragma once

#include <wx/timer.h>

#include <vector>

#include "maincore/platformchoice.h"
#include "maingui/dialogbase.h"

class wxListBox;
class CQORLinkStatic;

class CAutoCADSelDlg : public CQORIconDialog, public CAutoCADSelLogic {
 public:
  explicit CAutoCADSelDlg(wxWindow* parent = nullptr);
  ~CAutoCADSelDlg() override;

  CString m_strCountdown;

  // Whether a release is installed; the installation scan unless a test
  // gives its own.
  InstalledTest m_installed;
  // Which release runs now (1..23, 0 none): the running editor unless a
  // test gives its own.
  std::function<int()> m_runningRelease;

  // The item ids.
  enum : int { kInfo = 3, kShowAtStart = 1004, kAutoCountdown = 1005, kCountdown = 1006, kList = 1019,
               kShowAll = 1120, kUseRunning = 1168, kStartListed = 1169, kHint = 1170, kIgnore = 1171, kLink = 1240 };

  // One second of the countdown (timer 1).
  void OnTimerTick();
  // The "说明" button: the information dialog with the countdown paused;
  // runInfo replaces the dialog (tests).
  void OnPlatformInfo();
  std::function<void()> m_runInfo;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void FillList();
  void EnableList();
  void SetLines(const std::vector<CString>& lines, int selected);
  wxListBox* List() const;
  wxTimer m_timer;
  std::unique_ptr<CGetAutoCADVerInfo> m_scan;
};

class CNoPlatformDlg : public CQORIconDialog {
 public:
  explicit CNoPlatformDlg(wxWindow* parent = nullptr);
  int m_nChoice = 0;         // 0 quit, 1 go on without a platform
  int m_bAllowStart = FALSE;  // let the program start the platform itself next time
  CString m_strMessage;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void EnableCheck();
};

class CPlatInfoDlg : public CQORIconDialog {
 public:
  explicit CPlatInfoDlg(wxWindow* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
};

// Asks for one name; refuses an empty one and, given the other items'
// names, one that another item has.
class CUITNameDlg : public CQORIconDialog {
 public:
  explicit CUITNameDlg(wxWindow* parent = nullptr);
  CString m_strLabel = L"信息名称";
  CString m_strName;
  const std::vector<CString>* m_pItems = nullptr;
  int m_nOwnIndex = -1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
};
