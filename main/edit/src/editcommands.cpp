#include "mainedit/editcommands.h"

#include <sys/stat.h>

#include "afx/crt.h"
#include "afx/filename.h"
#include "afx/folders.h"
#include "mainedit/replacerules.h"
#include "mainedit/textchecks.h"
#include "mainframes/excelgrid.h"
#include "mainui/uiseams.h"

namespace {

// The row of a drawing with counts, the sums it adds.
CEditOutcome Outcome(const CString& text, BOOL changed, std::vector<int> add) {
  CEditOutcome o;
  o.m_strResult = text;
  o.m_bChanged = changed;
  o.m_add = std::move(add);
  return o;
}

int ReadCount(CKWTComCmdBase& cmd, const wchar_t* name) {
  int value = 0;
  cmd.ReadIValue(name, value, 0);
  return value;
}

CString Format(const wchar_t* format, auto... values) {
  CString text;
  text.Format(format, values...);
  return text;
}

// The row of the commands that report what they found and what they
// changed: changed when something was.
std::function<CEditOutcome(CKWTComCmdBase&)> FoundAndChanged(const wchar_t* format) {
  return [format](CKWTComCmdBase& c) {
    const int edit = ReadCount(c, L"EditCount");
    return Outcome(Format(format, ReadCount(c, L"TotalCount"), edit), edit != 0, {edit});
  };
}

// The summary of the commands with one sum.
std::function<CString(int, const std::vector<int>&)> OneSum(const wchar_t* format) {
  return [format](int files, const std::vector<int>& sums) { return Format(format, files, sums.at(0)); };
}

// Reader and writer of a list entry's values under names the entry's
// number makes ("Layer%d-Name", "OSTR-%d").
struct CEntryNames {
  CString prefix;  // before the number
  CString infix;   // after it, before the field name (empty: the field name comes first)
  int number = 0;
  CString Name(const wchar_t* field) const {
    CString n;
    if (infix.IsEmpty()) n.Format(L"%s%d", field, number);
    else n.Format(L"%s%d%s%s", prefix, number, infix, field);
    return n;
  }
};

struct CEntryReader {
  const CQORCommandProfile& p;
  CEntryNames names;
  void Int(const wchar_t* f, int& v, int def) const { p.ReadIValue(names.Name(f), v, def); }
  void Double(const wchar_t* f, double& v, double def) const { p.ReadDValue(names.Name(f), v, def); }
  void Text(const wchar_t* f, CString& v, const CString& def) const { p.ReadSValue(names.Name(f), v, def); }
};

struct CEntryWriter {
  const CQORCommandProfile& p;
  CEntryNames names;
  CString& failed;
  void Note(BOOL ok, const CString& name) const {
    if (!ok && failed.IsEmpty()) failed = name;
  }
  void Int(const wchar_t* f, const int& v, int) const { Note(p.SaveIValue(names.Name(f), v), names.Name(f)); }
  void Double(const wchar_t* f, const double& v, double) const {
    Note(p.SaveDValue(names.Name(f), v), names.Name(f));
  }
  void Text(const wchar_t* f, const CString& v, const CString&) const {
    Note(p.SaveSValue(names.Name(f), v), names.Name(f));
  }
};

// A file's length; -1 when it cannot be looked at.
long long FileLength(const CString& path) {
  struct stat st {};
  if (stat(afx::FileNameToBytes(path).c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// The checks of OK, each showing its page's message.
BOOL Refuse(const wchar_t* text, const wchar_t* caption) {
  qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

}  // namespace

// ------------------------------------------------------------ the pattern

BOOL CAutoCADComEdit::ReportRefusedValue(const CString& failed) {
  if (failed.IsEmpty()) return TRUE;
  CString text;
  text.Format(L"参数“%s”无法写入命令配置，没有处理任何文件。", failed);
  qorui::MessageBox(text, L"参数错误", MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

BOOL CAutoCADComEdit::RunEdit(const CEditRunPlan& plan) {
  int files = 0;
  std::vector<int> sums;
  CBatchRunSettings settings;
  settings.m_strTitle = plan.m_strStartName;
  settings.m_strProgressCaption = plan.m_strProgressCaption;
  settings.m_bSavesDrawings = plan.m_bSaves || plan.m_bSaveBeforeClose;
  settings.m_beforeFile = plan.m_beforeFile;
  settings.m_afterClose = plan.m_afterClose;
  settings.m_makeSummary = [&](const CBatchRunTally&) {
    std::vector<int> s = sums;
    s.resize(std::max<size_t>(s.size(), 4), 0);
    return plan.m_summary(files, s);
  };
  return RunBatchFiles(settings, [&](CBatchDrawing& d) {
    for (const CString& name : plan.m_results) DeleteValue(name);
    SendCommand(*d.m_pDocument, plan.m_strCommandLine);
    d.m_bSave = plan.m_bSaves;
    d.m_bSaveBeforeClose = plan.m_bSaveBeforeClose;
    if (!plan.m_results.empty()) {
      bool wrote = false;
      for (const CString& name : plan.m_results) wrote = wrote || HasValue(name);
      if (!wrote) {
        // Nothing of the drawing before is read as this one's.
        d.m_bSucceeded = FALSE;
        d.m_strResult = kPluginCommandNotRun;
        d.m_bSave = FALSE;
        d.m_bSaveBeforeClose = FALSE;
        return;
      }
    }
    if ((plan.m_bSaves || plan.m_bSaveBeforeClose) && TestReadOnly(d)) return;
    const CEditOutcome o = plan.m_readBack(*this);
    d.m_strResult = o.m_strResult;
    d.m_bSucceeded = o.m_bChanged;
    if (!o.m_bChanged) return;
    ++files;
    if (sums.size() < o.m_add.size()) sums.resize(o.m_add.size(), 0);
    for (size_t i = 0; i < o.m_add.size(); ++i) sums[i] += o.m_add[i];
  });
}

// ------------------------------------------------------------ 批量修改属性

CAutoCADComAttribModify::CAutoCADComAttribModify() {
  SetProfileName(L"KVT_PLXGSX");
  ReadParams(m_params);
}

BOOL CheckAttribChanges(CAttribModifyParams& p) {
  if (p.m_nEditLayer) {
    p.m_strNewLayer.Trim();
    if (p.m_strNewLayer.IsEmpty()) return Refuse(L"新图层名称不能为空，请重新输入", L"图名错误");
  }
  if (p.m_nEditStyle) {
    p.m_strNewStyle.Trim();
    if (p.m_strNewStyle.IsEmpty()) return Refuse(L"新文本样式名称不能为空，请重新输入", L"样式名错误");
  }
  if (p.m_nEditHeight && p.m_dNewHeight < 0) return Refuse(L"新文字高度不能小于0，请重新输入", L"字高错误");
  if (p.m_nEditFactor && p.m_dNewFactor < 0) return Refuse(L"新宽高比不能小于0，请重新输入", L"宽高比错误");
  return TRUE;
}

BOOL CheckAttribValue(CAttribModifyParams& p) {
  switch (p.m_nAtrValueOperator) {
    case 1:
      return !p.m_strNewValue.IsEmpty() ||
             qorui::MessageBox(L"属性新值为空，确实需要将属性全部设置为空吗？", L"确认空值",
                               MB_YESNO | MB_ICONQUESTION) == IDYES;
    case 2:
      if (p.m_strNewText1.IsEmpty()) return Refuse(L"属性值替换中原始文本为空，请重新输入", L"不能为空");
      if (p.m_strNewText2.IsEmpty()) return Refuse(L"属性值替换中替换文本为空，请重新输入", L"不能为空");
      return TRUE;
    case 3:
      if (p.m_strNewVFormula.IsEmpty()) return Refuse(L"属性值数学公式为空，请重新输入", L"不能为空");
      return TRUE;
    case 4:
      if (p.m_strNewTFormula.IsEmpty()) return Refuse(L"属性值文本公式为空，请重新输入", L"不能为空");
      return TRUE;
    default:
      return TRUE;
  }
}

BOOL CAutoCADComAttribModify::EditParams() {
  return EditSheet<CAttribModifyParams>(1024, 1, L"批量修改属性", m_params, [](CAttribModifyParams& p) {
    return CheckAttribChanges(p) && CheckAttribValue(p);
  });
}

BOOL CAutoCADComAttribModify::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  CEditRunPlan plan(L"批量修改属性", CString(L"批量修改属性") + GetVersionText(), L"kvt_plxgsx ");
  plan.m_results = {L"AtrCount", L"RefCount", L"BlkCount"};
  plan.m_readBack = [](CKWTComCmdBase& c) {
    const int atr = ReadCount(c, L"AtrCount");
    return Outcome(Format(L"共修改%d个属性（对应%d个参照，%d个块）", atr, ReadCount(c, L"RefCount"),
                          ReadCount(c, L"BlkCount")),
                   atr != 0, {atr});
  };
  plan.m_summary = OneSum(L"执行批量修改属性操作的文件有%d个，共修改属性%d次");
  return RunEdit(plan);
}

// ------------------------------------------------------------ 提取图块属性

CAutoCADComAttribTab::CAutoCADComAttribTab() {
  SetProfileName(L"KVT_TQTKSX");
  ReadParams(m_params);
}

BOOL CAutoCADComAttribTab::EditParams() {
  return EditSheet<CAttribTabParams>(1019, 1, L"提取图块属性", m_params, [](CAttribTabParams& p) {
    if (p.m_nBlkClass != 0 && p.m_nBlkFilter == 1) {
      p.m_strBlockName.Trim();
      if (p.m_strBlockName.IsEmpty()) return Refuse(L"图块名称不能为空，请输入图块名称！", L"图块名称错误");
    }
    if (p.m_nAttFilter == 1) {
      p.m_strAtrName.Trim();
      if (p.m_strAtrName.IsEmpty()) return Refuse(L"属性名称不能为空，请输入属性名称！", L"属性名称错误");
    }
    return TRUE;
  });
}

BOOL CAutoCADComAttribTab::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  CDrawAttributeGrid grid;
  const CString folder = afx::GetTempFolder();
  grid.m_strHeaderFile = folder + L"KVTAttriHeader.txt";
  grid.m_strListFile = folder + L"KVTAttriList.txt";
  // Both exchange files start empty; the plug-in adds each drawing's part.
  for (const CString& path : {grid.m_strHeaderFile, grid.m_strListFile}) {
    FILE* f = fopen(afx::FileNameToBytes(path).c_str(), "wb");
    if (!f) {
      qorui::MessageBox(L"系统工作异常，无法创建纪要文件！", L"操作失败", MB_OK | MB_ICONINFORMATION);
      return FALSE;
    }
    fclose(f);
  }
  if (!m_pFileList || m_pFileList->GetSize() == 0) return FALSE;
  CEditRunPlan plan(L"图块批量操作-提取属性信息", CString(L"提取图块属性") + GetVersionText(), L"kvt_tqtksx ");
  plan.m_results = {L"Count", L"Total", L"BatchInfo"};
  plan.m_bSaves = FALSE;
  plan.m_readBack = [](CKWTComCmdBase& c) {
    const int count = ReadCount(c, L"Count");
    CString info;
    c.ReadSValue(L"BatchInfo", info, CString());
    if (count != 0) return Outcome(Format(L"处理%d个（块引用%d个）", count, ReadCount(c, L"Total")), TRUE, {count});
    return Outcome(info.IsEmpty() ? Format(L"处理%d个", 0) : info, FALSE, {});
  };
  plan.m_summary = OneSum(L"执行提取图块属性的文件有%d个，共提取属性%d个");
  const BOOL ran = RunEdit(plan);
  if (ran) {
    grid.m_nHasFile = m_params.m_nHasFile;
    grid.m_nNoPath = m_params.m_nNoPath;
    if (grid.DrawToExcel()) m_strTablePath = grid.GetTablePath();
  }
  return ran;
}

// ------------------------------------------------------------ 批量替换图块

CAutoCADComBlockReplace::CAutoCADComBlockReplace() {
  SetProfileName(L"KVT_PLTHTK");
  ReadParams(m_params);
}

BOOL CheckRefChange(CRefChangeParams& r) {
  if (r.m_nScaleXref && (_wtof(r.m_strScaleX.wc_str()) <= 0 || _wtof(r.m_strScaleY.wc_str()) <= 0 ||
                         _wtof(r.m_strScaleZ.wc_str()) <= 0)) {
    return Refuse(L"缩放比例值必须大于0，请检查后重新输入！", L"缩放比例错误");
  }
  return TRUE;
}

BOOL CheckBlockSource(CBlockReplaceParams& p) {
  if (p.m_nNotReplace == 0) {
    if (p.m_strFileName.GetLength() < 4) return Refuse(L"没有选择新块来源文件，请选择该图形文件！", L"没有文件");
    if (p.m_strBlockName.IsEmpty()) return Refuse(L"没有选择新块名称，请选择该块名称！", L"没有新块名称");
  }
  if (p.m_strFindName.IsEmpty()) return Refuse(L"没有选择目标块名称，请选择该块名称！", L"没有目标块名称");
  return TRUE;
}

BOOL CAutoCADComBlockReplace::EditParams() {
  return EditSheet<CBlockReplaceParams>(1011, 2, L"批量替换图块", m_params, [](CBlockReplaceParams& p) {
    return CheckBlockSource(p) && CheckRefChange(p.m_ref);
  });
}

BOOL CAutoCADComBlockReplace::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  CEditRunPlan plan(L"图块批量操作-批量替换图块", CString(L"批量替换图块") + GetVersionText(), L"kvt_plthtk ");
  plan.m_results = {L"Count", L"Total", L"BatchInfo"};
  plan.m_readBack = [](CKWTComCmdBase& c) {
    const int count = ReadCount(c, L"Count");
    CString info;
    c.ReadSValue(L"BatchInfo", info, CString());
    if (count != 0) return Outcome(Format(L"处理%d个（块引用%d个）", count, ReadCount(c, L"Total")), TRUE, {count});
    return Outcome(info.IsEmpty() ? Format(L"处理%d个", 0) : info, FALSE, {});
  };
  plan.m_summary = OneSum(L"执行批量替换图块的文件有%d个，共完成%d次操作");
  return RunEdit(plan);
}

// ------------------------------------------------------------ 外部参照管理

CAutoCADComXrefMan::CAutoCADComXrefMan() {
  SetProfileName(L"KVT_WBCZGL");
  ReadParams(m_params);
}

BOOL CheckXrefChoice(CXrefParams& p) {
  p.m_strXrefName.Trim();
  p.m_strXrefFile.Trim();
  p.m_strNewFile.Trim();
  if (p.m_nXrefType == 1 && p.m_strXrefName.IsEmpty())
    return Refuse(L"外部引用名称不能为空，请输入外部引用名称！", L"引用名称错误");
  if (p.m_nXrefType == 2 && p.m_strXrefFile.IsEmpty())
    return Refuse(L"外部引用文件名称不能为空，请输入文件名称！", L"文件名称错误");
  // Operation 4 (the user's own path) needs its file as 2 and 3 do: an
  // empty one would point every reference at nothing.
  if (p.m_nXrefDo >= 2 && p.m_nXrefDo <= 4 && p.m_strNewFile.IsEmpty())
    return Refuse(L"目标外部引用文件名称不能为空，请输入文件名称！", L"文件名称错误");
  return TRUE;
}

BOOL CAutoCADComXrefMan::EditParams() {
  return EditSheet<CXrefParams>(1010, 2, L"外部参照管理", m_params,
                                [](CXrefParams& p) { return CheckXrefChoice(p) && CheckRefChange(p.m_ref); });
}

BOOL CAutoCADComXrefMan::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  CEditRunPlan plan(L"图块批量操作-外部参照管理", L"批量管理参照", L"kvt_wbczgl ");
  plan.m_results = {L"Count", L"Total", L"ReferenceCount"};
  plan.m_readBack = [](CKWTComCmdBase& c) {
    const int count = ReadCount(c, L"Count");
    const int refs = ReadCount(c, L"ReferenceCount");
    // Changed references count as a change, so a run that only moves or
    // erases references is not reported as doing nothing.
    return Outcome(Format(L"找到参照%d个，修改参照%d个；修改参照引用%d个", ReadCount(c, L"Total"), count, refs),
                   count != 0 || refs != 0, {count, refs});
  };
  plan.m_summary = [](int files, const std::vector<int>& sums) {
    return Format(L"执行外部参照操作的文件有%d个，共完成%d次操作，修改参照引用%d个", files, sums.at(0), sums.at(1));
  };
  return RunEdit(plan);
}

// ------------------------------------------------------------ 修改实体属性

CAutoCADComEntity::CAutoCADComEntity() {
  SetProfileName(L"KVT_XGSTSX");
  ReadParams(m_params);
}

BOOL CAutoCADComEntity::EditParams() {
  return EditSheet<CEntityParams>(1021, 2, L"修改实体属性", m_params);
}

BOOL CAutoCADComEntity::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  const int operation = m_params.m_nEntityOperator;
  CEditRunPlan plan(L"修改实体属性", CString(L"修改实体属性") + GetVersionText(), L"kvt_xgstsx ");
  plan.m_results = {L"TotalCount", L"EditCount"};
  // Counting changes nothing: its drawings are closed unsaved.
  plan.m_bSaves = operation != 0;
  plan.m_readBack = [operation](CKWTComCmdBase& c) {
    const int total = ReadCount(c, L"TotalCount");
    if (operation == 0) return Outcome(Format(L"找到实体%d个", total), total != 0, {total});
    return FoundAndChanged(operation == 2 ? L"找到实体%d个，删除%d个" : L"找到实体%d个，修改%d个")(c);
  };
  plan.m_summary = OneSum(operation == 0 ? L"执行实体统计的文件有%d个，共找到实体%d个"
                                         : L"执行实体修改的文件有%d个，共完成%d次修改");
  return RunEdit(plan);
}

// ------------------------------------------------------------ 创建文档环境

CAutoCADComEnviron::CAutoCADComEnviron() {
  SetProfileName(L"KVT_TZWDHJ");
  ReadLists();
}

void CAutoCADComEnviron::ReadLists() {
  m_params = CEnvironParams();
  int layers = 0, styles = 0;
  ReadIValue(L"LayerCount", layers, 0);
  for (int i = 0; i < layers; ++i) {
    CEnvironLayer e;
    CEnvironLayer::Visit(e, CEntryReader{*this, {L"Layer", L"-", i}});
    m_params.m_layers.push_back(e);
  }
  ReadIValue(L"StyleCount", styles, 0);
  for (int i = 0; i < styles; ++i) {
    CEnvironStyle e;
    CEnvironStyle::Visit(e, CEntryReader{*this, {L"Style", L"-", i}});
    m_params.m_styles.push_back(e);
  }
}

BOOL CAutoCADComEnviron::WriteLists() {
  CString failed;
  if (!SaveIValue(L"LayerCount", static_cast<int>(m_params.m_layers.size()))) failed = L"LayerCount";
  for (size_t i = 0; i < m_params.m_layers.size(); ++i)
    CEnvironLayer::Visit(m_params.m_layers[i], CEntryWriter{*this, {L"Layer", L"-", static_cast<int>(i)}, failed});
  if (!SaveIValue(L"StyleCount", static_cast<int>(m_params.m_styles.size())) && failed.IsEmpty())
    failed = L"StyleCount";
  for (size_t i = 0; i < m_params.m_styles.size(); ++i)
    CEnvironStyle::Visit(m_params.m_styles[i], CEntryWriter{*this, {L"Style", L"-", static_cast<int>(i)}, failed});
  return ReportRefusedValue(failed);
}

BOOL CAutoCADComEnviron::EditParams() {
  return EditSheet<CEnvironParams>(1023, 1, L"创建绘图环境", m_params);
}

BOOL CAutoCADComEnviron::RunBatch() {
  if (!EditParams() || !WriteLists()) return FALSE;
  CEditRunPlan plan(L"创建文档环境", CString(L"创建文档环境") + GetVersionText(), L"kvt_cjwdhj ");
  plan.m_results = {L"NewLayerCount", L"EditLayerCount", L"NewStyleCount", L"EditStyleCount"};
  plan.m_readBack = [](CKWTComCmdBase& c) {
    const std::vector<int> n = {ReadCount(c, L"NewLayerCount"), ReadCount(c, L"EditLayerCount"),
                                ReadCount(c, L"NewStyleCount"), ReadCount(c, L"EditStyleCount")};
    return Outcome(Format(L"新建图层%d个，修改图层%d个，新建样式%d个，修改样式%d个", n[0], n[1], n[2], n[3]),
                   n[0] + n[1] + n[2] + n[3] != 0, n);
  };
  plan.m_summary = [](int files, const std::vector<int>& s) {
    return Format(L"执行环境创建操作的文件有%d个，共新建图层%d次，修改图层%d次，新建样式%d次，修改样式%d次", files,
                  s.at(0), s.at(1), s.at(2), s.at(3));
  };
  return RunEdit(plan);
}

// ------------------------------------------------------------ 修改图层参数

CAutoCADComLayer::CAutoCADComLayer() {
  SetProfileName(L"KVT_XGTCCS");
  ReadParams(m_params);
}

BOOL CAutoCADComLayer::EditParams() { return EditSheet<CLayerParams>(1020, 1, L"修改图层参数", m_params); }

BOOL CAutoCADComLayer::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  CEditRunPlan plan(L"修改图层参数", CString(L"修改图层参数") + GetVersionText(), L"kvt_xgtccs ");
  plan.m_results = {L"TotalCount", L"EditCount"};
  plan.m_readBack = FoundAndChanged(L"找到图层%d个，修改%d个");
  plan.m_summary = OneSum(L"执行图层修改的文件有%d个，共完成%d次修改");
  return RunEdit(plan);
}

