/*
 * Shows and edits the batch-plot parameters on three property pages: what to plot, the page setup,
 * and plotting to a file. The pages work directly on a CNewPlotParams that they hold by reference,
 * and UpdateData moves values between it and the controls. Dependent controls are enabled by
 * update methods that run after the first write, after a click and after LoadParams. Checks run
 * before a page is applied, and SaveParams and LoadParams pass the page's block to or from an
 * archive, also when the page has no window yet. The page-setup page can also change the file
 * page, through m_pFilePage.
 */
#include "mainplotgui/plotpages.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "afx/crt.h"
#include "guihelpers.h"
#include "mainplot/newplot.h"
#include "maincore/systemvariable.h"
#include "maingui/controls.h"
#include "mainplot/newplotpages.h"
#include "mainplotgui/plotdialogs.h"
#include "mainui/uiseams.h"
#include "formula/clipboarddata.h"

using namespace plotgui;

namespace {

void LabeledEdit(CLayoutBuilder& b, int labelId, const wchar_t* label, int editId, int chars = 8) {
  b.Label(labelId, label);
  b.Edit(editId, chars);
}

// Expects a check that has failed; it shows the text and leaves the decision to the caller.
void Inform(const CPlotCheck& check) {
  qorui::MessageBox(check.text, check.caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

// =============================================================== range page

CBatNewPlotPage1::CBatNewPlotPage1(CNewPlotParams& params) : CQORPropertyPage(15054, L"打印范围"), m_p(params) {}

BOOL CBatNewPlotPage1::OnInitDialog() {
  CQORPropertyPage::OnInitDialog();
  CLayoutBuilder b = PageBuilder(this, WrapWidth());
  b.BeginGroup(L"选择布局：");
  b.BeginRow();
  b.Check(1020, L"模型空间");
  b.Check(1021, L"图纸空间");
  b.Check(1023, L"起用过滤规则");
  b.AddStretch();
  b.Button(1022, L"过滤规则");
  b.EndRow();
  b.EndGroup();

  b.BeginGroup(L"打印区域：");
  b.BeginRow();
  b.Radio(1003, L"图形界限", true);
  b.Radio(1006, L"布局区域");
  b.Radio(1004, L"图形范围");
  b.Radio(1005, L"显示区域");
  b.Radio(1007, L"窗口打印");
  b.EndRow();
  b.EndGroup();

  b.BeginGroup(L"图框类型：");
  b.BeginRow();
  b.Check(1120, L"图块图框");
  b.Check(1121, L"外部引用");
  b.Check(1122, L"多线图框");
  b.Check(1123, L"单线图框");
  b.EndRow();
  b.BeginRow();
  LabeledEdit(b, 1129, L"最小高度：", 1126);
  LabeledEdit(b, 1130, L"最大高度：", 1125);
  b.EndRow();
  b.BeginRow();
  LabeledEdit(b, 1131, L"最小比例：", 1128);
  LabeledEdit(b, 1132, L"最大比例：", 1127);
  b.EndRow();
  b.Label(1133, L"“高度”指图框的短边，“比例”指长边/短边");
  b.BeginRow();
  b.Button(1200, L"拾取样板");
  b.Button(1201, L"图框排序");
  b.Button(1204, L"高级设置");
  b.Button(1202, L"图框配置")->Hide();
  b.EndRow();
  b.EndGroup();

  b.BeginGroup(L"图框过滤：");
  b.Check(1037, L"图块特性（外部引用特性）");
  b.BeginRow();
  b.Label(1038, L"块名：");
  auto* block = new wxComboBox(b.Parent(), 1039, wxString(), wxDefaultPosition, wxDefaultSize, Items({L"*", L"TK", L"图框"}));
  b.Add(block, 1);
  b.Label(1040, L"文件：");
  auto* file = new wxComboBox(b.Parent(), 1041, wxString(), wxDefaultPosition, wxDefaultSize,
                              Items({L"*", L"TK.dwg", L"图框.dwg"}));
  b.Add(file, 1);
  b.EndRow();
  b.BeginRow();
  b.Check(1042, L"指定图框的颜色与图层");
  b.AddStretch();
  b.Button(1203, L"颜色图层");
  b.EndRow();
  b.EndGroup();

  wxWindow* w = GetSafeWindow();
  // The handlers follow the dependencies: a change of space affects the whole page, a change of
  // area the frame controls, and a change of frame type the block and file filters. Each one
  // starts at its own level, and the update methods call the next level down.
  OnClicks(w, {1020, 1021}, [this] { UpdateControls(); });
  OnClicks(w, {1023}, [this] {
    UpdateData(TRUE);
    // The filter rules concern paper layouts, so the button needs both the rule box and the paper
    // space box.
    EnableItems(GetSafeWindow(), {1022}, m_p.m_nPaperPart && m_p.m_nHasPaper);
  });
  OnClicks(w, {1003, 1006, 1004, 1005, 1007}, [this] {
    UpdateData(TRUE);
    UpdateWindowControls();
  });
  OnClicks(w, {1120, 1121, 1037}, [this] {
    UpdateData(TRUE);
    UpdateFrameControls();
  });
  OnClicks(w, {1042}, [this] {
    UpdateData(TRUE);
    EnableItems(GetSafeWindow(), {1203}, m_p.m_nPlotArea == kAreaWindow && m_p.m_nFrameLC);
  });
  OnClicks(w, {1022}, [this] { EditLayoutFilter(GetSafeWindow(), m_p); });
  OnClicks(w, {1203}, [this] { EditColorsAndLayers(); });
  OnClicks(w, {1204}, [this] { EditAdvanced(); });
  OnClicks(w, {1201}, [this] { EditFrameOrder(GetSafeWindow(), m_p); });
  OnClicks(w, {1200}, [this] { PasteFrameTemplate(); });

  // UpdateControls begins by reading the page, so the parameters have to be in the controls first
  // or the blank controls would overwrite them.
  UpdateData(FALSE);
  UpdateControls();
  static const std::pair<int, const wchar_t*> kTips[] = {
      {1020, L"$1模型空间$2打印布局包括模型空间（即模型），选择模型空间后，打印区域不能选择“布局区域”"},
      {1021, L"$1图纸空间$2打印布局包括图纸空间（即布局），选择图纸空间后，打印区域不能选择“图形界限”"},
      {1023, L"$1启用过滤规则$2采用过滤规则来指定需要打印的布局，通过右边“过滤规则”按钮指定过滤规则"},
      {1022, L"$1过滤规则$2指定过滤规则来选择或排除指定图纸空间"},
      {1003, L"$1图形界限$2按图形界限打印，打印界限内实体，仅适用于模型空间"},
      {1006, L"$1布局区域$2按布局区域打印，打印布局区域内实体，仅适用于图纸空间"},
      {1004, L"$1图纸范围$2按图纸范围打印，打印图纸中所有实体，仅适用于只有一张图纸的图形文件"},
      {1005, L"$1显示区域$2按显示区域打印，打印显示区域内所有实体，仅适用于按显示区域调整好的图形文件"},
      {1007, L"$1窗口方式$2按窗口方式打印，打印图框范围内实体需要指定图框规则"},
      {1120, L"$1图块图框$2图框是用块参照实体，不包括外部引用块"},
      {1121, L"$1外部引用$2图框是外部引用，不包括普通块参照"},
      {1122, L"$1多线图框$2图框是一条闭合多段线，包括多段线、二维多段线和三维多段线"},
      {1123, L"$1单线图框$2图框是由多段线或直线组成，可以包含多条多段线或直线"},
      {1128, L"$1最小比例$2图框矩形的“长边/短边”最小比值，该值不能小于1.0"},
      {1127, L"$1最大比例$2图框矩形的“长边/短边”最大比值，按制图规范该值一般不大于5.7"},
      {1126, L"$1最小高度$2图框矩形短边的最小值，注意图框为块参照或外部参照时，指的是块原始尺寸（缩放比例1.0）"},
      {1125, L"$1最大高度$2图框矩形短边的最大值，注意图框为块参照或外部参照时，指的是块原始尺寸（缩放比例1.0）"},
      {1037, L"$1指定图块特性为筛选条件$2指定图块名称或外部引用文件为筛选条件，仅适用于图块图框或外部引用"},
      {1039, L"$1图块名称$2指定图块名称为筛选条件，*表示所有图块"},
      {1041, L"$1文件名称$2指定文件名称为筛选条件，仅外部引用图框有效，*时表示所有文件"},
      {1200, L"$1选择样板$2通过在图形文件中选择图框来自动填写图框参数，剪贴板上参数来自AutoCAD下的cxtk命令"},
      {1042, L"$1指定图框颜色和图层$2只对指定图层和颜色的图框进行打印，通过“颜色图层”按钮指定"},
      {1203, L"$1设置颜色与图层$2设置需要打印图框的颜色和图层，也可以仅设置图层、颜色中的一项"},
      {1204, L"$1高级设置$2指定图框搜索的条件，包括图块图框是否搜索隐藏实体等"},
      {1201, L"$1指定图框顺序$2对包含多个图框的图形文件指定图框的排序方式"},
      {1202, L"$1图框配置$2保存或读取图框配置信息"},
  };
  for (const auto& [id, text] : kTips) AddControlTip(m_tooltip, id, text);
  return TRUE;
}

void CBatNewPlotPage1::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 1020, m_p.m_nHasMode);
  DDX_Check(dx, 1021, m_p.m_nHasPaper);
  DDX_Check(dx, 1023, m_p.m_nPaperPart);
  // The value is the position in this list, which follows neither the ids nor their size: 1006
  // gives 1, 1004 gives 2 and 1007 gives 4. Changing the order would change what m_nPlotArea
  // means.
  DDX_Radio(dx, {1003, 1006, 1004, 1005, 1007}, m_p.m_nPlotArea);
  // Without a space no area can be chosen (the toolkit always shows one
  // button of a group as chosen).
  if (dx.m_bSaveAndValidate && !m_p.m_nHasMode && !m_p.m_nHasPaper) m_p.m_nPlotArea = -1;
  DDX_Check(dx, 1120, m_p.m_nHasBlock);
  DDX_Check(dx, 1121, m_p.m_nHasXref);
  DDX_Check(dx, 1122, m_p.m_nHasPoly);
  DDX_Check(dx, 1123, m_p.m_nHasLine);
  DDX_Text(dx, 1126, m_p.m_dMinH);
  DDX_Text(dx, 1125, m_p.m_dMaxH);
  DDX_Text(dx, 1128, m_p.m_dMinF);
  DDX_Text(dx, 1127, m_p.m_dMaxF);
  DDX_Check(dx, 1037, m_p.m_nFrameProp);
  DDX_ComboText(dx, 1039, m_p.m_strBlock);
  DDX_ComboText(dx, 1041, m_p.m_strFile);
  DDX_Check(dx, 1042, m_p.m_nFrameLC);
}

// Brings the whole page in line with the chosen spaces. It reads the page, lets ApplyRangeRules
// correct combinations that do not fit, derives the enabled state from the corrected values, and
// then goes down through the window and frame controls.
void CBatNewPlotPage1::UpdateControls() {
  UpdateData(TRUE);
  ApplyRangeRules(m_p);
  const CRangeEnables e = RangeEnables(m_p);
  wxWindow* w = GetSafeWindow();
  EnableItems(w, {1023}, e.paperPart);
  EnableItems(w, {1003}, e.limits);
  EnableItems(w, {1006}, e.layoutArea);
  EnableItems(w, {1004, 1005, 1007}, e.otherAreas);
  // Writing shows what the rules changed, and reading back takes over what the buttons now really
  // show. That read also sets the area to -1 again if neither space is ticked.
  UpdateData(FALSE);
  UpdateData(TRUE);
  EnableItems(w, {1022}, e.filterButton);
  UpdateWindowControls();
}

// The caller must have read the page already: this method works from m_p and then writes all of
// m_p to the controls, so entries not yet read would be lost.
void CBatNewPlotPage1::UpdateWindowControls() {
  const CRangeEnables e = RangeEnables(m_p);
  EnableItems(GetSafeWindow(),
         {1200, 1201, 1204, 1042, 1120, 1121, 1122, 1123, 1133, 1125, 1126, 1127, 1128, 1129, 1130, 1131, 1132},
         e.window);
  UpdateData(FALSE);
  UpdateFrameControls();
}

// Changes the enabled state alone and exchanges no data, so m_p has to be current when it is
// called.
void CBatNewPlotPage1::UpdateFrameControls() {
  const CRangeEnables e = RangeEnables(m_p);
  wxWindow* w = GetSafeWindow();
  EnableItems(w, {1037}, e.frameProp);
  EnableItems(w, {1038, 1039}, e.blockName);
  EnableItems(w, {1040, 1041}, e.fileName);
  EnableItems(w, {1203}, e.colorLayer);
}

// A page that was not opened has no window to read, and its parameters are checked as they stand.
// With a window, the controls are read first and a failed exchange counts as a failed check.
BOOL CBatNewPlotPage1::CheckParams() {
  if (GetSafeWindow() && !UpdateData(TRUE)) return FALSE;
  const CPlotCheck check = CheckRangeParams(m_p);
  if (!check.Failed()) return TRUE;
  Inform(check);
  return FALSE;
}

// The base class is told to apply only after the check has passed; a failed check returns FALSE
// before that.
BOOL CBatNewPlotPage1::OnApply() { return CheckParams() && CQORPropertyPage::OnApply(); }

BOOL CBatNewPlotPage1::SaveParams(CArchive& ar, int, int) {
  // Checking before writing means a refused page leaves the archive as it was.
  if (!CheckParams()) return FALSE;
  SaveRangeBlock(ar, m_p);
  return TRUE;
}

BOOL CBatNewPlotPage1::LoadParams(CArchive& ar, int id, int) {
  if (!LoadRangeBlock(ar, id, m_p)) return FALSE;
  if (GetSafeWindow()) {
    // The loaded values must reach the controls before UpdateControls reads them, or the old
    // contents of the page would replace what was just loaded.
    UpdateData(FALSE);
    UpdateControls();
  }
  return TRUE;
}

// The dialog works on copies, so Cancel leaves the parameters alone. The list of known layers
// comes back too, because the user may have added, renamed or deleted entries in it.
void CBatNewPlotPage1::EditColorsAndLayers() {
  CLayerColorDlg dlg(GetSafeWindow());
  dlg.m_nHasColor = m_p.m_nHasColor;
  dlg.m_nHasLayer = m_p.m_nHasLayer;
  dlg.m_aColors.Copy(m_p.m_aColors);
  dlg.m_aAllLayers.Copy(m_p.m_aAllLayers);
  dlg.m_aLayers.Copy(m_p.m_aLayers);
  if (dlg.DoModal() != IDOK) return;
  m_p.m_nHasColor = dlg.m_nHasColor;
  m_p.m_nHasLayer = dlg.m_nHasLayer;
  m_p.m_aColors.Copy(dlg.m_aColors);
  m_p.m_aAllLayers.Copy(dlg.m_aAllLayers);
  m_p.m_aLayers.Copy(dlg.m_aLayers);
}

// The page has no controls for these values, so nothing needs to be read before or written after.
// The dialog uses ids 1120 to 1123 as this page does, but for other settings; an id has meaning
// only within its own window.
void CBatNewPlotPage1::EditAdvanced() {
  CFrameAdvDlg dlg(GetSafeWindow());
  dlg.m_nNotHide = m_p.m_nNotHide;
  dlg.m_nNotZero = m_p.m_nNotZero;
  dlg.m_nSameColor = m_p.m_nSameColor;
  dlg.m_nExtendArea = m_p.m_nExtendArea;
  dlg.m_nOffsetRelative = m_p.m_nOffsetRelative;
  dlg.m_dLOffset = m_p.m_dLOffset;
  dlg.m_dROffset = m_p.m_dROffset;
  dlg.m_dTOffset = m_p.m_dTOffset;
  dlg.m_dBOffset = m_p.m_dBOffset;
  if (dlg.DoModal() != IDOK) return;
  m_p.m_nNotHide = dlg.m_nNotHide;
  m_p.m_nNotZero = dlg.m_nNotZero;
  m_p.m_nSameColor = dlg.m_nSameColor;
  m_p.m_nExtendArea = dlg.m_nExtendArea;
  m_p.m_nOffsetRelative = dlg.m_nOffsetRelative;
  m_p.m_dLOffset = dlg.m_dLOffset;
  m_p.m_dROffset = dlg.m_dROffset;
  m_p.m_dTOffset = dlg.m_dTOffset;
  m_p.m_dBOffset = dlg.m_dBOffset;
}

void CBatNewPlotPage1::PasteFrameTemplate() {
  // Takes the user's unsaved entries into m_p first, because the write at the end refreshes every
  // control.
  if (!UpdateData(TRUE)) return;
  CString text;
  CQORClipboardData::GetClipText(text);
  CPlotCheck message;
  // The leading :: selects the free function, since the method of the same name would hide it. It
  // fills m_p from the clipboard text and reports one of three results.
  switch (::PasteFrameTemplate(text, CSystemVariable().GetPlotPasteFitValue(), m_p, message)) {
    // Without a frame template on the clipboard, the user gets the steps for copying one, and the
    // page stays unchanged.
    case PasteResult::kNotATemplate: CShowCopyFrameDlg(GetSafeWindow()).DoModal(); return;
    case PasteResult::kBroken: Inform(message); return;
    case PasteResult::kPasted: break;
  }
  // Shows the pasted values; the block and file filters may now apply to other frame types, so
  // their state is refreshed as well.
  UpdateData(FALSE);
  UpdateFrameControls();
}

// ========================================================= page-setup page

CBatNewPlotPage2::CBatNewPlotPage2(CNewPlotParams& params, IPlotDeviceLists* lists)
    : CQORPropertyPage(15055, L"页面设置"), m_pLists(lists), m_p(params) {}

BOOL CBatNewPlotPage2::OnInitDialog() {
  CQORPropertyPage::OnInitDialog();
  CLayoutBuilder b = PageBuilder(this, WrapWidth());
  b.BeginGroup(L"打印设备：");
  b.BeginRow();
  b.Label(wxID_ANY, L"打印设备：");
  b.Add(new wxChoice(b.Parent(), 1062), 1);
  b.EndRow();
  b.EndGroup();
  b.BeginGroup(L"打印样式：");
  b.BeginRow();
  b.Label(wxID_ANY, L"打印样式：");
  b.Add(new wxChoice(b.Parent(), 1063), 1);
  b.EndRow();
  b.EndGroup();

  b.BeginGroup(L"页面设置：");
  b.BeginRow();
  b.Label(wxID_ANY, L"纸张大小：");
  b.Add(new wxChoice(b.Parent(), 1064), 1);
  b.Choice(1314, Items({L"纵向", L"横向", L"自动"}));
  b.EndRow();
  b.BeginRow();
  b.Label(wxID_ANY, L"打印比例：");
  wxArrayString scales;
  for (const CString& entry : ScaleEntries()) scales.Add(entry);
  b.Choice(1084, scales);
  b.Edit(1085, 5);
  b.Label(1098, L"毫米 ＝");
  b.Edit(1086, 5);
  b.Label(1099, L"图形单位");
  b.Label(1100, L"短边参考：");
  b.Edit(1090, 6);
  b.EndRow();
  OffsetRow(b, 1089, 1087, 1088);
  b.EndGroup();

  b.BeginGroup(L"打印选项：");
  b.BeginRow();
  b.Label(wxID_ANY, L"打印选项：");
  b.Check(1120, L"缩放线宽");
  b.Check(1121, L"反向打印");
  b.Check(1122, L"多规格");
  b.Button(1142, L"设置");
  b.AddStretch();
  b.Button(1158, L"打印PDF");
  b.EndRow();
  b.EndGroup();

  wxWindow* w = GetSafeWindow();
  // A new device brings its own paper list; true asks to keep the paper the user has chosen if the
  // new device offers it.
  OnSelection(w, 1062, [this] { FillPaperList(true); });
  OnSelection(w, 1084, [this] { OnScaleChange(); });
  // Here the texts may hold offsets the user has just typed, so they are parsed before being
  // replaced.
  OnSelection(w, 1089, [this] {
    UpdateData(TRUE);
    UpdateOffsetControls(true);
  });
  OnClicks(w, {1122}, [this] {
    UpdateData(TRUE);
    EnableItems(GetSafeWindow(), {1142}, m_p.m_nMult != 0);
  });
  OnClicks(w, {1142}, [this] { EditSizeRules(); });
  OnClicks(w, {1158}, [this] { EditPdfOptions(); });

  // The controls show the parameters before any handler reads them back.
  UpdateData(FALSE);
  // Also fills the paper list for the selected device. It has to come before SelectScaleEntry,
  // which reads the page and with it the device.
  FillDeviceList();
  FillStyleList();
  SelectScaleEntry();
  UpdateOffsetControls(false);
  UpdateData(TRUE);
  EnableItems(w, {1142}, m_p.m_nMult != 0);
  static const std::pair<int, const wchar_t*> kTips[] = {
      {1062, L"$1打印设备$2选择打印设备，可以是物理打印机或虚拟打印机；设备“DWG To PDF.pc3”将图形打印到多个pdf文件，\n"
             L"设备“pdfFactory Pro”将图形打印到一个pdf文件"},
      {1064, L"$1纸张大小$2打印的纸张规格，建议使用标准A系列纸张"},
      {1314, L"$1打印方向$2打印方向，包括纵向、横向和自动（推荐）三项，分别如下：\n纵向：使图纸的短边位于图形页面的顶部；\n"
             L"横向：使图纸的长边位于图形页面的顶部；\n自动：依据图框的放置方向自动选择纵向或横向"},
      {1063, L"$1打印样式$2选择打印使用的样式表，如果需要修改样式表，请在AutoCAD中完成"},
      {1084, L"$1打印比例$2以右边的图形单位与毫米的换算关系为准"},
      {1085, L"$1比例关系$2单位固定为毫米，*表示布满图纸自动计算比例"},
      {1086, L"$1比例关系$2单位为图形单位，*表示布满图纸自动计算比例"},
      {1090, L"$1短边缩放标准值$2单位为图形单位，当图框的短边尺寸等于该值时打印比例1：1，否则按短边尺寸除以该值为比例"},
      {1089, L"$1打印偏移$2图形在纸张上的相对位置，可以指定偏移值或居中打印"},
      {1087, L"$1横向偏移值$2X方向上的打印原点，居中打印时该参数无效"},
      {1088, L"$1纵向偏移值$2Y方向上的打印原点，居中打印时该参数无效"},
      {1120, L"$1缩放线宽$2打印时缩放线宽，部分打印机不支持"},
      {1121, L"$1反向打印$2上下颠倒放置并打印"},
  };
  for (const auto& [id, text] : kTips) AddControlTip(m_tooltip, id, text);
  return TRUE;
}

void CBatNewPlotPage2::DoDataExchange(CDataExchange& dx) {
  // An empty or unselected device list leaves m_strDevice as it is, so the stored device is not
  // lost to a blank list.
  if (dx.m_bSaveAndValidate) {
    // The device list is the device's value; the paper and style lists are
    // taken by the page's check.
    if (wxChoice* devices = ChoiceOf(GetSafeWindow(), 1062); devices && devices->GetSelection() != wxNOT_FOUND)
      m_p.m_strDevice = devices->GetStringSelection();
  }
  DDX_CBIndex(dx, 1314, m_p.m_nDirect);
  DDX_CBIndex(dx, 1089, m_p.m_nCenter);
  DDX_Text(dx, 1085, m_p.m_strPlotMm);
  DDX_Text(dx, 1086, m_p.m_strPlotPu);
  DDX_Text(dx, 1090, m_p.m_dLitterSize);
  // The offsets travel as text, because the edits may show something other than the stored
  // numbers. UpdateOffsetControls and CheckPageSetup turn the text into m_dOffsetX and m_dOffsetY.
  DDX_Text(dx, 1087, m_strOffsetX);
  DDX_Text(dx, 1088, m_strOffsetY);
  DDX_Check(dx, 1120, m_p.m_nScale);
  DDX_Check(dx, 1121, m_p.m_nMirro);
  DDX_Check(dx, 1122, m_p.m_nMult);
}

// Selects the stored device, ignoring case, or the first device if the stored one is not there.
// With devices A, B, C and a stored "b", row 1 is selected; with a stored "D", row 0.
// FillPaperList then makes the selected device the stored one.
void CBatNewPlotPage2::FillDeviceList() {
  m_aDevices.RemoveAll();
  // Without a source of lists the array stays empty, which leads to the same message as a computer
  // without printers.
  if (m_pLists) m_pLists->GetPlotDeviceNames(m_aDevices);
  if (m_aDevices.IsEmpty()) {
    qorui::MessageBox(L"系统未能正确检测到打印机，请关闭本对话框后重新运行批量打印！", L"打印机检测失败",
                      MB_OK | MB_ICONINFORMATION);
  }
  wxChoice* list = ChoiceOf(GetSafeWindow(), 1062);
  list->Clear();
  int selected = m_aDevices.IsEmpty() ? wxNOT_FOUND : 0;
  for (int i = 0; i < m_aDevices.GetSize(); ++i) {
    list->Append(m_aDevices[i]);
    if (selected == 0 && m_aDevices[i].CompareNoCase(m_p.m_strDevice) == 0) selected = i;
  }
  list->SetSelection(selected);
  // The paper to look for is the one in the parameters. The old selection in the paper list
  // belongs to the state before the refill and must not replace it.
  FillPaperList(false);
}

// Refills the papers for the selected device and tries to keep the same paper by name. With
// takeCurrent the name comes from the list, otherwise from m_strSize. If the device does not offer
// it, the first paper is selected, but m_strSize keeps the old name until CheckPageSetup takes the
// selection.
void CBatNewPlotPage2::FillPaperList(bool takeCurrent) {
  wxChoice* devices = ChoiceOf(GetSafeWindow(), 1062);
  wxChoice* papers = ChoiceOf(GetSafeWindow(), 1064);
  if (devices->GetSelection() == wxNOT_FOUND) return;
  m_p.m_strDevice = devices->GetStringSelection();
  if (takeCurrent && papers->GetSelection() != wxNOT_FOUND) m_p.m_strSize = papers->GetStringSelection();
  papers->Clear();
  // Holds the device's own names for the papers in the same order as the shown names.
  // CheckPageSetup uses the selected row as an index into it, so both must be filled together.
  m_aCanonical.RemoveAll();
  CStringArray shown;
  if (m_pLists) m_pLists->GetMediaNames(m_p.m_strDevice, &m_aCanonical, shown);
  int selected = shown.IsEmpty() ? wxNOT_FOUND : 0;
  for (int i = 0; i < shown.GetSize(); ++i) {
    papers->Append(shown[i]);
    if (shown[i] == m_p.m_strSize) selected = i;
  }
  papers->SetSelection(selected);
}

// Selects the first style that matches the stored table, ignoring case, or else the first in the
// list. The separate flag tells a match in row 0 from the default of 0. The parameter itself
// changes when CheckPageSetup takes the selection.
void CBatNewPlotPage2::FillStyleList() {
  CStringArray styles;
  if (m_pLists) m_pLists->GetPlotStyleTableNames(styles);
  wxChoice* list = ChoiceOf(GetSafeWindow(), 1063);
  list->Clear();
  int selected = styles.IsEmpty() ? wxNOT_FOUND : 0;
  bool found = false;
  for (int i = 0; i < styles.GetSize(); ++i) {
    list->Append(styles[i]);
    if (!found && styles[i].CompareNoCase(m_p.m_strTable) == 0) {
      selected = i;
      found = true;
    }
  }
  list->SetSelection(selected);
}

void CBatNewPlotPage2::SelectScaleEntry() {
  // These are copies on purpose: OnScaleChange writes the texts of the selected entry into m_p,
  // which would lose a ratio that is not in the list.
  const CString mm = m_p.m_strPlotMm, pu = m_p.m_strPlotPu;
  bool custom = false;
  ChoiceOf(GetSafeWindow(), 1084)->SetSelection(::SelectScaleEntry(mm, pu, &custom));
  // Selecting from code sends no event, so the handler is called directly to set the visible
  // controls and texts.
  OnScaleChange();
  // A ratio without an entry of its own is put back after OnScaleChange and shown again.
  if (custom) {
    m_p.m_strPlotMm = mm;
    m_p.m_strPlotPu = pu;
    UpdateData(FALSE);
  }
}

// Entry 0 lets the user type the ratio, the entries between show a fixed one, and the last swaps
// the ratio for the short-side reference. The page is read first so that the write near the end
// keeps the other entries.
void CBatNewPlotPage2::OnScaleChange() {
  UpdateData(TRUE);
  wxWindow* w = GetSafeWindow();
  const int s = ChoiceOf(w, 1084)->GetSelection();
  // The last entry is found by the size of the list, so a scale added to ScaleEntries has to go
  // before it.
  const int last = static_cast<int>(ScaleEntries().size()) - 1;
  EnableItems(w, {1085, 1086}, s == 0);
  ShowItems(w, {1085, 1086, 1098, 1099}, s != last);
  ShowItems(w, {1100, 1090}, s == last);
  ScaleEntryTexts(s, m_p.m_strPlotMm, m_p.m_strPlotPu);
  UpdateData(FALSE);
  // The ratio and the reference controls take turns in the same row, so the row has to be laid out
  // again after showing and hiding.
  w->Layout();
}

// Mode 0 lets the user type offsets; in other modes the edits are disabled. If the user types 5
// and -3 and switches to mode 1, the numbers are saved before the texts are replaced, and
// switching back to 0 formats 5 and -3 again. After loading, parse is false, because the texts do
// not come from the new numbers yet.
void CBatNewPlotPage2::UpdateOffsetControls(bool parse) {
  if (m_p.m_nCenter == 1 && parse) {
    m_p.m_dOffsetX = _wtof(m_strOffsetX);
    m_p.m_dOffsetY = _wtof(m_strOffsetY);
  }
  FormatOffsetTexts(m_p.m_nCenter, m_p.m_dOffsetX, m_p.m_dOffsetY, m_strOffsetX, m_strOffsetY);
  UpdateData(FALSE);
  EnableItems(GetSafeWindow(), {1093, 1087, 1092, 1088}, m_p.m_nCenter == 0);
}

// The dialog gets the shown paper names and the device's own names as two lists in the same order.
// They are input for the rules; the match type and the rules come back.
void CBatNewPlotPage2::EditSizeRules() {
  CMultSizeDlg dlg(GetSafeWindow());
  dlg.m_nMatchType = m_p.m_nMatchType;
  dlg.m_aRules.Copy(m_p.m_aRules);
  wxChoice* papers = ChoiceOf(GetSafeWindow(), 1064);
  for (unsigned i = 0; i < papers->GetCount(); ++i) dlg.m_aPapers.Add(papers->GetString(i));
  dlg.m_aCanonical.Copy(m_aCanonical);
  if (dlg.DoModal() != IDOK) return;
  m_p.m_nMatchType = dlg.m_nMatchType;
  m_p.m_aRules.Copy(dlg.m_aRules);
}

// Does nothing for a negative index or the device already selected. SetSelection sends no event,
// so the papers are refilled here just as if the user had picked the device.
void CBatNewPlotPage2::SelectDevice(int index) {
  wxChoice* devices = ChoiceOf(GetSafeWindow(), 1062);
  if (index < 0 || devices->GetSelection() == index) return;
  devices->SetSelection(index);
  FillPaperList(true);
}

void CBatNewPlotPage2::EditPdfOptions() {
  UpdateData(TRUE);
  int toFile = m_p.m_nToFile;
  // The file page may hold a tick that has not been read yet. Reading it updates the shared
  // parameters, so the preset starts from what the user sees. Without a window there, the stored
  // value is already current.
  if (m_pFilePage && m_pFilePage->GetSafeWindow()) {
    m_pFilePage->UpdateData(TRUE);
    toFile = m_p.m_nToFile;
  }
  CPrintPdfDlg dlg(GetSafeWindow());
  dlg.m_nMode = PresetPdfMode(m_p.m_strDevice, toFile, m_p.m_nMergePdf);
  dlg.m_nHasPdfMark1 = m_p.m_nHasPdfMark1;
  dlg.m_nHasPdfMark2 = m_p.m_nHasPdfMark2;
  if (dlg.DoModal() != IDOK) return;
  m_p.m_nHasPdfMark1 = dlg.m_nHasPdfMark1;
  m_p.m_nHasPdfMark2 = dlg.m_nHasPdfMark2;
  const CPdfModeEffect effect = PdfModeEffect(dlg.m_nMode);
  // A negative value in the effect means that the mode leaves this setting alone.
  if (effect.toFile >= 0) {
    // Going through the file page keeps its check box and enabled controls in step. Setting the
    // parameter alone would be undone the next time that page is read.
    if (m_pFilePage) m_pFilePage->SetToFile(effect.toFile);
    else m_p.m_nToFile = effect.toFile;
  }
  if (effect.mergePdf >= 0) m_p.m_nMergePdf = effect.mergePdf;
  if (effect.deviceKey.IsEmpty()) return;
  // The device list was filled from m_aDevices in order, so the index found here is also the row
  // to select.
  const int device = FindDeviceContaining(m_aDevices, effect.deviceKey);
  if (device >= 0) {
    SelectDevice(device);
  } else if (dlg.m_nMode == 3) {
    qorui::MessageBox(L"您计算机上没有安装虚拟打印机PDFFACTORY，您可以自行选择合适的其他PDF虚拟打印机", L"选择打印机",
                      MB_OK | MB_ICONINFORMATION);
  }
}

// Takes the list selections into the parameters and stops at the first one missing. The page needs
// its window here, as the selections live in the controls. Values taken before a failure stay in
// the parameters.
BOOL CBatNewPlotPage2::CheckPageSetup() {
  if (!UpdateData(TRUE)) return FALSE;
  wxWindow* w = GetSafeWindow();
  wxChoice* devices = ChoiceOf(w, 1062);
  wxChoice* styles = ChoiceOf(w, 1063);
  wxChoice* papers = ChoiceOf(w, 1064);
  if (devices->GetSelection() == wxNOT_FOUND) {
    Inform({L"必须选择打印设备，请在打印设备列表中选择打印机", L"没有打印设备"});
    return FALSE;
  }
  m_p.m_strDevice = devices->GetStringSelection();
  if (styles->GetSelection() == wxNOT_FOUND) {
    Inform({L"必须选择打印样式，请在打印样式表中选择打印样式", L"没有打印样式"});
    return FALSE;
  }
  m_p.m_strTable = styles->GetStringSelection();
  const int paper = papers->GetSelection();
  if (paper == wxNOT_FOUND) {
    Inform({L"必须选择纸张规格，请在打印样式表中选择纸张规格", L"没有纸张"});
    return FALSE;
  }
  m_p.m_strSize = papers->GetStringSelection();
  // Stores the device's own name beside the shown one. The index is tested because the list of own
  // names may be shorter than the list of papers.
  if (paper < m_aCanonical.GetSize()) m_p.m_strTrueSize = m_aCanonical[paper];
  if (m_p.m_strSize.IsEmpty()) {
    Inform({L"采用本地页面设置情况下必须选择纸张大小，请在纸张大小列表中选择型号", L"没有选择纸张大小"});
    return FALSE;
  }
  // In the other modes the texts need not be offsets the user typed, so the stored numbers stay as
  // they are. Text that is no number is read by _wtof as 0.
  if (m_p.m_nCenter == 0) {
    m_p.m_dOffsetX = _wtof(m_strOffsetX);
    m_p.m_dOffsetY = _wtof(m_strOffsetY);
  }
  return TRUE;
}

BOOL CBatNewPlotPage2::OnApply() { return CheckPageSetup() && CQORPropertyPage::OnApply(); }

BOOL CBatNewPlotPage2::SaveParams(CArchive& ar, int, int) {
  // An unopened page has no lists to check, and its parameters are written as they stand.
  if (GetSafeWindow() && !CheckPageSetup()) return FALSE;
  SavePageSetupBlock(ar, m_p);
  return TRUE;
}

BOOL CBatNewPlotPage2::LoadParams(CArchive& ar, int id, int) {
  if (!LoadPageSetupBlock(ar, id, m_p)) return FALSE;
  if (GetSafeWindow()) {
    // Repeats the order used in OnInitDialog. The device list must be refilled before
    // SelectScaleEntry, because that reads the page, and the device selected earlier would
    // otherwise replace the loaded one.
    UpdateData(FALSE);
    FillDeviceList();
    FillStyleList();
    SelectScaleEntry();
    UpdateOffsetControls(false);
    UpdateData(TRUE);
    EnableItems(GetSafeWindow(), {1142}, m_p.m_nMult != 0);
  }
  return TRUE;
}

// ================================================================ file page

CBatNewPlotPage3::CBatNewPlotPage3(CNewPlotParams& params) : CQORPropertyPage(15056, L"文件打印"), m_p(params) {}

BOOL CBatNewPlotPage3::OnInitDialog() {
  CQORPropertyPage::OnInitDialog();
  CLayoutBuilder b = PageBuilder(this, WrapWidth());
  b.BeginGroup(L"文件打印选项：");
  b.Check(1075, L"打印到文件");
  b.BeginRow();
  b.Label(1086, L"同名处理：");
  b.Radio(1135, L"终止打印", true);
  b.Radio(1136, L"强制覆盖");
  b.Radio(1137, L"加时间戳");
  b.EndRow();
  b.EndGroup();

  b.BeginGroup(L"文件位置：");
  b.BeginRow();
  b.Label(1087, L"文件位置：");
  b.Radio(1138, L"图形文件文件夹", true);
  b.Radio(1139, L"指定文件夹");
  b.EndRow();
  b.BeginRow();
  b.Label(1080, L"文件路径：");
  b.Add(new CQORFilePathEdit(b.Parent(), 1081, wxString()), 1);
  b.Button(1083, L"文件夹");
  b.EndRow();
  b.EndGroup();

  b.BeginGroup(L"文件名称：");
  b.BeginRow();
  b.Label(1079, L"文件名称：");
  b.Add(new wxTextCtrl(b.Parent(), 1078), 1);
  b.Button(1088, L"默认");
  b.EndRow();
  b.BeginRow();
  b.Label(1084, L"起始序号：");
  b.Edit(1134, 5);
  b.Label(1085, L"序号长度：");
  // The parameter is the row number, one less than the length: "3（001）" is stored as 2.
  b.Choice(1031, Items({L"1（1）", L"2（01）", L"3（001）", L"4（0001）", L"5（00001）"}));
  b.AddStretch();
  b.Button(1089, L"图名");
  b.EndRow();
  b.WrappedLabel(1140, L"不含后缀，{F}图形文件名，{T}布局名称；{fi}文件序号，{ri}总图幅序号，{ti}布局序号，"
                       L"{ii}文件内图幅序号，{yi}布局内图幅序号，{P}图纸名称。");
  b.EndGroup();
  // The path is chosen with the folder button and cannot be typed. The control still accepts
  // values set from code, so the data exchange can show the path.
  if (auto* path = dynamic_cast<wxTextCtrl*>(GetDlgItem(1081))) path->SetEditable(false);

  wxWindow* w = GetSafeWindow();
  OnClicks(w, {1075}, [this] { UpdateFileControls(); });
  OnClicks(w, {1138, 1139}, [this] {
    UpdateData(TRUE);
    EnableItems(GetSafeWindow(), {1083, 1080, 1081}, m_p.m_nToFile && m_p.m_nFolderType == 1);
  });
  OnClicks(w, {1083}, [this] { ChooseFolder(); });
  OnClicks(w, {1088}, [this] {
    // Reads the page first so that resetting the name does not discard other unsaved entries when
    // the page is written.
    UpdateData(TRUE);
    m_p.m_strPlotFile = L"{F} - {T} - {yi}";
    UpdateData(FALSE);
  });
  OnClicks(w, {1089}, [this] { EditPictureName(); });

  UpdateData(FALSE);
  UpdateFileControls();
  static const std::pair<int, const wchar_t*> kTips[] = {
      {1075, L"$1打印到文件$2将图纸打印到文件，例如选择“DWF6 ePlot.pc3”可以打印到dwf文件，选择“DWG To PDF.pc3”可以打印到pdf文件，\n"
             L"选择“PublishToWeb JPG.pc3”可以打印到jpg文件等，物理打印设备可以打印到plt文件"},
      {1135, L"$1终止打印$2打印文件与已有文件重名时，结束批量打印"},
      {1136, L"$1强制覆盖$2打印文件与已有文件重名时，覆盖原文件并不提示"},
      {1137, L"$1加时间戳$2打印文件与已有文件重名时，在文件名称后加时间戳标记"},
      {1138, L"$1图形文件文件夹$2打印生成的文件放置在图形文件所在文件夹"},
      {1139, L"$1指定文件夹$2打印生成的文件放置在以下指定文件夹"},
      {1083, L"$1选择文件夹$2选择“打印生成文件”存放的文件夹位置"},
      {1081, L"$1文件路径$2存放“打印生成文件”的文件夹位置，不能输入，请点击“文件夹”按钮选择"},
      {1078, L"$1文件名称$2打印生成文件的名称，原图形文件名称用{F}表示，序号用{*}表示"},
      {1088, L"$1默认$2将文件名称还原到QOR默认设置"},
      {1134, L"$1起始序号$2文件名称中序号的起始值，必须为整数，大于等于0"},
      {1031, L"$1序号长度$2文件名称中序号的最小长度，当长度为2时，序号1用01表示，但序号234还是用234表示"},
  };
  for (const auto& [id, text] : kTips) AddControlTip(m_tooltip, id, text);
  return TRUE;
}

void CBatNewPlotPage3::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 1075, m_p.m_nToFile);
  DDX_Radio(dx, {1135, 1136, 1137}, m_p.m_nSameType);
  // 0 is the drawing's own folder and 1 the given folder, which is why the path controls are
  // tested against 1.
  DDX_Radio(dx, {1138, 1139}, m_p.m_nFolderType);
  DDX_CBIndex(dx, 1031, m_p.m_nIndexLen);
  DDX_Text(dx, 1134, m_p.m_nIndexStart);
  DDX_Text(dx, 1081, m_p.m_strPlotPath);
  DDX_Text(dx, 1078, m_p.m_strPlotFile);
}

