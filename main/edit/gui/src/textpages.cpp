// 修改单行文本: where and by which texts, numbers and colours the texts are
// found, the layer and style they move to (each made when missing), the
// other changes, and what becomes of the texts found (nothing, erase,
// move).
#include "editpagekit.h"
#include "maineditgui/textlayerwindows.h"
#include "mainedit/textchecks.h"

namespace editgui {
namespace {

using CTextPage = CEditSheetPage<CTextParams>;
using TP = CTextParams;

// ------------------------------------------------------------ 查找条件一

struct CTextFilter {
  int check, op, value;
  const wchar_t* label;
  int TP::*flag;
  int TP::*code;
  CString TP::*text;
};
const CTextFilter kTextFilters[] = {
    {1268, 1281, 1276, L"图层名称作为搜索条件", &TP::m_nHasTextLayer, &TP::m_nTextLayerOperate, &TP::m_strTextLayerValue},
    {1271, 1282, 1275, L"文本内容作为搜索条件", &TP::m_nHasTextContent, &TP::m_nTextContentOperate,
     &TP::m_strTextContentValue},
    {1267, 1277, 1274, L"样式名称作为搜索条件", &TP::m_nHasTextStyle, &TP::m_nTextStyleOperate, &TP::m_strTextStyleValue},
    {1269, 1278, 1273, L"字体名称作为搜索条件", &TP::m_nHasTextFont, &TP::m_nTextFontOperate, &TP::m_strTextFontValue},
    {1270, 1279, 1280, L"大字体名作为搜索条件", &TP::m_nHasTextBigFont, &TP::m_nTextBigFontOperate,
     &TP::m_strTextBigFontValue},
};

class CBatEditTextPage1 : public CTextPage {
 public:
  CBatEditTextPage1(CEditSheet<TP>& sheet, CFramePageBlock* block) : CTextPage(15015, L"查找条件一", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"查找范围：");
    b.BeginRow();
    b.Check(1004, L"模型空间");
    b.Check(1005, L"图纸空间");
    b.Check(1006, L"块内查找");
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"文本参数：");
    std::vector<wxWindow*> first;
    for (const CTextFilter& f : kTextFilters) {
      b.BeginRow();
      first.push_back(b.Check(f.check, f.label));
      TextConditions(b, f.op);
      EditableList(b, f.value, {});
      b.EndRow();
    }
    b.EndGroup();
    AlignFirstColumn(first);
    for (const CTextFilter& f : kTextFilters) OnClicks(GetSafeWindow(), {f.check}, [this] { UpdateControls(); });
    const wchar_t* noCase = L"$1匹配方法$2以字符串方式进行匹配，不区分大小写";
    AddTips(m_tooltip, {{1006, L"$1在块中查找$2查找并修改块中的单行文本，包括匿名块但不包括外部引用"},
                        {1275, L"$1文本内容匹配字符$2文本内容区分大小写且不去除前后空格"},
                        {1274, L"$1样式名称匹配字符$2|表示来自外部参照的文本样式"},
                        {1273, L"$1字体名称匹配字符$2形文件名包含后缀.SHX，可用*.SHX来表示所有非TrueType字体"},
                        {1280, L"$1大字体名匹配字符$2形文件名包含后缀.SHX，可用*.SHX来表示所有大字体"},
                        {1281, noCase},
                        {1277, noCase},
                        {1278, noCase},
                        {1279, noCase},
                        {1282, L"$1匹配方法$2以字符串方式进行匹配，区分大小写"}});
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    TP& p = m_sheet.m_params;
    DDX_Check(dx, 1004, p.m_nHasModel);
    DDX_Check(dx, 1005, p.m_nHasPaper);
    DDX_Check(dx, 1006, p.m_nHasBlock);
    for (const CTextFilter& f : kTextFilters) {
      DDX_Check(dx, f.check, p.*f.flag);
      DDX_TextCondition(dx, f.op, p.*f.code);
      DDX_ComboText(dx, f.value, p.*f.text);
    }
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    CConditions<TP> rows;
    for (const CTextFilter& f : kTextFilters) rows.push_back({f.check, f.flag, {f.op, f.value}});
    EnableConditions(GetSafeWindow(), m_sheet.m_params, rows);
  }
};

// ------------------------------------------------------------ 查找条件二

