#include "mainframesgui/framewindows.h"

#include <algorithm>
#include <functional>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "afx/crt.h"
#include "formula/clipboarddata.h"
#include "guihelpers.h"
#include "maincore/comcmdbase.h"
#include "maingui/acicontrols.h"
#include "maingui/controls.h"
#include "maingui/platformdlgs.h"
#include "mainframes/framepages.h"
#include "mainframesgui/blockpage.h"
#include "mainframesgui/framedialogs.h"
#include "mainframes/frametables.h"
#include "mainframes/userstrings.h"
#include "mainplot/frameconfig.h"
#include "mainui/uiseams.h"

using namespace plotgui;

namespace {

// A control the page holds without showing it: outside the layout.
void Hidden(wxWindow* control) { control->Hide(); }

// The frame configuration file of a page: read or save, after the popup.
BOOL RunFrameConfigMenu(wxWindow* page, wxWindow* button, bool area, CString& path, bool& save) {
  const FrameConfigChoice choice = ShowFrameConfigPopup(page, button, area);
  if (choice == FrameConfigChoice::kNone) return FALSE;
  save = choice == FrameConfigChoice::kSave;
  return ChooseFrameConfigFile(save, path);
}

using CFramePage = CBlockPage;

// The text parameter and text move pages: their modify-only controls follow
// the information page's processing mode (the TextType the three pages
// share), set again each time the page comes up.
class CTextModePage : public CFramePage {
 public:
  using CFramePage::CFramePage;
  BOOL OnSetActive() override {
    if (GetSafeWindow() && UpdateData(TRUE)) UpdateControls();
    return CFramePage::OnSetActive();
  }
};

// ------------------------------------------------------------ 图框信息

enum : int { kHasMode = 1020, kHasPaper = 1021, kPaperPart = 1023, kFilterButton = 1022 };
using namespace plotgui::framectl;

class CBatExportPage1 : public CFramePage {
 public:
  CBatExportPage1(CFrameSearchParams& p, CFramePageBlock* block, int blockOnly)
      : CFramePage(139, L"图框信息", block), m_p(p), m_nBlockOnly(blockOnly) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"选择布局：");
    b.BeginRow();
    b.Check(kHasMode, L"模型空间");
    b.Check(kHasPaper, L"图纸空间");
    b.Check(kPaperPart, L"起用过滤");
    b.AddStretch();
    b.Button(kFilterButton, L"过滤规则");
    b.EndRow();
    b.EndGroup();
    m_pOffsets = BuildFrameSearchControls(b, m_p.m_nFrameColor, L"直线图框").offsets;

    wxWindow* w = GetSafeWindow();
    OnClicks(w, {kHasMode, kHasPaper, kPaperPart, kTypeBlock, kTypeXref, kTypePoly, kTypeLine, kFrameSize, kFrameLC,
                 kFrameProp},
             [this] { Refresh(); });
    OnClicks(w, {kFilterButton}, [this] { EditLayoutFilter(GetSafeWindow(), m_p); });
    OnClicks(w, {kFrameOrder}, [this] { EditFrameOrder(GetSafeWindow(), m_p); });
    OnClicks(w, {kPaste}, [this] {
      if (!UpdateData(TRUE)) return;
      CString text;
      CQORClipboardData::GetClipText(text);
      if (!PasteFrameParams(text, kFrameClipPrefix, TRUE, L"cxtk", m_p)) return;
      UpdateData(FALSE);
      UpdateControls();
    });
    OnClicks(w, {kFrameConfig}, [this] { FrameConfig(); });
    // A command that takes block frames alone.
    EnableItems(w, {kTypeXref, kTypePoly, kTypeLine}, !m_nBlockOnly);
    UpdateData(FALSE);
    UpdateControls();
    AddFrameSearchTips(m_tooltip);
    AddTips(m_tooltip, ControlTips{{kHasMode, L"$1包括模型空间$2在模型空间中分析图框以便进行指定操作"},
                            {kHasPaper, L"$1包括图纸空间$2在图纸空间中分析图框以便进行指定操作"},
                            {kPaperPart, L"$1对图纸空间进行过滤$2指定或排除部分布局，该操作不适用于模型空间"},
                            {kFilterButton, L"$1指定过滤规则$2在新界面上设置图纸空间过滤规则"}});
    return TRUE;
  }

  void DoDataExchange(CDataExchange& dx) override {
    DDX_Check(dx, kHasMode, m_p.m_nHasMode);
    DDX_Check(dx, kHasPaper, m_p.m_nHasPaper);
    DDX_Check(dx, kPaperPart, m_p.m_nPaperPart);
    DDX_FrameSearch(dx, m_p);
  }

  void Refresh() {
    if (!UpdateData(TRUE)) return;
    if (!m_p.m_nHasPaper) m_p.m_nPaperPart = 0;
    UpdateData(FALSE);
    UpdateControls();
  }

  void UpdateControls() override {
    wxWindow* w = GetSafeWindow();
    const bool blockKinds = m_p.m_nFrameType == 0 || m_p.m_nFrameType == 1;
    EnableItems(w, {kPaperPart}, m_p.m_nHasPaper != 0);
    EnableItems(w, {kFilterButton}, m_p.m_nHasPaper && m_p.m_nPaperPart);
    EnableItems(w, {kWidthLabel, kWidth, kHeightLabel, kHeight}, m_p.m_nFrameSize != 0);
    EnableItems(w, {kLayerLabel, kLayer, kColorLabel, kColor}, m_p.m_nFrameLC != 0);
    EnableItems(w, {kFrameProp}, blockKinds);
    EnableItems(w, {kBlockLabel, kBlock}, blockKinds && m_p.m_nFrameProp);
    EnableItems(w, {kFileLabel, kFile}, m_p.m_nFrameType == 1 && m_p.m_nFrameProp);
    EnableItems(w, {kLeftLabel, kLeft, kRightLabel, kRight, kTopLabel, kTop, kBottomLabel, kBottom},
                m_p.m_nFrameType == 2 || m_p.m_nFrameType == 3);
    m_pOffsets->Enable(m_p.m_nFrameType == 2 || m_p.m_nFrameType == 3);
  }

  BOOL Check() override { return CheckFrameSelectionPage(m_p); }

  void FrameConfig() {
    if (!UpdateData(TRUE)) return;
    CString path;
    bool save = false;
    if (!RunFrameConfigMenu(GetSafeWindow(), GetDlgItem(kFrameConfig), false, path, save)) return;
    if (save ? !WriteFrameConfigFile(path, m_p) : !ReadFrameConfigFile(path, m_p)) return;
    UpdateData(FALSE);
    UpdateControls();
  }

 private:
  CFrameSearchParams& m_p;
  int m_nBlockOnly;
  wxStaticBox* m_pOffsets = nullptr;
};

// ------------------------------------------------------------ 信息格式

class CTotalFileInfoPage : public CFramePage {
 public:
  CTotalFileInfoPage(CFrameTotalParams& p, CFramePageBlock* block) : CFramePage(212, L"信息格式", block), m_p(p) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"信息格式：");
    b.Label(wxID_ANY, L"[N]：文件中图幅个数");
    b.Label(wxID_ANY, L"[TS]：图幅累计起始个数");
    b.Label(wxID_ANY, L"[TE]：图幅累计终止个数");
    b.Label(wxID_ANY, L"图幅个数小于1时，信息格式：");
    EditableList(b, 1177, {L"[N]", L"共[N]页", L"累计[TE]页", L"共[N]页，累计[TE]页"});
    b.Label(wxID_ANY, L"图幅个数等于1时，信息格式：");
    EditableList(b, 1178, {L"[N]", L"共[N]页", L"累计[TE]页", L"共[N]页，累计[TE]页", L"[TS]"});
    b.Label(wxID_ANY, L"图幅个数大于1时，信息格式：");
    EditableList(b, 1179, {L"[N]", L"共[N]页", L"累计[TE]页", L"共[N]页，累计[TE]页", L"[TS]～[TE]"});
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, ControlTips{{1177, L"$1图框个数为0时格式$2当文件中图框个数为0个时将采用本信息格式"},
                            {1178, L"$1图框个数为1时格式$2当文件中图框个数为1个时将采用本信息格式"},
                            {1179, L"$1图框个数大于1时格式$2当文件中图框个数多余1个时将采用本信息格式"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_ComboText(dx, 1177, m_p.m_strF1);
    DDX_ComboText(dx, 1178, m_p.m_strF2);
    DDX_ComboText(dx, 1179, m_p.m_strF3);
  }

 private:
  CFrameTotalParams& m_p;
};

// ------------------------------------------------------------ 文件名称

enum : int {
  kIndexAll = 1076, kIndexEach = 1077, kFileType = 1084, kTitle = 1078, kTitleLabel = 1079, kTitleHint = 1080,
  kPath = 1081, kPathLabel = 1082, kBrowse = 1083,
};

