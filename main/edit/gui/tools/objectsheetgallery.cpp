// The sheets of the block, attribute, reference, entity and style edits and
// the user-defined commands' dialog in qorgallery.
#include <sstream>

#include "gallery.h"
#include "maineditgui/objectsheets.h"

namespace {

std::string Result(int result) { return result == IDOK ? "IDOK" : "IDCANCEL"; }

template <typename Params, typename Show, typename Describe>
void AddSheet(const char* name, const char* description, int id, int version, const wchar_t* caption, Params params,
              Show show, Describe describe) {
  qorgallery::AddEntry(name, description, [=] {
    CEditSheet<Params> sheet(id, version, CString(caption) + L"（V5.50）", params);
    const int result = show(sheet, nullptr);
    std::ostringstream out;
    out << "result " << Result(result) << ", " << describe(sheet.m_params);
    return out.str();
  });
}

const bool added = [] {
  CAttribModifyParams attrib;
  attrib.m_nBlockType = 3;
  attrib.m_strBlockName = L"TB";
  attrib.m_nAtrType = 3;
  attrib.m_nHasMark = 1;
  attrib.m_strAtrMark = L"DWGNO";
  attrib.m_nEditColor = 1;
  attrib.m_nNewColorIndex = 3;
  attrib.m_nAtrValueOperator = 2;
  AddSheet("attribmodifysheet", "批量修改属性 (the attribute modification sheet)", 1024, 1, L"批量修改属性", attrib,
           AttribModifySheetWindow, [](const CAttribModifyParams& p) {
             return "AtrType " + std::to_string(p.m_nAtrType) + ", AtrValueOperator " +
                    std::to_string(p.m_nAtrValueOperator);
           });
  CBlockReplaceParams block;
  block.m_strFindName = L"OUTER";
  block.m_strFileName = L"/home/user/blocks/plain.dwg";
  block.m_strBlockName = L"PLAIN";
  block.m_nAttribOperator = 5;
  AddSheet("blockreplacesheet", "批量替换图块 (the block replacement sheet)", 1011, 2, L"批量替换图块", block,
           BlockReplaceSheetWindow, [](const CBlockReplaceParams& p) {
             return "NotReplace " + std::to_string(p.m_nNotReplace) + ", ScaleXref " + std::to_string(p.m_ref.m_nScaleXref);
           });
  CXrefParams xref;
  xref.m_nXrefType = 1;
  xref.m_strXrefName = L"BASE";
  xref.m_nXrefDo = 4;
  xref.m_strNewFile = L"../base.dwg";
  AddSheet("xrefsheet", "外部参照管理 (the external reference sheet)", 1010, 2, L"外部参照管理", xref, XrefSheetWindow,
           [](const CXrefParams& p) { return "XrefDo " + std::to_string(p.m_nXrefDo); });
  CEntityParams entity;
  entity.m_nHasColor = 1;
  entity.m_nColorOperate = 11;  // 闭闭区间
  entity.m_nEntityOperator = 1;
  entity.m_nEditLayer = 1;
  entity.m_strNewLayer = L"NEW";
  AddSheet("entitysheet", "修改实体属性 (the entity modification sheet)", 1021, 2, L"修改实体属性", entity,
           EntitySheetWindow, [](const CEntityParams& p) {
             return "ColorOperate " + std::to_string(p.m_nColorOperate) + ", EntityOperator " +
                    std::to_string(p.m_nEntityOperator);
           });
  CStyleParams style;
  style.m_nHasStyleName = 1;
  style.m_strStyleNameValue = L"Standard";
  style.m_nHasTextHeigh = 1;
  style.m_nTextHeighOperate = 11;
  style.m_nEditStyleFont = 1;
  style.m_strNewStyleFont = L"simplex.shx";
  AddSheet("stylesheet", "修改文本样式 (the text style sheet)", 1013, 1, L"修改文本样式", style, StyleSheetWindow,
           [](const CStyleParams& p) { return "TextHeighOperate " + std::to_string(p.m_nTextHeighOperate); });
  qorgallery::AddEntry("usercommands", "用户定制命令 (the user-defined commands' dialog)", [] {
    CDefindCommandDlg dialog;
    dialog.m_list = {{L"缩放全图", L"把每个图形缩放到全部范围", L"(command \"ZOOM\" \"E\")"},
                     {L"清理图层", L"删除未使用的图层", L"(command \"-PURGE\" \"LA\" \"*\" \"N\")"}};
    dialog.m_strLispFile = L"/tmp/qorgallery-Plenar.lsp";
    const int result = DefindCommandWindow(dialog);
    std::ostringstream out;
    out << "result " << Result(result) << ", commands " << dialog.m_list.size() << ", selected " << dialog.m_nSelected;
    return out.str();
  });
  return true;
}();

}  // namespace
