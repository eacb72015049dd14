// The runs of the five commands on RunBatchFiles: what each hands the
// plug-in before a drawing, the line it sends, what it reads back and the
// row, result and totals it makes of it.
#include "mainframes/framecommands.h"

#include "afx/crt.h"
#include "mainui/uiseams.h"

namespace {

// How a frame-information command runs: its title, its plug-in command
// and counting command, how many texts one frame takes, and whether the
// plug-in's results say when it did not run or failed.
struct CInfoRunPlan {
  const wchar_t* title;
  const wchar_t* command;
  const wchar_t* countCommand;
  int textsPerFrame = 1;
  // ErrorCode and ErrorInfo are read: an error fails the drawing, which is
  // closed unsaved, and ends the run after it (closeOnError: unsaved).
  bool readsErrors = false;
  bool closesUnsavedOnError = false;
  // DoCount and ErrorCode are -1 before the command line: -1 after it
  // means the plug-in's command did not run.
  bool detectsNotRun = false;
};

// The running totals of a frame-information run.
struct CInfoRun {
  int frameBefore = 1;
  int group = 0;
  int groupFrames = 0;
  int pages = 0, doCount = 0;
  bool counts = false;
  int drawings = 0, totalPages = 0, items = 0;
};

// The frame-information loop: the running numbers and file groups before
// each drawing, the line, the results, the row and the totals.
BOOL RunFrameInfoBatch(CAutoCADComBase& cmd, const CInfoRunPlan& plan) {
  if (!cmd.m_pFileList || cmd.m_pFileList->GetSize() == 0) return FALSE;
  const CString command = plan.command;
  const CString countCommand = plan.countCommand;
  const int n = cmd.m_pFileList->GetSize();
  const int notRun = plan.detectsNotRun ? -1 : 0;

  CInfoRun run;
  CBatchRunSettings settings;
  settings.m_strTitle = plan.title;
  settings.m_strProgressCaption = L"处理图框信息";
  settings.m_bSavesDrawings = TRUE;
  settings.m_beforeFile = [&](int i, const CString&) {
    if (i == 0) {
      cmd.SaveIValue(L"FileCount", n);
      cmd.SaveIValue(L"FrameIndex", 1);
      // The running layout number starts with the run, as the frames do.
      cmd.SaveIValue(L"LayoutIndex", 1);
    }
    cmd.SaveIValue(L"FileIndex", i + 1);
    cmd.ReadIValue(L"FrameIndex", run.frameBefore, 1);
    run.group = cmd.FindFileGroup(i);
    run.groupFrames = 0;
    if (run.group > 0) {
      int layouts = 0;
      run.groupFrames = cmd.CountGroupFrames(i, run.group, countCommand, layouts);
      cmd.SaveIValue(L"ClassPageCount", run.groupFrames);
      cmd.SaveIValue(L"ClassLayoutCount", layouts);
    } else if (run.group == 0) {
      cmd.SaveIValue(L"ClassPageCount", 0);
      cmd.SaveIValue(L"ClassLayoutCount", 0);
    }
    if (run.group >= 0) {
      cmd.SaveIValue(L"ClassPageIndex", 1);
      cmd.SaveIValue(L"ClassLayoutIndex", 1);
    }
  };
  settings.m_makeSummary = [&run](const CBatchRunTally&) {
    CString text;
    text.Format(L"执行图框处理文件有%d个，共%d页幅图，处理%d页", run.drawings, run.totalPages, run.items);
    return text;
  };
  settings.m_afterClose = [&run](CBatchDrawing&) {
    if (!run.counts) return;
    ++run.drawings;
    run.totalPages += run.pages;
    run.items += run.doCount;
  };
  return cmd.RunBatchFiles(settings, [&](CBatchDrawing& d) {
    run.counts = false;
    // What the plug-in writes back is reset first, so that a command that
    // did not run leaves nothing of the drawing before behind.
    cmd.SaveIValue(L"DoCount", notRun);
    if (plan.readsErrors) {
      cmd.SaveIValue(L"ErrorCode", notRun);
      cmd.SaveSValue(L"ErrorInfo", CString());
    }
    CAutoCADComBase::SendCommand(*d.m_pDocument, command + L" ");
    const BOOL readOnly = CAutoCADComBase::IsDocumentReadOnly(*d.m_pDocument);
    d.m_bSave = !readOnly;
    int error = 0;
    if (plan.readsErrors) cmd.ReadIValue(L"ErrorCode", error, 0);
    cmd.ReadIValue(L"DoCount", run.doCount, 0);
    if (plan.detectsNotRun && (error == -1 || run.doCount == -1)) {
      d.m_strResult = kCommandNotRun;
      d.m_bSucceeded = FALSE;
      d.m_bSave = FALSE;
      return;
    }
    if (error != 0) {
      cmd.ReadSValue(L"ErrorInfo", d.m_strResult, CString());
      d.m_bSucceeded = FALSE;
      d.m_bEndRun = TRUE;
      if (plan.closesUnsavedOnError) d.m_bSave = FALSE;
      return;
    }
    if (CAutoCADComBase::TestReadOnly(d)) return;
    int after = 1;
    cmd.ReadIValue(L"FrameIndex", after, 1);
    run.pages = after - run.frameBefore;
    if (run.group > 0) {
      d.m_strResult.Format(L"共%d页，处理%d个（文件组共%d页）", run.pages, run.doCount, run.groupFrames);
    } else {
      d.m_strResult.Format(L"共%d页，处理%d个", run.pages, run.doCount);
    }
    d.m_bSucceeded = run.pages > 0 && run.pages * plan.textsPerFrame == run.doCount;
    run.counts = run.pages != 0;
  });
}

// The list modes: a run with no ticked item does not start.
BOOL HasCheckedItem(int checked) {
  if (checked > 0) return TRUE;
  qorui::MessageBox(kNoCheckedItem, L"没有信息", MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

// The list modes' sheet: the frame selection page and the list page over
// a copy, written on OK.
template <typename Params>
BOOL EditItemListSheet(CAutoCADComBase& cmd, Params& params, CFrameSheet& sheet, Params*& slot) {
  Params copy = params;
  slot = &copy;
  sheet.m_checkOnOk = [&copy] { return CheckFrameSelectionPage(copy); };
  if (GetFrameCmdUi().EditSheet(sheet) != IDOK) return FALSE;
  params = copy;
  params.Write(cmd);
  return TRUE;
}

}  // namespace

BOOL SendCommandForResults(CAutoCADComBase& cmd, CBatchDrawing& d, const CString& line,
                           std::initializer_list<CPlugInResult> results) {
  for (const CPlugInResult& r : results) cmd.SaveIValue(r.name, -1);
  CAutoCADComBase::SendCommand(*d.m_pDocument, line);
  bool ran = true;
  for (const CPlugInResult& r : results) {
    cmd.ReadIValue(r.name, *r.value, 0);
    ran = ran && *r.value != -1;
  }
  if (ran) return TRUE;
  for (const CPlugInResult& r : results) *r.value = 0;
  d.m_bSucceeded = FALSE;
  d.m_bSave = FALSE;
  d.m_strResult = kCommandNotRun;
  return FALSE;
}

// ------------------------------------------------------------ symbol, formula

CAutoCADComFrame::CAutoCADComFrame() : CAutoCADComFrame(false) {}

CAutoCADComFrame::CAutoCADComFrame(bool formula) {
  SetProfileName(formula ? L"KVT_CJTFXX" : L"KVT_CLTFXX");
  m_params.m_bFormula = formula;
  m_params.Read(*this);
}

CAutoCADComExtendFrame::CAutoCADComExtendFrame() : CAutoCADComFrame(true) {}

BOOL CAutoCADComFrame::EditParams() {
  const bool formula = m_params.m_bFormula;
  for (;;) {
    CFrameInfoParams copy = m_params;
    CFrameSheet sheet;
    sheet.m_strCaption = CString(formula ? L"批量处理信息-公式" : L"批量处理信息-符号") + GetVersionText();
    sheet.m_nParamSetId = formula ? 1006 : 1005;
    sheet.m_nParamSetVersion = 2;
    sheet.m_pInfo = &copy;
    sheet.m_checkOnOk = [&copy] { return CheckFrameSelectionPage(copy); };
    if (GetFrameCmdUi().EditSheet(sheet) != IDOK) return FALSE;
    m_params = copy;
    m_params.Write(*this);

    CFrameInfoPreview preview;
    preview.m_strCaption = CString(L"图幅信息位置预览") + GetVersionText();
    if (m_params.m_nFrameSize) {
      preview.m_dFrameWidth = _wtof(m_params.m_strTKWidth.wc_str());
      preview.m_dFrameHeight = _wtof(m_params.m_strTKHeigh.wc_str());
    }
    const CFrameTextParams& t = m_params.m_text;
    CFrameInfoItem item;
    item.m_strLabel = formula ? L"公式" : L"符号";
    item.m_dStartX = _wtof(t.m_strXS.wc_str());
    item.m_dStartY = _wtof(t.m_strYS.wc_str());
    item.m_dEndX = _wtof(t.m_strXE.wc_str());
    item.m_dEndY = _wtof(t.m_strYE.wc_str());
    item.m_nCorner = t.m_nOrginPoint;
    item.m_dRotation = _wtof(t.m_strRoat.wc_str());
    preview.m_aItems.Add(item);
    if (GetFrameCmdUi().ShowPreview(preview) == IDOK) return TRUE;
    // Cancel in the preview: the sheet again, with the values just written.
  }
}

BOOL CAutoCADComFrame::RunBatch() {
  if (!EditParams()) return FALSE;
  if (!ConfirmTextPosition(m_params.m_text)) return FALSE;
  const bool formula = m_params.m_bFormula;
  CInfoRunPlan plan{formula ? L"处理图幅信息-公式" : L"处理图幅信息-符号", formula ? L"KVT_CJTFXX" : L"KVT_CLTFXX",
                    formula ? L"KVT_CJTFXC" : L"KVT_CLTFXC"};
  plan.readsErrors = formula;
  return RunFrameInfoBatch(*this, plan);
}

// ------------------------------------------------------------ combination, attribute

CAutoCADComMultFrame::CAutoCADComMultFrame() {
  SetProfileName(L"KVT_DGTFXX");
  m_params.Read(*this);
}

BOOL CAutoCADComMultFrame::EditParams() {
  CFrameSheet sheet;
  sheet.m_strCaption = CString(L"批量处理信息-多个") + GetVersionText();
  sheet.m_nParamSetId = 1015;
  sheet.m_nParamSetVersion = 2;
  return EditItemListSheet(*this, m_params, sheet, sheet.m_pMult);
}

BOOL CAutoCADComMultFrame::RunBatch() {
  if (!EditParams()) return FALSE;
  const int checked = m_params.CheckedCount();
  if (!HasCheckedItem(checked)) return FALSE;
  // Every item asks, ticked or not: its settings are kept for later runs.
  for (int i = 0; i < m_params.m_aItems.GetSize(); ++i)
    if (!ConfirmTextPosition(m_params.m_aItems[i].m_text)) return FALSE;
  CInfoRunPlan plan{L"处理图幅信息-多个", L"KVT_DGTFXX", L"KVT_DGTFXC", checked, true, true, true};
  return RunFrameInfoBatch(*this, plan);
}

CAutoCADComAttrFrame::CAutoCADComAttrFrame() {
  SetProfileName(L"KVT_SXTFXX");
  m_params.Read(*this);
}

BOOL CAutoCADComAttrFrame::EditParams() {
  CFrameSheet sheet;
  sheet.m_strCaption = CString(L"批量处理信息-属性") + GetVersionText();
  sheet.m_nParamSetId = 1017;
  sheet.m_nParamSetVersion = 1;
  sheet.m_nBlockOnly = 1;
  return EditItemListSheet(*this, m_params, sheet, sheet.m_pAttr);
}

BOOL CAutoCADComAttrFrame::RunBatch() {
  if (!EditParams()) return FALSE;
  const int checked = m_params.CheckedCount();
  if (!HasCheckedItem(checked)) return FALSE;
  CInfoRunPlan plan{L"处理图幅信息-属性", L"KVT_SXTFXX", L"KVT_SXTFXC", checked, true, true, true};
  return RunFrameInfoBatch(*this, plan);
}

// ------------------------------------------------------------ export, split

CAutoCADComExport::CAutoCADComExport() : CAutoCADComExport(true) {}

CAutoCADComExport::CAutoCADComExport(bool exportFiles) {
  SetProfileName(exportFiles ? L"KVT_SCTXWJ" : L"KVT_CFTXWJ");
  m_params.m_bExport = exportFiles;
  m_params.Read(*this);
}

CAutoCADComSplit::CAutoCADComSplit() : CAutoCADComExport(false) {}

BOOL CAutoCADComExport::EditParams() {
  CFrameFileParams copy = m_params;
  CFrameSheet sheet;
  sheet.m_strCaption = CString(m_params.m_bExport ? L"批量输出文件" : L"批量拆分文件") + GetVersionText();
  sheet.m_nParamSetId = m_params.m_bExport ? 1004 : 1003;
  sheet.m_pFile = &copy;
  // The naming check runs whether or not its page was opened: a title
  // without "*" would make every file overwrite the one before.
  sheet.m_checkOnOk = [&copy] { return CheckFrameSelectionPage(copy) && CheckNamingPage(copy); };
  if (GetFrameCmdUi().EditSheet(sheet) != IDOK) return FALSE;
  m_params = copy;
  m_params.Write(*this);
  SaveIValue(L"PageIndex", 0);
  return TRUE;
}

BOOL CAutoCADComExport::RunBatch() {
  if (!EditParams()) return FALSE;
  const bool exportFiles = m_params.m_bExport;
  if (m_params.m_nIndexType == 0 && !EnsureFolder(m_params.m_strFilePath)) {
    CString text;
    text.Format(exportFiles ? L"输出文件目录无法创建：%s" : L"拆分文件目录无法创建：%s", m_params.m_strFilePath);
    qorui::MessageBox(text, L"文件路径错误", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (!m_pFileList || m_pFileList->GetSize() == 0) return FALSE;
  const CString command = exportFiles ? L"KVT_SCTXWJ" : L"KVT_CFTXWJ";
  const bool perDrawing = m_params.m_nIndexType == 1;
  int previous = 0, pages = 0, drawings = 0, totalPages = 0;
  CBatchRunSettings settings;
  settings.m_strTitle = exportFiles ? L"输出图形文件" : L"拆分图形文件";
  settings.m_strProgressCaption = CString(exportFiles ? L"批量输出文件" : L"批量拆分文件") + GetVersionText();
  settings.m_bSavesDrawings = FALSE;
  settings.m_beforeFile = [&](int i, const CString&) {
    if (i == 0 || perDrawing) SaveIValue(L"PageIndex", 0);
  };
  settings.m_afterClose = [&](CBatchDrawing&) {
    if (pages == 0) return;
    ++drawings;
    totalPages += pages;
  };
  settings.m_makeSummary = [&](const CBatchRunTally&) {
    CString text;
    text.Format(exportFiles ? L"执行输出操作的文件有%d个，共%d页" : L"执行拆分文件有%d个，共%d页", drawings,
                totalPages);
    return text;
  };
  return RunBatchFiles(settings, [&](CBatchDrawing& d) {
    SendCommand(*d.m_pDocument, command + L" ");
    int index = 0;
    ReadIValue(L"PageIndex", index, 0);
    pages = perDrawing ? index : index - previous;
    previous = index;
    d.m_strResult.Format(L"共%d页", pages);
    d.m_bSucceeded = pages > 0;
    d.m_bSave = FALSE;
  });
}

// ------------------------------------------------------------ signatures

CAutoCADComMark::CAutoCADComMark() {
  SetProfileName(L"KVT_PLCLQM");
  m_params.Read(*this);
}

BOOL CAutoCADComMark::EditParams() {
  CMarkParams copy = m_params;
  CFrameSheet sheet;
  sheet.m_strCaption = CString(L"批量处理签名") + GetVersionText();
  sheet.m_nParamSetId = 1007;
  sheet.m_pMark = &copy;
  sheet.m_checkOnOk = [&copy] { return CheckFrameSelectionPage(copy) && CheckMarkLayer(copy); };
  if (GetFrameCmdUi().EditSheet(sheet) != IDOK) return FALSE;
  m_params = copy;
  m_params.Write(*this);
  return TRUE;
}

BOOL CAutoCADComMark::RunBatch() {
  if (!EditParams()) return FALSE;
  int drawings = 0, pages = 0;
  int frames = 0;
  CBatchRunSettings settings;
  settings.m_strTitle = L"批量处理签名";
  settings.m_bSavesDrawings = TRUE;
  settings.m_afterClose = [&](CBatchDrawing& d) {
    if (frames == 0 || !d.m_bSave) return;
    ++drawings;
    pages += frames;
  };
  settings.m_makeSummary = [&](const CBatchRunTally&) {
    CString text;
    text.Format(L"执行批量签名文件有%d个，共%d页幅图，处理%d页", drawings, pages, pages);
    return text;
  };
  return RunBatchFiles(settings, [&](CBatchDrawing& d) {
    frames = 0;
    d.m_bSave = FALSE;
    int error = 0, deletedRefs = 0, deletedBlocks = 0;
    if (!SendCommandForResults(*this, d, L"KVT_PLCLQM ",
                               {{L"MarkError", &error},
                                {L"FrameCount", &frames},
                                {L"DelRefCount", &deletedRefs},
                                {L"DelBlkCount", &deletedBlocks}}))
      return;
    if (error == 1) {
      frames = 0;
      d.m_bSucceeded = FALSE;
      d.m_strResult = kMarkFileError;
      d.m_bGivenUp = TRUE;
      return;
    }
    d.m_bSave = !IsDocumentReadOnly(*d.m_pDocument);
    if (TestReadOnly(d)) {
      frames = 0;
      return;
    }
    d.m_strResult.Format(L"签名%d页（删除引用%d个，删除块%d个）", frames, deletedRefs, deletedBlocks);
    d.m_bSucceeded = frames > 0;
  });
}

// ------------------------------------------------------------ sheet counting

CAutoCADComTotal::CAutoCADComTotal() {
  SetProfileName(L"KVT_TJTFGS");
  m_params.Read(*this);
}

BOOL CAutoCADComTotal::EditParams() {
  CFrameTotalParams copy = m_params;
  CFrameSheet sheet;
  sheet.m_strCaption = CString(L"统计图幅个数") + GetVersionText();
  sheet.m_nParamSetId = 1002;
  sheet.m_pTotal = &copy;
  sheet.m_checkOnOk = [&copy] { return CheckFrameSelectionPage(copy); };
  if (GetFrameCmdUi().EditSheet(sheet) != IDOK) return FALSE;
  m_params = copy;
  m_params.Write(*this);
  return TRUE;
}

BOOL CAutoCADComTotal::RunBatch() {
  if (!EditParams()) return FALSE;
  if (!m_pFileList || m_pFileList->GetSize() == 0) return FALSE;
  int total = 0;         // T: the running total of the groups and drawings ended
  int head = -1;         // H: the pending group's head
  int groupCount = 0;    // G
  int drawings = 0, pages = 0;
  int count = 0;
  // The pending group ends: its text to its head's row and after the
  // report's last line.
  auto endGroup = [&] {
    if (head < 0) return;
    const CString text = FormatSheetCount(m_params, groupCount, total);
    total += groupCount;
    SendFileResult(head, text);
    qorui::SendOutputReport(qorui::kReportExtra, text);
    head = -1;
  };
  int role = 0;  // FindFileGroup: -1 subordinate, 0 single, > 0 head
  CBatchRunSettings settings;
  settings.m_strTitle = L"统计图幅个数";
  settings.m_strProgressCaption = L"批量统计图幅";
  settings.m_bSavesDrawings = FALSE;
  settings.m_beforeFile = [&](int i, const CString&) {
    if (i == 0) SaveIValue(L"PageIndex", 0);
    role = FindFileGroup(i);
    if (role >= 0) {
      endGroup();
      head = role > 0 ? i : -1;
      groupCount = 0;
    }
  };
  settings.m_afterClose = [&](CBatchDrawing&) {
    if (count == 0) return;
    ++drawings;
    pages += count;
  };
  settings.m_afterLoop = endGroup;
  settings.m_makeSummary = [&](const CBatchRunTally&) {
    CString text;
    text.Format(L"执行统计文件有%d个，共%d页", drawings, pages);
    return text;
  };
  return RunBatchFiles(settings, [&](CBatchDrawing& d) {
    d.m_bSave = FALSE;
    if (!SendCommandForResults(*this, d, L"KVT_TJTFGS ", {{L"PageIndex", &count}})) return;
    if (role < 0) {
      groupCount += count;
      d.m_strResult.Format(L"***共%d页 计入主文件***", count);
    } else if (role > 0) {
      groupCount += count;
      // The group's text comes when the group ends; the report line shows
      // the head's own count meanwhile.
      d.m_strResult.Format(L"共%d页", count);
    } else {
      d.m_strResult = FormatSheetCount(m_params, count, total);
      total += count;
    }
    d.m_bSucceeded = count > 0;
  });
}