class CNamingPage : public CFramePage {
 public:
  CNamingPage(CFrameFileParams& p, CFramePageBlock* block)
      : CFramePage(p.m_bExport ? 203 : 138, L"文件名称", block), m_p(p) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    const bool exported = m_p.m_bExport;
    b.BeginGroup(L"文件命名：");
    b.Radio(kIndexAll, L"文件统一编号（所有dwg文件名称均采用文件路径加文件名称方式）", true);
    b.Radio(kIndexEach, L"文件单独编号（各个dwg文件名称均采用原始文件名称加序号方式）");
    if (exported) {
      b.BeginRow();
      b.Label(wxID_ANY, L"文件类型：");
      b.Choice(kFileType, Items({L"图元文件 (*.wmf)", L"ACIS (*.sat)", L"平板印刷 (*.stl)", L"封装 PS (*.eps)",
                                 L"DXX 提取 (*.dxx)", L"位图 (*.bmp)", L"3D Studio (*.3ds)", L"块 (*.dwg)"}));
      b.EndRow();
    }
    b.BeginRow();
    b.Label(kTitleLabel, L"文件名称：");
    b.Edit(kTitle, 16);
    b.Label(kTitleHint, L"（序号用*表示）");
    b.EndRow();
    b.BeginRow();
    b.Label(kPathLabel, L"文件路径：");
    b.Add(new CQORFilePathEdit(b.Parent(), kPath), 1);
    b.Button(kBrowse, L"路径");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"拆分提示：",
                 exported ? L"本命令将图形文件按图框输出wmf或其他文件，每个文件只含有一个图幅。本操作对原文件无影响。"
                          : L"本命令将图形文件按图框拆分为多个dwg文件，每个文件只含有一个图幅。本操作便于备份图形文档，"
                            L"同时能够最大程度的清理文档垃圾，效果高于purge命令。");
    b.EndGroup();
    wxWindow* w = GetSafeWindow();
    OnClicks(w, {kIndexAll, kIndexEach}, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    OnClicks(w, {kBrowse}, [this] {
      if (!UpdateData(TRUE)) return;
      CQORPathDialog dialog;
      dialog.m_strTitle = m_p.m_bExport ? L"选择输出文件目录" : L"选择拆分文件目录";
      CString folder = m_p.m_strFilePath;
      if (!dialog.DoModal(folder, GetSafeWindow())) return;
      m_p.m_strFilePath = folder;
      UpdateData(FALSE);
    });
    UpdateData(FALSE);
    UpdateControls();
    AddTips(m_tooltip,
            exported ? ControlTips{{kIndexAll, L"$1拆分文件目录统一$2所有输出文件全部位于下面指定目录下"},
                            {kIndexEach, L"$1拆分文件目录独立$2输出文件目录与其对应的图形文件相同"},
                            {kFileType, L"$1指定输出文件类型$2从系统支持的输出文件类型中选择一个"},
                            {kTitle, L"$1新文件的名称$2*将被序号替代，不需要指定文件后缀"},
                            {kPath, L"$1新文件路径$2请注意目录正确性，支持资源管理器拖动"},
                            {kBrowse, L"$1选择文件目录$2启动目录选择对话框"}}
                     : ControlTips{{kIndexAll, L"$1拆分文件目录统一$2所有新dwg文件全部位于下面指定目录下"},
                            {kIndexEach, L"$1拆分文件目录独立$2新dwg文件目录与其对应的图形文件相同"},
                            {kTitle, L"$1新dwg文件的名称$2*将被序号替代，不需要指定文件后缀"},
                            {kPath, L"$1新dwg文件路径$2请注意目录正确性，支持资源管理器拖动"},
                            {kBrowse, L"$1选择文件目录$2启动目录选择对话框"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Radio(dx, {kIndexAll, kIndexEach}, m_p.m_nIndexType);
    if (m_p.m_bExport) DDX_CBIndex(dx, kFileType, m_p.m_nFileType);
    DDX_Text(dx, kTitle, m_p.m_strFileTitle);
    DDX_Text(dx, kPath, m_p.m_strFilePath);
  }
  void UpdateControls() override {
    EnableItems(GetSafeWindow(), {kTitleLabel, kTitle, kTitleHint, kPathLabel, kPath, kBrowse},
                m_p.m_nIndexType == 0);
  }
  BOOL Check() override { return CheckNamingPage(m_p); }

 private:
  CFrameFileParams& m_p;
};

// ------------------------------------------------------------ 图幅信息

enum : int {
  kXS = 1000, kYS = 1001, kXE = 1002, kYE = 1003, kOrigin = 1016, kContent = 200, kTextType = 212, kNumLen = 211,
  kNumShow = 210, kConfig = 1265, kAreaPaste = 1266, kTokens = 201, kCommonContent = 1358, kHelp = 202,
  kCommonExpression = 203, kViewClipboard = 1309, kFrameSort = 209,
};

// The lists the information pages of a frame and of an item share.
wxArrayString NumShowItems() {
  return Items({L"阿拉伯数字（2）", L"大写罗马（Ⅱ）", L"小写罗马（ⅱ）", L"大写中文（贰）", L"小写中文（二）",
                L"大写字母（B）", L"小写字母（b）"});
}
wxArrayString NumLenItems() { return Items({L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7"}); }
wxArrayString TextTypeItems() { return Items({L"新建文本（删除已有）", L"新建文本（保留已有）", L"修改文本", L"删除文本"}); }

class CInfoPage : public CFramePage {
 public:
  CInfoPage(CFrameInfoParams& p, CFramePageBlock* block, CFrameSearchParams* search)
      : CFramePage(p.m_bFormula ? 15021 : 211, L"图幅信息", block), m_p(p), m_t(p.m_text), m_pSearch(search) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    const bool formula = m_p.m_bFormula;
    b.BeginGroup(L"信息区域：");
    b.BeginRow();
    b.Label(wxID_ANY, L"起点X：");
    b.Edit(kXS, 7);
    b.Label(wxID_ANY, L"起点Y：");
    b.Edit(kYS, 7);
    b.Label(wxID_ANY, L"原点：");
    b.Choice(kOrigin, Items({L"图框左下角点", L"图框右下角点", L"图框左上角点", L"图框右上角点"}));
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"终点X：");
    b.Edit(kXE, 7);
    b.Label(wxID_ANY, L"终点Y：");
    b.Edit(kYE, 7);
    b.AddStretch();
    b.Button(kAreaPaste, L"粘贴");
    b.Button(kConfig, L"配置");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(formula ? L"信息表达式：" : L"信息内容：");
    if (!formula) Hidden(new wxStaticText(b.Parent(), wxID_ANY, L"文本信息内容："));
    // Two lines of content: the symbol page must fit a screen of 600 pixels
    // at twice the scale.
    b.Add(new wxTextCtrl(b.Parent(), kContent, wxString(), wxDefaultPosition, wxSize(-1, 44), wxTE_MULTILINE), 1);
    if (!formula) {
      b.WrappedLabel(wxID_ANY,
                     L"{F}：文件名称         {P}：文件目录\n{S}：原字符串\n{fc}：文件个数        {fi}：文件序号\n"
                     L"{ri}：总图幅序号      {ai}：总布局序号\n{ic}：文件中图幅个数\n{ii}：文件中图幅序号");
    }
    b.EndGroup();
    b.BeginGroup(L"选项：");
    b.BeginRow();
    b.Label(wxID_ANY, L"信息处理方式：");
    b.Choice(kTextType, TextTypeItems());
    b.EndRow();
    if (formula) {
      b.BeginRow();
      b.Button(kViewClipboard, L"查看剪贴板");
      b.Button(kHelp, L"表达式帮助");
      b.Button(kCommonExpression, L"常用表达式");
      b.EndRow();
    } else {
      b.BeginRow();
      b.Label(wxID_ANY, L"整数补齐位数：");
      b.Choice(kNumLen, NumLenItems());
      b.Label(wxID_ANY, L"整数表示方式：");
      b.Choice(kNumShow, NumShowItems());
      b.EndRow();
      b.BeginRow();
      b.Button(kTokens, L"显示控制字符");
      b.Button(kCommonContent, L"常用信息内容");
      b.EndRow();
      // The frames' numbering order is kept hidden; its value still goes
      // through the page.
      Hidden(new wxChoice(b.Parent(), kFrameSort, wxDefaultPosition, wxDefaultSize,
                          Items({L"先横向后纵向", L"先纵向后横向"})));
    }
    b.EndGroup();
    wxWindow* w = GetSafeWindow();
    OnSelection(w, kTextType, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    OnClicks(w, {kTokens}, [] {
      qorui::MessageBox(ControlCharHelpText(ControlCharHelpPage::kSymbol), L"控制字符定义信息",
                        MB_OK | MB_ICONINFORMATION);
    });
    OnClicks(w, {kHelp}, [] { OpenFormulaHelp(); });
    OnClicks(w, {kViewClipboard}, [this] { CLookStringDlg(GetSafeWindow()).DoModal(); });
    OnClicks(w, {kCommonContent}, [this] {
      CUITDefineCodeDlg dialog(GetSafeWindow());
      if (dialog.DoModal() != IDOK || !UpdateData(TRUE)) return;
      m_t.m_strFrameInfo = dialog.m_strResult;
      UpdateData(FALSE);
    });
    OnClicks(w, {kCommonExpression}, [this] {
      CUseStringDlg dialog(GetSafeWindow());
      if (dialog.DoModal() != IDOK || !UpdateData(TRUE)) return;
      if (!m_t.m_strFrameInfo.IsEmpty() &&
          qorui::MessageBox(L"确实需要用所选择的表达式替换当前表达式吗？", L"确认替换",
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
      m_t.m_strFrameInfo = dialog.SelectedExpression();
      UpdateData(FALSE);
    });
    OnClicks(w, {kAreaPaste}, [this] { PasteArea(); });
    OnClicks(w, {kConfig}, [this] { AreaConfig(); });
    UpdateData(FALSE);
    UpdateControls();
    AddTips(m_tooltip,
            ControlTips{{kXS, L"$1区域起点横坐标$2推荐矩形区域左下角点作为起点，坐标值为相对坐标"},
                 {kYS, L"$1区域起点纵坐标$2推荐矩形区域左下角点作为起点，坐标值为相对坐标"},
                 {kXE, L"$1区域终点横坐标$2推荐矩形区域右上角点作为终点，坐标值为相对坐标"},
                 {kYE, L"$1区域终点纵坐标$2推荐矩形区域右上角点作为终点，坐标值为相对坐标"},
                 {kConfig, L"$1读取或保存区域设置$2点击后系统将弹出菜单供选择读取或保存参数"},
                 {kOrigin, L"$1相对坐标原点$2选择图框上某点作为原点，矩形区域起终点坐标和文本对齐点坐标为该原点相对坐标"},
                 {kTextType, L"$1信息处理方式$2选择信息处理方式（新建文本、删除文本、修改文本）"}});
    if (formula) {
      AddTips(m_tooltip, ControlTips{{kContent, L"$1信息格式$2支持表达式，详细信息通过“表达式帮助”查看"},
                              {kHelp, L"$1表达式帮助$2显示表达式的格式及所支持函数"},
                              {kCommonExpression, L"$1常用表达式$2显示和选择常用表达式"},
                              {kViewClipboard, L"$1查看剪贴板$2查看剪贴板上数据，以行为单位"}});
    } else {
      AddTips(m_tooltip, ControlTips{{kContent, L"$1信息格式$2支持多个控制字符，详细信息通过“显示控制字符”查看"},
                              {kTokens, L"$1显示控制字符$2显示控制字符的格式及详细参数"},
                              {kNumShow, L"$1整数如何表示$2将整数转换为中文数字或罗马数字等，必须从1起始"},
                              {kNumLen, L"$1整数的长度$2只对阿拉伯数字有效"}});
    }
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, kXS, m_t.m_strXS);
    DDX_Text(dx, kYS, m_t.m_strYS);
    DDX_Text(dx, kXE, m_t.m_strXE);
    DDX_Text(dx, kYE, m_t.m_strYE);
    DDX_Text(dx, kContent, m_t.m_strFrameInfo);
    DDX_CBIndex(dx, kOrigin, m_t.m_nOrginPoint);
    DDX_CBIndex(dx, kTextType, m_t.m_nTextType);
    if (!m_p.m_bFormula) {
      DDX_CBIndex(dx, kNumLen, m_t.m_nNumLen);
      DDX_CBIndex(dx, kNumShow, m_t.m_nNumShow);
      DDX_CBIndex(dx, kFrameSort, m_p.m_nFrameSort);
    }
  }
  void UpdateControls() override {
    EnableItems(GetSafeWindow(), {kContent, kNumLen, kNumShow, kViewClipboard, kHelp, kCommonExpression},
                m_t.m_nTextType != 3);
  }
  // The symbol page's user-string check: the placeholder asks for the
  // strings, and only their OK lets the sheet's OK go on.
  BOOL Check() override {
    if (m_p.m_bFormula || m_t.m_strFrameInfo != kUserStringPlaceholder) return TRUE;
    CGetUserStringDlg dialog(GetSafeWindow());
    dialog.m_nNextType = m_p.m_nNextType;
    if (dialog.DoModal() != IDOK) return FALSE;
    m_p.m_nNextType = dialog.m_nNextType;
    return TRUE;
  }

  // "粘贴": the frame into the frame selection page, the area here.
  void PasteArea() {
    if (!m_pSearch || !UpdateData(TRUE)) return;
    CString text, rest;
    CQORClipboardData::GetClipText(text);
    if (!PasteFrameParams(text, kAreaClipPrefix, FALSE, L"cxqy", *m_pSearch, &rest) || rest.IsEmpty()) {
      qorui::MessageBox(L"请在QOR批量处理系统启动（或关联）的AutoCAD中执行以下操作：\n\n1.打开您的dwg文件（注意不是图框定义文件）\n"
                        L"2.运行cxqy命令并按提示选择图框并指定区域\n3.系统提示是否复制图框信息时选择是\n4.关闭该dwg文件\n"
                        L"5.回到本界面并点击本按钮",
                        L"没有信息", MB_OK | MB_ICONINFORMATION);
      return;
    }
    CString fields[5];
    for (CString& field : fields) {
      const int at = rest.Find(kFrameClipSeparator);
      field = at >= 0 ? rest.Left(at) : CString();
      rest = at >= 0 ? rest.Mid(at + 5) : CString();
    }
    m_t.m_nOrginPoint = _wtoi(fields[0].wc_str());
    m_t.m_strXS = fields[1];
    m_t.m_strYS = fields[2];
    m_t.m_strXE = fields[3];
    m_t.m_strYE = fields[4];
    UpdateData(FALSE);
  }

  void AreaConfig() {
    if (!UpdateData(TRUE)) return;
    CString path;
    bool save = false;
    if (!RunFrameConfigMenu(GetSafeWindow(), GetDlgItem(kConfig), true, path, save)) return;
    const bool symbol = !m_p.m_bFormula;
    if (save ? !WriteFrameConfigFile(path, m_t, symbol) : !ReadFrameConfigFile(path, m_t, symbol)) return;
    UpdateData(FALSE);
    UpdateControls();
  }

 private:
  CFrameInfoParams& m_p;
  CFrameTextParams& m_t;
  CFrameSearchParams* m_pSearch;
};

// ------------------------------------------------------------ 文本参数, 移动文本

enum : int {
  kAX = 209, kAY = 210, kAZ = 211, kFact = 220, kFont = 213, kHigh = 204, kELayer = 205, kObql = 208, kRoat = 207,
  kStyle = 212, kAlign = 206, kHasInfo = 223, kHasInfoGroup = 1266, kEColor = 1165,
  kMove = 1459, kTranX = 1460, kTranY = 1465, kTranZ = 1463, kTranXLabel = 1461, kTranYLabel = 1464, kTranZLabel = 1462,
};

class CBatEditPage3 : public CTextModePage {
 public:
  CBatEditPage3(CFrameTextParams& t, CFramePageBlock* block) : CTextModePage(210, L"文本参数", block), m_t(t) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"文本参数：");
    b.BeginRow();
    b.Label(wxID_ANY, L"样式：");
    b.Edit(kStyle, 10);
    b.Label(wxID_ANY, L"高度：");
    b.Edit(kHigh, 6);
    b.Label(wxID_ANY, L"宽比：");
    b.Edit(kFact, 6);
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"样式不存在时按以下字体创建：");
    EditableList(b, kFont, {L"宋体", L"仿宋", L"仿宋_GB2312", L"txt.shx,hztxt.shx", L"fsdb_e.shx,fsdb.shx"});
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"文本旋转：");
    b.Edit(kRoat, 6);
    b.Label(wxID_ANY, L"文本倾斜：");
    b.Edit(kObql, 6);
    b.Label(wxID_ANY, L"文字层名：");
    b.Edit(kELayer, 8);
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"文字颜色：");
    auto* color = new CHeadColorCmb(b.Parent(), kEColor);
    color->InitColorList(m_t.m_nEColor, 0);
    b.Add(color, 1);
    b.Label(wxID_ANY, L"对齐方式：");
    b.Choice(kAlign, Items({L"左", L"中心", L"右", L"对齐", L"中间", L"调整", L"左上", L"中上", L"右上", L"左中", L"正中",
                            L"右中", L"左下", L"中下", L"右下", L"区域居中"}));
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"对齐点Ｘ：");
    b.Edit(kAX, 6);
    b.Label(wxID_ANY, L"对齐点Ｙ：");
    b.Edit(kAY, 6);
    b.Label(wxID_ANY, L"对齐点Ｚ：");
    b.Edit(kAZ, 6);
    b.EndRow();
    b.EndGroup();
    m_pFlagsGroup = b.BeginGroup(L"修改选项（新建时强制全部选择）：");
    auto* flags = new wxCheckListBox(b.Parent(), kHasInfo, wxDefaultPosition, wxSize(-1, 110),
                                     Items({L"文本内容", L"文本样式", L"对齐方式", L"文本高度", L"宽高系数", L"文本旋转",
                                            L"文本倾斜", L"文本颜色", L"文本图层", L"对齐点Ｘ", L"对齐点Ｙ", L"对齐点Ｚ"}));
    b.Add(flags, 1);
    b.EndGroup();
    // The modify options take the rest of the page's height: as many of
    // the twelve rows as the sheet has room for.
    wxSizer* sizer = GetSafeWindow()->GetSizer();
    sizer->GetItem(sizer->GetItemCount() - 1)->SetProportion(1);
    OnSelection(GetSafeWindow(), kAlign, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    UpdateData(FALSE);
    UpdateControls();
    AddTips(m_tooltip,
            ControlTips{{kHasInfo, L"$1修改选项$2信息处理方式为修改时的修改项目，新建模式时强制全部选择"},
                 {kStyle, L"$1使用的文本样式$2如果文本样式不存在，将按指定字体创建文本样式"},
                 {kHigh, L"$1文本高度$2新建文本或修改文本高度时使用的参数"},
                 {kFact, L"$1文本的宽高系数$2新建文本或修改文本宽高系数时使用的参数"},
                 {kAlign, L"$1文本的对齐方式$2新建文本或修改文本对齐方式时使用的参数"},
                 {kEColor, L"$1文本颜色$2新建文本或修改文本颜色时使用的参数"},
                 {kELayer, L"$1文本图层$2新建文本或修改文本图层时使用的参数"},
                 {kRoat, L"$1文本旋转角度$2新建文本或修改文本旋转角度时使用的参数"},
                 {kObql, L"$1文本倾斜角度$2新建文本或修改文本倾斜角度时使用的参数"},
                 {kAX, L"$1文本对齐点X坐标$2坐标为相对坐标，相对原点（见“图幅信息”页）"},
                 {kAY, L"$1文本对齐点Y坐标$2坐标为相对坐标，相对原点（见“图幅信息”页）"},
                 {kAZ, L"$1文本对齐点Z坐标$2坐标为相对坐标，相对原点（见“图幅信息”页）"},
                 {kFont, L"$1样式字体$2指定文本样式不存在时，自动创建并使用该字体"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    for (const auto& [id, text] : {std::pair{kAX, &m_t.m_strAX}, std::pair{kAY, &m_t.m_strAY},
                                   std::pair{kAZ, &m_t.m_strAZ}, std::pair{kFact, &m_t.m_strFact},
                                   std::pair{kHigh, &m_t.m_strHigh}, std::pair{kELayer, &m_t.m_strELayer},
                                   std::pair{kObql, &m_t.m_strObql}, std::pair{kRoat, &m_t.m_strRoat},
                                   std::pair{kStyle, &m_t.m_strStyle}})
      DDX_Text(dx, id, *text);
    DDX_ComboText(dx, kFont, m_t.m_strFont);
    DDX_CBIndex(dx, kAlign, m_t.m_nAlign);
    if (auto* color = dynamic_cast<CHeadColorCmb*>(dx.PrepareCtrl(kEColor))) {
      if (dx.m_bSaveAndValidate) m_t.m_nEColor = color->GetColorIndex();
      else color->SetColorIndex(m_t.m_nEColor);
    }
    if (auto* flags = dynamic_cast<wxCheckListBox*>(dx.PrepareCtrl(kHasInfo))) {
      if (dx.m_bSaveAndValidate) {
        CString text;
        for (unsigned i = 0; i < 12; ++i) text += flags->IsChecked(i) ? L'1' : L'0';
        m_t.m_strHasInfo = text;
      } else {
        // A reload sets every row from the flags, unticking too, so that
        // the page shows what OK writes.
        const CString padded = (m_t.m_strHasInfo + CString(L'0', 24)).Left(12);
        for (unsigned i = 0; i < 12; ++i) flags->Check(i, padded[i] == L'1');
      }
    }
  }
  void UpdateControls() override {
    EnableItems(GetSafeWindow(), {kAX, kAY, kAZ}, m_t.m_nAlign != 15);
    const bool modify = m_t.m_nTextType == 2;
    EnableItems(GetSafeWindow(), {kHasInfo}, modify);
    m_pFlagsGroup->Enable(modify);
  }
  BOOL Check() override { return CheckTextPage(m_t); }

 private:
  CFrameTextParams& m_t;
  wxStaticBox* m_pFlagsGroup = nullptr;
};

class CBatEditPage7 : public CTextModePage {
 public:
  CBatEditPage7(CFrameTextParams& t, CFramePageBlock* block) : CTextModePage(15044, L"移动文本", block), m_t(t) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"修改项目：");
    b.Check(kMove, L"移动信息文本（对齐点设置无效）");
    b.BeginRow();
    b.Label(kTranXLabel, L"横向平移：");
    b.Edit(kTranX, 8);
    b.Label(kTranYLabel, L"竖向平移：");
    b.Edit(kTranY, 8);
    b.Label(kTranZLabel, L"纵向平移：");
    b.Edit(kTranZ, 8);
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"更多说明：",
                 L"1、仅在修改信息文本方式下可以移动信息文本，新建时不支持移动操作。\n"
                 L"2、信息文本的缩放可以通过调整字高实现，旋转可以通过文本角度实现。\n"
                 L"3、移动信息文本时，对齐方式修改及对齐点修改将被自动禁用。");
    b.EndGroup();
    OnClicks(GetSafeWindow(), {kMove}, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    UpdateData(FALSE);
    UpdateControls();
    AddTips(m_tooltip, ControlTips{{kMove, L"$1移动文本$2对信息文本进行移动"},
                            {kTranX, L"$1横向移动值$2信息文本横向移动值，X轴方向"},
                            {kTranY, L"$1竖向移动值$2信息文本竖向移动值，Y轴方向"},
                            {kTranZ, L"$1纵向移动值$2信息文本纵向移动值，Z轴方向"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Check(dx, kMove, m_t.m_nMoveText);
    DDX_Text(dx, kTranX, m_t.m_strTranX);
    DDX_Text(dx, kTranY, m_t.m_strTranY);
    DDX_Text(dx, kTranZ, m_t.m_strTranZ);
  }
  void UpdateControls() override {
    const bool modify = m_t.m_nTextType == 2;
    if (!modify && m_t.m_nMoveText) {
      m_t.m_nMoveText = 0;
      UpdateData(FALSE);
    }
    EnableItems(GetSafeWindow(), {kMove}, modify);
    EnableItems(GetSafeWindow(), {kTranX, kTranY, kTranZ, kTranXLabel, kTranYLabel, kTranZLabel},
                m_t.m_nMoveText != 0);
  }

 private:
  CFrameTextParams& m_t;
};

// ------------------------------------------------------------ the item pages

// The expression of an item page (combination and attribute items): the
// kind, the symbol side and the formula side, each with its buttons; the
// text of the side not chosen is dropped when the item is written.
enum : int {
  kKindSymbol = 1367, kKindFormula = 1369, kSymbolText = 1368, kSymbolCommon = 1370, kSymbolTokens = 1371,
  kFormulaText = 203, kFormulaCommon = 1359, kFormulaHelp = 202,
};

struct CExpressionSides {
  int m_nKind = 0;
  CString m_strSymbol, m_strFormula;

  void From(int kind, const CString& content) {
    m_nKind = kind != 0 ? 1 : 0;
    (m_nKind ? m_strFormula : m_strSymbol) = content;
  }
  CString Content() const { return m_nKind ? m_strFormula : m_strSymbol; }

  void Build(CLayoutBuilder& b) {
    b.BeginGroup(L"信息内容：");
    b.BeginRow();
    b.Radio(kKindSymbol, L"符号表达式", true);
    b.AddStretch();
    b.Button(kSymbolCommon, L"常用信息内容");
    b.Button(kSymbolTokens, L"显示控制字符");
    b.EndRow();
    b.Add(new wxTextCtrl(b.Parent(), kSymbolText, wxString(), wxDefaultPosition, wxSize(-1, 44), wxTE_MULTILINE), 1);
    b.BeginRow();
    b.Radio(kKindFormula, L"公式表达式");
    b.AddStretch();
    b.Button(kFormulaCommon, L"常用信息内容");
    b.Button(kFormulaHelp, L"显示公式帮助");
    b.EndRow();
    b.Add(new wxTextCtrl(b.Parent(), kFormulaText, wxString(), wxDefaultPosition, wxSize(-1, 44), wxTE_MULTILINE), 1);
    b.EndGroup();
  }
  // The buttons; page is the page whose controls take the members.
  void Bind(CQORPropertyPage& page, ControlCharHelpPage help, std::function<void()> enable) {
    wxWindow* w = page.GetSafeWindow();
    OnClicks(w, {kKindSymbol, kKindFormula}, [&page, enable] {
      if (page.UpdateData(TRUE)) enable();
    });
    OnClicks(w, {kSymbolTokens}, [help] {
      qorui::MessageBox(ControlCharHelpText(help), L"控制字符定义信息", MB_OK | MB_ICONINFORMATION);
    });
    OnClicks(w, {kFormulaHelp}, [] { OpenFormulaHelp(); });
    OnClicks(w, {kSymbolCommon}, [this, &page] {
      CUITDefineCodeDlg dialog(page.GetSafeWindow());
      dialog.m_nUserDefined = 0;
      if (dialog.DoModal() != IDOK || !page.UpdateData(TRUE)) return;
      if (!m_strSymbol.IsEmpty() && !AskReplace(L"确实需要用所选择的符号表达式替换当前符号表达式吗？")) return;
      m_strSymbol = dialog.m_strResult;
      page.UpdateData(FALSE);
    });
    OnClicks(w, {kFormulaCommon}, [this, &page] {
      CUseStringDlg dialog(page.GetSafeWindow());
      if (dialog.DoModal() != IDOK || !page.UpdateData(TRUE)) return;
      const CString chosen = dialog.SelectedExpression();
      if (chosen.IsEmpty()) return;
      if (!m_strFormula.IsEmpty() && !AskReplace(L"确实需要用所选择的公式表达式替换当前公式表达式吗？")) return;
      m_strFormula = chosen;
      page.UpdateData(FALSE);
    });
  }
  static bool AskReplace(const wchar_t* question) {
    return qorui::MessageBox(question, L"确认替换", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  }
  void Exchange(CDataExchange& dx) {
    DDX_Radio(dx, {kKindSymbol, kKindFormula}, m_nKind);
    DDX_Text(dx, kSymbolText, m_strSymbol);
    DDX_Text(dx, kFormulaText, m_strFormula);
  }
  // The chosen side enabled, the other not; numbers serve symbols alone.
  void Enable(wxWindow* w, std::initializer_list<int> symbolOnly) const {
    EnableItems(w, {kSymbolText, kSymbolCommon, kSymbolTokens}, m_nKind == 0);
    EnableItems(w, {kFormulaText, kFormulaCommon, kFormulaHelp}, m_nKind != 0);
    for (int id : symbolOnly) EnableItems(w, {id}, m_nKind == 0);
  }
};


// 图幅信息 of an attribute item: the tag, the expression, the numbers; the
// processing choice is shown and never enabled (every run modifies).
class CBatEditPage4 : public CQORPropertyPage {
 public:
  explicit CBatEditPage4(CSTFrameInfo2& item) : CQORPropertyPage(15033, L"图幅信息"), m_item(item) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    m_sides.From(m_item.m_nInfoClass, m_item.m_strFrameInfo);
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"属性标记：", L"注意：需要保证在同一块内不存在多个同标记属性，否则只认第一个");
    b.BeginRow();
    b.Label(wxID_ANY, L"属性标记：");
    b.Edit(1377, 20);
    b.EndRow();
    b.EndGroup();
    m_sides.Build(b);
    b.BeginGroup(L"选项：");
    b.BeginRow();
    b.Label(1213, L"信息处理方式：");
    b.Choice(212, Items({L"新建属性（删除已有）", L"新建属性（保留已有）", L"修改属性", L"删除属性"}));
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"整数表示方式：");
    b.Choice(210, NumShowItems());
    b.Label(wxID_ANY, L"整数补齐位数：");
    b.Choice(211, NumLenItems());
    b.EndRow();
    b.EndGroup();
    m_sides.Bind(*this, ControlCharHelpPage::kAttribute, [this] { Enable(); });
    UpdateData(FALSE);
    Enable();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Text(dx, 1377, m_item.m_strInfoMark);
    m_sides.Exchange(dx);
    DDX_CBIndex(dx, 212, m_item.m_nProcessType);
    DDX_CBIndex(dx, 210, m_item.m_nNumShow);
    DDX_CBIndex(dx, 211, m_item.m_nNumLen);
  }
  BOOL OnApply() override {
    if (GetSafeWindow() && !UpdateData(TRUE)) return FALSE;
    m_item.m_nInfoClass = m_sides.m_nKind;
    m_item.m_strFrameInfo = m_sides.Content();
    return CQORPropertyPage::OnApply();
  }
  void Enable() {
    m_sides.Enable(GetSafeWindow(), {210, 211});
    EnableItems(GetSafeWindow(), {212, 1213}, false);
  }

 private:
  CSTFrameInfo2& m_item;
  CExpressionSides m_sides;
};

// 图幅信息 of a combination item: the area and its corner, the expression,
// the processing mode (which the two text pages take up when they come up)
// and the numbers.
class CBatEditPage8 : public CQORPropertyPage {
 public:
  explicit CBatEditPage8(CSTFrameInfo& item) : CQORPropertyPage(15030, L"图幅信息"), m_item(item) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    m_sides.From(m_item.m_nInfoClass, m_item.m_text.m_strFrameInfo);
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"信息区域：");
    b.BeginRow();
    b.Label(wxID_ANY, L"起点X：");
    b.Edit(kXS, 7);
    b.Label(wxID_ANY, L"起点Y：");
    b.Edit(kYS, 7);
    b.Label(wxID_ANY, L"终点X：");
    b.Edit(kXE, 7);
    b.Label(wxID_ANY, L"终点Y：");
    b.Edit(kYE, 7);
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"信息区域相对坐标原点：");
    b.Choice(kOrigin, Items({L"图框左下角点", L"图框右下角点", L"图框左上角点", L"图框右上角点"}));
    b.EndRow();
    b.EndGroup();
    m_sides.Build(b);
    b.BeginGroup(L"选项：");
    b.BeginRow();
    b.Label(wxID_ANY, L"信息处理方式：");
    b.Choice(kTextType, TextTypeItems());
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"整数表示方式：");
    b.Choice(kNumShow, NumShowItems());
    b.Label(wxID_ANY, L"整数补齐位数：");
    b.Choice(kNumLen, NumLenItems());
    b.EndRow();
    b.EndGroup();
    m_sides.Bind(*this, ControlCharHelpPage::kCombination, [this] { m_sides.Enable(GetSafeWindow(), {kNumShow, kNumLen}); });
    UpdateData(FALSE);
    m_sides.Enable(GetSafeWindow(), {kNumShow, kNumLen});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CFrameTextParams& t = m_item.m_text;
    DDX_Text(dx, kXS, t.m_strXS);
    DDX_Text(dx, kYS, t.m_strYS);
    DDX_Text(dx, kXE, t.m_strXE);
    DDX_Text(dx, kYE, t.m_strYE);
    DDX_CBIndex(dx, kOrigin, t.m_nOrginPoint);
    m_sides.Exchange(dx);
    DDX_CBIndex(dx, kTextType, t.m_nTextType);
    DDX_CBIndex(dx, kNumShow, t.m_nNumShow);
    DDX_CBIndex(dx, kNumLen, t.m_nNumLen);
  }
  BOOL OnApply() override {
    if (GetSafeWindow() && !UpdateData(TRUE)) return FALSE;
    m_item.m_nInfoClass = m_sides.m_nKind;
    m_item.m_text.m_strFrameInfo = m_sides.Content();
    return CQORPropertyPage::OnApply();
  }

 private:
  CSTFrameInfo& m_item;
  CExpressionSides m_sides;
};