// ------------------------------------------------------------ 清理图形文件

CAutoCADComPurge::CAutoCADComPurge() { SetProfileName(L"KVT_QLTXWJ"); }

BOOL CAutoCADComPurge::EditParams() {
  ReadParams(m_params);
  return EditSheet<CPurgeParams>(1009, 1, L"批量清理文件", m_params, [](CPurgeParams& p) {
    return p.AnyKind() ? TRUE : Refuse(L"请至少选择一个清理项目！", L"没有清理项目");
  });
}

BOOL CAutoCADComPurge::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  long long before = 0, savedKb = 0;
  int purged = 0;
  CEditRunPlan plan(L"清理图形文件", CString(L"批量清理文件") + GetVersionText(), L"kvt_qltxwj ");
  plan.m_bSaves = FALSE;
  plan.m_bSaveBeforeClose = TRUE;
  plan.m_beforeFile = [&](int, const CString& path) { before = FileLength(path); };
  plan.m_readBack = [](CKWTComCmdBase&) { return Outcome(CString(), TRUE, {}); };
  // The row is made of both sizes once the saved drawing is closed.
  plan.m_afterClose = [&](CBatchDrawing& d) {
    if (!d.m_bSucceeded) return;
    const long long kbBefore = before / 1024, kbAfter = FileLength(d.m_strPath) / 1024;
    d.m_strResult.Format(L"%lldKB->%lldKB", kbBefore, kbAfter);
    ++purged;
    savedKb += kbBefore - kbAfter;
  };
  plan.m_summary = [&](int, const std::vector<int>&) {
    // Files that grew save nothing rather than less than nothing.
    return Format(L"执行清理的文件有%d个，约节省空间%lldMB", purged, std::max(0LL, savedKb) / 1024);
  };
  return RunEdit(plan);
}

