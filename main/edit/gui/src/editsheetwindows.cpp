/*
 * Builds the windows for three batch jobs: the purge sheet, the two-page attribute extraction
 * sheet and the dialog that runs a command. A page edits the parameter struct held by its sheet,
 * and the dialog edits the one in its record, so there is no second copy to keep in step.
 * OnInitDialog creates the controls, copies the parameters into them with UpdateData(FALSE) and
 * only then calls UpdateControls, which reads the controls back and greys those that do not apply.
 * Control ids tie creation, data exchange and enabling together, so an id has to change in all
 * three places. The functions at the end open the windows and return their result.
 */
#include "maineditgui/editsheetwindows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

#include "editpagekit.h"
#include "maincore/comcmdbase.h"
#include "maincore/settingsfile.h"
#include "maingui/dialogbase.h"
#include "maingui/ddx.h"
#include "mainedit/editpages.h"
#include "mainui/uiseams.h"

namespace {

using namespace editgui;

// ------------------------------------------------------------ 文件清理

struct CPurgeKind {
  int id;
  const wchar_t* label;
  // A pointer to member, so that loops over the table can read or write the flag in whichever
  // params object they hold.
  int CPurgeParams::*flag;
};
// Table order is screen order, left to right and then down. The ids do not follow that order (1022
// stands before 1021), so find a box by its id and not by its position. The layout loop takes
// exactly eight entries.
const CPurgeKind kPurgeKinds[] = {
    {1019, L"块", &CPurgeParams::m_nHasBlock},          {1020, L"标注样式", &CPurgeParams::m_nHasDimStyle},
    {1022, L"线型", &CPurgeParams::m_nHasLineType},     {1021, L"图层", &CPurgeParams::m_nHasLayer},
    {1026, L"多线样式", &CPurgeParams::m_nHasMLineType}, {1023, L"打印样式", &CPurgeParams::m_nHasPlotType},
    {1024, L"形", &CPurgeParams::m_nHasShape},          {1025, L"文本样式", &CPurgeParams::m_nHasTextStyle},
};

// The only page of the purge sheet; the table above drives its boxes, their exchange and the two
// select-all buttons.
class CBatPurgePage1 : public CEditSheetPage<CPurgeParams> {
 public:
  CBatPurgePage1(CEditSheet<CPurgeParams>& sheet, CFramePageBlock* block)
      : CEditSheetPage(15019, L"文件清理", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"清理项目：");
    std::vector<wxCheckBox*> firstColumn;
    for (int row = 0; row < 4; ++row) {
      b.BeginRow();
      for (int col = 0; col < 2; ++col) {
        // Row 1 takes entries 2 and 3, so 线型 stands left and 图层 right.
        const CPurgeKind& k = kPurgeKinds[row * 2 + col];
        wxCheckBox* box = b.Check(k.id, k.label);
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
        if (col == 0) firstColumn.push_back(box);
      }
      b.EndRow();
    }
    // The second column starts where the widest of the first ends.
    int width = 0;
    for (wxCheckBox* box : firstColumn) width = std::max(width, box->GetBestSize().x);
    // Only the width is forced; -1 leaves the height at its default.
    for (wxCheckBox* box : firstColumn) box->SetMinSize(wxSize(width, -1));
    b.BeginRow();
    b.Label(1306, L"清理次数（适用于非全部清理）：");
    wxArrayString passes;
    // The exchange stores the position in this list and not the number shown: picking “3” puts 2
    // into m_nPurgeCount.
    for (int n = 1; n <= 9; ++n) passes.Add(wxString::Format(L"%d", n));
    b.Choice(1073, passes);
    b.EndRow();
    b.BeginRow();
    b.Button(1307, L"全选")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetAll(1); });
    b.Button(1308, L"全弃")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetAll(0); });
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"说明：");
    b.WrappedLabel(wxID_ANY, L"    清理就是删除图形中未使用的命名项目，例如块定义、图层和文本样式等。");
    b.EndGroup();
    // Has to precede UpdateControls, which starts by reading the controls and would otherwise
    // replace the stored parameters with the state of freshly made boxes.
    UpdateData(FALSE);
    AddControlTip(m_tooltip, 1073, L"$1嵌套清理次数$2仅适用于非全部清理情况");
    AddControlTip(m_tooltip, 1307, L"$1选择所有项目$2将以上清理项目全部选中");
    AddControlTip(m_tooltip, 1308, L"$1放弃所有项目$2将以上清理项目全部不选中");
    UpdateControls();
    return TRUE;
  }
  // Runs in both directions: UpdateData(TRUE) fills the parameters from the controls,
  // UpdateData(FALSE) does the reverse.
  void DoDataExchange(CDataExchange& dx) override {
    for (const CPurgeKind& k : kPurgeKinds) DDX_Check(dx, k.id, m_sheet.m_params.*k.flag);
    DDX_CBIndex(dx, 1073, m_sheet.m_params.m_nPurgeCount);
  }
  // All eight kinds purge everything in one go, where passes play no part.
  void UpdateControls() override {
    UpdateData(TRUE);
    const CPurgeParams& p = m_sheet.m_params;
    bool all = true;
    // One cleared flag makes this false and keeps the pass count usable.
    for (const CPurgeKind& k : kPurgeKinds) all = all && p.*k.flag;
    // 1306 is the caption of the choice 1073, so the two grey together.
    EnableItems(GetSafeWindow(), {1073, 1306}, !all);
  }
  BOOL Check() override { return m_sheet.CheckOk(); }

 private:
  void SetAll(int on) {
    // Picks up the chosen pass count first; without this the write below would put an older count
    // back on screen.
    UpdateData(TRUE);
    for (const CPurgeKind& k : kPurgeKinds) m_sheet.m_params.*k.flag = on;
    // The boxes must show the new flags before UpdateControls reads them, or the old ticks would
    // undo the loop.
    UpdateData(FALSE);
    UpdateControls();
  }
};