// ------------------------------------------------------------ the item lists

// A list page of items, a check box per row (control 1364): its rows are
// the items in order, the boxes their InfoCheck, taken into the items
// whenever the list leaves the page (OK, the settings export).
template <typename Item>
class CItemListPage : public CFramePage {
 public:
  CItemListPage(int templateId, CArray<Item, Item>& items, CFramePageBlock* block)
      : CFramePage(templateId, L"图幅信息", block), m_items(items) {}

 protected:
  virtual CString RowText(const Item& item) const = 0;

  wxCheckListBox* List() const { return dynamic_cast<wxCheckListBox*>(GetDlgItem(1364)); }
  int Selected() const {
    const int row = List() ? List()->GetSelection() : wxNOT_FOUND;
    return row >= 0 && row < m_items.GetSize() ? row : -1;
  }
  void BuildList(CLayoutBuilder& b, std::initializer_list<std::pair<int, const wchar_t*>> buttons) {
    b.BeginGroup(L"图幅信息：");
    b.BeginRow();
    b.Add(new wxCheckListBox(b.Parent(), 1364, wxDefaultPosition, wxSize(-1, 200)), 1);
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (const auto& [id, label] : buttons)
      column->Add(new wxButton(b.Parent(), id, label), 0, wxEXPAND | wxBOTTOM, FromDIPOf(b.Parent(), 4));
    b.Sizer()->Add(column, 0, wxLEFT, FromDIPOf(b.Parent(), 6));
    b.EndRow();
    b.EndGroup();
  }
  static int FromDIPOf(wxWindow* w, int dip) { return w->FromDIP(dip); }