// ------------------------------------------------------------ 替换文本内容

CAutoCADComReplace::CAutoCADComReplace() {
  SetProfileName(L"KVT_THWBNR");
  ReadAll();
}

void CAutoCADComReplace::ReadAll() {
  ReadParams(m_params);
  int count = 0;
  ReadIValue(L"MCount", count, 0);
  m_params.m_rules.clear();
  for (int n = 1; n <= count; ++n) {
    CReplaceRule rule;
    CReplaceParams::VisitRule(rule, CEntryReader{*this, {CString(), CString(), n}});
    m_params.m_rules.push_back(rule);
  }
}

BOOL CAutoCADComReplace::WriteAll() {
  CString failed;
  CReplaceParams::Visit(m_params, CWriter{*this, failed});
  if (!SaveIValue(L"MCount", static_cast<int>(m_params.m_rules.size())) && failed.IsEmpty()) failed = L"MCount";
  for (size_t i = 0; i < m_params.m_rules.size(); ++i) {
    CReplaceParams::VisitRule(m_params.m_rules[i],
                              CEntryWriter{*this, {CString(), CString(), static_cast<int>(i) + 1}, failed});
  }
  return ReportRefusedValue(failed);
}

BOOL CAutoCADComReplace::EditParams() {
  return EditSheet<CReplaceParams>(1012, 1, L"批量替换文本", m_params,
                                   [](CReplaceParams& p) { return CheckReplacePairs(p) && CheckReplaceFilters(p); });
}