// ------------------------------------------------------------ 提取图块属性

class CAttribTabPage : public CEditSheetPage<CAttribTabParams> {
 public:
  CAttribTabPage(CEditSheet<CAttribTabParams>& sheet, CFramePageBlock* block)
      : CEditSheetPage(15035, L"属性提取", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    // Shared by the radio buttons, since a change in one set can alter what the other rows allow.
    auto refresh = [this](wxCommandEvent&) { UpdateControls(); };
    b.BeginGroup(L"图块查找：");
    b.BeginRow();
    b.Label(wxID_ANY, L"图块类型：");
    // The true argument marks the first button of a set; the sets match the id lists given to
    // DDX_Radio.
    b.Radio(1390, L"匿名块", true)->Bind(wxEVT_RADIOBUTTON, refresh);
    b.Radio(1391, L"有名块")->Bind(wxEVT_RADIOBUTTON, refresh);
    b.Radio(1392, L"有名块和匿名块")->Bind(wxEVT_RADIOBUTTON, refresh);
    b.EndRow();
    b.BeginRow();
    b.Label(1399, L"块名过滤：");
    b.Radio(1393, L"全部图块", true)->Bind(wxEVT_RADIOBUTTON, refresh);
    b.Radio(1394, L"指定过滤条件")->Bind(wxEVT_RADIOBUTTON, refresh);
    b.EndRow();
    b.BeginRow();
    b.Label(1400, L"块名搜索：");
    TextConditions(b, 1401);
    EditableList(b, 1402, {});
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"属性查找：");
    b.BeginRow();
    b.Label(wxID_ANY, L"属性过滤：");
    b.Radio(1395, L"全部属性", true)->Bind(wxEVT_RADIOBUTTON, refresh);
    b.Radio(1396, L"指定过滤条件")->Bind(wxEVT_RADIOBUTTON, refresh);
    b.Radio(1397, L"指定过滤列表")->Bind(wxEVT_RADIOBUTTON, refresh);
    b.EndRow();
    b.BeginRow();
    b.Label(1403, L"标记搜索：");
    TextConditions(b, 1050);
    EditableList(b, 1051, {});
    b.EndRow();
    b.BeginRow();
    b.Label(1404, L"标记列表：");
    b.Edit(1398, 30);
    b.EndRow();
    b.EndGroup();
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CAttribTabParams& p = m_sheet.m_params;
    // The value is the position of the chosen id in the list: 1390 gives 0, 1391 gives 1, 1392
    // gives 2. Reordering the ids changes the meaning of stored values.
    DDX_Radio(dx, {1390, 1391, 1392}, p.m_nBlkClass);
    DDX_Radio(dx, {1393, 1394}, p.m_nBlkFilter);
    DDX_TextCondition(dx, 1401, p.m_nBlkOperate);
    DDX_ComboText(dx, 1402, p.m_strBlockName);
    DDX_Radio(dx, {1395, 1396, 1397}, p.m_nAttFilter);
    DDX_TextCondition(dx, 1050, p.m_nAtrOperate);
    DDX_ComboText(dx, 1051, p.m_strAtrName);
    DDX_Text(dx, 1398, p.m_strAtrList);
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    const CAttribTabParams& p = m_sheet.m_params;
    // The name filter applies only when named blocks are included, that is for class 1 or 2.
    EnableItems(GetSafeWindow(), {1399, 1393, 1394}, p.m_nBlkClass != 0);
    // Both tests are needed, because the filter can stay at 1 while its radio buttons are grey.
    // Class 0 with filter 1 leaves the search row disabled.
    EnableItems(GetSafeWindow(), {1400, 1401, 1402}, p.m_nBlkClass != 0 && p.m_nBlkFilter == 1);
    // The condition row belongs to choice 1 and the list row to choice 2, so at most one of them
    // is active; choice 0 greys both.
    EnableItems(GetSafeWindow(), {1403, 1050, 1051}, p.m_nAttFilter == 1);
    EnableItems(GetSafeWindow(), {1404, 1398}, p.m_nAttFilter == 2);
  }
  BOOL Check() override { return m_sheet.CheckOk(); }
};