  // Loading fills the list (row 0 selected); saving takes the boxes.
  void DoDataExchange(CDataExchange& dx) override {
    wxCheckListBox* list = List();
    if (!list) return;
    if (dx.m_bSaveAndValidate) {
      const int n = std::min(static_cast<int>(list->GetCount()), m_items.GetSize());
      for (int i = 0; i < n; ++i) m_items[i].m_nInfoCheck = list->IsChecked(i) ? 1 : 0;
      return;
    }
    list->Clear();
    for (int i = 0; i < m_items.GetSize(); ++i) {
      list->Append(RowText(m_items[i]));
      list->Check(i, m_items[i].m_nInfoCheck != 0);
    }
    if (!m_items.IsEmpty()) list->SetSelection(0);
  }

  void AppendRow(const Item& item) {
    m_items.Add(item);
    List()->Append(RowText(item));
    List()->Check(List()->GetCount() - 1, true);
  }
  // Row row shows item row again, its box kept; selected.
  void ReplaceRow(int row) {
    wxCheckListBox* list = List();
    const bool checked = list->IsChecked(row);
    list->Delete(row);
    list->Insert(RowText(m_items[row]), row);
    list->Check(row, checked);
    list->SetSelection(row);
  }
  void DeleteSelected() {
    const int row = Selected();
    if (row < 0) return;
    if (qorui::MessageBox(L"删除信息无法恢复，确实需要删除所选信息吗？", L"确认删除", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    List()->Delete(row);
    m_items.RemoveAt(row);
    List()->SetSelection(wxNOT_FOUND);
  }

  CArray<Item, Item>& m_items;
};

class CBatAttrFramePage : public CItemListPage<CSTFrameInfo2> {
 public:
  CBatAttrFramePage(CFrameAttrParams& p, CFramePageBlock* block) : CItemListPage(15032, p.m_aItems, block) {}

 protected:
  CString RowText(const CSTFrameInfo2& item) const override { return item.m_strInfoMark; }
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    BuildList(b, {{1374, L"添加"}, {1375, L"修改"}, {1376, L"删除"}});
    wxWindow* w = GetSafeWindow();
    OnClicks(w, {1374}, [this] { Add(); });
    OnClicks(w, {1375}, [this] { Change(); });
    OnClicks(w, {1376}, [this] { DeleteSelected(); });
    List()->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Change(); });
    UpdateData(FALSE);
    return TRUE;
  }
  void Add() {
    const int row = Selected();
    CSTFrameInfo2 item = row >= 0 ? m_items[row] : CSTFrameInfo2::NewItem();
    if (EditAttributeItemWindow(item, L"增加处理信息", GetSafeWindow()) != IDOK) return;
    item.m_nInfoCheck = 1;
    AppendRow(item);
  }
  void Change() {
    const int row = Selected();
    if (row < 0) return;
    CSTFrameInfo2 item = m_items[row];
    if (EditAttributeItemWindow(item, L"修改处理信息", GetSafeWindow()) != IDOK) return;
    m_items[row] = item;
    ReplaceRow(row);
  }
};

