/*
 * Builds and runs the small modal dialogs that edit batch-plot settings: layout name filter, frame
 * order, search options, colour and layer filter, plus a help text. Each OnInitDialog lays out
 * controls through Builder and Finish, connects handlers, then writes the members into the
 * controls with UpdateData(FALSE). The caller fills a dialog's members before DoModal and takes
 * them back on IDOK. Handlers that enable or show controls begin by reading the dialog back, so
 * the first write must come before them. An OnOK that finds an entry unacceptable returns without
 * EndDialog, which keeps the dialog open with what was typed.
 */
#include "mainplotgui/plotdialogs.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "afx/crt.h"
#include "guihelpers.h"
#include "maincore/comcmdbase.h"
#include "maingui/optionsheets.h"
#include "maingui/platformdlgs.h"
#include "mainplot/plotdialoglogic.h"
#include "settings/commandcontrol.h"

using namespace plotgui;

namespace {

CString Caption(const wchar_t* title) { return CString(title) + CKWTComCmdBase::GetVersionText(); }

// The dialog's sizer with its controls, and OK and Cancel under them.
CLayoutBuilder Builder(CQORIconDialog* dialog, int width = 240) {
  // SetSizer hands the sizer to the dialog, which deletes it later. Finish finds the same sizer
  // again through GetSizer, so Builder has to run first. The width is given in dialog units and
  // converted to pixels here.
  auto* top = new wxBoxSizer(wxVERTICAL);
  dialog->SetSizer(top);
  return CLayoutBuilder(dialog, top, DialogUnits(dialog, width, 0).x);
}

// Call this after the last control has been added: the button row goes to the end of the vertical
// sizer, and SetSizeHints then fits the window to its contents and makes that its minimum size.
void Finish(CQORIconDialog* dialog, bool withCancel = true) {
  dialog->GetSizer()->Add(CreateOkCancel(dialog, withCancel), 0, wxEXPAND | wxALL, dialog->FromDIP(6));
  dialog->GetSizer()->SetSizeHints(dialog);
}

void Tips(CQORIconDialog* dialog, std::initializer_list<std::pair<int, const wchar_t*>> tips) {
  for (const auto& [id, text] : tips) AddControlTip(dialog->m_tooltip, id, text);
}

// A small bitmap drawn in code, for the dialogs' pictures.
class CPicture {
 public:
  // Width and height are in unscaled units and the user scale does the conversion, so drawing code
  // can ignore the display scale. A 180 by 110 picture at scale 1.5 gets a bitmap of 270 by 165
  // pixels, while x still runs from 0 to 180.
  CPicture(int width, int height, double scale) : m_scale(scale) {
    m_bitmap.CreateWithDIPSize(wxSize(width, height), scale);
    m_dc.SelectObject(m_bitmap);
    m_dc.SetUserScale(scale, scale);
    m_dc.SetBackground(*wxWHITE_BRUSH);
    // Clear paints with the background brush, so the brush has to be set first; a new bitmap has
    // undefined contents until then.
    m_dc.Clear();
  }
  wxMemoryDC& DC() { return m_dc; }
  wxBitmap Take() {
    // The bitmap must be deselected from the DC before other code may use it. Drawing through DC()
    // has to be finished by now, because afterwards the DC no longer has this bitmap to draw on.
    m_dc.SelectObject(wxNullBitmap);
    return m_bitmap;
  }

 private:
  double m_scale;
  wxBitmap m_bitmap;
  // Declared after the bitmap, so it is destroyed first and lets go of the bitmap if Take was not
  // called.
  wxMemoryDC m_dc;
};

}  // namespace

// ============================================================== layout filter

CLayoutNameDlg::CLayoutNameDlg(wxWindow* parent) : CQORIconDialog(206, parent) {}

