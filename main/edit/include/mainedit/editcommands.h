// The drawing-edit commands of the main program: each writes its parameter
// set into its command profile after its sheet's OK, sends its plug-in
// command to every listed drawing, reads the counts the plug-in left and
// makes the row, the report line and the summary of them.
//
// All of them run on one pattern (CAutoCADComEdit::RunEdit): the result
// values are deleted before each command line, so a plug-in command that did
// not run leaves nothing behind and its drawing gets "插件命令没有执行"
// instead of the counts of the drawing before; a parameter the profile
// refuses stops the run before any drawing, with a message naming it.
#pragma once

#include <functional>
#include <vector>

#include "maincore/autocadcombase.h"
#include "mainedit/editparams.h"
#include "mainedit/editwindows.h"
#include "mainui/uiseams.h"

inline constexpr const wchar_t* kPluginCommandNotRun = L"插件命令没有执行";

// The text and the number conditions of the pages' operator lists, in list
// order; a position and its code convert through ConvertMatchOperator.
inline constexpr const wchar_t* kTextConditionNames[] = {
    L"等于", L"不等于", L"大于", L"大于等于", L"小于", L"小于等于", L"包含",
    L"不包含", L"左边等于", L"左边不等于", L"右边等于", L"右边不等于", L"通配符", L"排除通配符"};
inline constexpr const wchar_t* kNumberConditionNames[] = {
    L"等于", L"不等于", L"大于", L"大于等于", L"小于", L"小于等于", L"绝对值等于", L"闭闭区间",
    L"闭闭区间外", L"闭开区间", L"闭开区间外", L"开闭区间", L"开闭区间外", L"开开区间", L"开开区间外"};

// A command's sheet over a copy of its parameter set, keyed by the sheet's
// parameter-set id; the window hands the copy back whole on OK.
template <typename Params>
class CEditSheet : public CEditWindowRecord {
 public:
  CEditSheet(int paramSetId, int version, const CString& caption, const Params& params)
      : CEditWindowRecord(paramSetId), m_nVersion(version), m_strCaption(caption), m_params(params) {}
  BOOL CheckOk() override { return m_check ? m_check(m_params) : TRUE; }

  int m_nVersion;
  CString m_strCaption;
  Params m_params;
  // The pages' checks of OK, each with its own message.
  std::function<BOOL(Params&)> m_check;
};

// What one drawing's counts come to: the row's text, whether it counts as
// changed (state 3, one more file in the summary) and what it adds to the
// run's sums.
struct CEditOutcome {
  CString m_strResult;
  BOOL m_bChanged = FALSE;
  std::vector<int> m_add;
};

struct CEditRunPlan {
  CEditRunPlan(const CString& startName, const CString& progressCaption, const CString& commandLine)
      : m_strStartName(startName), m_strProgressCaption(progressCaption), m_strCommandLine(commandLine) {}
  CString m_strStartName;          // the start line's name
  CString m_strProgressCaption;    // the progress window's caption
  CString m_strCommandLine;        // "kvt_xxxxxx "
  std::vector<CString> m_results;  // deleted before each command line
  BOOL m_bSaves = TRUE;            // closed saved unless read-only
  BOOL m_bSaveBeforeClose = FALSE; // the document's Save, then closed
  // The counts read back into the row (after the read-only test of a
  // command that saves).
  std::function<CEditOutcome(CKWTComCmdBase&)> m_readBack;
  // The summary from the changed files and the sums.
  std::function<CString(int files, const std::vector<int>& sums)> m_summary;
  // Before each entry and after each drawing's close, for commands that
  // look at the file itself.
  std::function<void(int index, const CString& path)> m_beforeFile;
  std::function<void(CBatchDrawing&)> m_afterClose;
};

class CAutoCADComEdit : public CAutoCADComBase {
 public:
  // Writes a parameter set; FALSE after the message naming the first value
  // the profile refused (the run then stops before any drawing).
  template <typename Params>
  BOOL WriteParams(const Params& params) {
    CString failed;
    Params::Visit(params, CWriter{*this, failed});
    return ReportRefusedValue(failed);
  }
  template <typename Params>
  void ReadParams(Params& params) {
    Params::Visit(params, CProfileParamReader{*this});
  }

  // The sheet over a copy of params; on OK the copy is taken and written.
  template <typename Params>
  BOOL EditSheet(int paramSetId, int version, const CString& caption, Params& params,
                 std::function<BOOL(Params&)> check = {}) {
    CEditSheet<Params> sheet(paramSetId, version, caption + GetVersionText(), params);
    sheet.m_check = std::move(check);
    if (EditWindow(sheet) != IDOK) return FALSE;
    params = sheet.m_params;
    return TRUE;
  }

 protected:
  // The profile writer that remembers the first value it could not write.
  struct CWriter {
    const CQORCommandProfile& p;
    CString& failed;
    void Note(BOOL ok, const wchar_t* name) const {
      if (!ok && failed.IsEmpty()) failed = name;
    }
    void Int(const wchar_t* name, const int& v, int) const { Note(p.SaveIValue(name, v), name); }
    void Double(const wchar_t* name, const double& v, double) const { Note(p.SaveDValue(name, v), name); }
    void Text(const wchar_t* name, const CString& v, const CString&) const { Note(p.SaveSValue(name, v), name); }
  };
  BOOL ReportRefusedValue(const CString& failed);

