// The text style sheet (修改文本样式): which styles (样式查找) and what
// changes in them (样式修改). The numbers stay the texts typed.
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "editpagekit.h"
#include "maineditgui/objectsheets.h"

namespace {

using namespace editgui;
using Sheet = CEditSheet<CStyleParams>;

// One filter row: switch, list, the pattern or value, and for a number row
// the minimum and maximum that a range shows in the value's place.
struct CStyleFilter {
  int check;
  const wchar_t* label;
  int list, value, minimum, maximum;  // minimum and maximum 0 in a text row
  int CStyleParams::*on;
  int CStyleParams::*op;
  CString CStyleParams::*text;
  CString CStyleParams::*min;
  CString CStyleParams::*max;
};
const CStyleFilter kStyleFilters[] = {
    {1267, L"样式名称作为搜索条件", 1277, 1276, 0, 0, &CStyleParams::m_nHasStyleName, &CStyleParams::m_nStyleNameOperate,
     &CStyleParams::m_strStyleNameValue, nullptr, nullptr},
    {1269, L"字体名称作为搜索条件", 1278, 1294, 0, 0, &CStyleParams::m_nHasStyleFont, &CStyleParams::m_nStyleFontOperate,
     &CStyleParams::m_strStyleFontValue, nullptr, nullptr},
    {1270, L"大字体名作为搜索条件", 1279, 1295, 0, 0, &CStyleParams::m_nHasStyleBigFont,
     &CStyleParams::m_nStyleBigFontOperate, &CStyleParams::m_strStyleBigFontValue, nullptr, nullptr},
    {1271, L"文本高度作为搜索条件", 1283, 1285, 1284, 1282, &CStyleParams::m_nHasTextHeigh,
     &CStyleParams::m_nTextHeighOperate, &CStyleParams::m_strTextHeighValue, &CStyleParams::m_strMinTextHeigh,
     &CStyleParams::m_strMaxTextHeigh},
    {1275, L"宽高比例作为搜索条件", 1287, 1289, 1288, 1286, &CStyleParams::m_nHasTextFactor,
     &CStyleParams::m_nTextFactorOperate, &CStyleParams::m_strTextFactorValue, &CStyleParams::m_strMinTextFactor,
     &CStyleParams::m_strMaxTextFactor},
    {1281, L"倾斜角度作为搜索条件", 1291, 1293, 1292, 1290, &CStyleParams::m_nHasTextOblique,
     &CStyleParams::m_nTextObliqueOperate, &CStyleParams::m_strTextObliqueValue, &CStyleParams::m_strMinTextOblique,
     &CStyleParams::m_strMaxTextOblique},
};

class CBatEditStylePage1 : public CEditSheetPage<CStyleParams> {
 public:
  CBatEditStylePage1(Sheet& sheet, CFramePageBlock* block) : CEditSheetPage(15012, L"样式查找", sheet, block) {}

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    for (int i = 0; i < 6; ++i) {
      const CStyleFilter& f = kStyleFilters[i];
      if (i == 0) b.BeginGroup(L"文本参数：");
      if (i == 3) b.BeginGroup(L"几何参数：");
      b.Check(f.check, f.label);
      b.BeginRow();
      if (f.minimum == 0) {
        TextConditions(b, f.list);
        b.Add(new wxTextCtrl(b.Parent(), f.value), 1);
      } else {
        NumberConditions(b, f.list);
        for (int id : {f.value, f.minimum, f.maximum}) b.Add(new wxTextCtrl(b.Parent(), id), 1);
      }
      b.EndRow();
      if (i == 2 || i == 5) b.EndGroup();
    }
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1277, L"$1样式名称匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1276, L"$1样式名称$2不区分大小写，名称含有“|”的样式来自外部参照"},
        {1278, L"$1字体名称匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1294, L"$1字体名称$2TrueType字体名称或形文件名（.SHX），可用*.SHX来表示所有非TrueType字体"},
        {1279, L"$1大字体名匹配方式$2以字符串方式进行匹配，不区分大小写"},
        {1295, L"$1大字体名$2形文件名（.SHX），字体名称为TrueType字体时，大字体无效"},
        {1285, L"$1文本高度$2实数，图形单位"},
        {1289, L"$1宽高比例$2实数，文字宽度与高度之比"},
        {1293, L"$1倾斜角度$2实数，单位为度"}});
    OnClicks(w, {1267, 1269, 1270, 1271, 1275, 1281}, [this] { UpdateControls(); });
    for (int list : {1283, 1287, 1291}) OnSelection(w, list, [this] { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }
  void DoDataExchange(CDataExchange& dx) override {
    CStyleParams& p = P();
    for (const CStyleFilter& f : kStyleFilters) {
      DDX_Check(dx, f.check, p.*f.on);
      DDX_Condition(dx, f.list, p.*f.op, f.minimum == 0);
      DDX_Text(dx, f.value, p.*f.text);
      if (f.minimum == 0) continue;
      DDX_Text(dx, f.minimum, p.*f.min);
      DDX_Text(dx, f.maximum, p.*f.max);
    }
  }
  // Each row's controls while its switch is on; a range condition shows
  // the minimum and maximum in the place of the value.
  void UpdateControls() override {
    UpdateData(TRUE);
    wxWindow* w = GetSafeWindow();
    for (const CStyleFilter& f : kStyleFilters) {
      const bool on = P().*f.on != 0;
      EnableItems(w, {f.list, f.value}, on);
      if (f.minimum == 0) continue;
      EnableItems(w, {f.minimum, f.maximum}, on);
      const bool range = IsRangeCondition(w, f.list);
      ShowItems(w, {f.value}, !range);
      ShowItems(w, {f.minimum, f.maximum}, range);
    }
    w->Layout();
  }
};

struct CStyleChange {
  int check, text;
  const wchar_t* label;
  int CStyleParams::*on;
  CString CStyleParams::*value;
};
const CStyleChange kStyleChanges[] = {
    {1280, 1283, L"修改文本样式的字体名称", &CStyleParams::m_nEditStyleFont, &CStyleParams::m_strNewStyleFont},
    {1287, 1291, L"修改文本样式的大字体名", &CStyleParams::m_nEditStyleBigFont, &CStyleParams::m_strNewStyleBigFont},
    {1292, 1284, L"修改文本样式的文本高度", &CStyleParams::m_nEditTextHeigh, &CStyleParams::m_strNewTextHeigh},
    {1293, 1285, L"修改文本样式的宽高比例", &CStyleParams::m_nEditTextFactor, &CStyleParams::m_strNewTextFactor},
    {1294, 1286, L"修改文本样式的倾斜角度", &CStyleParams::m_nEditTextOblique, &CStyleParams::m_strNewTextOblique},
};

class CBatEditStylePage2 : public CEditSheetPage<CStyleParams> {
 public:
  CBatEditStylePage2(Sheet& sheet, CFramePageBlock* block) : CEditSheetPage(15013, L"样式修改", sheet, block) {
    ChecksOnOkOnly();
  }