BOOL CLayoutNameDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"布局过滤规则"));
  CLayoutBuilder b = Builder(this);
  b.BeginGroup(L"过滤方法：");
  b.Radio(1000, L"包括以下布局（只处理符合过滤规则布局）", true);
  b.Radio(1002, L"排除以下布局（不处理符合过滤规则布局）");
  b.EndGroup();
  b.BeginGroup(L"过滤规则：");
  b.Label(wxID_ANY, L"布局名称：（多个名称间用西文逗号“,”隔开）");
  b.Add(new wxTextCtrl(b.Parent(), 1001));
  b.Check(1003, L"全字匹配（名称必须完全相等）");
  b.Check(1004, L"区分大小写（A369与a369不同）");
  b.EndGroup();
  Finish(this);
  // The controls must exist before this call, since the exchange looks them up by id.
  UpdateData(FALSE);
  Tips(this, {{1000, L"$1包括规则布局$2只处理过滤规则指定布局"},
              {1002, L"$1排除规则布局$2不处理过滤规则指定布局"},
              {1001, L"$1布局名称列表$2过滤规则布局名称列表，以逗号作分隔符号，符合AutoCAD命名规则"},
              {1003, L"$1完全匹配$2布局名称与过滤规则必须完全相等才符合过滤规则"},
              {1004, L"$1区分大小写$2布局名称与过滤规则中名称匹配时区分大小写"}});
  return TRUE;
}

void CLayoutNameDlg::DoDataExchange(CDataExchange& dx) {
  // The value is the position in the id list: 1000 gives 0 (include the layouts) and 1002 gives 1
  // (exclude them).
  DDX_Radio(dx, {1000, 1002}, m_nLayoutType);
  DDX_Text(dx, 1001, m_strLayoutName);
  DDX_Check(dx, 1003, m_nLayoutNameEuqal);
  DDX_Check(dx, 1004, m_nLayoutNameAlpha);
}

// The members already hold the new entries when ConfirmLayoutFilter sees them. If it refuses, they
// keep those entries, so a caller must rely on the result of DoModal and not on the members alone.
void CLayoutNameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (!ConfirmLayoutFilter(m_nLayoutType, m_strLayoutName)) return;
  EndDialog(IDOK);
}

// ================================================================ frame order

CUIFrameSortDlg::CUIFrameSortDlg(wxWindow* parent) : CQORIconDialog(164, parent) {}

// Orders 0 to 3 number the frames row by row, 4 to 7 column by column. Two nested loops visit the
// cells as if starting at the top left, and mirroring then moves the start to another corner. For
// order 5 the cells are (0,1), (0,0), (1,1) and so on, so 1 is at the bottom left, 2 above it and
// 3 at the bottom of the middle column.
wxBitmap CUIFrameSortDlg::OrderPicture(int order, double scale) {
  // Six frames in two rows and three columns, numbered in the order.
  constexpr int kW = 180, kH = 110, kFrameW = 48, kFrameH = 34;
  CPicture picture(kW, kH, scale);
  wxMemoryDC& dc = picture.DC();
  std::vector<std::pair<int, int>> cells;  // (column, row from the top)
  const bool byRows = order < 4;
  // Together with leftFirst this gives the starting corner. By rows: 0 top left, 1 top right, 2
  // bottom left, 3 bottom right. By columns: 4 top left, 5 bottom left, 6 top right, 7 bottom
  // right. These numbers have to agree with the order of the entries in the choice.
  const bool topFirst = byRows ? (order == 0 || order == 1) : (order == 4 || order == 6);
  const bool leftFirst = byRows ? (order == 0 || order == 2) : (order == 4 || order == 5);
  for (int outer = 0; outer < (byRows ? 2 : 3); ++outer) {
    for (int inner = 0; inner < (byRows ? 3 : 2); ++inner) {
      int column = byRows ? inner : outer;
      int row = byRows ? outer : inner;
      // Mirroring swaps columns 0 and 2 and leaves 1 in place; the next line swaps the two rows.
      if (!leftFirst) column = 2 - column;
      if (!topFirst) row = 1 - row;
      cells.emplace_back(column, row);
    }
  }
  dc.SetFont(wxFontInfo(10).Bold());
  for (size_t n = 0; n < cells.size(); ++n) {
    // Columns start at 12, 68 and 124 and rows at 14 and 60, so the last frame ends at 172 by 94,
    // inside the 180 by 110 picture.
    const int x = 12 + cells[n].first * (kFrameW + 8);
    const int y = 14 + cells[n].second * (kFrameH + 12);
    dc.SetPen(wxPen(wxColour(40, 40, 40), 1));
    dc.SetBrush(wxBrush(wxColour(235, 242, 250)));
    dc.DrawRectangle(x, y, kFrameW, kFrameH);
    dc.SetTextForeground(wxColour(200, 30, 30));
    const wxString label = wxString::Format("%d", static_cast<int>(n + 1));
    const wxSize extent = dc.GetTextExtent(label);
    dc.DrawText(label, x + (kFrameW - extent.x) / 2, y + (kFrameH - extent.y) / 2);
  }
  return picture.Take();
}