// Plotting to a file switches the rest of the page. The path controls also need the given folder:
// with the box ticked and the drawing's folder chosen, the naming controls are enabled and the
// path stays disabled.
void CBatNewPlotPage3::UpdateFileControls() {
  UpdateData(TRUE);
  wxWindow* w = GetSafeWindow();
  EnableItems(w, {1086, 1135, 1136, 1137, 1087, 1138, 1139, 1079, 1078, 1088, 1084, 1134, 1085, 1031, 1140, 1089},
         m_p.m_nToFile != 0);
  EnableItems(w, {1083, 1080, 1081}, m_p.m_nToFile && m_p.m_nFolderType == 1);
}

// Called by the page-setup page, whether or not this page has been opened. With a window, the
// entries are read first, so that writing the new flag back does not overwrite them.
void CBatNewPlotPage3::SetToFile(int toFile) {
  if (GetSafeWindow()) UpdateData(TRUE);
  m_p.m_nToFile = toFile;
  if (GetSafeWindow()) {
    UpdateData(FALSE);
    UpdateFileControls();
  }
}

BOOL CBatNewPlotPage3::CheckFileParams() {
  if (GetSafeWindow() && !UpdateData(TRUE)) return FALSE;
  // The merge flag is set on the page-setup page but affects what a file name may be checked for,
  // so it is passed as well. The leading :: selects the free function instead of this method.
  return ::CheckFileParams(m_p.m_nToFile, m_p.m_nFolderType, m_p.m_strPlotPath, m_p.m_strPlotFile, m_p.m_nMergePdf);
}

