// The attribute modification sheet (批量修改属性): which block references
// and attributes (查找), their property changes (修改) and what is done to
// their values (内容).
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editpagekit.h"
#include "maineditgui/objectsheets.h"
#include "mainframes/frametables.h"

namespace {

using namespace editgui;
using Sheet = CEditSheet<CAttribModifyParams>;

class CEditAtrribPage1 : public CEditSheetPage<CAttribModifyParams> {
 public:
  CEditAtrribPage1(Sheet& sheet, CFramePageBlock* block) : CEditSheetPage(15063, L"查找", sheet, block) {
    ChecksOnOkOnly();
  }

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"图块查找：");
    b.BeginRow();
    b.Label(wxID_ANY, L"图块范围：");
    b.Radio(1201, L"全部图块", true);
    b.Radio(1202, L"全部有名块");
    b.Radio(1203, L"全部匿名块");
    b.Radio(1204, L"指定块");
    b.EndRow();
    b.BeginRow();
    b.Label(1212, L"块名匹配：");
    TextConditions(b, 1031);
    b.Edit(1205, 16);
    b.EndRow();
    b.EndGroup();
    b.BeginGroup(L"属性查找：");
    b.BeginRow();
    const int labelWidth = w->ToDIP(b.Label(wxID_ANY, L"属性范围：")->GetBestSize()).x;
    b.Radio(1206, L"全部属性", true);
    b.Radio(1207, L"全部隐藏属性");
    b.Radio(1208, L"全部可见属性");
    b.EndRow();
    b.BeginRow();
    b.AddSpace(labelWidth);  // the second row of kinds under the first
    b.Radio(1209, L"指定属性");
    b.Radio(1210, L"指定隐藏属性");
    b.Radio(1211, L"指定可见属性");
    b.EndRow();
    b.BeginRow();
    b.Check(1214, L"标记匹配：");
    TextConditions(b, 1032);
    b.Edit(1213, 16);
    b.EndRow();
    b.BeginRow();
    b.Check(1216, L"内容匹配：");
    TextConditions(b, 1033);
    b.Edit(1215, 16);
    b.EndRow();
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1201, L"$1全部图块$2在所有图块内搜索块属性，包括有名块和匿名块"},
        {1202, L"$1全部有名块$2在所有的有名块内搜索块属性，不包括匿名块"},
        {1203, L"$1全部匿名块$2在所有的匿名块内搜索块属性，不包括有名块"},
        {1204, L"$1指定块$2指定块名关键字进行查找，在满足块名条件的图块内搜索块属性，包括有名块和匿名块"},
        {1031, L"$1块名匹配方式$2块名匹配时的匹配方式，仅“指定块”时有效"},
        {1205, L"$1块名关键字$2块名匹配的关键字，仅“指定块”时有效"},
        {1206, L"$1全部属性$2修改图块内所有属性，包括可见属性和不可见属性"},
        {1207, L"$1全部隐藏属性$2修改图块内所有隐藏属性，不包括可见属性"},
        {1208, L"$1全部可见属性$2修改图块内所有可见属性，不包括不可见属性"},
        {1209, L"$1指定属性$2修改图块内指定属性，可以指定属性标记或属性值"},
        {1210, L"$1指定隐藏属性$2修改图块内指定隐藏属性，可以指定属性标记或属性值"},
        {1211, L"$1指定可见属性$2修改图块内指定可见属性，可以指定属性标记或属性值"},
        {1214, L"$1指定属性标记$2通过匹配属性标记来查找需要修改的属性"},
        {1216, L"$1指定属性内容$2通过匹配属性内容（值）来查找需要修改的属性"},
        {1032, L"$1标记匹配方式$2属性标记匹配的方式"},
        {1033, L"$1值匹配方式$2属性内容（值）匹配的方式，注意匹配方式为文本匹配，并非数值匹配"},
        {1213, L"$1标记匹配关键字$2属性标记匹配的关键字"},
        {1215, L"$1值匹配关键字$2属性内容（值）匹配的关键字，注意匹配方式为文本匹配，并非数值匹配"}});
    OnClicks(w, {1201, 1202, 1203, 1204, 1206, 1207, 1208, 1209, 1210, 1211, 1214, 1216}, [this] { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CAttribModifyParams& p = P();
    DDX_Radio(dx, {1201, 1202, 1203, 1204}, p.m_nBlockType);
    DDX_TextCondition(dx, 1031, p.m_nBlockOperator);
    DDX_Text(dx, 1205, p.m_strBlockName);
    DDX_Radio(dx, {1206, 1207, 1208, 1209, 1210, 1211}, p.m_nAtrType);
    DDX_Check(dx, 1214, p.m_nHasMark);
    DDX_TextCondition(dx, 1032, p.m_nMarkOperator);
    DDX_Text(dx, 1213, p.m_strAtrMark);
    DDX_Check(dx, 1216, p.m_nHasValue);
    DDX_TextCondition(dx, 1033, p.m_nValueOperator);
    DDX_Text(dx, 1215, p.m_strAtrValue);
  }
  // The block name only for 指定块; tag and content only for the 指定
  // kinds, each while its switch is on.
  void UpdateControls() override {
    UpdateData(TRUE);
    const CAttribModifyParams& p = P();
    wxWindow* w = GetSafeWindow();
    EnableItems(w, {1212, 1031, 1205}, p.m_nBlockType == 3);
    const bool chosen = p.m_nAtrType >= 3;
    EnableItems(w, {1214, 1216}, chosen);
    EnableItems(w, {1032, 1213}, chosen && p.m_nHasMark);
    EnableItems(w, {1033, 1215}, chosen && p.m_nHasValue);
  }
};