BOOL CAutoCADComReplace::RunBatch() {
  if (!EditParams() || !WriteAll()) return FALSE;
  CEditRunPlan plan(L"替换文本内容", CString(L"批量替换文本") + GetVersionText(), L"kvt_thwbnr ");
  plan.m_results = {L"Count"};
  plan.m_readBack = [](CKWTComCmdBase& c) {
    const int count = ReadCount(c, L"Count");
    return Outcome(Format(L"替换%d个", count), count > 0, {count});
  };
  plan.m_summary = OneSum(L"执行替换操作的文件有%d个，共完成%d次替换");
  return RunEdit(plan);
}

// ------------------------------------------------------------ 修改文本样式

CAutoCADComStyle::CAutoCADComStyle() {
  SetProfileName(L"KVT_XGWBYS");
  ReadParams(m_params);
}

BOOL CheckStyleChanges(CStyleParams& p) {
  for (CString* t : {&p.m_strNewStyleFont, &p.m_strNewStyleBigFont, &p.m_strNewTextHeigh, &p.m_strNewTextFactor,
                     &p.m_strNewTextOblique}) {
    t->Trim();
  }
  if (p.m_nEditStyleFont && p.m_strNewStyleFont.IsEmpty())
    return Refuse(L"字体名称不能为空，请填写字体名称或取消该项", L"字体名称空");
  if (p.m_nEditStyleBigFont && p.m_strNewStyleBigFont.IsEmpty())
    return Refuse(L"大字体名不能为空，请填写字体名称或取消该项", L"大字体名空");
  if (p.m_nEditTextHeigh && _wtof(p.m_strNewTextHeigh.wc_str()) < 0)
    return Refuse(L"文本高度必须大于或等于0，请修改文本高度或取消该项", L"文本高度错误");
  if (p.m_nEditTextFactor && _wtof(p.m_strNewTextFactor.wc_str()) < 0.01)
    return Refuse(L"宽高系数必须大于或等于0.01，请修改宽高系数或取消该项", L"宽高系数错误");
  const double oblique = _wtof(p.m_strNewTextOblique.wc_str());
  if (p.m_nEditTextOblique && (oblique < -85 || oblique > 85))
    return Refuse(L"文本倾斜必须介于-85°～+85°之间，请修改文本倾斜或取消该项", L"文本倾斜错误");
  return TRUE;
}