BOOL CBatNewPlotPage3::OnApply() {
  if (!CheckFileParams()) return FALSE;
  // Asks after the parameters have passed and when no file is wanted, with the device chosen on
  // the page-setup page. SaveParams does not ask, since saving settings plots nothing.
  if (!m_p.m_nToFile && !ConfirmPrintWithoutFile(m_p.m_strDevice)) return FALSE;
  return CQORPropertyPage::OnApply();
}

BOOL CBatNewPlotPage3::SaveParams(CArchive& ar, int, int) {
  if (!CheckFileParams()) return FALSE;
  SaveFileBlock(ar, m_p);
  return TRUE;
}

BOOL CBatNewPlotPage3::LoadParams(CArchive& ar, int id, int) {
  if (!LoadFileBlock(ar, id, m_p)) return FALSE;
  if (GetSafeWindow()) {
    // The loaded values go to the controls before UpdateFileControls reads them back, or the old
    // entries would win.
    UpdateData(FALSE);
    UpdateFileControls();
  }
  return TRUE;
}

void CBatNewPlotPage3::ChooseFolder() {
  UpdateData(TRUE);
  CString folder = m_p.m_strPlotPath;
  CQORPathDialog chooser;
  chooser.m_strTitle = L"选择打印文件目录";
  // The chooser starts from the current path and returns the new one in the same string. If the
  // user cancels, the stored path stays as it is.
  if (!chooser.DoModal(folder, GetSafeWindow())) return;
  m_p.m_strPlotPath = folder;
  UpdateData(FALSE);
}

// Edits copies and stores them after OK. The page shows none of these values, so its controls need
// no refresh.
void CBatNewPlotPage3::EditPictureName() {
  CPictNameDlg dlg(GetSafeWindow());
  dlg.m_nNameType = m_p.m_nNameType;
  dlg.m_strAtrName = m_p.m_strAtrName;
  dlg.m_nOrginType = m_p.m_nOrginType;
  dlg.m_dNameSX = m_p.m_dNameSX;
  dlg.m_dNameSY = m_p.m_dNameSY;
  dlg.m_dNameEX = m_p.m_dNameEX;
  dlg.m_dNameEY = m_p.m_dNameEY;
  if (dlg.DoModal() != IDOK) return;
  m_p.m_nNameType = dlg.m_nNameType;
  m_p.m_strAtrName = dlg.m_strAtrName;
  m_p.m_nOrginType = dlg.m_nOrginType;
  m_p.m_dNameSX = dlg.m_dNameSX;
  m_p.m_dNameSY = dlg.m_dNameSY;
  m_p.m_dNameEX = dlg.m_dNameEX;
  m_p.m_dNameEY = dlg.m_dNameEY;
}
