// The option sheets of the main program: system options (eight pages),
// control parameters (four pages, or the frame-search page alone), the
// pre/post-command sheet and the file-filter sheet with its rule dialog.
// Each sheet reads its values when it is built and writes every one of
// them back on OK; Cancel writes nothing.
#pragma once

#include <vector>

#include "maincore/filtrate.h"
#include "maincore/optionvalues.h"
#include "maingui/dialogbase.h"
#include "maingui/propertysheet.h"

class CQORColorPicker;
class wxListCtrl;

// "系统选项": the eight pages; on OK the values are written and the running
// window takes the display settings at once. TRUE after OK.
BOOL EditSystemOptions(wxWindow* parent = nullptr);
// "控制参数": -1 all four pages, 0 the frame-search page alone (its OK
// still writes all 26 values). TRUE after OK.
BOOL EditControlParams(int pageSet, wxWindow* parent = nullptr);
// "前后处理". TRUE after OK.
BOOL EditPrePostCommands(wxWindow* parent = nullptr);
// "文件过滤". TRUE after OK.
BOOL EditFileFilter(wxWindow* parent = nullptr);
// The page "高级" alone, as the PDF options of the plot commands show it;
// OK writes CompatOfAcad and MergeFileTime. TRUE after OK.
BOOL EditCompatAndMergeOptions(wxWindow* parent = nullptr);

// The pages, each editing its part of a values object that outlives it.
template <typename Values>
class COptionsPage : public CQORPropertyPage {
 public:
  COptionsPage(int templateId, const wchar_t* tab, Values& values) : CQORPropertyPage(templateId, tab), m_v(values) {}

 protected:
  Values& m_v;
};
using CSystemOptionsPage = COptionsPage<CSystemOptionValues>;
using CControlParamsPage = COptionsPage<CControlParamValues>;

class CSystemOptionPage1 : public CSystemOptionsPage {  // 启动
 public:
  explicit CSystemOptionPage1(CSystemOptionValues& v) : CSystemOptionsPage(15004, L"启动", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
 private:
  void EnableControls();
};

class CSystemOptionPage2 : public CSystemOptionsPage {  // 退出
 public:
  explicit CSystemOptionPage2(CSystemOptionValues& v) : CSystemOptionsPage(15005, L"退出", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
};

class CSystemOptionPage3 : public CSystemOptionsPage {  // 确认
 public:
  explicit CSystemOptionPage3(CSystemOptionValues& v) : CSystemOptionsPage(15006, L"确认", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
 private:
  void EnableControls();
};

class CSystemOptionPage4 : public CSystemOptionsPage {  // 界面
 public:
  explicit CSystemOptionPage4(CSystemOptionValues& v) : CSystemOptionsPage(15007, L"界面", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
 private:
  void EnableControls();
};

class CSystemOptionPage5 : public CSystemOptionsPage {  // 颜色
 public:
  explicit CSystemOptionPage5(CSystemOptionValues& v) : CSystemOptionsPage(15008, L"颜色", v) {}
  BOOL OnApply() override;
  // The double click on the page: after the question, every colour back to
  // the system defaults.
  void RestoreDefaultColors();
  static const int kButtonIds[CSystemOptionValues::kColorCount];
 protected:
  BOOL OnInitDialog() override;
 private:
  CQORColorPicker* m_buttons[CSystemOptionValues::kColorCount] = {};
};

class CSystemOptionPage6 : public CSystemOptionsPage {  // 系统
 public:
  explicit CSystemOptionPage6(CSystemOptionValues& v) : CSystemOptionsPage(15024, L"系统", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
};

class CSystemOptionPage8 : public CSystemOptionsPage {  // 状态
 public:
  explicit CSystemOptionPage8(CSystemOptionValues& v) : CSystemOptionsPage(15045, L"状态", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
};

class CSystemOptionPage9 : public CSystemOptionsPage {  // 高级
 public:
  explicit CSystemOptionPage9(CSystemOptionValues& v) : CSystemOptionsPage(15059, L"高级", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
};

class CSystemControlPage1 : public CControlParamsPage {  // 图框检索
 public:
  explicit CSystemControlPage1(CControlParamValues& v) : CControlParamsPage(15027, L"图框检索", v) {}
  // Both standard sizes must be above 1.0, else the sheet stays open.
  BOOL OnApply() override;
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
 private:
  void EnableControls();
};

class CSystemControlPage5 : public CControlParamsPage {  // 图框排序
 public:
  explicit CSystemControlPage5(CControlParamValues& v) : CControlParamsPage(15051, L"图框排序", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
 private:
  void EnableControls();
};

class CSystemControlPage2 : public CControlParamsPage {  // 图形平台
 public:
  explicit CSystemControlPage2(CControlParamValues& v) : CControlParamsPage(15037, L"图形平台", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
};

class CSystemControlPage6 : public CControlParamsPage {  // 命令选项
 public:
  explicit CSystemControlPage6(CControlParamValues& v) : CControlParamsPage(15057, L"命令选项", v) {}
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
 private:
  void EnableControls();
};

// 前处理 (pre = TRUE) or 后处理.
class CSystemControlPage3 : public CQORPropertyPage {
 public:
  CSystemControlPage3(CPrePostCommandValues& v, BOOL pre);
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
 private:
  void EnableControls();
  CPrePostCommandValues& m_v;
  BOOL m_bPre;
};

// 筛选: the filter rules as a checked list.
class CSystemOptionPage7 : public CQORPropertyPage {
 public:
  explicit CSystemOptionPage7(CString& rules) : CQORPropertyPage(15025, L"筛选"), m_strRules(rules) {}
  BOOL OnApply() override;
  // The buttons' work ("添加", "修改", "删除"), also for tests.
  void OnAdd();
  void OnEdit();
  void OnDelete();
  wxListCtrl* GetList() const;
 protected:
  BOOL OnInitDialog() override;
 private:
  void InsertRow(long row, const CFiltrateRule& rule);
  CString& m_strRules;
  std::vector<int> m_rules;  // the rule number of each row (kept when it has no pattern)
};

// The dialog of one filter rule ("文件过滤").
class CUITFileNameFiltrate : public CQORIconDialog {
 public:
  explicit CUITFileNameFiltrate(wxWindow* parent = nullptr);
  int m_nRule = 0;
  CString m_strChars;
 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
};