 protected:
  BOOL OnInitDialog() override {
    CQORPropertyPage::OnInitDialog();
    wxWindow* w = GetSafeWindow();
    CLayoutBuilder b = PageBuilder(this, WrapWidth());
    b.BeginGroup(L"样式参数：");
    for (const CStyleChange& c : kStyleChanges) {
      b.BeginRow();
      b.Check(c.check, c.label);
      b.Add(new wxTextCtrl(b.Parent(), c.text), 1);
      b.EndRow();
    }
    b.EndGroup();
    b.BeginGroup(L"修改说明：");
    b.WrappedLabel(wxID_ANY,
                   L"文本样式批量修改是不可逆操作，且指定的新参数错误时可能导致文档错误，强烈建议修改前对图形文件进行备份。");
    b.EndGroup();
    UpdateData(FALSE);
    AddTips(m_tooltip, {
        {1283, L"$1新字体名称$2不区分大小写，形文件必须带后缀（.SHX）"},
        {1291, L"$1新大字体名$2字体名称为TrueType字体时，大字体无效"},
        {1284, L"$1新文本高度$2大于或等于0"},
        {1285, L"$1新宽高比例$2大于或等于0.01"},
        {1286, L"$1新倾斜角度$2介于-85°～+85°之间"}});
    OnClicks(w, {1280, 1287, 1292, 1293, 1294}, [this] { UpdateControls(); });
    UpdateControls();
    return TRUE;
  }
  // The texts are kept trimmed, also for an export.
  void DoDataExchange(CDataExchange& dx) override {
    CStyleParams& p = P();
    for (const CStyleChange& c : kStyleChanges) {
      DDX_Check(dx, c.check, p.*c.on);
      DDX_Text(dx, c.text, p.*c.value);
      if (dx.m_bSaveAndValidate) (p.*c.value).Trim();
    }
  }
  void UpdateControls() override {
    UpdateData(TRUE);
    for (const CStyleChange& c : kStyleChanges) EnableItems(GetSafeWindow(), {c.text}, P().*c.on != 0);
  }
  BOOL Check() override { return CheckStyleChanges(P()); }
};

}  // namespace

int StyleSheetWindow(CEditSheet<CStyleParams>& sheet, wxWindow* parent) {
  return ShowEditSheet<CBatEditStylePage1, CBatEditStylePage2>(sheet, parent);
}
