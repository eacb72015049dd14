// The runs of the five commands on RunBatchFiles: what each hands the
// plug-in before a drawing, the line it sends, what it reads back and the
// row, result and totals it makes of it.
#include "mainframes/framecommands.h"

#include "afx/crt.h"
#include "mainui/uiseams.h"

namespace {

// The running totals of a frame-information run.
struct CInfoRun {
  int frameBefore = 1;
  int group = 0;
  int groupFrames = 0;
  int pages = 0, doCount = 0;
  bool counts = false;
  int drawings = 0, totalPages = 0, items = 0;
};

}  // namespace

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
  if (!m_pFileList || m_pFileList->GetSize() == 0) return FALSE;
  const bool formula = m_params.m_bFormula;
  const CString command = formula ? L"KVT_CJTFXX" : L"KVT_CLTFXX";
  const CString countCommand = formula ? L"KVT_CJTFXC" : L"KVT_CLTFXC";
  const int n = m_pFileList->GetSize();

  CInfoRun run;
  CBatchRunSettings settings;
  settings.m_strTitle = formula ? L"处理图幅信息-公式" : L"处理图幅信息-符号";
  settings.m_strProgressCaption = L"处理图框信息";
  settings.m_bSavesDrawings = TRUE;
  settings.m_beforeFile = [&](int i, const CString&) {
    if (i == 0) {
      SaveIValue(L"FileCount", n);
      SaveIValue(L"FrameIndex", 1);
      // The running layout number starts with the run, as the frames do.
      SaveIValue(L"LayoutIndex", 1);
    }
    SaveIValue(L"FileIndex", i + 1);
    ReadIValue(L"FrameIndex", run.frameBefore, 1);
    run.group = FindFileGroup(i);
    run.groupFrames = 0;
    if (run.group > 0) {
      int layouts = 0;
      run.groupFrames = CountGroupFrames(i, run.group, countCommand, layouts);
      SaveIValue(L"ClassPageCount", run.groupFrames);
      SaveIValue(L"ClassLayoutCount", layouts);
    } else if (run.group == 0) {
      SaveIValue(L"ClassPageCount", 0);
      SaveIValue(L"ClassLayoutCount", 0);
    }
    if (run.group >= 0) {
      SaveIValue(L"ClassPageIndex", 1);
      SaveIValue(L"ClassLayoutIndex", 1);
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
  return RunBatchFiles(settings, [&](CBatchDrawing& d) {
    run.counts = false;
    // What the plug-in writes back is reset first, so that a command that
    // did not run leaves nothing of the drawing before behind.
    SaveIValue(L"DoCount", 0);
    if (formula) {
      SaveIValue(L"ErrorCode", 0);
      SaveSValue(L"ErrorInfo", CString());
    }
    SendCommand(*d.m_pDocument, command + L" ");
    const BOOL readOnly = IsDocumentReadOnly(*d.m_pDocument);
    d.m_bSave = !readOnly;
    if (formula) {
      int error = 0;
      ReadIValue(L"ErrorCode", error, 0);
      if (error != 0) {
        ReadSValue(L"ErrorInfo", d.m_strResult, CString());
        d.m_bSucceeded = FALSE;
        d.m_bEndRun = TRUE;
        return;
      }
    }
    if (TestReadOnly(d)) return;
    int after = 1;
    ReadIValue(L"FrameIndex", after, 1);
    ReadIValue(L"DoCount", run.doCount, 0);
    run.pages = after - run.frameBefore;
    if (run.group > 0) {
      d.m_strResult.Format(L"共%d页，处理%d个（文件组共%d页）", run.pages, run.doCount, run.groupFrames);
    } else {
      d.m_strResult.Format(L"共%d页，处理%d个", run.pages, run.doCount);
    }
    d.m_bSucceeded = run.pages > 0 && run.pages == run.doCount;
    run.counts = run.pages != 0;
  });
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
    // -1 stays when the plug-in's command does not run.
    SaveIValue(L"PageIndex", -1);
    SendCommand(*d.m_pDocument, L"KVT_TJTFGS ");
    count = -1;
    ReadIValue(L"PageIndex", count, -1);
    d.m_bSave = FALSE;
    if (count < 0) {
      count = 0;
      d.m_bSucceeded = FALSE;
      d.m_strResult = kCommandNotRun;
      return;
    }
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