class CBatMultFramePage : public CItemListPage<CSTFrameInfo> {
 public:
  CBatMultFramePage(CFrameMultParams& p, CFramePageBlock* block) : CItemListPage(15029, p.m_aItems, block) {}

 protected:
  CString RowText(const CSTFrameInfo& item) const override { return item.m_strInfoName; }
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    BuildList(b, {{1365, L"添加"}, {1366, L"修改"}, {1367, L"删除"}, {1368, L"名称"}});
    wxWindow* w = GetSafeWindow();
    OnClicks(w, {1365}, [this] { Add(); });
    OnClicks(w, {1366}, [this] { Change(); });
    OnClicks(w, {1367}, [this] { DeleteSelected(); });
    OnClicks(w, {1368}, [this] { Rename(); });
    List()->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Change(); });
    UpdateData(FALSE);
    return TRUE;
  }
  std::vector<CString> Names() const {
    std::vector<CString> names;
    for (int i = 0; i < m_items.GetSize(); ++i) names.push_back(m_items[i].m_strInfoName);
    return names;
  }
  // The name dialog: FALSE when cancelled.
  BOOL AskName(CString& name, int own) {
    const std::vector<CString> names = Names();
    CUITNameDlg dialog(GetSafeWindow());
    dialog.m_strName = name;
    dialog.m_pItems = &names;
    dialog.m_nOwnIndex = own;
    if (dialog.DoModal() != IDOK) return FALSE;
    name = dialog.m_strName;
    return TRUE;
  }
  void Add() {
    const int row = Selected();
    CString name;
    if (!AskName(name, -1)) return;
    CSTFrameInfo item = row >= 0 ? m_items[row] : CSTFrameInfo::NewItem(name);
    if (EditCombinationItemWindow(item, L"增加处理信息（" + name + L"）", GetSafeWindow()) != IDOK) return;
    item.m_strInfoName = name;
    item.m_nInfoCheck = 1;
    AppendRow(item);
  }
  void Change() {
    const int row = Selected();
    if (row < 0) return;
    CSTFrameInfo item = m_items[row];
    if (EditCombinationItemWindow(item, L"修改处理信息（" + item.m_strInfoName + L"）", GetSafeWindow()) != IDOK)
      return;
    m_items[row] = item;
  }
  void Rename() {
    const int row = Selected();
    if (row < 0) return;
    CString name = m_items[row].m_strInfoName;
    if (!AskName(name, row)) return;
    m_items[row].m_strInfoName = name;
    ReplaceRow(row);
  }
};

// ------------------------------------------------------------ 目录信息

const wchar_t* const kCatalogueFields[3] = {L"图纸编号：", L"图纸名称：", L"附加信息："};

// The output options both catalogue pages share, each page with its ids.
struct CCatalogueOptions {
  int sort, merge, addInfo, code, index, text, table;