BOOL CUIFrameSortDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"图框排列顺序"));
  CLayoutBuilder b = Builder(this, 160);
  b.BeginRow();
  b.Label(wxID_ANY, L"排列顺序：");
  wxArrayString orders;
  for (const CString& entry : FrameSortEntries()) orders.Add(entry);
  b.Choice(1202, orders);
  b.EndRow();
  // The pictures take the ids 1203 to 1210, so the id is 1203 plus the order. ShowOrderPicture
  // depends on this.
  for (int i = 0; i < 8; ++i) b.Add(new wxStaticBitmap(b.Parent(), 1203 + i, OrderPicture(i, GetContentScaleFactor())));
  Finish(this);
  OnSelection(this, 1202, [this] { ShowOrderPicture(); });
  // This must come before ShowOrderPicture, which starts by reading the choice and would otherwise
  // replace the caller's m_nSortType with the choice's initial state.
  UpdateData(FALSE);
  ShowOrderPicture();
  Tips(this, {{1202, L"$1图框顺序$2图框排列顺序，如下图所示"}, {wxID_OK, L"$1确定$2采用所选排列顺序"},
              {wxID_CANCEL, L"$1取消$2不改变排列顺序"}});
  return TRUE;
}

void CUIFrameSortDlg::DoDataExchange(CDataExchange& dx) { DDX_CBIndex(dx, 1202, m_nSortType); }

// Shows the one picture that matches the choice and hides the other seven; order 3 shows id 1206.
// With a value outside 0 to 7 no picture is shown.
void CUIFrameSortDlg::ShowOrderPicture() {
  UpdateData(TRUE);
  for (int i = 0; i < 8; ++i) ShowItems(this, {1203 + i}, i == m_nSortType);
  // Hidden items give up their space in the sizer, so the remaining picture has to be placed anew.
  Layout();
}

// ============================================================ advanced search

CFrameAdvDlg::CFrameAdvDlg(wxWindow* parent) : CQORIconDialog(317, parent) {}

BOOL CFrameAdvDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"图框检索设置"));
  CLayoutBuilder b = Builder(this);
  b.BeginGroup(L"参照图框：", L"精准分析参照图框的大小，系统可以自动去除隐藏等层上的实体和大小为0的实体。");
  b.Check(1120, L"去除隐藏和冻结层上的实体");
  b.Check(1121, L"去除几何尺寸为0的实体");
  b.EndGroup();
  b.BeginGroup(L"组合图框：", L"多条直线或多段线可以组合成一个图框，为提高分析效率可以要求线段同色。");
  b.Check(1122, L"要求组成图框的直线和多段线颜色相同");
  b.EndGroup();
  b.BeginGroup(L"区域放大：", L"打印区域比图框范围大，相对图框在上下左右四个方向进行外延扩展。");
  b.Check(1123, L"扩展打印区域");
  b.Radio(1164, L"偏移值为绝对值，即图形单位", true);
  b.Radio(1165, L"偏移值为相对值，即图框高度倍数");
  b.BeginRow();
  b.Label(1167, L"左侧偏移：");
  b.Edit(1166, 6);
  b.Label(1168, L"右侧偏移：");
  b.Edit(1169, 6);
  b.EndRow();
  b.BeginRow();
  b.Label(1170, L"上方偏移：");
  b.Edit(1171, 6);
  b.Label(1172, L"下方偏移：");
  b.Edit(1173, 6);
  b.EndRow();
  b.EndGroup();
  Finish(this);
  OnClicks(this, {1123}, [this] { UpdateExtendControls(); });
  // Sets the check box before UpdateExtendControls reads it to decide which offset controls are
  // enabled.
  UpdateData(FALSE);
  UpdateExtendControls();
  Tips(this, {{1120, L"$1过滤隐藏和冻结层实体$2图框大小计算时不计入隐藏层和冻结层上实体"},
              {1121, L"$1过滤外观大小为实体$2图框大小计算时不计入外观大小为0的实体，包括空文本、长度为0的曲线、半径为0的圆等"},
              {1122, L"$1组合图框同色$2多条直线组合成图框时，要求所有直线的颜色相同"},
              {1123, L"$1扩展打印区$2打印区域相对图框区域朝外偏移扩展"},
              {1164, L"$1绝对偏移值$2图框四个方向的偏移值为绝对值，例如左侧偏移值3.5表示朝左侧偏移3.5"},
              {1165, L"$1相对偏移值$2偏移值为相对值，即图框高度的倍数值，例如左侧偏移值0.1表示朝左侧偏移0.1倍图框高度，"
                     L"上方偏移值0.05表示朝上方偏移0.05倍图框高度"},
              {1166, L"$1左侧偏移$2打印区域左侧相对图框左侧的偏移值"},
              {1169, L"$1右侧偏移$2打印区域右侧相对图框右侧的偏移值"},
              {1171, L"$1上方偏移$2打印区域上方相对图框上方的偏移值"},
              {1173, L"$1下方偏移$2打印区域下方相对图框下方的偏移值"}});
  return TRUE;
}

void CFrameAdvDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 1120, m_nNotHide);
  DDX_Check(dx, 1121, m_nNotZero);
  DDX_Check(dx, 1122, m_nSameColor);
  DDX_Check(dx, 1123, m_nExtendArea);
  // 0 means offsets in drawing units, 1 means multiples of the frame height. With 1, an offset of
  // 0.1 on a frame 300 high stands for 30 units.
  DDX_Radio(dx, {1164, 1165}, m_nOffsetRelative);
  DDX_Text(dx, 1166, m_dLOffset);
  DDX_Text(dx, 1169, m_dROffset);
  DDX_Text(dx, 1171, m_dTOffset);
  DDX_Text(dx, 1173, m_dBOffset);
}

// Turns the offset edits, their labels and the two unit buttons on or off together. Disabling does
// not clear the edits, so the offsets come back as they were when the box is ticked again.
void CFrameAdvDlg::UpdateExtendControls() {
  UpdateData(TRUE);
  EnableItems(this, {1164, 1165, 1166, 1169, 1171, 1173, 1167, 1168, 1170, 1172}, m_nExtendArea != 0);
}

void CFrameAdvDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The extend flag goes along with the four offsets, so the check can take into account whether
  // they are in use.
  if (!ConfirmFrameOffsets(m_nExtendArea, m_nOffsetRelative, m_dLOffset, m_dROffset, m_dTOffset, m_dBOffset)) return;
  EndDialog(IDOK);
}

// =========================================================== colours and layers

CLayerColorDlg::CLayerColorDlg(wxWindow* parent) : CQORIconDialog(318, parent) {}