struct CNumberFilter {
  int check, op, value, min, max;
  const wchar_t* label;
  int TP::*flag;
  int TP::*code;
  CString TP::*single;
  CString TP::*minimum;
  CString TP::*maximum;
};
const CNumberFilter kNumberFilters[] = {
    {1271, 1283, 1285, 1284, 1282, L"文本高度作为搜索条件", &TP::m_nHasTextHeigh, &TP::m_nTextHeighOperate,
     &TP::m_strTextHeighValue, &TP::m_strMinTextHeigh, &TP::m_strMaxTextHeigh},
    {1275, 1287, 1289, 1288, 1286, L"宽高比例作为搜索条件", &TP::m_nHasTextFactor, &TP::m_nTextFactorOperate,
     &TP::m_strTextFactorValue, &TP::m_strMinTextFactor, &TP::m_strMaxTextFactor},
    {1281, 1291, 1003, 1001, 1002, L"倾斜角度作为搜索条件", &TP::m_nHasTextOblique, &TP::m_nTextObliqueOperate,
     &TP::m_strTextObliqueValue, &TP::m_strMinTextOblique, &TP::m_strMaxTextOblique},
    {1294, 1296, 1298, 1297, 1295, L"旋转角度作为搜索条件", &TP::m_nHasTextRoate, &TP::m_nTextRoateOperate,
     &TP::m_strTextRoateValue, &TP::m_strMinTextRoate, &TP::m_strMaxTextRoate},
    {1299, 1301, 1303, 1302, 1300, L"文本厚度作为搜索条件", &TP::m_nHasTextThickness, &TP::m_nTextThicknessOperate,
     &TP::m_strTextThicknessValue, &TP::m_strMinTextThickness, &TP::m_strMaxTextThickness},
};
enum { kColourCheck = 1304, kColourOp = 1000, kColourValue = 1307, kColourMin = 1305, kColourMax = 1306 };

class CBatEditTextPage2 : public CTextPage {
 public:
  CBatEditTextPage2(CEditSheet<TP>& sheet, CFramePageBlock* block) : CTextPage(15014, L"查找条件二", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* page = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    std::vector<wxWindow*> first;
    b.BeginGroup(L"几何参数：");
    for (const CNumberFilter& f : kNumberFilters) {
      b.BeginRow();
      first.push_back(b.Check(f.check, f.label));
      NumberConditions(b, f.op);
      b.Edit(f.value, 10);
      b.Edit(f.min, 10);
      b.Edit(f.max, 10);
      b.EndRow();
      OnSelection(page, f.op, [this] { UpdateControls(); });
    }
    b.EndGroup();
    b.BeginGroup(L"颜色参数：");
    b.BeginRow();
    first.push_back(b.Check(kColourCheck, L"实体颜色作为搜索条件"));
    NumberConditions(b, kColourOp);
    ColorList(b, kColourValue, P().m_nTextColorValue);
    ColorList(b, kColourMin, P().m_nMinTextColor);
    ColorList(b, kColourMax, P().m_nMaxTextColor);
    b.EndRow();
    b.EndGroup();
    AlignFirstColumn(first);
    OnSelection(page, kColourOp, [this] { UpdateControls(); });
    for (const CNumberFilter& f : kNumberFilters) OnClicks(page, {f.check}, [this] { UpdateControls(); });
    OnClicks(page, {kColourCheck}, [this] { UpdateControls(); });
    for (const CNumberFilter& f : kNumberFilters) {
      AddControlTip(m_tooltip, f.op, L"$1匹配方法$2以实数方式进行匹配，支持多种匹配模式");
      AddControlTip(m_tooltip, f.max, L"$1区间终止值$2输入一个极大值表示无穷大");
    }
    AddTips(m_tooltip, {{kColourOp, L"$1匹配方法$2以整数方式进行匹配，支持多种匹配模式"},
                        {kColourValue, L"$1文本颜色匹配值$2整数，随块颜色序号0，随层颜色序号256"}});
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    TP& p = m_sheet.m_params;
    for (const CNumberFilter& f : kNumberFilters) {
      DDX_Check(dx, f.check, p.*f.flag);
      DDX_NumberCondition(dx, f.op, p.*f.code);
      DDX_Text(dx, f.value, p.*f.single);
      DDX_Text(dx, f.min, p.*f.minimum);
      DDX_Text(dx, f.max, p.*f.maximum);
    }
    DDX_Check(dx, kColourCheck, p.m_nHasTextColor);
    DDX_NumberCondition(dx, kColourOp, p.m_nTextColorOperate);
    DDX_Color(dx, kColourValue, p.m_nTextColorValue);
    DDX_Color(dx, kColourMin, p.m_nMinTextColor);
    DDX_Color(dx, kColourMax, p.m_nMaxTextColor);
  }
  // A range condition shows its minimum and maximum in the place of the
  // single value.
  void UpdateControls() override {
    UpdateData(TRUE);
    const TP& p = m_sheet.m_params;
    wxWindow* page = GetSafeWindow();
    struct CRow {
      int check, op, value, min, max, TP::*flag, TP::*code;
    };
    std::vector<CRow> rows;
    for (const CNumberFilter& f : kNumberFilters) rows.push_back({f.check, f.op, f.value, f.min, f.max, f.flag, f.code});
    rows.push_back({kColourCheck, kColourOp, kColourValue, kColourMin, kColourMax, &TP::m_nHasTextColor,
                    &TP::m_nTextColorOperate});
    for (const CRow& r : rows) {
      EnableConditions(page, p, CConditions<TP>{{r.check, r.flag, {r.op, r.value, r.min, r.max}}});
      const bool range = IsRangeCondition(page, r.op);
      ShowItems(page, {r.value}, !range);
      ShowItems(page, {r.min, r.max}, range);
    }
    page->Layout();
  }
};