// Edits the same CAttribTabParams as the first page, but only the two flags about the file column.
class CAttribTabPage2 : public CEditSheetPage<CAttribTabParams> {
 public:
  CAttribTabPage2(CEditSheet<CAttribTabParams>& sheet, CFramePageBlock* block)
      : CEditSheetPage(15036, L"属性格式", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"属性格式：");
    b.Check(1405, L"表格包含文件列")->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
    b.Check(1406, L"文件名称不含路径");
    b.EndGroup();
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    DDX_Check(dx, 1405, m_sheet.m_params.m_nHasFile);
    DDX_Check(dx, 1406, m_sheet.m_params.m_nNoPath);
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    // Without a file column there is no file name to shorten. The tick in 1406 is greyed but kept,
    // so it returns with the column.
    EnableItems(GetSafeWindow(), {1406}, m_sheet.m_params.m_nHasFile != 0);
  }
};

// ------------------------------------------------------------ 批量运行命令

class CRunCommandDlg : public CRecordDialog<CRunCommandRecord> {
 public:
  using CRecordDialog::CRecordDialog;

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(CString(L"批量运行命令") + CKWTComCmdBase::GetVersionText());
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    CLayoutBuilder b(this, top, DialogUnits(this, 220, 0).x);
    b.BeginGroup(L"文件加载：");
    b.Check(1004, L"运行命令前先加载以下文件（仅限一个）")->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      UpdateControls();
    });
    b.BeginRow();
    // Read-only, so the user changes the path through SelectFile and not by typing.
    b.Edit(1005, 30, wxTE_READONLY);
    b.Button(1006, L"选择")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectFile(); });
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"运行命令：");
    b.WrappedLabel(wxID_ANY, L"在每个文档中运行以下命令宏，该命令不能带任何参数；如果需要运行多个命令或命令需要带参数，请参考“用户定制命令”。");
    b.Edit(1007, 30);
    b.Check(1100, L"保存图形文件修改（必须保证文件可以保存）");
    b.EndGroup();
    top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
    // Comes after the last control is added, since the sizer works out the smallest dialog size
    // from what it contains.
    top->SetSizeHints(this);
    UpdateData(FALSE);
    AddControlTip(m_tooltip, 1004, L"$1加载文件$2本版本只支持加载一个文件");
    AddControlTip(m_tooltip, 1005, L"$1加载文件$2通过“选择”按钮选择被加载文件");
    AddControlTip(m_tooltip, 1007, L"$1运行命令$2支持lisp语句，详细说明请参考AutoCAD帮助");
    AddControlTip(m_tooltip, 1100, L"$1保存文件$2dwg图形文件关闭前是否需要保存");
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CRunCmdParams& p = m_edit.m_params;
    DDX_Check(dx, 1004, p.m_nLoadFile);
    DDX_Text(dx, 1005, p.m_strFileName);
    DDX_Text(dx, 1007, p.m_strCommand);
    DDX_Check(dx, 1100, p.m_nSaveFile);
  }

 private:
  void UpdateControls() {
    UpdateData(TRUE);
    // Only the path and its button depend on the load switch; the command and the save option stay
    // available.
    EnableItems(this, {1005, 1006}, m_edit.m_params.m_nLoadFile != 0);
  }
  // The files the host can load: no VBA project, and no compiled LISP,
  // which the host refuses.
  void SelectFile() {
    CString path;
    if (!qorui::ChooseFile(TRUE, L"lsp", CString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           L"ObjectARX文件(*.arx)|*.arx|AutoLISP文件(*.lsp)|*.lsp|ObjectDBX 文件 (*.dbx)|*.dbx||",
                           L"选择加载文件", path)) {
      return;
    }
    // Saves a command typed but not yet exchanged. The path is set after this read, which would
    // otherwise overwrite it with the text still in 1005; the write then shows it.
    UpdateData(TRUE);
    m_edit.m_params.m_strFileName = path;
    UpdateData(FALSE);
  }
};

}  // namespace

int PurgeSheetWindow(CEditSheet<CPurgeParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CBatPurgePage1>(sheet, parent);
}

int AttribTabSheetWindow(CEditSheet<CAttribTabParams>& sheet, wxWindow* parent) {
  // The template arguments give the page order: extraction first, then format.
  return ShowEditSheet<CAttribTabPage, CAttribTabPage2>(sheet, parent);
}

int RunCommandWindow(CRunCommandRecord& dialog, wxWindow* parent) {
  return RunRecordDialog<CRunCommandDlg>(dialog, parent);
}
