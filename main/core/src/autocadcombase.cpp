#include "maincore/autocadcombase.h"

#include <sys/stat.h>

#include <filesystem>

#include "afx/filename.h"
#include "afx/folders.h"
#include "mainshell/progress.h"
#include "maincore/systemvariable.h"
#include "maincore/watchdog.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/commandcontrol.h"

namespace {



// Sets the run stage back to idle when a step leaves, also by an exception.
class CRunStageReset {
 public:
  CRunStageReset() = default;
  ~CRunStageReset() { g_nRunStage = 0; }
  CRunStageReset(const CRunStageReset&) = delete;
  CRunStageReset& operator=(const CRunStageReset&) = delete;
};

// The entry's command line of a pre- or post-command list; empty when the
// entry is empty or its type is 0. A script entry (type 2) that names an
// existing script file runs it with SCRIPT, its path quoted so that blanks
// in it stay part of the name; any other entry is sent as it stands.
CString CommandListEntry(const CCommandControl& control, bool pre, int n) {
  const int type = pre ? control.GetPCmdType(n) : control.GetLCmdType(n);
  if (type == 0) return CString();
  CString name = pre ? control.GetPCmdName(n) : control.GetLCmdName(n);
  name.Trim();
  if (type == 2 && name.Right(4).MakeUpper() == L".SCR" && name.Find(L'"') < 0) {
    CString path = name;
    path.Replace(L"\\", L"/");
    if (afx::IsFile(path)) return L"SCRIPT \"" + path + L"\"";
  }
  return name;
}

}  // namespace

BOOL IsDispatchAlive(const COleDispatchDriver& driver) {
  if (!driver.m_lpDispatch) return FALSE;
  UINT count = 0;
  if (FAILED(driver.m_lpDispatch->GetTypeInfoCount(&count))) return FALSE;
  return count != 0;
}

CString DescribeAutomationError(const std::exception& error) {
  CString text;
  if (const auto* d = dynamic_cast<const COleDispatchException*>(&error)) {
    text = d->m_strDescription;
  } else if (const auto* o = dynamic_cast<const COleException*>(&error)) {
    wchar_t buffer[512] = {0};
    if (o->GetErrorMessage(buffer, 512)) text = buffer;
  }
  if (text.IsEmpty()) text = CString(error.what());
  text.Trim();
  return text;
}

CAutoCADComBase::CAutoCADComBase() = default;
CAutoCADComBase::~CAutoCADComBase() { m_AutoCADDocs.ReleaseDispatch(); }

BOOL CAutoCADComBase::AttachApplication(COleDispatchDriver* application) {
  m_pAutoCADApp = application;
  m_AutoCADDocs.ReleaseDispatch();
  if (!application || !application->m_lpDispatch) return FALSE;
  try {
    LPDISPATCH documents = nullptr;
    application->InvokeHelper(acad::kAppDocuments, DISPATCH_PROPERTYGET, VT_DISPATCH, &documents, VTS_NONE);
    if (!documents) return FALSE;
    m_AutoCADDocs.AttachDispatch(documents);
    return TRUE;
  } catch (const std::exception&) {
    return FALSE;
  }
}

BOOL CAutoCADComBase::IsApplicationAlive() const { return m_pAutoCADApp && IsDispatchAlive(*m_pAutoCADApp); }

BOOL CAutoCADComBase::HasDxfFiles() const {
  if (!m_pFileList) return FALSE;
  for (const CDwgFileInfo& entry : *m_pFileList) {
    CString tail = entry.m_strName.Right(4);
    if (tail.MakeUpper() == L".DXF") return TRUE;
  }
  return FALSE;
}

namespace {
// The test switch; tests run on one thread.
bool g_bDxfTestSwitch = false;
}  // namespace

CAutoCADComBase::CScopedDxfTestSwitch::CScopedDxfTestSwitch() : m_bPrevious(g_bDxfTestSwitch) {
  g_bDxfTestSwitch = true;
}
CAutoCADComBase::CScopedDxfTestSwitch::~CScopedDxfTestSwitch() { g_bDxfTestSwitch = m_bPrevious; }

