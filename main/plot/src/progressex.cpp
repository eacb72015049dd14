#include "mainplot/progressex.h"

#include <algorithm>

#include "mainplot/newplotui.h"
#include "mainshell/progress.h"
#include "mainui/uiseams.h"
#include "settings/multthreadregedit.h"

using namespace progressex;

// ------------------------------------------------------------ headless window

BOOL CHeadlessProgressExWindow::Create(CProgressExDlg& logic) {
  m_pLogic = &logic;
  m_bExists = TRUE;
  return TRUE;
}

CHeadlessProgressExWindow::Item& CHeadlessProgressExWindow::Find(int id) {
  for (Item& item : m_items)
    if (item.id == id) return item;
  m_items.push_back(Item{id, CString()});
  return m_items.back();
}

const CHeadlessProgressExWindow::Item* CHeadlessProgressExWindow::Lookup(int id) const {
  for (const Item& item : m_items)
    if (item.id == id) return &item;
  return nullptr;
}

void CHeadlessProgressExWindow::SetBarRange(int bar, int lower, int upper) {
  Item& item = Find(bar);
  item.lower = lower;
  item.upper = upper;
}

void CHeadlessProgressExWindow::SetBarPos(int bar, int pos) { Find(bar).pos = pos; }
void CHeadlessProgressExWindow::SetItemText(int id, const CString& text) { Find(id).text = text; }
void CHeadlessProgressExWindow::EnableItem(int id, BOOL enable) { Find(id).enabled = enable; }

void CHeadlessProgressExWindow::PumpMessages() {
  ++m_nPumps;
  if (m_onPump) m_onPump(*this);
}

CString CHeadlessProgressExWindow::Text(int id) const {
  const Item* item = Lookup(id);
  return item ? item->text : CString();
}

BOOL CHeadlessProgressExWindow::IsEnabled(int id) const {
  const Item* item = Lookup(id);
  return item ? item->enabled : TRUE;
}

int CHeadlessProgressExWindow::BarPos(int bar) const {
  const Item* item = Lookup(bar);
  return item ? item->pos : 0;
}

int CHeadlessProgressExWindow::BarUpper(int bar) const {
  const Item* item = Lookup(bar);
  return item ? item->upper : 0;
}

// ----------------------------------------------------------------- the logic

CProgressExDlg::CProgressExDlg() : CProgressExDlg(GetNewPlotUi().CreateProgressWindow()) {}

CProgressExDlg::CProgressExDlg(std::unique_ptr<IProgressExWindow> window) : m_pWindow(std::move(window)) {
  if (!m_pWindow) m_pWindow = std::make_unique<CHeadlessProgressExWindow>();
}

CProgressExDlg::~CProgressExDlg() { DestroyWindow(); }

BOOL CProgressExDlg::Create() {
  m_bCreated = m_pWindow->Create(*this);
  if (!m_bCreated) return FALSE;
  m_pWindow->SetBarRange(kFileBar, m_nFileLower, m_nFileUpper);
  m_pWindow->SetBarPos(kFileBar, m_nFileLower);
  m_pWindow->SetBarRange(kPageBar, m_nPageLower, m_nPageUpper);
  m_pWindow->SetBarPos(kPageBar, m_nPageLower);
  UpdateButtons();
  CMultThreadRegedit::SetDoStatic(m_nState);
  return TRUE;
}

BOOL CProgressExDlg::DestroyWindow() {
  if (!m_bCreated) return FALSE;
  m_bCreated = FALSE;
  m_pWindow->Destroy();
  return TRUE;
}

void CProgressExDlg::SetWindowText(const CString& caption) { m_pWindow->SetCaption(caption); }

void CProgressExDlg::SetText(int id, const CString& text) {
  for (auto& [shownId, shown] : m_texts) {
    if (shownId != id) continue;
    if (shown == text) return;
    shown = text;
    m_pWindow->SetItemText(id, text);
    return;
  }
  m_texts.emplace_back(id, text);
  m_pWindow->SetItemText(id, text);
}

void CProgressExDlg::SetFilePath(const CString& path) {
  CString nameLine, folderLine;
  CProgressDlg::FormatFileLines(path, nameLine, folderLine);
  SetText(kFileName, nameLine);
  SetText(kFileFolder, folderLine);
}

void CProgressExDlg::SetOperation(const CString& operation, int pageCount) {
  CString line;
  line.Format(L"当前操作：%s", operation);
  SetText(kOperation, line);
  if (pageCount < 0) {
    SetText(kPageTotal, L"页面总数：正分析...");
  } else {
    line.Format(L"页面总数：%d", pageCount);
    SetText(kPageTotal, line);
  }
}

void CProgressExDlg::SetFileRange(int count) {
  m_nFileLower = 0;
  m_nFileUpper = count;
  m_pWindow->SetBarRange(kFileBar, m_nFileLower, m_nFileUpper);
}

void CProgressExDlg::SetPageRange(int count) {
  m_nPageLower = 0;
  m_nPageUpper = count;
  m_pWindow->SetBarRange(kPageBar, m_nPageLower, m_nPageUpper);
}

CString CProgressExDlg::FormatFilePercent(int pos, int lower, int upper) {
  return CProgressDlg::FormatPercent(pos, lower, upper);
}

CString CProgressExDlg::FormatPagePercent(int pos, int lower, int upper) {
  const int total = upper - lower;
  const int percent = total != 0 ? static_cast<int>(static_cast<long long>(pos - lower) * 100 / total) : 0;
  CString text;
  text.Format(L"%d%c", percent, L'%');
  return text;
}

void CProgressExDlg::SetFilePos(int pos) {
  m_pWindow->SetBarPos(kFileBar, pos);
  SetText(kFilePercent, FormatFilePercent(pos, m_nFileLower, m_nFileUpper));
}

void CProgressExDlg::SetPagePos(int pos) {
  PumpMessages();
  m_pWindow->SetBarPos(kPageBar, pos);
  SetText(kPagePercent, FormatPagePercent(pos, m_nPageLower, m_nPageUpper));
}

void CProgressExDlg::PumpMessages() { m_pWindow->PumpMessages(); }

BOOL CProgressExDlg::CheckCancel() {
  PumpMessages();
  const BOOL stop = m_pWindow->IsEscapeDown() || m_bCancel;
  m_bCancel = FALSE;
  return stop;
}

void CProgressExDlg::UpdateButtons() {
  m_pWindow->EnableItem(kRun, m_nState != kRunning);
  m_pWindow->EnableItem(kPause, m_nState == kRunning);
  m_pWindow->EnableItem(kStop, m_nState == kRunning);
}

void CProgressExDlg::SetState(int state) {
  m_nState = state;
  UpdateButtons();
  CMultThreadRegedit::SetDoStatic(state);
}

void CProgressExDlg::OnRun() { SetState(kRunning); }

void CProgressExDlg::OnPause() {
  if (GetNewPlotUi().ShowPause() != IDOK) OnStop();
}

void CProgressExDlg::OnStop() {
  if (qorui::MessageBox(L"打印停止后无法从原位置继续，确实需要停止当前批量打印作业吗？", L"确认停止",
                        MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  SetState(kStopped);
  m_bCancel = TRUE;
}

void CProgressExDlg::OnCancel() {
  if (qorui::MessageBox(L"当前批处理作业没有完成，确实需要取消吗？", L"确认取消", MB_YESNO | MB_ICONQUESTION) ==
      IDYES) {
    m_bCancel = TRUE;
  }
}
