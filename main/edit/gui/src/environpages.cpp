// 创建绘图环境: the layer and text-style lists, each entry added and edited
// in its dialog, deleted after a question, described beside the list.
#include <wx/listbox.h>

#include "editpagekit.h"
#include "maineditgui/textlayerwindows.h"

namespace editgui {
namespace {

// Used by both the layer page and the style page. They are separate windows, so the same ids do
// not collide.
enum { kList = 1019, kAdd = 1186, kDelete = 1187, kEdit = 1188, kInfo = 1189 };
// Ids of the layer dialog; kName, kIgnore and kModify serve the style dialog as well.
enum { kName = 1190, kColour = 1191, kLineType = 1031, kWeight = 1193, kOff = 1120, kFrozen = 1121, kLocked = 1122,
       kNotPlotted = 1123, kIgnore = 1192, kModify = 1194 };
// Some numbers repeat those above: kFont equals kColour and kBigFont equals kWeight. That works
// only because the two sets live in different dialogs; never mix them in one window.
enum { kFont = 1191, kBigFont = 1193, kHeight = 1197, kFactor = 1198, kAngle = 1199, kUpsideDown = 1200,
       kBackwards = 1196, kVertical = 1195 };

// Edits the single layer held in the dialog record. The page copies it into its own list only
// after the dialog returns IDOK, so cancelling leaves the list as it was.
class CNewLayerWindow : public CRecordDialog<CNewLayerDlg> {
 public:
  using CRecordDialog::CRecordDialog;

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(L"新建图层");
    CLayoutBuilder b = DialogBuilder(this, 230);
    b.BeginGroup(L"图层参数：");
    b.BeginRow();
    b.Label(wxID_ANY, L"层名：");
    b.Edit(kName, 16);
    b.Label(wxID_ANY, L"颜色：");
    ColorList(b, kColour, m_edit.m_layer.m_nColor, 1);
    b.EndRow();
    b.BeginRow();
    b.Label(wxID_ANY, L"线型：");
    EditableList(b, kLineType, {L"Continuous"});
    b.Label(wxID_ANY, L"线宽：");
    LineWeightList(b, kWeight);
    b.EndRow();
    b.BeginRow();
    b.Check(kOff, L"隐藏图层");
    b.Check(kFrozen, L"冻结图层");
    b.Check(kLocked, L"锁定图层");
    b.Check(kNotPlotted, L"不打印图层");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"操作选项：", L"如果图形文件中已经存在该名称的图层时，按以下方式处理：");
    // Position 0 in the exchange below, which leaves a layer of the same name alone; kModify is
    // position 1.
    b.Radio(kIgnore, L"忽略，不再创建该图层", true);
    b.Radio(kModify, L"修改，按本界面设置修改图层属性");
    b.EndGroup();
    FinishDialog(this);
    // Needs the finished controls, including the line type and weight lists, before it can select
    // the stored values in them.
    UpdateData(FALSE);
    AddTips(m_tooltip, {{kName, L"$1图层名称$2新创建图层的名称，不能为空，且不区分大小写"},
                        {kColour, L"$1图层颜色$2新创建图层的颜色，列表选择"},
                        {kWeight, L"$1图层线宽$2新创建图层的线宽，列表选择"},
                        {kLineType, L"$1图层线型$2新创建图层的线型，输入“Continuous”或其他线型名称"},
                        {kOff, L"$1隐藏图层$2新创建的图层是否隐藏"},
                        {kFrozen, L"$1冻结图层$2新创建的图层是否冻结"},
                        {kLocked, L"$1锁定图层$2新创建的图层是否锁定"},
                        {kNotPlotted, L"$1不打印图层$2新创建的图层是否不允许打印"},
                        {kIgnore, L"$1重名时忽略$2图层名称已经存在时不再新建"},
                        {kModify, L"$1重名时修改$2图层名称已经存在时，对已经存在的图层进行修改"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CEnvironLayer& l = m_edit.m_layer;
    DDX_Text(dx, kName, l.m_strName);
    DDX_Color(dx, kColour, l.m_nColor);
    DDX_ComboText(dx, kLineType, l.m_strType);
    DDX_LineWeight(dx, kWeight, l.m_nWeight);
    DDX_Check(dx, kOff, l.m_nHide);
    DDX_Check(dx, kFrozen, l.m_nFrozen);
    DDX_Check(dx, kLocked, l.m_nLock);
    DDX_Check(dx, kNotPlotted, l.m_nNotPlot);
    DDX_Radio(dx, {kIgnore, kModify}, l.m_nOperator);
  }
};

// The counterpart for text styles: it edits m_style in its record and leaves storing the result to
// the page.
class CNewStyleWindow : public CRecordDialog<CNewStyleDlg> {
 public:
  using CRecordDialog::CRecordDialog;

 protected:
  BOOL OnInitDialog() override {
    CQORIconDialog::OnInitDialog();
    SetCaption(L"新建文本样式");
    CLayoutBuilder b = DialogBuilder(this, 230);
    b.BeginGroup(L"样式参数：");
    // Three rows of two labelled fields, so that one loop builds them. The second row, for
    // example, holds 大字体名 and 样式字高.
    const struct {
      int id;
      const wchar_t* label;
    } rows[][2] = {{{kName, L"样式名称："}, {kFont, L"字体名称："}},
                   {{kBigFont, L"大字体名："}, {kHeight, L"样式字高："}},
                   {{kFactor, L"宽度因子："}, {kAngle, L"倾斜角度："}}};
    for (const auto& row : rows) {
      b.BeginRow();
      for (const auto& field : row) {
        b.Label(wxID_ANY, field.label);
        b.Edit(field.id, 12);
      }
      b.EndRow();
    }
    b.BeginRow();
    b.Check(kUpsideDown, L"颠倒");
    b.Check(kBackwards, L"反向");
    b.Check(kVertical, L"垂直");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"操作选项：", L"如果图形文件中已经存在该名称的文本样式时，按以下方式处理：");
    b.Radio(kIgnore, L"忽略，不再创建该样式", true);
    b.Radio(kModify, L"修改，按本界面设置修改文本样式");
    b.EndGroup();
    FinishDialog(this);
    UpdateData(FALSE);
    AddTips(m_tooltip, {{kFont, L"$1字体名称$2新创建样式的字体名，不能为空"},
                        {kBigFont, L"$1大字体名$2新创建样式的大字体名，不需要大字体时可以为空"},
                        {kHeight, L"$1样式字高$2新创建样式的文字高度，大于等于0"},
                        {kAngle, L"$1倾斜角度$2新创建样式的文字倾斜角度"},
                        {kBackwards, L"$1反向$2新创建样式的文字反向"},
                        {kVertical, L"$1垂直$2新创建样式的文字垂直"},
                        {kUpsideDown, L"$1颠倒$2新创建样式的文字颠倒"},
                        {kIgnore, L"$1重名时忽略$2样式名称已经存在时不再新建"},
                        {kModify, L"$1重名时修改$2样式名称已经存在时，对已经存在的样式进行修改"}});
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CEnvironStyle& s = m_edit.m_style;
    DDX_Text(dx, kName, s.m_strName);
    DDX_Text(dx, kFont, s.m_strFont);
    DDX_Text(dx, kBigFont, s.m_strBig);
    // Height, width factor and angle are real numbers typed into ordinary text fields.
    DDX_Text(dx, kHeight, s.m_dHeight);
    DDX_Text(dx, kFactor, s.m_dFactor);
    DDX_Text(dx, kAngle, s.m_dAngle);
    // The field names differ from the control names: 颠倒 is stored in m_nReverse and 反向 in
    // m_nMirror. Pair them by this exchange and not by the sound of the names.
    DDX_Check(dx, kUpsideDown, s.m_nReverse);
    DDX_Check(dx, kBackwards, s.m_nMirror);
    DDX_Check(dx, kVertical, s.m_nVertical);
    DDX_Radio(dx, {kIgnore, kModify}, s.m_nOperator);
  }
};

// What makes the layer page and the style page differ.
struct CLayerList {
  using Entry = CEnvironLayer;
  using Dialog = CNewLayerDlg;
  static constexpr int kTemplateId = 15060;
  static constexpr const wchar_t* kTab = L"图层";
  static constexpr const wchar_t* kGroup = L"图层列表：";
  // Must hold exactly one %s, which OnDeleteItem fills with the entry's name.
  static constexpr const wchar_t* kQuestion = L"确定需要从列表中删除图层“%s”？";
  // Returns a reference, so the page changes the sheet's own vector and there is nothing to copy
  // back on closing.
  static std::vector<Entry>& Entries(CEnvironParams& p) { return p.m_layers; }
  static Entry& Field(Dialog& d) { return d.m_layer; }
  static CString Describe(const Entry& e) { return DescribeLayer(e); }
  static int Run(Dialog& d, wxWindow* parent) { return NewLayerWindow(d, parent); }
};
// Has to offer the same member names as CLayerList, because the page template uses them by name; a
// missing one fails at compile time.
struct CStyleList {
  using Entry = CEnvironStyle;
  using Dialog = CNewStyleDlg;
  static constexpr int kTemplateId = 15061;
  static constexpr const wchar_t* kTab = L"文本样式";
  static constexpr const wchar_t* kGroup = L"样式列表：";
  static constexpr const wchar_t* kQuestion = L"确定需要从列表中删除文本样式“%s”？";
  static std::vector<Entry>& Entries(CEnvironParams& p) { return p.m_styles; }
  static Entry& Field(Dialog& d) { return d.m_style; }
  static CString Describe(const Entry& e) { return DescribeStyle(e); }
  static int Run(Dialog& d, wxWindow* parent) { return NewStyleWindow(d, parent); }
};

// Shows one vector of the sheet's parameters as a list with add, edit and delete. List box row i
// always stands for Entries()[i], so each change must touch both at the same index. There is no
// data exchange here: the handlers write to the vector directly.
template <typename List>
class CBatEnvironPage : public CEditSheetPage<CEnvironParams> {
 public:
  CBatEnvironPage(CEditSheet<CEnvironParams>& sheet, CFramePageBlock* block)
      : CEditSheetPage(List::kTemplateId, List::kTab, sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(List::kGroup);
    b.BeginRow();
    // Created without a sorting style; sorted rows would no longer match the order of the vector.
    m_list = new wxListBox(b.Parent(), kList, wxDefaultPosition, DialogUnits(GetSafeWindow(), 90, 150));
    b.Add(m_list);
    b.BeginPanel();
    b.Button(kAdd, L"添加");
    b.Button(kEdit, L"编辑");
    b.Button(kDelete, L"删除");
    b.EndPanel();
    b.AddSpace(12);
    m_info = b.Label(kInfo, wxString());
    // The label starts empty, so a minimum size reserves the room for the description.
    m_info->SetMinSize(DialogUnits(GetSafeWindow(), 120, 150));
    b.EndRow();
    b.EndGroup();
    OnClicks(GetSafeWindow(), {kAdd}, [this] { OnAddItem(); });
    OnClicks(GetSafeWindow(), {kEdit}, [this] { OnEditItem(); });
    OnClicks(GetSafeWindow(), {kDelete}, [this] { OnDeleteItem(); });
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowItemInfo(); });
    // A double click acts like the 编辑 button.
    m_list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnEditItem(); });
    // Must follow the creation of both m_list and m_info, because filling the list also writes the
    // description.
    FillItemList();
    return TRUE;
  }
  // After a settings file was read.
  void UpdateControls() override { FillItemList(); }

 private:
  std::vector<typename List::Entry>& Entries() { return List::Entries(m_sheet.m_params); }
  // Collects the names handed to the dialog in m_names. With entries A, B and C, NamesBut(1) gives
  // A and C, so an edited entry does not meet its own name; -1 matches no index and gives all
  // three.
  std::vector<CString> NamesBut(int skipped) {
    std::vector<CString> names;
    for (int i = 0; i < static_cast<int>(Entries().size()); ++i)
      if (i != skipped) names.push_back(Entries()[i].m_strName);
    return names;
  }
  void FillItemList() {
    m_list->Clear();
    for (const auto& e : Entries()) m_list->Append(e.m_strName);
    // Selecting from code sends no wxEVT_LISTBOX, which is why ShowItemInfo is called explicitly
    // after it, here and in the handlers below.
    if (!Entries().empty()) m_list->SetSelection(0);
    ShowItemInfo();
  }
  void ShowItemInfo() {
    const int i = m_list->GetSelection();
    // With nothing selected, as in an empty list, the description is cleared and the vector is not
    // indexed.
    m_info->SetLabel(i == wxNOT_FOUND ? wxString() : wxString(List::Describe(Entries()[i])));
  }
  void OnAddItem() {
    typename List::Dialog dialog;
    dialog.m_names = NamesBut(-1);
    if (List::Run(dialog, GetSafeWindow()) != IDOK) return;
    Entries().push_back(List::Field(dialog));
    // Append returns the new row's index. It is the last one, just as push_back adds the entry at
    // the end.
    m_list->SetSelection(m_list->Append(List::Field(dialog).m_strName));
    ShowItemInfo();
  }
  void OnEditItem() {
    const int i = m_list->GetSelection();
    if (i == wxNOT_FOUND) return;
    typename List::Dialog dialog;
    dialog.m_names = NamesBut(i);
    // The dialog works on a copy, so the entry stays unchanged when the dialog is cancelled.
    List::Field(dialog) = Entries()[i];
    if (List::Run(dialog, GetSafeWindow()) != IDOK) return;
    // Compared before the entry is overwritten below, while the old name is still there. If only
    // other properties changed, the row text stays as it is.
    if (List::Field(dialog).m_strName != Entries()[i].m_strName) {
      m_list->Delete(i);
      // Put back at the same index to keep rows and entries aligned. Deleting the row dropped the
      // selection, so it is set again.
      m_list->Insert(List::Field(dialog).m_strName, i);
      m_list->SetSelection(i);
    }
    Entries()[i] = List::Field(dialog);
    ShowItemInfo();
  }
  void OnDeleteItem() {
    const int i = m_list->GetSelection();
    if (i == wxNOT_FOUND) return;
    CString question;
    question.Format(List::kQuestion, Entries()[i].m_strName);
    // Any answer but yes leaves both the list and the vector untouched.
    if (qorui::MessageBox(question, L"确认删除", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_list->Delete(i);
    Entries().erase(Entries().begin() + i);
    const int count = static_cast<int>(m_list->GetCount());
    // The entry that moved up is selected, or the new last one if the end was removed. Of three
    // entries, deleting index 0 selects 0 again, and deleting index 2 selects 1. Deleting the only
    // entry selects nothing, and ShowItemInfo clears the text.
    if (i < count) m_list->SetSelection(i);
    else if (i > 0) m_list->SetSelection(i - 1);
    ShowItemInfo();
  }

  // Both controls are child windows, destroyed by their parent, so the page must not delete them.
  wxListBox* m_list = nullptr;
  wxStaticText* m_info = nullptr;
};

}  // namespace
}  // namespace editgui

using namespace editgui;

int EnvironSheetWindow(CEditSheet<CEnvironParams>& sheet, wxWindow* parent) {
  // One template gives both tabs, layers first and text styles second.
  return ShowEditSheet<CBatEnvironPage<CLayerList>, CBatEnvironPage<CStyleList>>(sheet, parent);
}
// The layer page reaches this through CLayerList::Run and takes IDOK as the sign to keep the
// edited layer.
int NewLayerWindow(CNewLayerDlg& dialog, wxWindow* parent) { return RunRecordDialog<CNewLayerWindow>(dialog, parent); }
int NewStyleWindow(CNewStyleDlg& dialog, wxWindow* parent) { return RunRecordDialog<CNewStyleWindow>(dialog, parent); }