// ------------------------------------------------------------ 修改参数一

class CBatEditTextPage3 : public CTextPage {
 public:
  CBatEditTextPage3(CEditSheet<TP>& sheet, CFramePageBlock* block) : CTextPage(15017, L"修改参数一", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(wxString());
    b.BeginRow();
    b.Check(1005, L"修改单行文本的图层名称");
    b.Edit(1008, 16);
    b.EndRow();
    b.BeginRow();
    b.Check(1006, L"指定图层不存在时，按指定颜色自动创建");
    ColorList(b, 1007, P().m_nNewLayerColor);
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(wxString());
    b.BeginRow();
    b.Check(1009, L"修改单行文本的文本样式");
    b.Edit(1010, 16);
    b.EndRow();
    b.Check(1011, L"指定文本样式不存在时，按以下参数自动创建");
    b.BeginRow();
    b.Label(1015, L"字体名称：");
    EditableList(b, 1012, {L"宋体", L"仿宋_GB2312", L"fsdb_e.shx,fsdb.shx", L"txt.shx,hztxt.shx"});
    b.EndRow();
    b.BeginRow();
    b.Label(1016, L"文本高度：");
    EditableList(b, 1013, {L"3.5", L"5.0"});
    b.Label(1017, L"宽高系数：");
    EditableList(b, 1014, {L"0.01", L"0.70", L"0.85", L"1.00"});
    b.EndRow();
    b.EndGroup();
    OnClicks(GetSafeWindow(), {1005, 1006, 1009, 1011}, [this] { UpdateControls(); });
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    TP& p = m_sheet.m_params;
    DDX_Check(dx, 1005, p.m_nEditTextLayer);
    DDX_Text(dx, 1008, p.m_strNewTextLayer);
    DDX_Check(dx, 1006, p.m_nAutoCreateLayer);
    DDX_Color(dx, 1007, p.m_nNewLayerColor);
    DDX_Check(dx, 1009, p.m_nEditTextStyle);
    DDX_Text(dx, 1010, p.m_strNewTextStyle);
    DDX_Check(dx, 1011, p.m_nAutoCreateStyle);
    DDX_ComboText(dx, 1012, p.m_strAutoStyleFont);
    DDX_ComboText(dx, 1013, p.m_strAutoStyleHeigh);
    DDX_ComboText(dx, 1014, p.m_strAutoStyleFactor);
  }
  // What is made when missing, only with its change.
  void UpdateControls() override {
    UpdateData(TRUE);
    const TP& p = m_sheet.m_params;
    wxWindow* page = GetSafeWindow();
    EnableConditions(page, p, CConditions<TP>{{1005, &TP::m_nEditTextLayer, {1008, 1006}}, {1009, &TP::m_nEditTextStyle, {1010, 1011}}});
    EnableItems(page, {1007}, p.m_nEditTextLayer && p.m_nAutoCreateLayer);
    EnableItems(page, {1012, 1013, 1014, 1015, 1016, 1017}, p.m_nEditTextStyle && p.m_nAutoCreateStyle);
  }
  BOOL Check() override { return CheckTextLayerStyle(m_sheet.m_params); }
};

// ------------------------------------------------------------ 修改参数二