  BOOL RunEdit(const CEditRunPlan& plan);
};

// The checks of OK of the pages that have them, each with its page's own
// message (FALSE: the page stays); a command's sheet runs those of its pages
// in page order.
BOOL CheckAttribChanges(CAttribModifyParams& p);  // 修改
BOOL CheckAttribValue(CAttribModifyParams& p);    // 内容
BOOL CheckBlockSource(CBlockReplaceParams& p);    // 图块替换
BOOL CheckXrefChoice(CXrefParams& p);             // 外部参照
BOOL CheckRefChange(CRefChangeParams& r);         // 引用修改
BOOL CheckStyleChanges(CStyleParams& p);          // 样式修改

// 批量修改属性 (KVT_PLXGSX)
class CAutoCADComAttribModify : public CAutoCADComEdit {
 public:
  CAutoCADComAttribModify();
  BOOL EditParams();
  BOOL RunBatch();
  CAttribModifyParams m_params;
};

// 提取图块属性 (KVT_TQTKSX): the exchange files emptied first, the table
// made of them after the loop; no drawing is saved.
class CAutoCADComAttribTab : public CAutoCADComEdit {
 public:
  CAutoCADComAttribTab();
  BOOL EditParams();
  BOOL RunBatch();
  CAttribTabParams m_params;
  // Where the table goes (the grid's workbook); empty: the temporary folder.
  CString m_strTablePath;
};

// 批量替换图块 (KVT_PLTHTK)
class CAutoCADComBlockReplace : public CAutoCADComEdit {
 public:
  CAutoCADComBlockReplace();
  BOOL EditParams();
  BOOL RunBatch();
  CBlockReplaceParams m_params;
};

// 外部参照管理 (KVT_WBCZGL)
class CAutoCADComXrefMan : public CAutoCADComEdit {
 public:
  CAutoCADComXrefMan();
  BOOL EditParams();
  BOOL RunBatch();
  CXrefParams m_params;
};

// 修改实体属性 (KVT_XGSTSX)
class CAutoCADComEntity : public CAutoCADComEdit {
 public:
  CAutoCADComEntity();
  BOOL EditParams();
  BOOL RunBatch();
  CEntityParams m_params;
};

// 创建文档环境 (KVT_CJWDHJ, profile KVT_TZWDHJ)
class CAutoCADComEnviron : public CAutoCADComEdit {
 public:
  CAutoCADComEnviron();
  BOOL EditParams();
  BOOL RunBatch();
  void ReadLists();
  BOOL WriteLists();
  CEnvironParams m_params;
};

// 修改图层参数 (KVT_XGTCCS)
class CAutoCADComLayer : public CAutoCADComEdit {
 public:
  CAutoCADComLayer();
  BOOL EditParams();
  BOOL RunBatch();
  CLayerParams m_params;
};

// 清理图形文件 (KVT_QLTXWJ): sizes before and after.
class CAutoCADComPurge : public CAutoCADComEdit {
 public:
  CAutoCADComPurge();
  BOOL EditParams();
  BOOL RunBatch();
  CPurgeParams m_params;
};

// 替换文本内容 (KVT_THWBNR)
class CAutoCADComReplace : public CAutoCADComEdit {
 public:
  CAutoCADComReplace();
  BOOL EditParams();
  BOOL RunBatch();
  void ReadAll();
  BOOL WriteAll();
  CReplaceParams m_params;
};

// 修改文本样式 (KVT_XGWBYS)
class CAutoCADComStyle : public CAutoCADComEdit {
 public:
  CAutoCADComStyle();
  BOOL EditParams();
  BOOL RunBatch();
  CStyleParams m_params;
};

// 修改单行文本 (KVT_XGDHWB)
class CAutoCADComText : public CAutoCADComEdit {
 public:
  CAutoCADComText();
  BOOL EditParams();
  BOOL RunBatch();
  CTextParams m_params;
};

// 文件预览保存 (KVT_WJYLBC): no parameters.
class CAutoCADComView : public CAutoCADComEdit {
 public:
  CAutoCADComView();
  BOOL RunBatch();
};

// The run-command dialog's record (dialog 133).
class CRunCommandRecord : public CEditWindowRecord {
 public:
  static constexpr int kTemplateId = 133;
  explicit CRunCommandRecord(const CRunCmdParams& params) : CEditWindowRecord(kTemplateId), m_params(params) {}
  // An empty command (after trimming) keeps the dialog open.
  BOOL CheckOk() override;
  CRunCmdParams m_params;
};

// 运行指定命令 (KVT_YXZDML)
class CAutoCADComRuncmd : public CAutoCADComEdit {
 public:
  CAutoCADComRuncmd();
  BOOL EditParams();
  BOOL RunBatch();
  CRunCmdParams m_params;
};