BOOL CLayerColorDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"颜色图层设置"));
  CLayoutBuilder b = Builder(this, 280);
  b.BeginRow();
  b.BeginGroup(L"颜色筛选：");
  b.Check(1120, L"图框必须为以下颜色");
  wxArrayString colors;
  for (const CString& entry : ColorListEntries()) colors.Add(entry);
  m_pColors = new wxCheckListBox(b.Parent(), 1019, wxDefaultPosition, FromDIP(wxSize(150, 200)), colors);
  b.Add(m_pColors, 1);
  b.BeginRow();
  b.Button(3, L"全选");
  b.Button(4, L"反选");
  b.EndRow();
  b.EndGroup();
  b.BeginGroup(L"图层筛选：");
  b.Check(1121, L"图框必须为以下图层");
  m_pLayerList = new wxCheckListBox(b.Parent(), 1020, wxDefaultPosition, FromDIP(wxSize(150, 200)));
  b.Add(m_pLayerList, 1);
  b.BeginRow();
  b.Button(5, L"全选");
  b.Button(6, L"反选");
  b.EndRow();
  b.BeginRow();
  b.Button(7, L"增加");
  b.Button(8, L"删除");
  b.Button(9, L"修改");
  b.EndRow();
  b.EndGroup();
  b.EndRow();
  Finish(this);

  OnClicks(this, {1120}, [this] { UpdateColorControls(); });
  OnClicks(this, {1121}, [this] { UpdateLayerControls(); });
  // The list buttons share one pattern: take a copy of the ticks, let a helper change the copy,
  // and write it back. The helpers work on plain bools and know nothing of the control.
  OnClicks(this, {3}, [this] {
    std::vector<bool> checks = Checks(m_pColors);
    SelectAllOrNone(checks);
    SetChecks(m_pColors, checks);
  });
  OnClicks(this, {4}, [this] {
    std::vector<bool> checks = Checks(m_pColors);
    InvertChecks(checks);
    SetChecks(m_pColors, checks);
  });
  OnClicks(this, {5}, [this] {
    std::vector<bool> checks = Checks(m_pLayerList);
    SelectAllOrNone(checks);
    SetChecks(m_pLayerList, checks);
  });
  OnClicks(this, {6}, [this] {
    std::vector<bool> checks = Checks(m_pLayerList);
    InvertChecks(checks);
    SetChecks(m_pLayerList, checks);
  });
  OnClicks(this, {7}, [this] { AddLayer(); });
  OnClicks(this, {8}, [this] { DeleteLayer(); });
  OnClicks(this, {9}, [this] { RenameLayer(); });
  // Deleting and renaming need a selected row, so each change of selection has to refresh those
  // buttons.
  m_pLayerList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateLayerControls(); });
  m_pLayerList->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { RenameLayer(); });

  UpdateData(FALSE);
  // The lists are not part of DoDataExchange and are filled by hand. A colour is stored as its row
  // number, and numbers outside the list are skipped because Check needs an existing row.
  for (int i = 0; i < m_aColors.GetSize(); ++i)
    if (m_aColors[i] >= 0 && m_aColors[i] < static_cast<int>(m_pColors->GetCount())) m_pColors->Check(m_aColors[i]);
  // Row i of the list stands for m_aAllLayers[i], and adding, renaming and deleting must keep the
  // two in step. A row is ticked if its name is also in m_aLayers: with all layers A, B, C and
  // chosen layer B, row 1 alone is ticked.
  for (int i = 0; i < m_aAllLayers.GetSize(); ++i) {
    m_pLayerList->Append(m_aAllLayers[i]);
    if (FindLayerName(m_aLayers, m_aAllLayers[i]) >= 0) m_pLayerList->Check(i);
  }
  UpdateColorControls();
  UpdateLayerControls();
  return TRUE;
}

void CLayerColorDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 1120, m_nHasColor);
  DDX_Check(dx, 1121, m_nHasLayer);
}

std::vector<bool> CLayerColorDlg::Checks(wxCheckListBox* list) const {
  std::vector<bool> checks(list->GetCount());
  for (unsigned i = 0; i < list->GetCount(); ++i) checks[i] = list->IsChecked(i);
  return checks;
}

// Stops at the shorter of the two, so a vector of another length cannot address a missing row.
void CLayerColorDlg::SetChecks(wxCheckListBox* list, const std::vector<bool>& checks) {
  for (unsigned i = 0; i < list->GetCount() && i < checks.size(); ++i) list->Check(i, checks[i]);
}

void CLayerColorDlg::UpdateColorControls() {
  UpdateData(TRUE);
  EnableItems(this, {1019, 3, 4}, m_nHasColor != 0);
}

void CLayerColorDlg::UpdateLayerControls() {
  UpdateData(TRUE);
  EnableItems(this, {1020, 5, 6, 7}, m_nHasLayer != 0);
  // Adding works without a selection, but these two buttons act on the selected row.
  EnableItems(this, {8, 9}, m_nHasLayer && m_pLayerList->GetSelection() != wxNOT_FOUND);
}

