#include "mainplot/autocadcomplot.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "afx/crt.h"
#include "afx/filename.h"
#include "mainplot/plotdialogs.h"
#include "maincore/systemvariable.h"
#include "mainui/uiseams.h"
#include "settings/commandcontrol.h"
#include "settings/multthreadregedit.h"

namespace {

// The margin the plug-in added around each frame window: 2/380 of its width.
constexpr double kWindowShrink = 190.0 / 191.0;

const wchar_t kStopped[] = L"已停止";
const wchar_t kNoPageSetup[] = L"请选择读入页面设置的文件及页面设置名称，通过读入按钮操作";
const wchar_t kNoPageSetupCaption[] = L"没有选择页面设置文件";
const wchar_t kLayerNotifyText[] =
    L"图层协调会导致批量打印中断或卡住，建议关闭图层协调，操作方法如下：\n\n\n\n"
    L"第1步：点击批量处理系统工具栏“设置与注册→控制参数”；\n第2步：在弹出界面上切换到“平台”页；\n"
    L"第3步：关闭批量打印中的图层协调通知。";

BatPlotSheetEditor& SheetEditor() {
  static BatPlotSheetEditor editor;
  return editor;
}

// A name with a line break or another control character would type further
// commands into the editor's command line.
bool HasControlCharacter(const CString& text) {
  for (wchar_t c : text.ToStdWstring()) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// What identifies one version of a file: written anew, it differs.
struct FileStamp {
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  static FileStamp Of(const CString& path) {
    FileStamp stamp;
    struct stat st {};
    if (stat(afx::FileNameToBytes(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      stamp.exists = true;
      stamp.inode = st.st_ino;
      stamp.size = st.st_size;
      stamp.modified = st.st_mtim;
    }
    return stamp;
  }
  bool SameAs(const FileStamp& o) const {
    return exists == o.exists && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

VARIANT PointVariant(double x, double y) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_R8;
  v.parray = SafeArrayCreateVector(VT_R8, 0, 2);
  for (LONG i = 0; i < 2; ++i) {
    double d = i == 0 ? x : y;
    SafeArrayPutElement(v.parray, &i, &d);
  }
  return v;
}

double Number(const CString& text) { return _wtof(text.wc_str()); }

}  // namespace

BatPlotSheetEditor SetBatPlotSheetEditor(BatPlotSheetEditor editor) {
  BatPlotSheetEditor previous = std::move(SheetEditor());
  SheetEditor() = std::move(editor);
  return previous;
}

int EditBatPlotSheet(CBatPlotSheet& sheet) { return SheetEditor() ? SheetEditor()(sheet) : IDOK; }

// What one run keeps from drawing to drawing.
struct CAutoCADComPlot::CRun {
  CProgressExDlg progress;
  CString archive;
  int frameAutoFit = 0;
  int frameFitByHeight = 0;
  double standardWidth = 420;
  double standardHeight = 297;
  int filesPlotted = 0;
  int pagesPlotted = 0;
  BOOL asked = FALSE;     // the continue question of the run is behind us
  int fileDia = -1;       // FILEDIA before the run; -1 while not read
};

CAutoCADComPlot::CAutoCADComPlot() {
  SetProfileName(kBatPlotProfile);
  m_params.Read(*this);
}

CAutoCADComPlot::~CAutoCADComPlot() = default;

void CAutoCADComPlot::Sleep(int ms) const {
  if (m_sleep) {
    m_sleep(ms);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

BOOL CAutoCADComPlot::EditParams() {
  if (CCommandControl().GetLayerNotify1() == 0) {
    CShowInfoDlg notice;
    notice.m_strCommandKey = L"Plot";
    notice.m_strText = kLayerNotifyText;
    if (notice.GetShowState() == 0) notice.DoModal();
  }
  CStringArray devices;
  GetPlotDeviceNames(devices);
  if (devices.GetSize() == 0) {
    qorui::MessageBox(L"系统未能正确检测到打印机，请稍后重新！", L"未能检测打印机", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  CBatPlotSheet sheet;
  sheet.m_params = m_params;
  sheet.m_pLists = this;
  sheet.m_strCaption = CString(L"批量打印文件") + GetVersionText();
  if (EditBatPlotSheet(sheet) != IDOK) return FALSE;
  m_params = sheet.m_params;
  m_params.m_nPageIndex = 0;
  m_params.Write(*this);
  return TRUE;
}

BOOL CAutoCADComPlot::ReadPlotLayouts(LayoutInfoArray& layouts, const CString& path, CString* reason) {
  layouts.RemoveAll();
  return ReadOldPlotFile(path, layouts, reason);
}

BOOL CAutoCADComPlot::CheckPageSetupFile() {
  const CString& file = m_params.m_strFileName;
  BOOL found = !file.IsEmpty() && afx::IsFile(file);
  if (found && m_params.m_strPageName != kDefaultPageSetup) {
    CStringArray names;
    found = GetPageSetupNames(file, names) && !m_params.m_strPageName.IsEmpty();
    BOOL named = FALSE;
    for (int i = 0; found && i < names.GetSize(); ++i) named = named || names[i] == m_params.m_strPageName;
    found = found && named;
  }
  if (!found) qorui::MessageBox(kNoPageSetup, kNoPageSetupCaption, MB_OK | MB_ICONINFORMATION);
  return found;
}

BOOL CAutoCADComPlot::RunBatch() {
  if (!EditParams()) return FALSE;
  CRun run;
  const CCommandControl control;
  run.frameAutoFit = control.GetFrameAutoFit();
  run.frameFitByHeight = control.GetFrameFitByHeight();
  run.standardWidth = control.GetStandardWidthValue();
  run.standardHeight = control.GetStandardHeightValue();
  run.archive = GetPlotExchangePath(kPlotFramesFile);
  if (run.archive.IsEmpty()) return FALSE;
  if (m_params.m_nToFile != 0 && m_params.m_nIndexType == 0 && !EnsureFolder(m_params.m_strFilePath)) {
    qorui::MessageBox(L"无法创建目标目录，请检查plt文件输出目录是否正确！", L"无法创建目录", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (m_pFileList == nullptr || m_pFileList->GetSize() == 0) return FALSE;
  if (m_params.m_nPageType == kPageFromFile && !CheckPageSetupFile()) return FALSE;
  if (!StartCommand(FALSE, L"打印图形文件")) return FALSE;
  SendFileState(0, kFileStateReset);
  CBatPlotParams::WritePageIndex(*this, 0);
  run.progress.Create();
  run.progress.SetWindowText(CString(L"批量打印文件") + GetVersionText());
  run.progress.SetFileRange(m_pFileList->GetSize());

  BOOL editorLost = FALSE;
  for (int i = 0; i < m_pFileList->GetSize(); ++i) {
    const End end = PlotDrawing(run, i, (*m_pFileList)[i].GetFullPath());
    if (end == End::kEditorLost) editorLost = TRUE;
    if (end != End::kNext) break;
  }
  m_strSummary.Format(L"执行打印的文件有%d个，共%d页", run.filesPlotted, run.pagesPlotted);
  if (editorLost) m_strSummary += CString(L"；") + kEditorLost;
  EndCommand(m_strSummary);
  run.progress.DestroyWindow();
  return TRUE;
}

BOOL CAutoCADComPlot::StopRequested(CRun& run) { return run.progress.CheckCancel(); }

void CAutoCADComPlot::SetFileDia(CRun& run, COleDispatchDriver& document, BOOL plotting) {
  if (m_params.m_nToFile == 0) return;
  if (plotting) {
    if (run.fileDia < 0) {
      COleVariant value;
      document.InvokeHelper(acad::kDocGetVariable, DISPATCH_METHOD, VT_VARIANT, static_cast<VARIANT*>(&value), VTS_BSTR,
                            L"FILEDIA");
      value.ChangeType(VT_I4);
      run.fileDia = value.lVal;
    }
    document.InvokeHelper(acad::kDocSetVariable, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT, L"FILEDIA",
                          COleVariant(0L));
  } else if (run.fileDia >= 0) {
    document.InvokeHelper(acad::kDocSetVariable, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT, L"FILEDIA",
                          COleVariant(static_cast<long>(run.fileDia)));
  }
}

CAutoCADComPlot::End CAutoCADComPlot::PlotDrawing(CRun& run, int index, const CString& path) {
  if (m_params.m_nIndexType == 1) CBatPlotParams::WritePageIndex(*this, 0);
  if (!BeginFile(index, path)) return End::kNext;
  run.progress.PumpMessages();
  run.progress.SetFilePos(index);
  run.progress.SetFilePath(path);
  run.progress.SetOperation(L"预处理...", -1);
  run.progress.SetPageRange(1);
  run.progress.SetPagePos(0);
  if (StopRequested(run)) return End::kStop;
  SendFileState(index, kFileStateWorking);
  auto fail = [&](const CString& result) {
    SendFileState(index, kFileStateFailed);
    SendFileResult(index, result);
    EndFile(1, result);
  };
  if (!afx::IsFile(path)) {
    fail(L"找不到文件");
    return End::kNext;
  }

  COleDispatchDriver document;
  bool open = false;
  // Pages written so far: they are there whatever ends the drawing.
  int pages = 0;
  try {
    if (!OpenDrawing(path, 0, &document)) {
      fail(L"打不开文件");
      return End::kNext;
    }
    open = true;
    // A stop closes the drawing unsaved, FILEDIA as it was.
    auto stop = [&] {
      SetFileDia(run, document, FALSE);
      CloseDrawing(document, FALSE, path);
      open = false;
      fail(kStopped);
      return End::kStop;
    };
    if (StopRequested(run)) return stop();
    SetFileDia(run, document, TRUE);
    LayoutInfoArray layouts;
    CString failure;
    if (ListPages(run, document, layouts, failure) == End::kStop) return stop();
    int failed = 0;
    if (failure.IsEmpty()) {
      int total = 0;
      for (int k = 0; k < layouts.GetSize(); ++k) {
        total += layouts[k].aPages.GetSize();
        if (StopRequested(run)) return stop();
      }
      run.progress.SetOperation(L"打印中...", total);
      run.progress.SetPageRange(total);
      if (StopRequested(run)) return stop();
      if (PlotLayouts(run, document, layouts, pages, failed) == End::kStop) {
        run.pagesPlotted += pages;
        return stop();
      }
    }
    CString result = failure;
    if (result.IsEmpty()) {
      result.Format(L"共%d页", pages);
      if (failed > 0) result += CString(wxString::Format(L"，%d页失败", failed));
    }
    const BOOL done = failure.IsEmpty() && pages > 0 && failed == 0;
    SendFileState(index, done ? kFileStateDone : kFileStateFailed);
    SendFileResult(index, result);
    SetFileDia(run, document, FALSE);
    RunPostCommands(document);
    CloseDrawing(document, FALSE, path);
    open = false;
    CMultThreadRegedit::SetFileIndex(index);
    if (pages > 0) {
      ++run.filesPlotted;
      run.pagesPlotted += pages;
    }
    EndFile(1, result);
    return End::kNext;
  } catch (const std::exception& error) {
    CString result;
    result.Format(L"调用AutoCAD失败：%s", DescribeAutomationError(error));
    const BOOL alive = IsApplicationAlive();
    if (alive && open) {
      try {
        SetFileDia(run, document, FALSE);
        CloseDrawing(document, FALSE, path);
      } catch (const std::exception&) {
        // The drawing stays open in the editor; the run goes on.
      }
    }
    fail(result);
    if (pages > 0) {
      ++run.filesPlotted;
      run.pagesPlotted += pages;
    }
    return alive ? End::kNext : End::kEditorLost;
  }
}

CAutoCADComPlot::End CAutoCADComPlot::ListPages(CRun& run, COleDispatchDriver& document, LayoutInfoArray& layouts,
                                                CString& result) {
  // A list left by an earlier drawing must never be plotted again.
  std::remove(afx::FileNameToBytes(run.archive).c_str());
  SetCommandWorking();
  RunPreCommands(document);
  SendCommand(document, L"kvt_dytxwj ");
  for (int checks = 0; GetCommandWorking() != 0; ++checks) {
    if (checks == kWaitChecks) {
      result.Format(L"插件在%d秒内没有完成，没有打印", kWaitChecks);
      return End::kNext;
    }
    if (StopRequested(run)) return End::kStop;
    Sleep(1000);
  }
  if (StopRequested(run)) return End::kStop;
  CString reason;
  if (!afx::IsFile(run.archive)) {
    result = L"插件没有列出打印页面，没有打印";
  } else if (!ReadPlotLayouts(layouts, run.archive, &reason)) {
    result.Format(L"打印页面列表不完整，没有打印（%s）", reason);
  }
  return End::kNext;
}

CAutoCADComPlot::End CAutoCADComPlot::PlotLayouts(CRun& run, COleDispatchDriver& document,
                                                  const LayoutInfoArray& layouts, int& pages, int& failed) {
  LPDISPATCH collectionDispatch = nullptr;
  document.InvokeHelper(acad::kDocLayouts, DISPATCH_PROPERTYGET, VT_DISPATCH, &collectionDispatch, VTS_NONE);
  COleDispatchDriver collection(collectionDispatch);
  LONG count = 0;
  collection.InvokeHelper(acad::kCollectionCount, DISPATCH_PROPERTYGET, VT_I4, &count, VTS_NONE);
  const bool byFrames = m_params.m_nPlotArea == kBatPlotAreaWindow;
  int drawingPages = 0;
  for (LONG j = 0; j < count; ++j) {
    if (StopRequested(run)) return End::kStop;
    LPDISPATCH layoutDispatch = nullptr;
    collection.InvokeHelper(acad::kCollectionItem, DISPATCH_METHOD, VT_DISPATCH, &layoutDispatch, VTS_VARIANT,
                            COleVariant(static_cast<long>(j)));
    COleDispatchDriver layout(layoutDispatch);
    LONG tabOrder = -1;
    layout.InvokeHelper(acad::kLayoutTabOrder, DISPATCH_PROPERTYGET, VT_I4, &tabOrder, VTS_NONE);
    const LayoutInfo* record = nullptr;
    for (int k = 0; record == nullptr && k < layouts.GetSize(); ++k) {
      if (layouts[k].nLayout == tabOrder) record = &layouts[k];
    }
    if (record == nullptr || record->aPages.GetSize() == 0) continue;
    document.InvokeHelper(acad::kDocActiveLayout, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_DISPATCH,
                          layout.m_lpDispatch);
    LPDISPATCH plotDispatch = nullptr;
    document.InvokeHelper(acad::kDocPlot, DISPATCH_PROPERTYGET, VT_DISPATCH, &plotDispatch, VTS_NONE);
    COleDispatchDriver plot(plotDispatch);
    plot.SetProperty(acad::kPlotQuietErrorMode, VT_BOOL, TRUE);

    const int plotsOfLayout = byFrames ? record->aPages.GetSize() : 1;
    for (int k = 0; k < plotsOfLayout; ++k) {
      const PageInfo& page = record->aPages[k];
      if (StopRequested(run)) return End::kStop;
      if (byFrames) {
        VARIANT lower = PointVariant(page.x1, page.y1);
        VARIANT upper = PointVariant(page.x2, page.y2);
        layout.InvokeHelper(acad::kLayoutSetWindowToPlot, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_VARIANT VTS_VARIANT,
                            &lower, &upper);
        VariantClear(&lower);
        VariantClear(&upper);
      }
      layout.SetProperty(acad::kLayoutCenterPlot, VT_BOOL, m_params.m_nPCenter != 0 ? TRUE : FALSE);
      if (m_params.ScalesToFit()) {
        layout.SetProperty(acad::kLayoutUseStandardScale, VT_BOOL, TRUE);
        layout.SetProperty(acad::kLayoutStandardScale, VT_I4, 0L);
      } else if (byFrames && m_params.m_nFrameSize == 0 && run.frameAutoFit != 0) {
        const double s = run.frameFitByHeight != 0
                             ? std::abs(page.y1 - page.y2) * kWindowShrink / run.standardHeight
                             : std::abs(page.x1 - page.x2) * kWindowShrink / run.standardWidth;
        layout.InvokeHelper(acad::kLayoutSetCustomScale, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_R8 VTS_R8,
                            Number(m_params.m_strMM), Number(m_params.m_strPicUnit) * s);
      }
      if (PlotPage(document, page)) {
        ++pages;
      } else {
        ++failed;
      }
      if (!AfterPage(run, drawingPages)) return End::kStop;
    }
  }
  return End::kNext;
}

BOOL CAutoCADComPlot::PlotPage(COleDispatchDriver& document, const PageInfo& page) {
  if (m_params.m_nToFile == 0) {
    SendCommand(document, L"-plot\nN\n\n\n\nN\nN\nY\n");
    return TRUE;
  }
  if (HasControlCharacter(page.strFile) || page.strFile.IsEmpty()) return FALSE;
  const FileStamp before = FileStamp::Of(page.strFile);
  CString line;
  line.Format(L"-plot\nN\n\n\n\nY\n%s\nN\nY\n", page.strFile);
  SendCommand(document, line);
  const FileStamp after = FileStamp::Of(page.strFile);
  return after.exists && !after.SameAs(before);
}

BOOL CAutoCADComPlot::AfterPage(CRun& run, int& drawingPages) {
  if (!run.asked) {
    run.asked = TRUE;
    if (CSystemVariable().GetShowPlotWaitUI() != 0) {
      CContinuePlotDlg question;
      if (question.DoModal() != IDOK) return FALSE;
    }
  }
  ++drawingPages;
  run.progress.SetPagePos(drawingPages);
  return TRUE;
}