class CBatEditTextPage4 : public CTextPage {
 public:
  CBatEditTextPage4(CEditSheet<TP>& sheet, CFramePageBlock* block) : CTextPage(15016, L"修改参数二", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"修改项目：");
    std::vector<wxWindow*> first;
    for (const CChange& c : kChanges) {
      b.BeginRow();
      first.push_back(b.Check(c.check, c.label));
      b.Edit(c.edit, c.edit == 1025 ? 24 : 10);
      b.EndRow();
    }
    b.BeginRow();
    first.push_back(b.Check(1030, L"修改单行文本的颜色序号"));
    ColorList(b, 1031, P().m_nNewTextColor);
    b.EndRow();
    b.EndGroup();
    AlignFirstColumn(first);
    for (const CChange& c : kChanges) OnClicks(GetSafeWindow(), {c.check}, [this] { UpdateControls(); });
    OnClicks(GetSafeWindow(), {1030}, [this] { UpdateControls(); });
    AddTips(m_tooltip, {{1025, L"$1新文本内容$2所有符合筛查条件的文本内容都将修改为本值"},
                        {1029, L"$1新倾斜角度$2单位°，介于-85到+85之间，0表示不倾斜"},
                        {1027, L"$1新旋转角度$2单位°，0表示不旋转"},
                        {1031, L"$1新文本颜色$2随层颜色序号为256，随块颜色序号为0"}});
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    TP& p = m_sheet.m_params;
    for (const CChange& c : kChanges) {
      DDX_Check(dx, c.check, p.*c.flag);
      DDX_Text(dx, c.edit, p.*c.value);
    }
    DDX_Check(dx, 1030, p.m_nEditTextColor);
    DDX_Color(dx, 1031, p.m_nNewTextColor);
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    CConditions<TP> rows;
    for (const CChange& c : kChanges) rows.push_back({c.check, c.flag, {c.edit}});
    rows.push_back({1030, &TP::m_nEditTextColor, {1031}});
    EnableConditions(GetSafeWindow(), m_sheet.m_params, rows);
  }
  BOOL Check() override { return CheckTextChanges(m_sheet.m_params); }

 private:
  struct CChange {
    int check, edit;
    const wchar_t* label;
    int TP::*flag;
    CString TP::*value;
  };
  static constexpr CChange kChanges[] = {
      {1018, 1019, L"修改单行文本的文本高度", &TP::m_nEditTextHeigh, &TP::m_strNewTextHeigh},
      {1020, 1021, L"修改单行文本的宽高系数", &TP::m_nEditTextFactor, &TP::m_strNewTextFactor},
      {1022, 1023, L"修改单行文本的文本厚度", &TP::m_nEditTextThickness, &TP::m_strNewTextThickness},
      {1024, 1025, L"修改单行文本的文本内容", &TP::m_nEditTextContent, &TP::m_strNewTextContent},
      {1026, 1027, L"修改单行文本的旋转角度", &TP::m_nEditTextRoate, &TP::m_strNewTextRoate},
      {1028, 1029, L"修改单行文本的倾斜角度", &TP::m_nEditTextOblique, &TP::m_strNewTextOblique},
  };
};

// ------------------------------------------------------------ 修改参数三

class CBatEditTextPage5 : public CTextPage {
 public:
  CBatEditTextPage5(CEditSheet<TP>& sheet, CFramePageBlock* block) : CTextPage(15043, L"修改参数三", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"文本操作：");
    b.BeginRow();
    b.Radio(1450, L"无", true);
    b.Radio(1451, L"删除");
    b.Radio(1452, L"平移");
    b.EndRow();
    const struct {
      int label, edit;
      const wchar_t* text;
    } moves[] = {{1455, 1453, L"横向平移："}, {1456, 1454, L"竖向平移："}, {1457, 1458, L"纵向平移："}};
    for (const auto& m : moves) {
      b.BeginRow();
      b.Label(m.label, m.text);
      b.Edit(m.edit, 12);
      b.EndRow();
    }
    b.EndGroup();
    b.BeginGroup(L"更多说明：");
    b.WrappedLabel(wxID_ANY, L"1、单行文本的缩放可以通过调整字高实现，旋转可以通过文本角度实现。");
    b.EndGroup();
    OnClicks(GetSafeWindow(), {1450, 1451, 1452}, [this] { UpdateControls(); });
    AddTips(m_tooltip, {{1453, L"$1横向移动值$2单行文本横向移动值，X轴方向"},
                        {1454, L"$1竖向移动值$2单行文本竖向移动值，Y轴方向"},
                        {1458, L"$1纵向移动值$2单行文本纵向移动值，Z轴方向"}});
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    TP& p = m_sheet.m_params;
    DDX_Radio(dx, {1450, 1451, 1452}, p.m_nTextOperator);
    DDX_Text(dx, 1453, p.m_strEditTranX);
    DDX_Text(dx, 1454, p.m_strEditTranY);
    DDX_Text(dx, 1458, p.m_strEditTranZ);
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    EnableItems(GetSafeWindow(), {1453, 1454, 1458, 1455, 1456, 1457}, m_sheet.m_params.m_nTextOperator == 2);
  }
};

}  // namespace
}  // namespace editgui

using namespace editgui;

int TextSheetWindow(CEditSheet<CTextParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CBatEditTextPage1, CBatEditTextPage2, CBatEditTextPage3, CBatEditTextPage4, CBatEditTextPage5>(
      sheet, parent);
}