  void Checks(CLayoutBuilder& b) const {
    b.BeginRow();
    b.Check(sort, L"按图纸编号排序");
    b.Check(merge, L"合并编号相同项");
    b.Check(addInfo, L"启用附加信息项");
    b.EndRow();
  }
  void CodeAndIndex(CLayoutBuilder& b) const {
    b.Label(wxID_ANY, L"编号前缀：");
    b.Edit(code, 8);
    b.Label(wxID_ANY, L"起始页码：");
    b.Edit(index, 4);
  }
  void Output(CLayoutBuilder& b) const {
    b.Radio(text, L"输出为文本文件", true);
    b.Radio(table, L"输出到Excel表格");
  }
  void Exchange(CDataExchange& dx, CCatalogParams& p) const {
    DDX_Check(dx, sort, p.m_nSort);
    DDX_Check(dx, merge, p.m_nMerge);
    DDX_Check(dx, addInfo, p.m_nAddInfo);
    DDX_Text(dx, code, p.m_strCode);
    DDX_Text(dx, index, p.m_strIndex);
    DDX_Radio(dx, {text, table}, p.m_nInfoType);
  }
  void Tips(CPPToolTip& tooltip) const {
    AddTips(tooltip, ControlTips{{sort, L"$1按编号排序$2输出目录信息时按图纸编号排序"},
                            {merge, L"$1合并编号项$2输出目录信息时将图纸编号相同项合并"},
                            {addInfo, L"$1启用附加项$2按图纸编号合并时，附加项按第一项处理"},
                            {text, L"$1输出文本文件$2将目录信息输出到文本文件"},
                            {table, L"$1输出表格文件$2将目录信息输出到Excel，要求安装Excel2000及以上版本"},
                            {code, L"$1图纸编号前缀$2该文本串将添加到图纸编号前面组成新编号"},
                            {index, L"$1图纸起始页码$2图纸目录中页码的起始序号，必须大于0"}});
  }
};
constexpr CCatalogueOptions kTextCatalogueOptions{1012, 1013, 1014, 1102, 1103, 1015, 1017};
constexpr CCatalogueOptions kAttributeCatalogueOptions{1384, 1385, 1386, 1382, 1383, 1387, 1388};

class BatCatPage1 : public CFramePage {
 public:
  BatCatPage1(CCatalogParams& p, CFramePageBlock* block) : CFramePage(205, L"目录信息", block), m_p(p) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    static const wchar_t* const kLabels[4] = {L"起点X：", L"起点Y：", L"终点X：", L"终点Y："};
    for (int k = 0; k < 3; ++k) {
      b.BeginGroup(kCatalogueFields[k]);
      b.BeginRow();
      for (int c = 0; c < 4; ++c) {
        b.Label(k == 2 ? 1018 + c : wxID_ANY, kLabels[c]);
        b.Edit(1000 + 4 * k + c, 6);
      }
      b.EndRow();
      b.EndGroup();
    }
    const CCatalogueOptions& o = kTextCatalogueOptions;
    b.BeginGroup(L"设置：");
    o.Checks(b);
    b.BeginRow();
    b.Label(wxID_ANY, L"坐标相对原点：");
    b.Choice(1016, Items({L"图框左下角点", L"图框右下角点", L"图框左上角点", L"图框右上角点"}));
    o.CodeAndIndex(b);
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"信息输出选项：");
    o.Output(b);
    b.EndRow();
    b.EndGroup();
    OnClicks(GetSafeWindow(), {1014}, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    UpdateData(FALSE);
    UpdateControls();
    for (int k = 0; k < 3; ++k) {
      const CString what = CString(kCatalogueFields[k]).Left(4);
      static const wchar_t* const kTipKinds[4] = {L"起点横坐标", L"起点纵坐标", L"终点横坐标", L"终点纵坐标"};
      for (int c = 0; c < 4; ++c)
        AddControlTip(m_tooltip, 1000 + 4 * k + c, L"$1" + what + kTipKinds[c] + L"$2坐标值为相对图框定位点");
    }
    AddTips(m_tooltip, ControlTips{{1016, L"$1图框定位点$2所有坐标值均相对该点"}});
    o.Tips(m_tooltip);
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    for (int k = 0; k < 3; ++k) {
      DDX_Text(dx, 1000 + 4 * k, m_p.m_strSX[k]);
      DDX_Text(dx, 1001 + 4 * k, m_p.m_strSY[k]);
      DDX_Text(dx, 1002 + 4 * k, m_p.m_strEX[k]);
      DDX_Text(dx, 1003 + 4 * k, m_p.m_strEY[k]);
    }
    DDX_CBIndex(dx, 1016, m_p.m_nPosition);
    kTextCatalogueOptions.Exchange(dx, m_p);
  }
  void UpdateControls() override {
    EnableItems(GetSafeWindow(), {1008, 1009, 1010, 1011, 1018, 1019, 1020, 1021}, m_p.m_nAddInfo != 0);
  }

 private:
  CCatalogParams& m_p;
};

// 高级设置 of one attribute-catalogue field: where it is found and its box.
class CEditCatAtrDlg : public CQORIconDialog {
 public:
  explicit CEditCatAtrDlg(wxWindow* parent) : CQORIconDialog(315, parent) {}
  int m_nMode = 0;
  double m_dBox[4] = {};  // start X, end X, start Y, end Y

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    CLayoutBuilder b(this, top, DialogUnits(this, 220, 0).x);
    b.BeginGroup(L"高级设置：");
    b.BeginRow();
    b.Label(wxID_ANY, L"信息模式：");
    b.Radio(1105, L"属性模式", true);
    b.Radio(1106, L"文本模式");
    b.Radio(1116, L"属性优先");
    b.EndRow();
    b.Label(1107, L"文本位置（相对于块插入点）：");
    b.BeginRow();
    b.Label(1108, L"起点X：");
    b.Edit(1109, 8);
    b.Label(1111, L"终点X：");
    b.Edit(1110, 8);
    b.EndRow();
    b.BeginRow();
    b.Label(1113, L"起点Y：");
    b.Edit(1112, 8);
    b.Label(1115, L"终点Y：");
    b.Edit(1114, 8);
    b.EndRow();
    b.WrappedLabel(wxID_ANY, L"（1）文本位置是相当于图块插入点的相对坐标；\n\n（2）坐标值按用户坐标系输入，非世界坐标系。");
    b.EndGroup();
    top->Add(CreateOkCancel(this, true), 0, wxEXPAND | wxALL, FromDIP(6));
    top->SetSizeHints(this);
    UpdateData(FALSE);
    EnableBoxControls();
    OnClicks(this, {1105, 1106, 1116}, [this] {
      if (UpdateData(TRUE)) EnableBoxControls();
    });
    AddTips(m_tooltip, ControlTips{{1105, L"$1属性模式$2信息采用块属性方式"},
                            {1106, L"$1文本模式$2信息采用文本方式，包括单行文本、多行文本"},
                            {1116, L"$1属性优先$2信息采用属性或文本方式，两个同时存在时属性优先"},
                            {1109, L"$1起点横坐标$2信息区域起点的横坐标，相对于块插入点的相对坐标"},
                            {1110, L"$1终点横坐标$2信息区域终点的横坐标，相对于块插入点的相对坐标"},
                            {1112, L"$1起点纵坐标$2信息区域起点的纵坐标，相对于块插入点的相对坐标"},
                            {1114, L"$1终点纵坐标$2信息区域终点的纵坐标，相对于块插入点的相对坐标"}});
    SetCaption(CString(L"高级设置") + CKWTComCmdBase::GetVersionText());
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Radio(dx, {1105, 1106, 1116}, m_nMode);
    DDX_Text(dx, 1109, m_dBox[0]);
    DDX_Text(dx, 1110, m_dBox[1]);
    DDX_Text(dx, 1112, m_dBox[2]);
    DDX_Text(dx, 1114, m_dBox[3]);
  }
  void EnableBoxControls() {
    EnableItems(this, {1107, 1108, 1109, 1110, 1111, 1112, 1113, 1114, 1115}, m_nMode > 0);
  }
};

class BatCatPage2 : public CFramePage {
 public:
  BatCatPage2(CCatalogParams& p, CFramePageBlock* block) : CFramePage(15034, L"目录信息", block), m_p(p) {}

  // The box of field k as the page shows it in text mode.
  static CString BoxText(const double box[4]) {
    CString text;
    text.Format(L"（%g，%g）-（%g，%g）", box[0], box[2], box[1], box[3]);
    return text;
  }

 protected:
  static constexpr int kTags[3] = {1378, 1379, 1380};
  static constexpr int kBoxes[3] = {2117, 1118, 1119};
  static constexpr int kAdvanced[3] = {1104, 1105, 1106};

  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    for (int k = 0; k < 3; ++k) {
      b.BeginGroup(kCatalogueFields[k]);
      b.BeginRow();
      b.Label(k == 2 ? 1381 : wxID_ANY, L"属性标记：");
      b.Edit(kTags[k], 16);
      b.Edit(kBoxes[k], 16, wxTE_READONLY);
      b.Button(kAdvanced[k], L"高级");
      b.EndRow();
      b.EndGroup();
    }
    const CCatalogueOptions& o = kAttributeCatalogueOptions;
    b.BeginGroup(L"选项：");
    o.Checks(b);
    b.EndGroup();
    b.BeginGroup(L"参数设置：");
    b.BeginRow();
    o.CodeAndIndex(b);
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"输出：");
    b.BeginRow();
    o.Output(b);
    b.EndRow();
    b.EndGroup();
    wxWindow* w = GetSafeWindow();
    OnClicks(w, {1386}, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    for (int k = 0; k < 3; ++k) OnClicks(w, {kAdvanced[k]}, [this, k] { Advanced(k); });
    UpdateData(FALSE);
    UpdateControls();
    for (int k = 0; k < 3; ++k)
      AddControlTip(m_tooltip, kTags[k],
                    L"$1" + CString(kCatalogueFields[k]).Left(4) + L"的属性标记$2块属性的标记，必须位于前页指定搜索块内");
    o.Tips(m_tooltip);
    AddTips(m_tooltip, ControlTips{{1104, L"$1编号高级设置$2图纸编号的高级设置，可以指定为块属于以外的其他方式"},
                            {1105, L"$1图名高级设置$2图名编号的高级设置，可以指定为块属于以外的其他方式"},
                            {1106, L"$1附加信息高级设置$2附加信息的高级设置，可以指定为块属于以外的其他方式"}});
    return TRUE;
  }
  int* Mode(int k) { return k == 0 ? &m_p.m_nNumType : k == 1 ? &m_p.m_nNameType : &m_p.m_nAddType; }
  void DoDataExchange(CDataExchange& dx) override {
    for (int k = 0; k < 3; ++k) DDX_Text(dx, kTags[k], m_p.m_strSX[k]);
    if (!dx.m_bSaveAndValidate) {
      for (int k = 0; k < 3; ++k) {
        CString box = BoxText(m_p.m_dBox[k]);
        DDX_Text(dx, kBoxes[k], box);
      }
    }
    kAttributeCatalogueOptions.Exchange(dx, m_p);
  }
  // Text mode shows the field's box in place of its tag.
  void UpdateControls() override {
    wxWindow* w = GetSafeWindow();
    EnableItems(w, {1380, 1381, 1106}, m_p.m_nAddInfo != 0);
    for (int k = 0; k < 3; ++k) {
      const bool text = *Mode(k) == 1;
      ShowItems(w, {kTags[k]}, !text);
      ShowItems(w, {kBoxes[k]}, text);
    }
    w->Layout();
  }
  void Advanced(int k) {
    if (!UpdateData(TRUE)) return;
    if (EditCatalogueFieldWindow(*Mode(k), m_p.m_dBox[k], GetSafeWindow()) != IDOK) return;
    UpdateData(FALSE);
    UpdateControls();
  }

 private:
  CCatalogParams& m_p;
};