BOOL CAutoCADComStyle::EditParams() {
  return EditSheet<CStyleParams>(1013, 1, L"修改文本样式", m_params, CheckStyleChanges);
}

BOOL CAutoCADComStyle::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  CEditRunPlan plan(L"修改文本样式", CString(L"修改文本样式") + GetVersionText(), L"kvt_xgwbys ");
  plan.m_results = {L"TotalStyleCount", L"RefStyleCount", L"EditStyleCount"};
  plan.m_readBack = [](CKWTComCmdBase& c) {
    const int edit = ReadCount(c, L"EditStyleCount");
    return Outcome(Format(L"文本样式共%d个(外部参照中%d个)，修改%d个", ReadCount(c, L"TotalStyleCount"),
                          ReadCount(c, L"RefStyleCount"), edit),
                   edit != 0, {edit});
  };
  plan.m_summary = OneSum(L"执行样式修改的文件有%d个，共完成%d次修改");
  return RunEdit(plan);
}

// ------------------------------------------------------------ 修改单行文本

CAutoCADComText::CAutoCADComText() {
  SetProfileName(L"KVT_XGDHWB");
  ReadParams(m_params);
}

BOOL CAutoCADComText::EditParams() {
  return EditSheet<CTextParams>(1014, 2, L"修改单行文本", m_params,
                                [](CTextParams& p) { return CheckTextLayerStyle(p) && CheckTextChanges(p); });
}