// Asks again until the name is new or the user cancels. The rejected name is put back into the
// next prompt so that it can be corrected.
void CLayerColorDlg::AddLayer() {
  CString name;
  for (;;) {
    CUITNameDlg dlg(this);
    dlg.m_strLabel = L"图层名称";
    dlg.m_strName = name;
    if (dlg.DoModal() != IDOK) return;
    name = dlg.m_strName;
    name.MakeUpper();
    if (FindLayerName(m_aAllLayers, name) < 0) break;
    CString text;
    text.Format(L"图层名称“%s”已经存在，不能重复添加！", name);
    qorui::MessageBox(text, L"图层存在", MB_OK | MB_ICONINFORMATION);
  }
  // Array and list both grow at the end, which keeps their indexes equal. The new row starts
  // unticked.
  m_aAllLayers.Add(name);
  m_pLayerList->Append(name);
}

void CLayerColorDlg::RenameLayer() {
  const int selected = m_pLayerList->GetSelection();
  if (selected == wxNOT_FOUND) return;
  CString name = m_aAllLayers[selected];
  for (;;) {
    CUITNameDlg dlg(this);
    dlg.m_strLabel = L"图层名称";
    dlg.m_strName = name;
    if (dlg.DoModal() != IDOK) return;
    name = dlg.m_strName;
    name.MakeUpper();
    // The row's own index is passed along so that its present name does not count as a duplicate
    // of itself.
    if (FindLayerName(m_aAllLayers, name, selected) < 0) break;
    CString text;
    text.Format(L"图层名称“%s”已经存在，请重新指定图层名称！", name);
    qorui::MessageBox(text, L"图层存在", MB_OK | MB_ICONINFORMATION);
  }
  // An unchanged name leaves early, so the row keeps its tick; a real rename clears it below.
  if (name == m_aAllLayers[selected]) return;
  m_aAllLayers[selected] = name;
  m_pLayerList->SetString(selected, name);
  m_pLayerList->Check(selected, false);
  m_pLayerList->SetSelection(selected);
}

void CLayerColorDlg::DeleteLayer() {
  const int selected = m_pLayerList->GetSelection();
  if (selected == wxNOT_FOUND) return;
  CString text;
  text.Format(L"确实需要从列表中删除图层“%s”？", m_aAllLayers[selected]);
  if (qorui::MessageBox(text, L"确认删除", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_aAllLayers.RemoveAt(selected);
  m_pLayerList->Delete(selected);
  const int count = static_cast<int>(m_pLayerList->GetCount());
  // Selects the row that moved into the gap, or the new last row if the last one was deleted.
  // Deleting row 2 of 3 leaves two rows and selects row 1; an emptied list gets no selection.
  if (count > 0) m_pLayerList->SetSelection(selected < count ? selected : selected - 1);
  // SetSelection called from code sends no list event, so the buttons have to be refreshed here.
  UpdateLayerControls();
}

// Turns the ticks back into the stored form, layer names and colour rows. Until then m_aLayers and
// m_aColors keep the values the dialog was opened with.
void CLayerColorDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  TakeLayerChecks(m_aAllLayers, Checks(m_pLayerList), m_aLayers);
  TakeColorChecks(Checks(m_pColors), m_aColors);
  EndDialog(IDOK);
}

// ============================================================ template help

CShowCopyFrameDlg::CShowCopyFrameDlg(wxWindow* parent) : CQORIconDialog(329, parent) {}

BOOL CShowCopyFrameDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  SetCaption(Caption(L"拾取图框样板"));
  CLayoutBuilder b = Builder(this, 260);
  b.BeginGroup(L"图框拾取：", L"请在QOR批量处理系统启动（或关联）的CAD中执行以下操作。");
  b.WrappedLabel(wxID_ANY,
                 L"第1步：打开一个需要打印的dwg文件；（图框为外部参照时，不是图框定义文件）\n\n"
                 L"第2步：在CAD中运行cxtk命令并按提示选中图框；\n\n第3步：系统提示是否复制图框信息时选择“是”；\n\n"
                 L"第4步：关闭该dwg文件；\n\n第5步：回到批量处理系统，再次点击“拾取样板”按钮。");
  b.EndGroup();
  // There is nothing to cancel in a help text, so the dialog gets OK alone.
  Finish(this, false);
  return TRUE;
}
