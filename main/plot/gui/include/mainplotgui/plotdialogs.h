// The new plot's dialogs on wxWidgets: the frame-selection dialogs of the
// range page, the page-size rule dialogs and the PDF options of the
// page-setup page, the drawing-name dialog of the file page, and the
// windows of the run (notice, tip, pause, continue, progress). Every rule
// is a function of mainplot/ that the dialog calls.
#pragma once

#include <wx/timer.h>

#include <vector>

#include "afx/cstring.h"
#include "maingui/dialogbase.h"
#include "maingui/ownerlock.h"
#include "mainplot/newplotui.h"
#include "mainplot/plotdialogs.h"
#include "profile/pagesizerule.h"

class wxListCtrl;
class wxListView;
class wxCheckListBox;
class wxGauge;
class wxStaticBitmap;

// "布局过滤规则" (206).
class CLayoutNameDlg : public CQORIconDialog {
 public:
  explicit CLayoutNameDlg(wxWindow* parent = nullptr);
  int m_nLayoutType = 1;
  CString m_strLayoutName;
  int m_nLayoutNameEuqal = 0;
  int m_nLayoutNameAlpha = 1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
};

// "图框排列顺序" (164).
class CUIFrameSortDlg : public CQORIconDialog {
 public:
  explicit CUIFrameSortDlg(wxWindow* parent = nullptr);
  int m_nSortType = 0;
  // The picture of one order: frames numbered in that order.
  static wxBitmap OrderPicture(int order, double scale);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void ShowOrderPicture();
};

// "图框检索设置" (317).
class CFrameAdvDlg : public CQORIconDialog {
 public:
  explicit CFrameAdvDlg(wxWindow* parent = nullptr);
  int m_nNotHide = 0, m_nNotZero = 0, m_nSameColor = 0, m_nExtendArea = 0, m_nOffsetRelative = 0;
  double m_dLOffset = 0, m_dROffset = 0, m_dTOffset = 0, m_dBOffset = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void UpdateExtendControls();
};

// "颜色图层设置" (318).
class CLayerColorDlg : public CQORIconDialog {
 public:
  explicit CLayerColorDlg(wxWindow* parent = nullptr);
  int m_nHasColor = 0, m_nHasLayer = 0;
  CArray<int, int> m_aColors;
  CStringArray m_aAllLayers;
  CStringArray m_aLayers;

  // The layer commands (also for tests).
  void AddLayer();
  void RenameLayer();
  void DeleteLayer();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void UpdateLayerControls();
  void UpdateColorControls();
  std::vector<bool> Checks(wxCheckListBox* list) const;
  void SetChecks(wxCheckListBox* list, const std::vector<bool>& checks);
  wxCheckListBox* m_pColors = nullptr;
  wxCheckListBox* m_pLayerList = nullptr;
};

// How to put a frame template on the clipboard (329).
class CShowCopyFrameDlg : public CQORIconDialog {
 public:
  explicit CShowCopyFrameDlg(wxWindow* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
};

// "尺寸规则" (321): one page-size rule.
class CSizeRuleDlg : public CQORIconDialog {
 public:
  explicit CSizeRuleDlg(wxWindow* parent = nullptr);
  void LoadRule(const CPageSizeRuleItem& rule);
  void StoreRule(CPageSizeRuleItem& rule) const;

  int m_nMatchType = 1;
  CStringArray m_aPapers;     // as the page's paper list shows them
  CStringArray m_aCanonical;  // at the same positions
  const CPageSizeRuleArray* m_pRules = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void UpdatePaperControls();
  void UpdateScaleControls();
  void OnScaleSelected();
  void UpdateOffsetControls();
  void ShowOffsetTexts(bool parse);
  void UpdateAnonymous();
  CPageSizeRuleItem m_rule;
  CString m_strRemembered;  // the anonymous name it had
  int m_nScale = 0;
  int m_nPaper = -1;
  CString m_strOffsetX, m_strOffsetY;
};

// "多规格尺寸" (320): the rule list.
class CMultSizeDlg : public CQORIconDialog {
 public:
  explicit CMultSizeDlg(wxWindow* parent = nullptr);
  int m_nMatchType = 1;
  CPageSizeRuleArray m_aRules;
  CStringArray m_aPapers;
  CStringArray m_aCanonical;

  void AddRule();
  void EditRule();
  void DeleteRules();
  void MoveRules(bool up);
  void ClearRules();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void FillRow(int row, bool insert);
  void SetColumnTitles();
  std::vector<int> SelectedRows() const;
  std::vector<bool> RowChecks() const;
  void Select(const std::vector<int>& rows);
  wxListView* m_pList = nullptr;
};

// "打印PDF文件" (323).
class CPrintPdfDlg : public CQORIconDialog {
 public:
  explicit CPrintPdfDlg(wxWindow* parent = nullptr);
  int m_nMode = 0;
  int m_nHasPdfMark1 = 0;
  int m_nHasPdfMark2 = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void UpdatePdfControls();
};

// "图名提取" (272): where the drawing name of each frame is read.
class CPictNameDlg : public CQORIconDialog {
 public:
  explicit CPictNameDlg(wxWindow* parent = nullptr);
  int m_nNameType = 1;
  CString m_strAtrName;
  int m_nOrginType = 3;
  double m_dNameSX = 0, m_dNameSY = 0, m_dNameEX = 0, m_dNameEY = 0;

  // The note under the coordinates, from the frame-size options.
  static CString FitNote();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void UpdateNameControls();
  void UpdateFitNote();
  CPPToolTip m_plainTips;
};

// The windows of the run, installed as the plot UI.
class CWxNewPlotUi : public INewPlotUi {
 public:
  int EditSheet(CNewPlotSheet& sheet) override;
  void ShowInfo(CShowInfoDlg& dlg) override;
  void ShowTech(CTechDlg& dlg) override;
  int ShowPause() override;
  int ShowContinue(CContinuePlotDlg& dlg) override;
  std::unique_ptr<IProgressExWindow> CreateProgressWindow() override;
};

// Installs CWxNewPlotUi (the main window does at start).
void InstallNewPlotWindows();

// The progress window (207 "批量打印"), modeless over the main window.
class CProgressExWindow : public IProgressExWindow {
 public:
  BOOL Create(CProgressExDlg& logic) override;
  void Destroy() override;
  void SetCaption(const CString& caption) override;
  void SetBarRange(int bar, int lower, int upper) override;
  void SetBarPos(int bar, int pos) override;
  void SetItemText(int id, const CString& text) override;
  void EnableItem(int id, BOOL enable) override;
  void PumpMessages() override;
  BOOL IsEscapeDown() override;

  wxDialog* Window() const { return m_dialog; }
  // The progress window that exists now (tests look at it), or null.
  static CProgressExWindow* Current();

 private:
  CQORIconDialog* m_dialog = nullptr;
  maingui::COwnerLock m_ownerLock;
};