// ------------------------------------------------------------ 签名

const wchar_t* const kRoleNames[CMarkParams::kRoles] = {L"设计", L"复核", L"审核", L"二审", L"三审"};

class CBatMarkPage2 : public CFramePage {
 public:
  CBatMarkPage2(CMarkParams& p, CFramePageBlock* block) : CFramePage(15046, L"签名栏目", block), m_p(p) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"整体设置：", L"签名位置中心坐标为以下相对坐标；签字高度为0时系统不缩放签字");
    b.BeginRow();
    b.Label(wxID_ANY, L"坐标原点：");
    b.Choice(1600, Items({L"图框左下角", L"图框右下角", L"图框左上角", L"图框右上角"}));
    b.Label(wxID_ANY, L"签字高度：");
    EditableList(b, 1601, {L"0", L"10"});
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"签名位置：");
    for (int r = 0; r < CMarkParams::kRoles; ++r) {
      b.BeginRow();
      b.Label(wxID_ANY, CString(L"【") + kRoleNames[r] + L"】：");
      b.Label(wxID_ANY, L"X：");
      b.Edit(1610 + 3 * r, 6);
      b.Label(wxID_ANY, L"Y：");
      b.Edit(1611 + 3 * r, 6);
      b.Label(wxID_ANY, L"签字角度：");
      b.Edit(1612 + 3 * r, 6);
      b.EndRow();
    }
    b.EndGroup();
    UpdateData(FALSE);
    // The offsets widen polyline and line frames before their corner is
    // taken, as the stamping command does.
    AddTips(m_tooltip, ControlTips{{1600, L"$1作原点的图框顶点$2图块和参照图框是图块的四个顶点，多线和单线图框是包含偏移的四个顶点"},
                            {1601, L"$1签字高度$2系统将签名缩放到本高度，如果用高度为0将不缩放"}});
    for (int r = 0; r < CMarkParams::kRoles; ++r) {
      const CString role = kRoleNames[r];
      for (int id : {1610 + 3 * r, 1611 + 3 * r})
        AddControlTip(m_tooltip, id, L"$1" + role + L"签名的中心坐标$2相对坐标，相对作为原点的图框顶点");
      AddControlTip(m_tooltip, 1612 + 3 * r, L"$1" + role + L"签名的文本角度$2以度单位，0表示水平，90表示字头超左");
    }
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_CBIndex(dx, 1600, m_p.m_nPosType);
    DDX_ComboText(dx, 1601, m_p.m_strTextHeigh);
    for (int r = 0; r < CMarkParams::kRoles; ++r) {
      DDX_Text(dx, 1610 + 3 * r, m_p.m_strX[r]);
      DDX_Text(dx, 1611 + 3 * r, m_p.m_strY[r]);
      DDX_Text(dx, 1612 + 3 * r, m_p.m_strA[r]);
    }
  }

 private:
  CMarkParams& m_p;
};

class CBatMarkPage3 : public CFramePage {
 public:
  CBatMarkPage3(CMarkParams& p, CFramePageBlock* block) : CFramePage(15047, L"签名信息", block), m_p(p) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"签名文件说明：",
                 L"签名文件必须为图形文件，除签名外不能含有其他内容，签名文件中签名必须水平放置，文字方向为左→右。");
    b.EndGroup();
    b.BeginGroup(L"签名文件：");
    for (int r = 0; r < CMarkParams::kRoles; ++r) {
      b.BeginRow();
      b.Label(wxID_ANY, CString(L"【") + kRoleNames[r] + L"】：");
      b.Add(new wxTextCtrl(b.Parent(), 1630 + 3 * r, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY), 1);
      b.Button(1631 + 3 * r, L"选择");
      b.Button(1632 + 3 * r, L"清除");
      b.EndRow();
    }
    b.EndGroup();
    wxWindow* w = GetSafeWindow();
    for (int r = 0; r < CMarkParams::kRoles; ++r) {
      OnClicks(w, {1631 + 3 * r}, [this, r] { Choose(r); });
      OnClicks(w, {1632 + 3 * r}, [this, r] {
        if (!UpdateData(TRUE)) return;
        m_p.m_strSignFile[r].Empty();
        UpdateData(FALSE);
      });
      const CString role = kRoleNames[r];
      AddControlTip(m_tooltip, 1630 + 3 * r, L"$1" + role + L"签名文件$2" + role + L"签名对应的图形文件名称（含路径）");
      AddControlTip(m_tooltip, 1631 + 3 * r, L"$1选择签名文件$2选择" + role + L"签名对应的图形文件");
      AddControlTip(m_tooltip, 1632 + 3 * r, L"$1清除签名文件$2清除" + role + L"签名对应的图形文件，即不签名");
    }
    UpdateData(FALSE);
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    for (int r = 0; r < CMarkParams::kRoles; ++r) DDX_Text(dx, 1630 + 3 * r, m_p.m_strSignFile[r]);
  }
  void Choose(int r) {
    if (!UpdateData(TRUE)) return;
    CString path;
    const CString title = CString(L"选择签名图形文件（") + kRoleNames[r] + L"）";
    if (!qorui::ChooseFile(TRUE, L"dwg", m_p.m_strSignFile[r], OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           L"签名图形文件(*.dwg)|*.dwg||", title, path))
      return;
    m_p.m_strSignFile[r] = path;
    UpdateData(FALSE);
  }

 private:
  CMarkParams& m_p;
};

class CBatMarkPage4 : public CFramePage {
 public:
  CBatMarkPage4(CMarkParams& p, CFramePageBlock* block) : CFramePage(15048, L"签名设置", block), m_p(p) {
    // The layer is checked before the block also when the page was never
    // opened.
    m_pBlock->m_saveCheck = [this] { return GetSafeWindow() ? UpdateData(TRUE) && Check() : CheckMarkLayer(m_p); };
  }

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"签名设置：",
                 L"    程序签名处理方法是：将签名文件作为块插入到需要签名的图纸文件中，并在每个图框对应位置上放入一个块引用。");
    b.BeginRow();
    b.Check(1650, L"为签名（块引用）指定图层");
    b.Label(1651, L"图层名称：");
    b.Edit(1652, 12);
    b.EndRow();
    b.BeginRow();
    b.Check(1653, L"为签名（块引用）指定颜色");
    b.Label(1654, L"颜色序号：");
    auto* color = new CHeadColorCmb(b.Parent(), 1655);
    color->InitColorList(m_p.m_nMarkColor, 0);
    b.Add(color, 1);
    b.EndRow();
    b.Check(1656, L"设置签名块中所有实体颜色为随块（非块引用）");
    b.EndGroup();
    b.BeginGroup(L"前处理：", L"签名处理前，系统可以进行以下预处理");
    b.Check(1657, L"删除所有已有签名（块引用）");
    b.Check(1658, L"清理未使用签名块（块）");
    b.EndGroup();
    OnClicks(GetSafeWindow(), {1650, 1653}, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    UpdateData(FALSE);
    UpdateControls();
    AddTips(m_tooltip, ControlTips{{1650, L"$1是否需要指定图层$2指块引用的图层"},
                            {1652, L"$1块引用图层$2不存在时自动创建"},
                            {1653, L"$1是否需要指定颜色$2指块引用的颜色"},
                            {1655, L"$1块引用颜色$2如果块颜色非随块，本设置可能无效"},
                            {1656, L"$1块颜色随块$2将签名做成块后，是否需要将块中各实体颜色设置为随块"},
                            {1657, L"$1删除文件中签名块引用$2只能是由QOR生成的签名块"},
                            {1658, L"$1删除文件中没有被使用的签名块$2只能是由QOR生成的签名块"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Check(dx, 1650, m_p.m_nHasMarkLayer);
    DDX_Text(dx, 1652, m_p.m_strMarkLayer);
    DDX_Check(dx, 1653, m_p.m_nHasMarkColor);
    if (auto* color = dynamic_cast<CHeadColorCmb*>(dx.PrepareCtrl(1655))) {
      if (dx.m_bSaveAndValidate) m_p.m_nMarkColor = color->GetColorIndex();
      else color->SetColorIndex(m_p.m_nMarkColor);
    }
    DDX_Check(dx, 1656, m_p.m_nEditBlockColor);
    DDX_Check(dx, 1657, m_p.m_nClearRef);
    DDX_Check(dx, 1658, m_p.m_nClearBlock);
  }
  void UpdateControls() override {
    EnableItems(GetSafeWindow(), {1651, 1652}, m_p.m_nHasMarkLayer != 0);
    EnableItems(GetSafeWindow(), {1654, 1655}, m_p.m_nHasMarkColor != 0);
  }
  BOOL Check() override {
    if (!CheckMarkLayer(m_p)) return FALSE;
    UpdateData(FALSE);
    return TRUE;
  }

 private:
  CMarkParams& m_p;
};

class CBatMarkPage5 : public CFramePage {
 public:
  CBatMarkPage5(CMarkParams& p, CFramePageBlock* block) : CFramePage(15049, L"签名抖动", block), m_p(p) {}

 protected:
  struct Row {
    int check;
    const wchar_t* text;
    const wchar_t* label;
  };
  static constexpr Row kRows[4] = {
      {1660, L"允许各签名随机移动（上下左右），移动参数为签名高度比例值", L"单向随机移动最大值："},
      {1663, L"允许各签名随机旋转（顺时针逆时针），旋转参数单位为度", L"单向随机旋转最大值："},
      {1666, L"允许各签名随机缩放（正中放大正中缩小），缩放参数为比例值", L"单向随机缩放最大值："},
      {1669, L"允许各签名随机拉伸（横向拉伸纵向拉伸），拉伸参数为比例值", L"单向随机拉伸最大值："},
  };
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"随机抖动：", L"系统可以随机移动、旋转、缩放、拉伸签名，使得签名不再千遍一律");
    for (const Row& row : kRows) {
      b.Check(row.check, row.text);
      b.BeginRow();
      b.AddSpace(16);
      b.Label(row.check + 1, row.label);
      b.Edit(row.check + 2, 8);
      b.EndRow();
    }
    b.EndGroup();
    OnClicks(GetSafeWindow(), {1660, 1663, 1666, 1669}, [this] {
      if (UpdateData(TRUE)) UpdateControls();
    });
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  std::pair<int*, CString*> Field(int k) {
    switch (k) {
      case 0: return {&m_p.m_nHasMove, &m_p.m_strMoveValue};
      case 1: return {&m_p.m_nHasRoate, &m_p.m_strRoateValue};
      case 2: return {&m_p.m_nHasScale, &m_p.m_strScaleValue};
      default: return {&m_p.m_nHasStretch, &m_p.m_strStretchValue};
    }
  }
  void DoDataExchange(CDataExchange& dx) override {
    for (int k = 0; k < 4; ++k) {
      DDX_Check(dx, kRows[k].check, *Field(k).first);
      DDX_Text(dx, kRows[k].check + 2, *Field(k).second);
    }
  }
  void UpdateControls() override {
    for (int k = 0; k < 4; ++k)
      EnableItems(GetSafeWindow(), {kRows[k].check + 1, kRows[k].check + 2}, *Field(k).first != 0);
  }

 private:
  CMarkParams& m_p;
};

// ------------------------------------------------------------ the preview

class CFrameInfoPrevStatic : public wxWindow {
 public:
  CFrameInfoPrevStatic(wxWindow* parent, int id, const CFrameInfoPreview& preview)
      : wxWindow(parent, id, wxDefaultPosition, parent->FromDIP(wxSize(440, 300))), m_preview(preview) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
  }
  void Select(int item) {
    m_nItem = item;
    Refresh();
    Update();
  }

 private:
  void Paint() {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const CFrameInfoItem item = m_nItem >= 0 && m_nItem < m_preview.m_aItems.GetSize() ? m_preview.m_aItems[m_nItem]
                                                                                      : CFrameInfoItem{};
    const CPreviewGeometry g = PreviewGeometry(size.x, size.y, m_preview, item);
    dc.SetPen(wxPen(wxColour(0, 0, 255), 1));
    const wxPoint outline[] = {{g.x0, g.y0}, {g.x0, g.y1}, {g.x1, g.y1}, {g.x1, g.y0}, {g.x0, g.y0}};
    dc.DrawLines(5, outline);
    if (m_nItem < 0) return;
    dc.SetPen(wxPen(wxColour(255, 255, 0), 1));
    const wxPoint area[] = {{g.xs, g.ys}, {g.xs, g.ye}, {g.xe, g.ye}, {g.xe, g.ys}, {g.xs, g.ys}};
    dc.DrawLines(5, area);
    dc.SetFont(GetParent()->GetFont());
    dc.SetTextForeground(wxColour(0, 255, 0));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxSize extent = dc.GetTextExtent(item.m_strLabel);
    // Turned about the outline's centre, the label's middle on it.
    const double a = g.labelDegrees * M_PI / 180;
    const double x = g.labelX - (extent.x / 2.0) * std::cos(a) - (extent.y / 2.0) * std::sin(a);
    const double y = g.labelY + (extent.x / 2.0) * std::sin(a) - (extent.y / 2.0) * std::cos(a);
    dc.DrawRotatedText(item.m_strLabel, static_cast<int>(x), static_cast<int>(y), g.labelDegrees);
  }

  const CFrameInfoPreview& m_preview;
  int m_nItem = -1;
};