struct CPropertySwitch {
  int check, value;
  const wchar_t* label;
  int CAttribModifyParams::*on;
};
const CPropertySwitch kPropertySwitches[] = {
    {1120, 1218, L"图层：", &CAttribModifyParams::m_nEditLayer},   {1121, 1219, L"颜色：", &CAttribModifyParams::m_nEditColor},
    {1122, 1220, L"样式：", &CAttribModifyParams::m_nEditStyle},   {1123, 1031, L"对齐：", &CAttribModifyParams::m_nEditAlign},
    {1124, 1221, L"字高：", &CAttribModifyParams::m_nEditHeight},  {1125, 1222, L"宽比：", &CAttribModifyParams::m_nEditFactor},
    {1126, 1223, L"旋转：", &CAttribModifyParams::m_nEditRoate},   {1127, 1224, L"倾斜：", &CAttribModifyParams::m_nEditOblique},
};

class CEditAtrribPage2 : public CEditSheetPage<CAttribModifyParams> {
 public:
  CEditAtrribPage2(Sheet& sheet, CFramePageBlock* block) : CEditSheetPage(15064, L"修改", sheet, block) {
    ChecksOnOkOnly();
  }

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    // The first two switches change the attribute as an entity, the other
    // six its text.
    for (int i = 0; i < 8; ++i) {
      if (i == 0) b.BeginGroup(L"特性修改：");
      if (i == 2) b.BeginGroup(L"文字修改：");
      const CPropertySwitch& s = kPropertySwitches[i];
      b.BeginRow();
      b.Check(s.check, s.label);
      switch (s.value) {
        case 1219:
          ColorList(b, 1219, P().m_nNewColorIndex);
          break;
        case 1031:
          b.Choice(1031, Items({L"左", L"对齐", L"调整", L"中心", L"中间", L"右", L"左上", L"中上", L"右上", L"左中",
                                L"正中", L"右中", L"左下", L"中下", L"右下"}));
          break;
        default:
          b.Edit(s.value, 16);
      }
      b.EndRow();
      if (i == 1 || i == 7) b.EndGroup();
    }
    b.WrappedLabel(wxID_ANY, L"只有勾选的属性项才会被修改，没有被勾选的属性项将维持不变。");
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1120, L"$1修改图层$2修改块属性所在图层"},
        {1121, L"$1修改颜色$2修改块属性的颜色"},
        {1122, L"$1修改样式$2修改块属性的文本样式"},
        {1123, L"$1修改对齐$2修改块属性的对齐方式"},
        {1124, L"$1修改字高$2修改块属性的文字高度"},
        {1125, L"$1修改宽比$2修改块属性的文字宽高比"},
        {1126, L"$1修改旋转$2修改块属性的旋转角度"},
        {1127, L"$1修改倾斜$2修改块属性的倾斜角度"},
        {1218, L"$1属性图层$2块属性所在图层，图层在dwg中不存在时无效"},
        {1219, L"$1属性颜色$2块属性的颜色，可以使用随层随块"},
        {1220, L"$1属性文本样式$2块属性的文本样式，文本样式在dwg中不存在时无效"},
        {1031, L"$1属性对齐方式$2块属性的文本对齐方式"},
        {1221, L"$1属性字高$2块属性的文字高度，不能小于0"},
        {1222, L"$1属性宽比$2块属性的文字宽高比，不能小于0"},
        {1223, L"$1属性旋转角度$2块属性的文本旋转角度"},
        {1224, L"$1属性倾斜角度$2块属性的文本倾斜角度"}});
    OnClicks(w, {1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127}, [this] { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CAttribModifyParams& p = P();
    for (const CPropertySwitch& s : kPropertySwitches) DDX_Check(dx, s.check, p.*s.on);
    DDX_Text(dx, 1218, p.m_strNewLayer);
    DDX_Color(dx, 1219, p.m_nNewColorIndex);
    DDX_Text(dx, 1220, p.m_strNewStyle);
    DDX_CBIndex(dx, 1031, p.m_nNewAlign);
    DDX_Text(dx, 1221, p.m_dNewHeight);
    DDX_Text(dx, 1222, p.m_dNewFactor);
    DDX_Text(dx, 1223, p.m_dNewRoate);
    DDX_Text(dx, 1224, p.m_dNewOblique);
  }
  void UpdateControls() override {
    // A number being typed must not stop a switch from working.
    for (const CPropertySwitch& s : kPropertySwitches)
      if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(s.check))) P().*s.on = box->GetValue() ? 1 : 0;
    for (const CPropertySwitch& s : kPropertySwitches) EnableItems(GetSafeWindow(), {s.value}, P().*s.on != 0);
  }
  BOOL Check() override { return CheckAttribChanges(P()); }
};