BOOL CAutoCADComBase::StartCommand(BOOL savesDrawings, const CString& title) {
  if (savesDrawings && !g_bDxfTestSwitch && HasDxfFiles()) {
    CString text;
    text.Format(
        L"%s 不支持DXF文件，请先清除列表中的DXF文件然后再执行！\n\n"
        L"提示：因为DXF文件格式和CAD版本相关性密切，只允许在不需要保存文档的批量处理命令中执行",
        title);
    qorui::MessageBox(text, L"格式不支持", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (CSystemVariable().GetClearOutput()) qorui::SendOutputReport(qorui::kReportClear, CString());
  CString line;
  line.Format(L"执行命令：%s，启动时间：%s", title, GetReportTime());
  qorui::SendOutputReport(qorui::kReportText, line);
  return TRUE;
}

BOOL CAutoCADComBase::OpenDrawing(const CString& path, int readOnly, COleDispatchDriver* document) {
  MarkFileOpening(path);
  LPDISPATCH opened = nullptr;
  {
    CRunStageReset reset;
    m_AutoCADDocs.InvokeHelper(acad::kDocsOpen, DISPATCH_METHOD, VT_DISPATCH, &opened, VTS_BSTR VTS_VARIANT, path,
                               COleVariant(static_cast<long>(readOnly)));
  }
  if (!opened) return FALSE;
  COleDispatchDriver received(opened);
  if (document) document->AttachDispatch(received.DetachDispatch());
  return TRUE;
}

BOOL CAutoCADComBase::TryOpenDrawing(const CString& path) {
  try {
    return OpenDrawing(path, 0, nullptr);
  } catch (const std::exception&) {
    g_nRunStage = 0;
    return FALSE;
  }
}

void CAutoCADComBase::SendCommand(COleDispatchDriver& document, const CString& commandLine) {
  document.InvokeHelper(acad::kDocSendCommand, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, commandLine);
}

void CAutoCADComBase::CloseDrawing(COleDispatchDriver& document, BOOL save, const CString& path) {
  document.InvokeHelper(acad::kDocClose, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_VARIANT VTS_VARIANT,
                        COleVariant(static_cast<long>(save ? 1 : 0)), COleVariant(path));
}

BOOL CAutoCADComBase::RunPreCommands(COleDispatchDriver& document) {
  g_nRunStage = 3;
  const CCommandControl control;
  for (int n = 1; n <= 5; ++n) {
    const CString name = CommandListEntry(control, true, n);
    if (!name.IsEmpty()) SendCommand(document, name + L" ");
  }
  return TRUE;
}

BOOL CAutoCADComBase::RunPostCommands(COleDispatchDriver& document) {
  const CCommandControl control;
  for (int n = 1; n <= 5; ++n) {
    const CString name = CommandListEntry(control, false, n);
    if (!name.IsEmpty()) SendCommand(document, name + L" ");
  }
  g_nRunStage = 0;
  return TRUE;
}

int CAutoCADComBase::FindFileGroup(int n) const {
  if (!m_pFileList || n < 0 || n >= m_pFileList->GetSize()) return -1;
  if (n > 0 && (*m_pFileList)[n].m_nFlag == 1) return -1;
  int count = 0;
  for (int i = n + 1; i < m_pFileList->GetSize() && (*m_pFileList)[i].m_nFlag != 0; ++i) ++count;
  return count;
}

int CAutoCADComBase::CountGroupFrames(int first, int count, const CString& countCommand, int& layouts) {
  layouts = 0;
  int frames = 0;
  if (!m_pFileList) return 0;
  for (int i = first; i <= first + count && i < m_pFileList->GetSize(); ++i) {
    if (i < 0) continue;
    const CString path = (*m_pFileList)[i].GetFullPath();
    if (!afx::IsFile(path)) continue;
    COleDispatchDriver document;
    if (!OpenDrawing(path, 0, &document)) continue;
    // A counting command that does not run leaves no count of a drawing
    // before it behind.
    SaveIValue(L"FileFrameCount", 0);
    SaveIValue(L"FileLayoutCount", 0);
    SendCommand(document, countCommand + L" ");
    CloseDrawing(document, FALSE, path);
    int fileFrames = 0;
    int fileLayouts = 0;
    ReadIValue(L"FileFrameCount", fileFrames, 0);
    ReadIValue(L"FileLayoutCount", fileLayouts, 0);
    frames += fileFrames;
    layouts += fileLayouts;
  }
  return frames;
}

BOOL CAutoCADComBase::FailDrawingOnError(int row, const std::exception& error, COleDispatchDriver* openDocument,
                                         const CString& path) {
  g_nRunStage = 0;
  CString result;
  result.Format(L"调用AutoCAD失败：%s", DescribeAutomationError(error));
  const BOOL alive = IsApplicationAlive();
  if (alive && openDocument) {
    try {
      CloseDrawing(*openDocument, FALSE, path);
    } catch (const std::exception&) {
      // The drawing stays open in the editor; the run goes on.
    }
  }
  SendFileState(row, kFileStateFailed);
  SendFileResult(row, result);
  EndFile(1, result);
  if (alive) return TRUE;
  for (int rest = row + 1; m_pFileList && rest < m_pFileList->GetSize(); ++rest) {
    SendFileState(rest, kFileStateFailed);
    SendFileResult(rest, kEditorLost);
  }
  return FALSE;
}

void CAutoCADComBase::SendFileState(int row, int state) const {
  if (m_pView) m_pView->OnFileState(row, state);
}

void CAutoCADComBase::SendFileResult(int row, const CString& text) const {
  if (m_pView) m_pView->OnFileResult(row, text);
}

BOOL CAutoCADComBase::RunBatchFiles(const CBatchRunSettings& settings,
                                    const std::function<void(CBatchDrawing&)>& step) {
  if (!m_pFileList || m_pFileList->GetSize() == 0) return FALSE;
  if (!StartCommand(settings.m_bSavesDrawings, settings.m_strTitle)) return FALSE;

  CBatchRunTally tally;
  tally.m_nFiles = m_pFileList->GetSize();
  CProgressDlg progress;
  progress.Create();
  progress.SetWindowText(settings.m_strProgressCaption.IsEmpty() ? CString(settings.m_strTitle + GetVersionText())
                                                                 : settings.m_strProgressCaption);
  progress.SetRange(tally.m_nFiles);
  SendFileState(0, kFileStateReset);

  for (int i = 0; i < m_pFileList->GetSize(); ++i) {
    const CString path = (*m_pFileList)[i].GetFullPath();
    COleDispatchDriver document;
    bool open = false;
    try {
      if (settings.m_beforeFile) settings.m_beforeFile(i, path);
      if (!BeginFile(i, path)) continue;
      progress.SetPos(i);
      progress.SetFilePath(path);
      progress.PumpMessages();
      if (progress.CheckCancel()) {
        tally.m_bCancelled = TRUE;
        break;
      }
      ++tally.m_nStarted;
      SendFileState(i, kFileStateWorking);
      if (!afx::IsFile(path)) {
        ++tally.m_nFailed;
        SendFileState(i, kFileStateFailed);
        SendFileResult(i, settings.m_strNotFound);
        continue;
      }
      if (!OpenDrawing(path, settings.m_nReadOnly, &document)) {
        ++tally.m_nFailed;
        SendFileState(i, kFileStateFailed);
        SendFileResult(i, settings.m_strOpenFailed);
        continue;
      }
      open = true;
      CBatchDrawing drawing;
      drawing.m_nIndex = i;
      drawing.m_strPath = path;
      drawing.m_pDocument = &document;
      RunPreCommands(document);
      step(drawing);
      if (drawing.m_bGivenUp) drawing.m_bSave = drawing.m_bSaveBeforeClose = FALSE;
      else RunPostCommands(document);
      if (drawing.m_bSaveBeforeClose) document.InvokeHelper(acad::kDocSave, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
      CloseDrawing(document, drawing.m_bSave && !drawing.m_bSaveBeforeClose, path);
      open = false;
      drawing.m_pDocument = nullptr;
      if (settings.m_afterClose) settings.m_afterClose(drawing);
      ++(drawing.m_bSucceeded ? tally.m_nDone : tally.m_nFailed);
      SendFileState(i, drawing.m_bSucceeded ? kFileStateDone : kFileStateFailed);
      SendFileResult(i, drawing.m_strResult);
      if (!drawing.m_bGivenUp) EndFile(1, drawing.m_strResult, drawing.m_bHasExtra ? &drawing.m_strExtra : nullptr);
      if (drawing.m_bEndRun) break;
    } catch (const std::exception& error) {
      // A failed call ends this drawing only, unless the editor is gone.
      ++tally.m_nFailed;
      if (!FailDrawingOnError(i, error, open ? &document : nullptr, path)) {
        tally.m_bEditorLost = TRUE;
        break;
      }
    }
  }

  if (settings.m_afterLoop && !tally.m_bEditorLost) settings.m_afterLoop();
  if (settings.m_makeSummary) {
    m_strSummary = settings.m_makeSummary(tally);
  } else {
    m_strSummary.Format(L"共有文件%d个，处理成功%d个，处理失败%d个", tally.m_nFiles, tally.m_nDone, tally.m_nFailed);
  }
  if (tally.m_bEditorLost) m_strSummary += CString(L"；") + kEditorLost;
  EndCommand(m_strSummary);
  progress.DestroyWindow();
  return TRUE;
}

BOOL CAutoCADComBase::IsDocumentReadOnly(COleDispatchDriver& document) {
  BOOL readOnly = FALSE;
  document.InvokeHelper(acad::kDocReadOnly, DISPATCH_PROPERTYGET, VT_BOOL, &readOnly, VTS_NONE);
  return readOnly;
}

BOOL CAutoCADComBase::TestReadOnly(CBatchDrawing& drawing) {
  if (!IsDocumentReadOnly(*drawing.m_pDocument)) return FALSE;
  drawing.m_bSave = FALSE;
  drawing.m_bSaveBeforeClose = FALSE;
  drawing.m_bSucceeded = FALSE;
  drawing.m_strResult = kReadOnlyResult;
  return TRUE;
}

BOOL CAutoCADComBase::GetTempFolder(CString& folder) {
  folder = afx::GetTempFolder();
  return folder.IsEmpty() ? FALSE : TRUE;
}

BOOL CAutoCADComBase::EnsureFolder(const CString& folder) {
  const CString path = SetPathBackslash(folder, FALSE);
  if (afx::IsFolder(path)) return TRUE;
  return mkdir(afx::FileNameToBytes(path).c_str(), 0755) == 0;
}

BOOL CAutoCADComBase::SetCommandWorking() { return CQORCommandProfile::SetCommandWorking(1); }

int CAutoCADComBase::GetCommandWorking() { return CQORCommandProfile::GetCommandWorking(); }

void CAutoCADComBase::SetAutoCADProfileValue(const CString& keyPath, const CString& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  if (value.IsEmpty()) {
    RegDeleteValueW(key, L"AutoSaveDir");
  } else {
    const std::string data = qreg::EncodeRegSz(value, false);
    RegSetValueExW(key, L"AutoSaveDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
  }
  RegCloseKey(key);
}

int CAutoCADComBase::VariantToStringArray(CStringArray& names, const VARIANT& value) {
  if (!(value.vt & VT_ARRAY) || !value.parray) return names.GetSize();
  SAFEARRAY* array = value.parray;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
    return names.GetSize();
  }
  VARTYPE type = VT_EMPTY;
  SafeArrayGetVartype(array, &type);
  for (LONG i = lower; i <= upper; ++i) {
    if (type == VT_BSTR) {
      BSTR text = nullptr;
      if (SUCCEEDED(SafeArrayGetElement(array, &i, &text))) {
        names.Add(CString(text ? text : L"", static_cast<int>(SysStringLen(text))));
        SysFreeString(text);
      }
    } else if (type == VT_VARIANT) {
      COleVariant element;
      if (SUCCEEDED(SafeArrayGetElement(array, &i, static_cast<VARIANT*>(&element)))) {
        try {
          element.ChangeType(VT_BSTR);
          names.Add(CString(element.bstrVal ? element.bstrVal : L""));
        } catch (const std::exception&) {
          // An element that is no text is not a name.
        }
      }
    }
  }
  return names.GetSize();
}

BOOL CAutoCADComBase::GetFirstLayout(COleDispatchDriver& layout) {
  long count = 0;
  m_AutoCADDocs.InvokeHelper(acad::kDocsCount, DISPATCH_PROPERTYGET, VT_I4, &count, VTS_NONE);
  LPDISPATCH doc = nullptr;
  if (count == 0) {
    m_AutoCADDocs.InvokeHelper(acad::kDocsAdd, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_VARIANT, COleVariant(L""));
  } else {
    m_AutoCADDocs.InvokeHelper(acad::kDocsItem, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_VARIANT, COleVariant(0L));
  }
  if (!doc) return FALSE;
  COleDispatchDriver document(doc);
  LPDISPATCH layouts = nullptr;
  document.InvokeHelper(acad::kDocLayouts, DISPATCH_PROPERTYGET, VT_DISPATCH, &layouts, VTS_NONE);
  if (!layouts) return FALSE;
  COleDispatchDriver layoutCollection(layouts);
  long layoutCount = 0;
  layoutCollection.InvokeHelper(acad::kCollectionCount, DISPATCH_PROPERTYGET, VT_I4, &layoutCount, VTS_NONE);
  if (layoutCount == 0) return FALSE;
  LPDISPATCH first = nullptr;
  layoutCollection.InvokeHelper(acad::kCollectionItem, DISPATCH_METHOD, VT_DISPATCH, &first, VTS_VARIANT,
                                COleVariant(0L));
  if (!first) return FALSE;
  layout.AttachDispatch(first);
  return TRUE;
}

BOOL CAutoCADComBase::GetFirstLayoutNames(DISPID method, CStringArray& names) {
  try {
    COleDispatchDriver layout;
    if (!GetFirstLayout(layout)) return FALSE;
    COleVariant result;
    layout.InvokeHelper(method, DISPATCH_METHOD, VT_VARIANT, static_cast<VARIANT*>(&result), VTS_NONE);
    VariantToStringArray(names, result);
    return TRUE;
  } catch (const std::exception&) {
    return FALSE;
  }
}

BOOL CAutoCADComBase::GetPlotDeviceNames(CStringArray& names) {
  return GetFirstLayoutNames(acad::kLayoutPlotDeviceNames, names);
}

BOOL CAutoCADComBase::GetPlotStyleTableNames(CStringArray& names) {
  return GetFirstLayoutNames(acad::kLayoutPlotStyleTableNames, names);
}

BOOL CAutoCADComBase::GetMediaNames(const CString& device, CStringArray* canonical, CStringArray& displayed) {
  try {
    COleDispatchDriver layout;
    if (!GetFirstLayout(layout)) return FALSE;
    layout.SetProperty(acad::kLayoutConfigName, VT_BSTR, device);
    COleVariant result;
    layout.InvokeHelper(acad::kLayoutCanonicalMediaNames, DISPATCH_METHOD, VT_VARIANT,
                        static_cast<VARIANT*>(&result), VTS_NONE);
    CStringArray names;
    VariantToStringArray(names, result);
    if (canonical) canonical->Copy(names);
    displayed.SetSize(names.GetSize());
    for (int i = 0; i < names.GetSize(); ++i) {
      CString localName;
      layout.InvokeHelper(acad::kLayoutLocaleMediaName, DISPATCH_METHOD, VT_BSTR, &localName, VTS_BSTR, names[i]);
      displayed[i] = localName;
    }
    return TRUE;
  } catch (const std::exception&) {
    return FALSE;
  }
}

BOOL CAutoCADComBase::GetPageSetupNames(const CString& path, CStringArray& names) {
  COleDispatchDriver document;
  try {
    if (!OpenDrawing(path, 1, &document)) return FALSE;
  } catch (const std::exception&) {
    return FALSE;
  }
  BOOL ok = FALSE;
  try {
    LPDISPATCH setups = nullptr;
    document.InvokeHelper(acad::kDocPlotConfigurations, DISPATCH_PROPERTYGET, VT_DISPATCH, &setups, VTS_NONE);
    if (setups) {
      COleDispatchDriver collection(setups);
      long count = 0;
      collection.InvokeHelper(acad::kCollectionCount, DISPATCH_PROPERTYGET, VT_I4, &count, VTS_NONE);
      for (long i = 0; i < count; ++i) {
        LPDISPATCH item = nullptr;
        collection.InvokeHelper(acad::kCollectionItem, DISPATCH_METHOD, VT_DISPATCH, &item, VTS_VARIANT,
                                COleVariant(i));
        if (!item) continue;
        COleDispatchDriver setup(item);
        CString name;
        setup.InvokeHelper(acad::kPageSetupName, DISPATCH_PROPERTYGET, VT_BSTR, &name, VTS_NONE);
        names.Add(name);
      }
      ok = TRUE;
    }
  } catch (const std::exception&) {
    ok = FALSE;
  }
  try {
    CloseDrawing(document, FALSE, path);
  } catch (const std::exception&) {
    // The drawing stays open in the editor.
  }
  return ok;
}