class CFrameInfoPrevDlg : public CQORIconDialog {
 public:
  explicit CFrameInfoPrevDlg(CFrameInfoPreview& preview) : CQORIconDialog(15031, MainWindow()), m_preview(preview) {
    SetCaption(preview.m_strCaption.IsEmpty() ? CString(L"图幅信息位置预览") + CKWTComCmdBase::GetVersionText()
                                              : preview.m_strCaption);
  }

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, L"图幅信息位置：");
    auto* list = new wxListBox(group->GetStaticBox(), 1002, wxDefaultPosition, FromDIP(wxSize(90, 300)));
    for (int i = 0; i < m_preview.m_aItems.GetSize(); ++i) list->Append(m_preview.m_aItems[i].m_strLabel);
    m_pPreview = new CFrameInfoPrevStatic(group->GetStaticBox(), 1001, m_preview);
    group->Add(list, 0, wxEXPAND | wxALL, FromDIP(4));
    group->Add(m_pPreview, 1, wxEXPAND | wxALL, FromDIP(4));
    top->Add(group, 1, wxEXPAND | wxALL, FromDIP(6));
    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, L"确定");
    ok->SetDefault();
    side->Add(ok, 0, wxEXPAND | wxBOTTOM, FromDIP(4));
    side->Add(new wxButton(this, wxID_CANCEL, L"取消"), 0, wxEXPAND | wxBOTTOM, FromDIP(8));
    side->Add(new wxStaticText(this, wxID_ANY, L"确定后执行批量处理；\n取消后将返回信息编辑界面；"));
    top->Add(side, 0, wxALL, FromDIP(6));
    SetSizerAndFit(top);
    list->Bind(wxEVT_LISTBOX, [this, list](wxCommandEvent&) { m_pPreview->Select(list->GetSelection()); });
    if (m_preview.m_aItems.GetSize() > 0) {
      list->SetSelection(0);
      m_pPreview->Select(0);
    }
    return TRUE;
  }

 private:
  CFrameInfoPreview& m_preview;
  CFrameInfoPrevStatic* m_pPreview = nullptr;
};

class CFrameWindowsUi : public IFrameCmdUi {
 public:
  int EditSheet(CFrameSheet& sheet) override { return EditFrameSheetWindow(sheet); }
  int ShowPreview(CFrameInfoPreview& preview) override { return ShowFramePreviewWindow(preview); }
};

}  // namespace

int EditFrameSheetWindow(CFrameSheet& sheet) {
  auto blocks = MakeFrameSheetPages(sheet);
  std::vector<std::unique_ptr<CQORPropertyPage>> pages;
  CFrameSearchParams& search = sheet.Search();
  pages.push_back(std::make_unique<CBatExportPage1>(search, blocks[0].get(), sheet.m_nBlockOnly));
  if (sheet.m_pInfo) {
    pages.push_back(std::make_unique<CInfoPage>(*sheet.m_pInfo, blocks[1].get(), &search));
    pages.push_back(std::make_unique<CBatEditPage3>(sheet.m_pInfo->m_text, blocks[2].get()));
    pages.push_back(std::make_unique<CBatEditPage7>(sheet.m_pInfo->m_text, blocks[3].get()));
  } else if (sheet.m_pFile) {
    pages.push_back(std::make_unique<CNamingPage>(*sheet.m_pFile, blocks[1].get()));
  } else if (sheet.m_pTotal) {
    pages.push_back(std::make_unique<CTotalFileInfoPage>(*sheet.m_pTotal, blocks[1].get()));
  } else if (sheet.m_pMult) {
    pages.push_back(std::make_unique<CBatMultFramePage>(*sheet.m_pMult, blocks[1].get()));
  } else if (sheet.m_pAttr) {
    pages.push_back(std::make_unique<CBatAttrFramePage>(*sheet.m_pAttr, blocks[1].get()));
  } else if (sheet.m_pCatalog) {
    if (sheet.m_pCatalog->m_bAttribute) pages.push_back(std::make_unique<BatCatPage2>(*sheet.m_pCatalog, blocks[1].get()));
    else pages.push_back(std::make_unique<BatCatPage1>(*sheet.m_pCatalog, blocks[1].get()));
  } else if (sheet.m_pMark) {
    CMarkParams& m = *sheet.m_pMark;
    pages.push_back(std::make_unique<CBatMarkPage2>(m, blocks[1].get()));
    pages.push_back(std::make_unique<CBatMarkPage3>(m, blocks[2].get()));
    pages.push_back(std::make_unique<CBatMarkPage4>(m, blocks[3].get()));
    pages.push_back(std::make_unique<CBatMarkPage5>(m, blocks[4].get()));
  }
  CUIPropertySheet window(sheet.m_strCaption, MainWindow());
  window.m_nParamSetId = sheet.m_nParamSetId;
  window.m_nParamSetVersion = sheet.m_nParamSetVersion;
  for (const auto& page : pages) window.AddPage(page.get());
  return window.DoModal();
}

// The item's sheet: its information page and the two text pages on the
// one item.
int EditCombinationItemWindow(CSTFrameInfo& item, const CString& caption, wxWindow* parent) {
  CFramePageBlock noBlock3(L"", [](const CFramePageBlock::Io&) {});
  CFramePageBlock noBlock7(L"", [](const CFramePageBlock::Io&) {});
  CBatEditPage3 text(item.m_text, &noBlock3);
  CBatEditPage7 move(item.m_text, &noBlock7);
  CBatEditPage8 info(item);
  CUIPropertySheet sheet(caption, parent);
  sheet.AddPage(&info);
  sheet.AddPage(&text);
  sheet.AddPage(&move);
  return sheet.DoModal();
}

int EditAttributeItemWindow(CSTFrameInfo2& item, const CString& caption, wxWindow* parent) {
  CBatEditPage4 page(item);
  CUIPropertySheet sheet(caption, parent);
  sheet.AddPage(&page);
  return sheet.DoModal();
}

int EditCatalogueFieldWindow(int& mode, double box[4], wxWindow* parent) {
  CEditCatAtrDlg dialog(parent);
  dialog.m_nMode = mode;
  std::copy(box, box + 4, dialog.m_dBox);
  if (dialog.DoModal() != IDOK) return IDCANCEL;
  mode = dialog.m_nMode;
  std::copy(std::begin(dialog.m_dBox), std::end(dialog.m_dBox), box);
  return IDOK;
}

int ShowFramePreviewWindow(CFrameInfoPreview& preview) { return CFrameInfoPrevDlg(preview).DoModal(); }

void InstallFrameWindows() {
  static CFrameWindowsUi ui;
  SetFrameCmdUi(&ui);
}