class CEditAtrribPage3 : public CEditSheetPage<CAttribModifyParams> {
 public:
  CEditAtrribPage3(Sheet& sheet, CFramePageBlock* block) : CEditSheetPage(15065, L"内容", sheet, block) {
    ChecksOnOkOnly();
  }

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"属性内容：");
    b.Radio(1220, L"不修改属性值", true);
    b.Radio(1235, L"直接指定属性值");
    b.BeginRow();
    b.Label(1233, L"新属性值：");
    b.Edit(1221, 24);
    b.EndRow();
    b.Radio(1222, L"在属性值中执行文本替换操作");
    b.BeginRow();
    b.Label(1225, L"原始文本：");
    b.Edit(1223, 24);
    b.EndRow();
    b.BeginRow();
    b.Label(1226, L"替换文本：");
    b.Edit(1224, 24);
    b.EndRow();
    b.Radio(1227, L"在属性值中执行数学运算（原属性值视作数值，用字母a替代）");
    b.BeginRow();
    b.Label(1229, L"数学公式：");
    b.Edit(1228, 16);
    b.Choice(1031, Items({L"0", L"0.0", L"0.00", L"0.000", L"0.0000", L"0.00000", L"0.000000", L"0.0000000"}));
    b.EndRow();
    b.Radio(1230, L"在属性值中执行文本运算（原属性值视作文本，用字母a替代）");
    b.BeginRow();
    b.Label(1232, L"文本公式：");
    b.Edit(1231, 24);
    b.EndRow();
    b.BeginRow();
    b.AddStretch();
    b.Button(1234, L"表达式帮助");
    b.EndRow();
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1031, L"$1小数位数$2块属性执行数学运算时的小数位数"},
        {1228, L"$1数学公式$2块属性执行数学运算时的公式"},
        {1230, L"$1属性计算$2在块属性内按文本公式执行操作，所支持函数与其他命令相同"},
        {1234, L"$1表达式帮助$2表达式的帮助，包括表达式规则和函数解析说明"}});
    OnClicks(w, {1220, 1235, 1222, 1227, 1230}, [this] { UpdateControls(); });
    OnClicks(w, {1234}, [] { OpenFormulaHelp(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CAttribModifyParams& p = P();
    DDX_Radio(dx, {1220, 1235, 1222, 1227, 1230}, p.m_nAtrValueOperator);
    DDX_Text(dx, 1221, p.m_strNewValue);
    DDX_Text(dx, 1223, p.m_strNewText1);
    DDX_Text(dx, 1224, p.m_strNewText2);
    DDX_Text(dx, 1228, p.m_strNewVFormula);
    DDX_CBIndex(dx, 1031, p.m_nPrec);
    DDX_Text(dx, 1231, p.m_strNewTFormula);
  }
  // Each operation's fields only while it is chosen, the focus in its first.
  void UpdateControls() override {
    UpdateData(TRUE);
    const int op = P().m_nAtrValueOperator;
    wxWindow* w = GetSafeWindow();
    EnableItems(w, {1233, 1221}, op == 1);
    EnableItems(w, {1225, 1223, 1226, 1224}, op == 2);
    EnableItems(w, {1229, 1228, 1031}, op == 3);
    EnableItems(w, {1232, 1231}, op == 4);
    const int focus[] = {0, 1221, 1223, 1228, 1231};
    if (op >= 1 && op <= 4)
      if (wxWindow* first = GetDlgItem(focus[op])) first->SetFocus();
  }
  BOOL Check() override { return CheckAttribValue(P()); }
};

}  // namespace

int AttribModifySheetWindow(CEditSheet<CAttribModifyParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CEditAtrribPage1, CEditAtrribPage2, CEditAtrribPage3>(sheet, parent);
}
