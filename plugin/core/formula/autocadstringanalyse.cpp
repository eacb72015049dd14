/*
 * Adds functions on top of the base analyser's: four that read the drawing editor, and for the
 * frame commands a set of page, layout and file counters and the old text. Each GetExtendFunValue
 * asks its base class first and looks at its own names only when the answer is AEC_NOFUNCTION, so
 * any other code, success or error, is final. A name not known here goes back as AEC_NOFUNCTION.
 */
#include "formula/autocadstringanalyse.h"

namespace {
// Shared by all analysers and not owned: whoever installs an editor must keep it alive until it is
// replaced.
IQOREditorQuery* g_editor = nullptr;
}  // namespace

IQOREditorQuery* CQORAutoCADStringAnalyse::SetEditorQuery(IQOREditorQuery* query) {
  IQOREditorQuery* previous = g_editor;
  g_editor = query;
  return previous;
}

int CQORAutoCADStringAnalyse::GetExtendFunValue(CQOROperateVar& node) {
  const int code = CQORBaseStringAnalyse::GetExtendFunValue(node);
  if (code != AEC_NOFUNCTION) return code;
  const CString& name = node.m_strOperate;
  // The names are written in lower case here because FinishFun lowers the node's name before
  // evaluating the call.
  if (name == L"dwgfile") {
    if (!CheckParamSize(node, 0)) return AEC_PARAMCOUNT;
    return StoreTextResult(node, g_editor ? g_editor->GetCurrentDrawingFile() : CString());
  }
  if (name == L"dwgival" || name == L"dwgdval" || name == L"dwgsval") {
    if (!CheckParamSize(node, 1)) return AEC_PARAMCOUNT;
    const CString variable = GetSValue(node[0]);
    if (name == L"dwgival") {
      node.SetIntValue(g_editor ? g_editor->GetIntVar(variable) : 0);
      return AEC_SUCCESS;
    }
    if (name == L"dwgdval") return StoreRealResult(node, g_editor ? g_editor->GetDoubleVar(variable) : 0.0);
    return StoreTextResult(node, g_editor ? g_editor->GetStringVar(variable) : CString());
  }
  return AEC_NOFUNCTION;
}

int CQORFrameStringAnalyse::GetExtendFunValue(CQOROperateVar& node) {
  const int code = CQORAutoCADStringAnalyse::GetExtendFunValue(node);
  if (code != AEC_NOFUNCTION) return code;
  const CString& name = node.m_strOperate;
  if (name == L"oldstring") {
    if (!CheckParamSize(node, 0)) return AEC_PARAMCOUNT;
    return StoreTextResult(node, m_strOldString);
  }
  // Built anew on each call, so it holds the members' present values.
  const struct {
    const wchar_t* name;
    int value;
  } counters[] = {
      {L"pageindex", m_nPageIndex},           {L"filepageindex", m_nFilePageIndex},
      {L"filepagecount", m_nFilePageCount},   {L"filelayoutindex", m_nFileLayoutIndex},
      {L"filelayoutcount", m_nFileLayoutCount}, {L"layoutpageindex", m_nLayoutPageIndex},
      {L"layoutpagecount", m_nLayoutPageCount}, {L"layoutindex", m_nLayoutIndex},
      {L"fileindex", m_nFileIndex},           {L"filecount", m_nFileCount},
  };
  for (const auto& counter : counters) {
    if (name != counter.name) continue;
    if (!CheckParamSize(node, 0)) return AEC_PARAMCOUNT;
    node.SetIntValue(counter.value);
    return AEC_SUCCESS;
  }
  return AEC_NOFUNCTION;
}
