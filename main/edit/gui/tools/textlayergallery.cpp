// The environment, layer, text replacement and single-line text sheets and
// their dialogs in qorgallery.
#include <sstream>

#include "gallery.h"
#include "maineditgui/textlayerwindows.h"
#include "mainui/uiseams.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
std::string Result(int result) { return result == IDOK ? "IDOK" : "IDCANCEL"; }

CEnvironParams SomeEnvironment() {
  CEnvironParams p;
  CEnvironLayer wall;
  wall.m_strName = L"墙体";
  wall.m_nColor = 2;
  wall.m_nWeight = 35;
  CEnvironLayer hidden;
  hidden.m_strName = L"DIM";
  hidden.m_nColor = 8;
  hidden.m_nHide = 1;
  hidden.m_nOperator = 1;
  p.m_layers = {wall, hidden};
  CEnvironStyle hz;
  hz.m_strName = L"HZ";
  hz.m_strFont = L"txt.shx";
  hz.m_strBig = L"hztxt.shx";
  hz.m_dHeight = 3.5;
  hz.m_dFactor = 0.7;
  p.m_styles = {hz};
  return p;
}

const bool added = [] {
  qorgallery::AddEntry("environsheet", "创建绘图环境 (the environment sheet)", [] {
    CEditSheet<CEnvironParams> sheet(1023, 1, CString(L"创建绘图环境（V5.50）"), SomeEnvironment());
    const int result = EnvironSheetWindow(sheet);
    std::ostringstream out;
    out << "result " << Result(result) << ", layers " << sheet.m_params.m_layers.size() << ", styles "
        << sheet.m_params.m_styles.size();
    return out.str();
  });
  qorgallery::AddEntry("newlayer", "新建图层 (the environment's layer dialog)", [] {
    CNewLayerDlg dialog;
    dialog.m_names = {L"0"};
    const int result = NewLayerWindow(dialog);
    return "result " + Result(result) + ", name " + Utf8(dialog.m_layer.m_strName);
  });
  qorgallery::AddEntry("newstyle", "新建文本样式 (the environment's style dialog)", [] {
    CNewStyleDlg dialog;
    dialog.m_names = {L"Standard"};
    const int result = NewStyleWindow(dialog);
    return "result " + Result(result) + ", name " + Utf8(dialog.m_style.m_strName);
  });
  qorgallery::AddEntry("layersheet", "修改图层参数 (the layer sheet)", [] {
    CLayerParams params;
    params.m_nHasLayerName = 1;
    params.m_strLayerName = L"DIM*";
    params.m_nLayerNameOperator = 25;
    params.m_nHasLayerColor = 1;
    params.m_nLayerColorOperate = 11;  // 闭闭区间
    params.m_nLayerOperator = 1;
    params.m_nEditLayerColor = 1;
    CEditSheet<CLayerParams> sheet(1020, 1, CString(L"修改图层参数（V5.50）"), params);
    const int result = LayerSheetWindow(sheet);
    std::ostringstream out;
    out << "result " << Result(result) << ", LayerFind " << sheet.m_params.m_nLayerFind << ", LayerColorOperate "
        << sheet.m_params.m_nLayerColorOperate;
    return out.str();
  });
  qorgallery::AddEntry("replacesheet", "批量替换文本 (the text replacement sheet)", [] {
    CReplaceParams params;
    params.m_strOSTR1 = L"甲";
    params.m_strNSTR1 = L"乙";
    params.m_rules = {{L"旧", L"新", 1}};
    CEditSheet<CReplaceParams> sheet(1012, 1, CString(L"批量替换文本（V5.50）"), params);
    const int result = ReplaceSheetWindow(sheet);
    std::ostringstream out;
    out << "result " << Result(result) << ", Mult " << sheet.m_params.m_nMult << ", rules "
        << sheet.m_params.m_rules.size();
    return out.str();
  });
  qorgallery::AddEntry("replacemore", "文本内容替换 - 更多 (the rule table)", [] {
    CReplaceMore table({{L"一层", L"1F", 1}, {L"二层", L"2F", 0}, {L"屋面", L"RF", 1}});
    const int result = ReplaceMoreWindow(table);
    std::ostringstream out;
    out << "result " << Result(result) << ", rules " << table.m_rules.size();
    return out.str();
  });
  qorgallery::AddEntry("replacetext", "替换文本 (one rule)", [] {
    CReplaceText rule;
    rule.m_strOld = L"一层";
    rule.m_strNew = L"1F";
    const int result = ReplaceTextWindow(rule);
    return "result " + Result(result) + ", old " + Utf8(rule.m_strOld) + ", new " + Utf8(rule.m_strNew);
  });
  qorgallery::AddEntry("textsheet", "修改单行文本 (the single-line text sheet)", [] {
    CTextParams params;
    params.m_nHasTextHeigh = 1;
    params.m_nTextHeighOperate = 11;  // 闭闭区间
    params.m_nEditTextStyle = 1;
    params.m_nAutoCreateStyle = 1;
    params.m_nTextOperator = 2;
    CEditSheet<CTextParams> sheet(1014, 2, CString(L"修改单行文本（V5.50）"), params);
    const int result = TextSheetWindow(sheet);
    std::ostringstream out;
    out << "result " << Result(result) << ", TextOperator " << sheet.m_params.m_nTextOperator;
    return out.str();
  });
  return true;
}();

}  // namespace