BOOL CAutoCADComText::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  CEditRunPlan plan(L"修改单行文本", CString(L"修改单行文本") + GetVersionText(), L"kvt_xgdhwb ");
  plan.m_results = {L"TotalCount", L"EditCount"};
  plan.m_readBack = FoundAndChanged(L"找到单行文本%d个，修改%d个");
  plan.m_summary = OneSum(L"执行文本修改的文件有%d个，共完成%d次修改");
  return RunEdit(plan);
}

// ------------------------------------------------------------ 文件预览保存

CAutoCADComView::CAutoCADComView() { SetProfileName(L"KVT_WJYLBC"); }

BOOL CAutoCADComView::RunBatch() {
  CEditRunPlan plan(L"文件预览保存", L"文件预览保存", L"kvt_wjylbc ");
  plan.m_bSaves = FALSE;
  plan.m_bSaveBeforeClose = TRUE;
  plan.m_readBack = [](CKWTComCmdBase&) { return Outcome(L"文件成功处理", TRUE, {1}); };
  plan.m_summary = [](int files, const std::vector<int>&) { return Format(L"成功执行的文件有%d个", files); };
  return RunEdit(plan);
}

// ------------------------------------------------------------ 运行指定命令

BOOL CRunCommandRecord::CheckOk() {
  m_params.m_strCommand.Trim();
  return m_params.m_strCommand.IsEmpty() ? FALSE : TRUE;
}

CAutoCADComRuncmd::CAutoCADComRuncmd() {
  SetProfileName(L"KVT_YXZDML");
  ReadParams(m_params);
}

BOOL CAutoCADComRuncmd::EditParams() {
  CRunCommandRecord dialog(m_params);
  if (EditWindow(dialog) != IDOK) return FALSE;
  m_params = dialog.m_params;
  return TRUE;
}

BOOL CAutoCADComRuncmd::RunBatch() {
  if (!EditParams() || !WriteParams(m_params)) return FALSE;
  const bool save = m_params.m_nSaveFile != 0;
  CEditRunPlan plan(L"运行指定命令", L"批量运行命令", L"kvt_yxzdml ");
  // Without saving nothing is written, so the list may hold any drawing.
  plan.m_bSaves = save;
  plan.m_readBack = [save](CKWTComCmdBase&) {
    return Outcome(save ? L"运行效果未知" : L"运行效果未知（未保存）", TRUE, {});
  };
  plan.m_summary = [](int, const std::vector<int>&) { return CString(L"批量运行结果未知"); };
  return RunEdit(plan);
}
