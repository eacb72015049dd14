/*
 * Shows the drawings as a virtual list and carries out the commands on them. The data lives in
 * m_rows, whose entries, results and state images belong together by row number; the control holds
 * only a row count and the selection and asks for the rest as it paints. Keys, menus and double
 * clicks lead to OnCommand, which changes m_rows and then refreshes the control and the frame. Ids
 * it does not handle itself go to the batch table, whose runners report back through OnFileState,
 * OnFileResult and OnEntriesMoved. m_bModified decides whether the user is asked before a list is
 * replaced or the program quits.
 */
#include "mainwnd/listview.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "afx/encoding.h"
#include "afx/filename.h"
#include "afx/textfile.h"
#include "maincore/autocadcombase.h"
#include "maincore/settingsfile.h"
#include "maincore/systemvariable.h"
#include "maingui/platformdlgs.h"
#include "mainshell/framelogic.h"
#include "mainui/shellopen.h"
#include "mainwnd/batchcommands.h"
#include "mainwnd/commandids.h"
#include "mainwnd/commandmenu.h"
#include "mainwnd/dialogs.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/plenarapp.h"
#include "plenarsdkhost.h"

namespace {

const wchar_t kListFilter[] = L"文件名称列表(*.kwp)|*.kwp||";

// The program as the plug-in libraries see it.
class CSdkHost : public IPlenarSdkHost {
 public:
  explicit CSdkHost(CPlenar2010View* view) : m_view(view) {}
  wxFrame* GetMainWnd() override { return m_view->m_pMainFrame; }
  wxApp* GetWinApp() override { return wxTheApp; }
  wxListCtrl* GetMainList() override { return m_view; }
  // Answers 0 while no program object exists, so a library may ask before start-up is complete.
  int GetAutoCADIndex() override { return HasPlenarApp() ? GetPlenarApp().m_choice.m_nAutoCADIndex : 0; }

 private:
  CPlenar2010View* m_view;
};

// Owns one host for each view. The map sits inside the function so that it is built at first use;
// the view's destructor removes its entry.
std::unordered_map<CPlenar2010View*, std::unique_ptr<CSdkHost>>& SdkHosts() {
  static std::unordered_map<CPlenar2010View*, std::unique_ptr<CSdkHost>> hosts;
  return hosts;
}

// Drawings, folders and list files dropped on the list.
class CListDropTarget : public wxFileDropTarget {
 public:
  explicit CListDropTarget(CPlenar2010View* view) : m_view(view) {}
  // True is returned even when dropping is switched off, since the user has been told and the drop
  // is dealt with. The setting is read at each drop, so a change applies at once.
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    if (CSystemVariable().GetEnableDropFile() == 0) {
      qorui::MessageBox(L"系统设置禁止通过拖动文件夹或文件的方式添加图形文件，您可以在“系统选项”中修改该设置。",
                        L"禁止拖动", MB_OK | MB_ICONINFORMATION);
      return true;
    }
    m_view->AddDroppedFiles(std::vector<CString>(names.begin(), names.end()));
    return true;
  }

 private:
  CPlenar2010View* m_view;
};

// The four state dots (done green, failed red, working magenta, new blue).
wxBitmap StateDot(const wxColour& colour, double scale) {
  // Adding 0.5 rounds to the nearest pixel: a scale of 1.3 gives 20.8 and so 21 pixels, where
  // plain truncation would give 20.
  const int pixels = static_cast<int>(16 * scale + 0.5);
  wxImage image(pixels, pixels);
  image.InitAlpha();
  // InitAlpha makes the image opaque, so the alpha values are cleared to leave the area around the
  // dot transparent. Otherwise a square would show on coloured rows.
  std::fill(image.GetAlpha(), image.GetAlpha() + pixels * pixels, 0);
  {
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    gc->Scale(scale, scale);
    gc->SetBrush(wxBrush(colour));
    gc->SetPen(wxPen(colour.ChangeLightness(70), 1));
    gc->DrawEllipse(3.5, 3.5, 9, 9);
    gc->SetBrush(wxBrush(wxColour(255, 255, 255, 110)));
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->DrawEllipse(5.5, 5, 4, 3);
  }
  wxBitmap bitmap(image);
  bitmap.SetScaleFactor(scale);
  return bitmap;
}

// A COLORREF keeps red in the lowest byte and blue in the third: 0x00112233 becomes red 51, green
// 34, blue 17.
wxColour FromColorRef(COLORREF c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

CString AbsolutePath(const CString& path) { return CString(afx::AbsoluteFileName(path.wc_str())); }

CString Upper(CString text) {
  text.MakeUpper();
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------

CPlenar2010View::CPlenar2010View(CPlatformChoice& choice) : m_choice(choice), m_connection(choice) {
  m_strLastListFile = GetLastListFilePath();
  // Points into m_rows itself, so it remains valid as long as the view and always shows the
  // present entries.
  m_pFileList = &m_rows.m_files;
  m_connection.Open();
  m_settings.Load();
}

// The column widths can be read only if the window was really created, hence the test of the
// handle. m_bCloseAutoCAD carries the answer that QueryQuit worked out. The libraries lose their
// host pointer before the host is deleted, so they never hold a dead one.
CPlenar2010View::~CPlenar2010View() {
  if (GetHandle() && CSystemVariable().GetSaveColumnWidth() != 0) {
    CSystemVariable options;
    for (int i = 0; i < GetColumnCount(); ++i) {
      CString name;
      name.Format(L"ColumnWidth%d", i);
      options.SetIValue(name, GetColumnWidth(i));
    }
  }
  m_connection.Close(m_bCloseAutoCAD);
  m_settings.Save();
  SetPlenarSdkHost(nullptr);
  SdkHosts().erase(this);
}

// The second step of construction: until it has run there is no window, and methods that may be
// called earlier test the handle or the frame. The texts are not stored in the control, so
// SetItemCount must follow every change in the number of rows.
BOOL CPlenar2010View::Create(wxWindow* parent, CMainFrame* frame) {
  if (!wxListCtrl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_NONE | wxVSCROLL | wxHSCROLL)) {
    return FALSE;
  }
  m_pMainFrame = frame;
  const double scale = GetContentScaleFactor();
  auto* images = new wxImageList(16, 16, true, 4);
  // The order fixes the image indexes 0 to 3 that m_rows.m_images holds, so the colours cannot be
  // rearranged on their own.
  for (const wxColour& c : {wxColour(46, 160, 67), wxColour(214, 40, 40), wxColour(200, 40, 200), wxColour(40, 110, 220)})
    images->Add(StateDot(c, scale));
  // Assign, unlike Set, gives the image list to the control, which deletes it.
  AssignImageList(images, wxIMAGE_LIST_SMALL);
  ApplyListStyle();
  CSystemVariable options;
  const wchar_t* headings[3] = {L"文件名称", L"文件路径", L"处理结果"};
  for (int i = 0; i < 3; ++i) AppendColumn(headings[i], wxLIST_FORMAT_LEFT, options.GetColumnWidth(i));
  SetItemCount(0);
  GetMainWindow()->SetDropTarget(new CListDropTarget(this));

  auto& host = SdkHosts()[this];
  host = std::make_unique<CSdkHost>(this);
  SetPlenarSdkHost(host.get());

  Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnColumnClick(e.GetColumn()); });
  Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnCommand(cmd::ID_LIST_OPENFILE); });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    wxPoint p = e.GetPosition();
    // A menu opened from the keyboard has no mouse position and appears near the top left corner.
    // Otherwise the screen position is converted for the rows window, because that is the window
    // the menu pops up from.
    p = p == wxDefaultPosition ? wxPoint(FromDIP(20), FromDIP(20)) : GetMainWindow()->ScreenToClient(p);
    ShowContextMenu(p);
  });
  auto selectionChanged = [this](wxListEvent& e) {
    e.Skip();
    // While SelectRows is at work the events of the single rows are ignored here, as it updates
    // the panes itself when it is done.
    if (m_pMainFrame && !m_bSelectingRows) m_pMainFrame->UpdateStatusPanes();
  };
  Bind(wxEVT_LIST_ITEM_SELECTED, selectionChanged);
  Bind(wxEVT_LIST_ITEM_DESELECTED, selectionChanged);
  // The keys reach the list or its rows window, whichever has the focus.
  for (wxWindow* w : {static_cast<wxWindow*>(this), GetMainWindow()}) {
    w->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      // A key that OnKey does not take is passed on, otherwise the arrows and the other built-in
      // keys of the list would stop working.
      if (!OnKey(e.GetKeyCode(), e.ControlDown())) e.Skip();
    });
  }
  GetMainWindow()->Bind(wxEVT_MOTION, &CPlenar2010View::OnMouseMove, this);
  return TRUE;
}

// Needs the frame that Create was given. The frame learns of the view first, because opening the
// list already updates the title, the status panes and the recent lists. A name must have at least
// six characters to be opened.
void CPlenar2010View::OnInitialUpdate() {
  m_pMainFrame->m_pView = this;
  const CString first = m_pMainFrame->GetFirstListName();
  if (first.GetLength() > 5) OpenList(first);
  ShowStepHint(CString());
}

wxWindow* CPlenar2010View::GetMainWindow() const {
  // The list's two children are the heading and the rows; the list names
  // its rows window (a window class of its own, whose window part is its
  // only base).
  for (wxWindow* child : GetChildren()) {
    if (static_cast<const void*>(child) == static_cast<const void*>(m_mainWin)) return child;
  }
  // If no child has that address, the tallest child is taken, since the heading is lower than the
  // rows. With no children the control itself is returned, so callers never get null.
  wxWindow* rows = nullptr;
  for (wxWindow* child : GetChildren()) {
    if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
  }
  return rows ? rows : const_cast<CPlenar2010View*>(this);
}

// ------------------------------------------------------------------ rows

wxString CPlenar2010View::OnGetItemText(long item, long column) const {
  // The control keeps its own count, which is set only after m_rows has changed. A request in
  // between may name a row that no longer exists and gets an empty text.
  if (item < 0 || item >= m_rows.GetCount()) return wxString();
  switch (column) {
    case 0: return m_rows.m_files[static_cast<int>(item)].GetDisplayName();
    case 1: return m_rows.m_files[static_cast<int>(item)].m_strFolder;
    default: return m_rows.m_results[static_cast<size_t>(item)];
  }
}

int CPlenar2010View::OnGetItemImage(long item) const {
  return item >= 0 && item < m_rows.GetCount() ? m_rows.m_images[static_cast<size_t>(item)] : kImageNew;
}

// The control reads the colours through the returned pointer, so the attributes are members and
// not locals. They are filled anew from the display settings at each request, and a changed colour
// therefore shows at the next paint.
wxItemAttr* CPlenar2010View::OnGetItemAttr(long item) const {
  const qorui::CDisplaySettings& d = GetPlenarApp().m_display;
  if (!d.m_bListStagger) {
    m_attrNorm = wxItemAttr(FromColorRef(d.m_crListNormTx), FromColorRef(d.m_crListNormBk), wxNullFont);
    return &m_attrNorm;
  }
  // The 1st, 3rd … row (even index) takes the odd colours.
  wxItemAttr& attr = item % 2 == 0 ? m_attrOdd : m_attrEven;
  attr = item % 2 == 0 ? wxItemAttr(FromColorRef(d.m_crListOddTx), FromColorRef(d.m_crListOddBk), wxNullFont)
                       : wxItemAttr(FromColorRef(d.m_crListEvenTx), FromColorRef(d.m_crListEvenBk), wxNullFont);
  return &attr;
}

// Brings the control and the status panes in line with m_rows without touching m_bModified.
// Loading or clearing a list uses this; edits go through Changed, which also marks the list as
// unsaved.
void CPlenar2010View::RefreshRows() {
  SetItemCount(m_rows.GetCount());
  Refresh();
  if (m_pMainFrame) m_pMainFrame->UpdateStatusPanes();
}

void CPlenar2010View::Changed() {
  m_bModified = TRUE;
  RefreshRows();
}

// The rows come in ascending order, as the search goes on from the last hit. Inverting and moving
// a selection depend on that order.
std::vector<int> CPlenar2010View::GetSelectedRows() const {
  std::vector<int> rows;
  for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    rows.push_back(static_cast<int>(i));
  }
  return rows;
}

int CPlenar2010View::CountSelected() const { return GetHandle() ? GetSelectedItemCount() : 0; }

// With only set, the old selection is cleared first; otherwise the rows are added to it. Row -1
// addresses all rows in one call.
void CPlenar2010View::SelectRows(const std::vector<int>& rows, bool only) {
  // The status bar is told once, not at every row's selection event (each
  // changed pane text is measured and painted anew).
  m_bSelectingRows = true;
  if (only) SetItemState(-1, 0, wxLIST_STATE_SELECTED);
  for (int r : rows) SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  m_bSelectingRows = false;
  if (m_pMainFrame) m_pMainFrame->UpdateStatusPanes();
}

// The selection is read before the insertion because the control remembers row numbers and not
// files. Inserting three entries at row 2 turns a selection of rows 1 and 4 into 1 and 7. The list
// is not marked as changed here; AddFiles does that.
void CPlenar2010View::InsertEntries(int position, const std::vector<CDwgFileInfo>& entries) {
  // The selected rows keep their entries: those at or after the new rows
  // move down with them.
  std::vector<int> selected = GetSelectedRows();
  for (int& r : selected)
    if (r >= position) r += static_cast<int>(entries.size());
  m_rows.Insert(position, entries);
  SetItemCount(m_rows.GetCount());
  SelectRows(selected, true);
  Refresh();
}

// ------------------------------------------------------------------ messages

void CPlenar2010View::OnFileState(int row, int state) {
  // State 0 is the reset at the start of a run: it clears the images and results of all rows,
  // whatever row is given.
  if (state == 0) {
    std::fill(m_rows.m_images.begin(), m_rows.m_images.end(), kImageNew);
    std::fill(m_rows.m_results.begin(), m_rows.m_results.end(), CString());
    Refresh();
    return;
  }
  // A negative image means that the state has no dot of its own, and the row keeps the one it has.
  const int image = StateImageOfFileState(state);
  if (image < 0 || row < 0 || row >= m_rows.GetCount()) return;
  m_rows.m_images[static_cast<size_t>(row)] = image;
  RefreshItem(row);
  // Scrolls three rows ahead so that the files coming next can be seen too. In a list of 100, row
  // 10 brings row 13 into view, and row 98 stops at the last row, 99.
  if (state == 1 || state == 2) EnsureVisible(std::min(row + 3, m_rows.GetCount() - 1));
}

void CPlenar2010View::OnFileResult(int row, const CString& text) {
  if (row < 0 || row >= m_rows.GetCount()) return;
  m_rows.m_results[static_cast<size_t>(row)] = text;
  RefreshItem(row);
}

void CPlenar2010View::OnEntriesChanged() { Changed(); }

void CPlenar2010View::OnEntriesMoved(const std::vector<int>& order) {
  // The entries have moved already (the run works on m_rows.m_files); the
  // rows' texts and images follow them.
  if (order.size() != m_rows.m_results.size()) return;
  std::vector<CString> results(order.size());
  std::vector<int> images(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    results[i] = m_rows.m_results[static_cast<size_t>(order[i])];
    images[i] = m_rows.m_images[static_cast<size_t>(order[i])];
  }
  m_rows.m_results = std::move(results);
  m_rows.m_images = std::move(images);
  Changed();
}

void CPlenar2010View::ShowStepHint(const CString& summary) {
  if (!m_pMainFrame) return;
  const CString text = StepHintText(m_rows.GetCount(), summary);
  // The message carries the address of a local string, so it has to be handled before this call
  // returns; it must not be turned into a posted message.
  m_pMainFrame->SendMessage(WM_CAPTION_TEXT, reinterpret_cast<WPARAM>(&text), 0);
}

// Empties the list without asking; NewListCommand is the one that offers to save. RefreshRows is
// used in place of Changed because an empty list without a name counts as unmodified.
void CPlenar2010View::NewList() {
  m_rows.RemoveAll();
  RefreshRows();
  m_strListFile.Empty();
  m_bModified = FALSE;
  ShowStepHint(CString());
  if (m_pMainFrame) m_pMainFrame->SetTitle(FrameTitle(CString()));
}

void CPlenar2010View::ApplyListStyle() {
  CSystemVariable options;
  SetSingleStyle(wxLC_HRULES, options.GetListGrid() != 0);
  SetSingleStyle(wxLC_VRULES, options.GetListGrid() != 0);
  Refresh();
  Update();
}

void CPlenar2010View::FitColumns() {
  // Widths are measured per character, each character once: a list of
  // thousands of rows fits at once.
  wxClientDC dc(GetMainWindow());
  dc.SetFont(GetFont());
  std::unordered_map<wchar_t, int> charWidth;
  auto measure = [&](const wxString& text) {
    int width = 0;
    for (wxUniChar c : text) {
      const wchar_t ch = static_cast<wchar_t>(c.GetValue());
      auto it = charWidth.find(ch);
      // The width of a text is the sum of its single characters, so only a character not met
      // before costs a measurement. Kerning is left out, which the added blanks and the margin
      // make up for.
      if (it == charWidth.end()) it = charWidth.emplace(ch, dc.GetTextExtent(wxString(ch)).x).first;
      width += it->second;
    }
    return width;
  };
  // The start widths are the lower limits of the measured values, so an empty column still has
  // room for its heading.
  int measured[3] = {kFitStartWidths[0], kFitStartWidths[1], kFitStartWidths[2]};
  // The state dot and the margins of a cell.
  const int margin = FromDIP(24);
  for (int i = 0; i < m_rows.GetCount(); ++i) {
    measured[0] = std::max(measured[0], measure(m_rows.m_files[i].GetDisplayName() + L"        ") + margin);
    measured[1] = std::max(measured[1], measure(m_rows.m_files[i].m_strFolder + L"    "));
    measured[2] = std::max(measured[2], measure(m_rows.m_results[static_cast<size_t>(i)] + L"    "));
  }
  int widths[3];
  // The measured widths are only a proposal; the window width and the option m_bColWidthScreen go
  // into the final ones.
  FitColumnWidths(measured, GetClientSize().x, m_settings.m_bColWidthScreen, widths);
  for (int i = 0; i < 3; ++i) SetColumnWidth(i, widths[i]);
}

// ------------------------------------------------------------------ keys, menus, tips

BOOL CPlenar2010View::OnKey(int key, bool ctrl) {
  switch (key) {
    case WXK_DELETE: OnCommand(cmd::ID_LIST_REMOVE); return TRUE;
    // F7 is the key that the messages of CheckAttached tell the user to press after the editor was
    // closed or restarted.
    case WXK_F7:
      m_connection.ReattachAutoCAD();
      if (m_pMainFrame) m_pMainFrame->UpdateStatusPanes();
      return TRUE;
    default: break;
  }
  // Delete and F7 work with or without Ctrl and are dealt with above. From here on a key without
  // Ctrl is left to the list, so a plain A or an arrow keeps its normal effect.
  if (!ctrl) return FALSE;
  switch (key) {
    case 'A': OnCommand(cmd::ID_LIST_SELECTALL); return TRUE;
    case 'M': OnCommand(cmd::ID_LIST_INVERT); return TRUE;
    case WXK_UP: OnCommand(cmd::ID_LIST_MOVEUP); return TRUE;
    case WXK_DOWN: OnCommand(cmd::ID_LIST_MOVEDOWN); return TRUE;
    default: return FALSE;
  }
}

void CPlenar2010View::ShowContextMenu(const wxPoint& point) {
  CCommandMenu menu([this](int command) { OnCommand(command); });
  // The extra commands suit a single file, so they appear when exactly one row is selected.
  // Holding Shift shows them for any selection.
  const bool longMenu = CountSelected() == 1 || wxGetKeyState(WXK_SHIFT);
  if (longMenu) {
    menu.Append(cmd::ID_LIST_OPENFILE, L"打开选定文件(&O)");
    menu.Append(cmd::ID_LIST_OPENFOLDER, L"打开所在目录(&F)");
    menu.AppendSeparator();
  }
  menu.Append(cmd::ID_LIST_ADDFILE, L"添加图形文件(&I)");
  menu.Append(cmd::ID_LIST_PASTE, L"粘贴图形文件(&P)");
  menu.Append(cmd::ID_LIST_REMOVE, L"删除图形文件(&D)");
  menu.AppendSeparator();
  menu.Append(cmd::ID_LIST_SELECTALL, L"选择全部文件(&A)");
  menu.Append(cmd::ID_LIST_INVERT, L"反选图形文件(&U)");
  if (longMenu) {
    menu.Append(cmd::ID_LIST_SAMENAME, L"选择同名文件(&N)");
    menu.Append(cmd::ID_LIST_SAMESTATE, L"选择同类文件(&S)");
  }
  menu.AppendSeparator();
  menu.Append(cmd::ID_LIST_MAKEMAIN, L"升为主要文件(&T)");
  menu.Append(cmd::ID_LIST_MAKESUB, L"降为次要文件(&B)");
  if (longMenu) {
    menu.AppendSeparator();
    menu.Append(cmd::ID_LIST_RENAME, L"修改文件名称(&R)");
  }
  GetMainWindow()->PopupMenu(&menu.Menu(), point);
}

// HitTest is not const, although it changes nothing that matters here, hence the cast. A point
// below the last row gives an empty text.
CString CPlenar2010View::ToolTipAt(const wxPoint& point) const {
  int flags = 0;
  const long row = const_cast<CPlenar2010View*>(this)->HitTest(point, flags);
  if (row < 0 || row >= m_rows.GetCount()) return CString();
  return FormatFileTip(m_rows.m_files[static_cast<int>(row)].GetFullPath());
}

void CPlenar2010View::OnMouseMove(wxMouseEvent& event) {
  event.Skip();
  if (!GetPlenarApp().m_display.m_bListTip) {
    GetMainWindow()->UnsetToolTip();
    // -2 is a value HitTest does not return, as it gives -1 beside the rows. When tips are
    // switched on again, the next mouse movement therefore differs from it and sets the tip.
    m_nTipRow = -2;
    return;
  }
  int flags = 0;
  const long row = HitTest(event.GetPosition(), flags);
  // The tip text is built only when the mouse reaches another row, not at each movement within
  // one.
  if (row == m_nTipRow) return;
  m_nTipRow = row;
  if (row < 0) {
    GetMainWindow()->UnsetToolTip();
  } else {
    GetMainWindow()->SetToolTip(ToolTipAt(event.GetPosition()));
  }
}

CString CPlenar2010View::FileCountText() const {
  CString text;
  text.Format(L"文件个数：%d", m_rows.GetCount());
  return text;
}

CString CPlenar2010View::SelectedText() const {
  CString text;
  text.Format(L"当前选择：%d", CountSelected());
  return text;
}

CString CPlenar2010View::ReleaseText() const {
  CString text;
  text.Format(L"%s版本：%s", L"AutoCAD", ReleaseName(m_choice.m_nAutoCADIndex));
  return text;
}

// ------------------------------------------------------------------ commands

BOOL CPlenar2010View::OnCommand(int id) {
  // TRUE says that the id belongs to the list, even if the user then cancels or the command finds
  // nothing to do. FALSE leaves the id to the caller.
  switch (id) {
    case cmd::ID_LIST_ADDFILE: AddFilesCommand(); return TRUE;
    case cmd::ID_LIST_ADDFOLDER: AddFolderCommand(); return TRUE;
    case cmd::ID_LIST_PASTE:
    case cmd::ID_EDIT_PASTE: PasteFiles(); return TRUE;
    case cmd::ID_LIST_READLIST: ReadListCommand(); return TRUE;
    case cmd::ID_LIST_REMOVE: RemoveSelected(); return TRUE;
    case cmd::ID_LIST_MOVEUP: MoveSelection(true); return TRUE;
    case cmd::ID_LIST_MOVEDOWN: MoveSelection(false); return TRUE;
    case cmd::ID_LIST_MAKEMAIN: SetFlagOfSelected(0); return TRUE;
    case cmd::ID_LIST_MAKESUB: SetFlagOfSelected(1); return TRUE;
    case cmd::ID_LIST_RENAME: RenameSelected(); return TRUE;
    case cmd::ID_FILE_NEW:
    case cmd::ID_LIST_NEW: NewListCommand(); return TRUE;
    case cmd::ID_FILE_OPEN:
    case cmd::ID_LIST_OPEN: OpenList(CString()); return TRUE;
    case cmd::ID_FILE_SAVE:
    case cmd::ID_LIST_SAVE: SaveCommand(FALSE); return TRUE;
    case cmd::ID_FILE_SAVE_AS:
    case cmd::ID_LIST_SAVE_AS: SaveCommand(TRUE); return TRUE;
    case cmd::ID_LIST_SELECTALL:
      SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
      if (m_pMainFrame) m_pMainFrame->UpdateStatusPanes();
      return TRUE;
    case cmd::ID_LIST_INVERT: {
      const std::vector<int> selected = GetSelectedRows();
      std::vector<int> others;
      // One pass is enough because the selected rows are sorted: next points to the first one not
      // yet reached. With five rows and 1 and 3 selected, the others are 0, 2 and 4.
      size_t next = 0;
      for (int i = 0; i < m_rows.GetCount(); ++i) {
        if (next < selected.size() && selected[next] == i) {
          ++next;
        } else {
          others.push_back(i);
        }
      }
      SelectRows(others, true);
      return TRUE;
    }
    case cmd::ID_LIST_SAMENAME:
    case cmd::ID_LIST_SAMESTATE: {
      const std::vector<int> selected = GetSelectedRows();
      if (selected.empty()) {
        qorui::MessageBox(id == cmd::ID_LIST_SAMENAME
                              ? L"请先选择一个文件然后执行本命令，系统自动将所有与本文件同名的文件全部选中！"
                              : L"请先选择一个文件然后执行本命令，系统自动将所有与本文件状态图标相同的文件全部选中！",
                          L"没有选择文件", MB_OK | MB_ICONINFORMATION);
        return TRUE;
      }
      // The rows found are added to the selection, so the files the user started from stay
      // selected.
      SelectRows(id == cmd::ID_LIST_SAMENAME ? m_rows.RowsWithSameName(selected) : m_rows.RowsWithSameState(selected),
                 false);
      return TRUE;
    }
    case cmd::ID_LIST_FIND: FindCommand(); return TRUE;
    case cmd::ID_LIST_SORT: SortCommand(); return TRUE;
    case cmd::ID_LIST_OPENFILE: OpenSelectedInEditor(); return TRUE;
    case cmd::ID_LIST_OPENFOLDER: OpenSelectedFolders(); return TRUE;
    case cmd::ID_LIST_OUTPUTINFO: OutputResults(); return TRUE;
    case cmd::ID_PLATFORM_CHOICE: EditPlatformChoice(); return TRUE;
    case cmd::ID_LIST_FITCOLUMNS: FitColumns(); return TRUE;
    case cmd::ID_FMENU_AUTOWIDTH: m_settings.m_bAutoColWidth = !m_settings.m_bAutoColWidth; return TRUE;
    case cmd::ID_FMENU_UPDATE: {
      CKWTJczxbb updater;
      updater.StartUpdater();
      return TRUE;
    }
    default: break;
  }
  // The batch table is asked last, so an entry or override for an id handled above has no effect
  // here. The test also guarantees that RunBatchCommand finds its entry.
  if (FindBatchCommand(id)) {
    RunBatchCommand(id);
    return TRUE;
  }
  return FALSE;
}

void CPlenar2010View::AfterAdding() {
  if (m_settings.m_bAutoColWidth) FitColumns();
  ShowStepHint(CString());
}

// Returns FALSE only when the user cancels a question; TRUE also covers the case that nothing was
// left to add. The new files are compared with the rows already listed, by their full path and
// exact spelling. Yes adds them all again, No drops those already listed.
BOOL CPlenar2010View::AddFiles(const std::vector<CString>& pathsIn) {
  std::vector<CString> paths = pathsIn;
  // A hash set keeps the check quick when thousands of files are added to a long list.
  std::unordered_set<wxString> listed;
  listed.reserve(static_cast<size_t>(m_rows.GetCount()));
  for (const CDwgFileInfo& e : m_rows.m_files) listed.insert(e.GetFullPath());
  const bool duplicates = std::any_of(paths.begin(), paths.end(), [&](const CString& p) { return listed.count(p) > 0; });
  if (duplicates) {
    switch (qorui::MessageBox(L"部分文件在列表中已经存在，是否需要多次添加？", L"确认重复添加", MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDCANCEL: return FALSE;
      case IDYES: break;
      default:
        paths.erase(std::remove_if(paths.begin(), paths.end(), [&](const CString& p) { return listed.count(p) > 0; }),
                    paths.end());
        break;
    }
  }
  // The position comes from the row count and the selection, and the question is passed in as a
  // function for the case that they do not settle it. A negative position means that the user
  // cancelled.
  const int position = AddFilesPosition(m_rows.GetCount(), GetSelectedRows(), [] {
    return qorui::MessageBox(L"是否需要将文件添加到列表最后面，否表示插入到最后一个文件前面？", L"选择插入位置",
                             MB_YESNOCANCEL | MB_ICONQUESTION);
  });
  if (position < 0) return FALSE;
  std::vector<CDwgFileInfo> entries;
  entries.reserve(paths.size());
  for (const CString& path : paths) {
    // A path without a slash names no folder and is left out.
    if (path.ReverseFind(L'/') < 0) continue;
    entries.push_back(CDwgFileInfo::FromFullPath(path));
  }
  if (entries.empty()) return TRUE;
  InsertEntries(position, entries);
  // InsertEntries has updated the control already, so just the mark and the panes are left, and a
  // full refresh through Changed is not needed.
  m_bModified = TRUE;
  if (m_pMainFrame) m_pMainFrame->UpdateStatusPanes();
  return TRUE;
}

void CPlenar2010View::AddFilesCommand() {
  std::vector<CString> paths;
  if (!qorui::ChooseFiles(L"dwg", OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                          L"AutoCAD图形文件(*.dwg)|*.dwg|AutoCAD图形文件(*.dxf)|*.dxf||",
                          L"添加图形文件" + CKWTComCmdBase::GetVersionText(), paths)) {
    return;
  }
  AddFiles(paths);
  AfterAdding();
}

// Returns 1 to include subfolders, 0 to leave them out and -1 when the user cancels. A setting of
// 0 or 1 answers without a question; other values ask.
int CPlenar2010View::AskSubFolders() {
  switch (CSystemVariable().GetAddChildPath()) {
    case 0: return 0;
    case 1: return 1;
    default:
      switch (qorui::MessageBox(L"目标文件夹有子文件夹，是否需要将子文件夹中图形文件加入到当前列表？", L"是否需要包含子文件夹",
                                MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return 1;
        case IDNO: return 0;
        default: return -1;
      }
  }
}

namespace {

// Filters the collected drawings by the rules and shows the summary.
void FilterWithSummary(std::vector<CString>& drawings) {
  // The count is taken first because the filter shortens the vector in place. With 120 drawings
  // found and 115 kept, the message reports 5 filtered out.
  const int total = static_cast<int>(drawings.size());
  CFileNameFiltrate().FiltrateFiles(drawings, CSystemVariable().GetFiltrateRegulation());
  const int kept = static_cast<int>(drawings.size());
  CString text;
  text.Format(L"目标文件夹共有文件 %d 个，系统筛选设置自动过滤掉 %d 个文件，筛选后有效文件共 %d 个！", total, total - kept, kept);
  qorui::MessageBox(text, L"文件汇总", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void CPlenar2010View::AddFolderCommand() {
  CString folder;
  if (!qorui::ChooseFolder(L"选择图形文件目录", folder)) return;
  const int sub = AskSubFolders();
  if (sub < 0) return;
  std::vector<CString> drawings;
  CollectFiles(SetPathBackslash(folder, TRUE), L"dwg", sub, drawings);
  FilterWithSummary(drawings);
  AddFiles(drawings);
  if (m_settings.m_bAutoColWidth) FitColumns();
  ShowStepHint(CString());
}

void CPlenar2010View::CollectFiles(const CString& folder, const CString& extension, BOOL withSubFolders,
                                   std::vector<CString>& paths) {
  // The drawings of the host are DXF as well as DWG: a folder gives both kinds.
  (void)extension;
  CollectDrawingFiles(folder, withSubFolders, paths);
}

BOOL CPlenar2010View::AddDroppedFiles(const std::vector<CString>& names) {
  std::vector<CString> drawings;
  std::vector<CString> lists;
  // -2 means not asked yet. The question is put at the first folder and its answer holds for the
  // rest of the drop; cancelling gives up the whole drop, including drawings already collected.
  int sub = -2;
  for (const CString& name : names) {
    if (afx::IsFolder(name)) {
      if (sub == -2) sub = AskSubFolders();
      if (sub < 0) return FALSE;
      CollectFiles(SetPathBackslash(name, TRUE), L"dwg", sub, drawings);
      continue;
    }
    // The last four characters decide, whatever their case; other files are passed over.
    const CString tail = Upper(name.Right(4));
    if (tail == L".KWP") lists.push_back(name);
    else if (tail == L".DWG" || tail == L".DXF") drawings.push_back(name);
  }
  // Dropped list files are read only if the drop brought no drawings, and their entries are added
  // without the filter and its summary. A list that cannot be read is reported and the next one is
  // tried.
  if (drawings.empty() && !lists.empty()) {
    for (const CString& list : lists) {
      CDwgFileArray files;
      CListFileReadResult read;
      // The leading :: is needed, because the member function of the same name hides the free one
      // inside this class.
      if (!::ReadListFile(list, files, &read)) {
        qorui::SendOutputReport(qorui::kReportText, L"列表文件" + list + L"无法读取：" + read.m_strError);
        continue;
      }
      ReportSkippedLines(list, read);
      for (const CDwgFileInfo& e : files) drawings.push_back(e.GetFullPath());
      if (m_pMainFrame) m_pMainFrame->AddRecentList(AbsolutePath(list), FALSE);
    }
  } else {
    FilterWithSummary(drawings);
  }
  const BOOL added = AddFiles(drawings);
  AfterAdding();
  return added;
}

// Each way out closes the clipboard, and it is closed before a message or question appears, so
// other programs are not locked out while the user reads.
void CPlenar2010View::PasteFiles() {
  if (!wxTheClipboard->Open()) return;
  wxFileDataObject data;
  if (!wxTheClipboard->IsSupported(wxDF_FILENAME) || !wxTheClipboard->GetData(data)) {
    wxTheClipboard->Close();
    return;
  }
  if (CSystemVariable().GetEnablePastFile() == 0) {
    wxTheClipboard->Close();
    qorui::MessageBox(L"系统设置禁止通过粘贴文件夹或文件的方式添加图形文件，您可以在“系统选项”中修改该设置。", L"禁止粘贴",
                      MB_OK | MB_ICONINFORMATION);
    return;
  }
  const wxArrayString names = data.GetFilenames();
  // data holds its own copy of the names, so they outlive the clearing. A second paste adds
  // nothing until files are copied again.
  wxTheClipboard->Clear();
  wxTheClipboard->Close();
  AddDroppedFiles(std::vector<CString>(names.begin(), names.end()));
}

void CPlenar2010View::ReportSkippedLines(const CString& path, const CListFileReadResult& read) {
  for (const CListFileProblem& p : read.m_skipped) {
    CString line;
    line.Format(L"列表文件%s第%d行没有读入（%s）：%s", path, p.m_nLine, p.m_strReason, p.m_strText);
    qorui::SendOutputReport(qorui::kReportText, line);
  }
}

// Adds the entries of a list file to the present list, where OpenList replaces it. The name of the
// current list file stays, so a later save goes to that file and not to the one read here.
void CPlenar2010View::ReadListCommand() {
  CString path;
  if (!qorui::ChooseFile(TRUE, L"kwp", CString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kListFilter,
                         L"读入文件名称列表" + CKWTComCmdBase::GetVersionText(), path)) {
    return;
  }
  CDwgFileArray files;
  CListFileReadResult read;
  if (!::ReadListFile(path, files, &read)) {
    qorui::MessageBox(L"无法读入列表文件：\n" + path + L"\n" + read.m_strError, L"读入列表", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ReportSkippedLines(path, read);
  std::vector<CString> paths;
  for (const CDwgFileInfo& e : files) paths.push_back(e.GetFullPath());
  AddFiles(paths);
  if (m_settings.m_bAutoColWidth) FitColumns();
  if (m_pMainFrame) m_pMainFrame->AddRecentList(AbsolutePath(path), FALSE);
}

void CPlenar2010View::RemoveSelected() {
  const std::vector<int> selected = GetSelectedRows();
  if (selected.empty()) {
    qorui::MessageBox(L"请先选择需要删除的文件（本操作只删除列表中文件名称，并不真正删除该文件）", L"没有选择文件",
                      MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (qorui::MessageBox(L"确实需要从列表中删除选中文件吗？（本操作只删除列表中文件名称，并不真正删除该文件）", L"确认删除",
                        MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  m_rows.Remove(selected);
  // The control selects by row number, so without this the files that move up into the freed rows
  // would appear selected.
  SetItemState(-1, 0, wxLIST_STATE_SELECTED);
  Changed();
  ShowStepHint(CString());
}

void CPlenar2010View::MoveSelection(bool up) {
  const std::vector<int> selected = GetSelectedRows();
  if (selected.empty()) {
    qorui::MessageBox(L"当前没有选择文件，请先选择需要移动的文件！", L"没有选择文件", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The selection moves as one block between its first and last row; with gaps, unselected files
  // would be carried along.
  if (!IsConsecutive(selected)) {
    qorui::MessageBox(L"文件上下移操作时，只能连续选择文件！", L"文件选择不连续", MB_OK | MB_ICONINFORMATION);
    return;
  }
  const int first = selected.front(), last = selected.back();
  // A refused move must end here: with the block already at the top, the lines below would work
  // with row -1.
  if (!(up ? m_rows.MoveBlockUp(first, last) : m_rows.MoveBlockDown(first, last))) return;
  std::vector<int> moved;
  // The selection follows the files: rows 3 to 5 moved up become 2 to 4, and row 2 is brought into
  // view.
  for (int r = first; r <= last; ++r) moved.push_back(up ? r - 1 : r + 1);
  SelectRows(moved, true);
  EnsureVisible(up ? first - 1 : last + 1);
  Changed();
}

void CPlenar2010View::SetFlagOfSelected(int flag) {
  const std::vector<int> selected = GetSelectedRows();
  if (selected.empty()) {
    qorui::MessageBox(flag == 0 ? L"请先选择需要升级为主要图形文件的文件" : L"请先选择需要降级为次要图形文件的文件",
                      L"没有选择文件", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (qorui::MessageBox(flag == 0 ? L"确实需要将列表中选中图形文件进行升级吗？" : L"确实需要将列表中选中图形文件进行降级吗？",
                        flag == 0 ? L"确认升级" : L"确认降级", MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  // The flag is 0 for a main file and 1 for a secondary one; nothing is done to the file on disk.
  for (int r : selected) m_rows.m_files[r].m_nFlag = flag;
  Changed();
}

// With several rows selected, the first one is renamed. The new name is tried on a copy, and the
// row takes it over only after the file itself has been renamed, so list and disk stay in
// agreement if that fails.
void CPlenar2010View::RenameSelected() {
  const std::vector<int> selected = GetSelectedRows();
  if (selected.empty()) return;
  CDwgFileInfo& entry = m_rows.m_files[selected.front()];
  CUITNameDlg dialog(m_pMainFrame);
  dialog.m_strLabel = L"文件名称";
  dialog.m_strName = entry.GetTitle();
  if (dialog.DoModal() != IDOK) return;
  CDwgFileInfo renamed = entry;
  renamed.SetTitle(dialog.m_strName);
  // The new name stays in the folder and takes no other file's place.
  const bool ok = dialog.m_strName.Find(L'/') < 0 &&
                  afx::RenameNoReplace(afx::FileNameToBytes(entry.GetFullPath()),
                                       afx::FileNameToBytes(renamed.GetFullPath())) == 0;
  if (!ok) {
    qorui::MessageBox(L"文件名称修改失败，请检查新文件名的合法性！", L"改名失败", MB_OK | MB_ICONINFORMATION);
    return;
  }
  entry = renamed;
  // The list names the file by its new name: it differs from its list file.
  Changed();
}

void CPlenar2010View::NewListCommand() {
  if (m_bModified) {
    const int answer = qorui::MessageBox(L"当前列表已经改变，是否需要保存？", L"确认保存", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    // If saving fails or is cancelled, the list is kept, so choosing to save cannot lose it.
    if (answer == IDYES && !SaveList()) return;
  }
  NewList();
  // NewList has emptied m_strListFile, so the message tells the frame that no list file is open.
  if (m_pMainFrame) m_pMainFrame->SendMessage(WM_WORKSPACE_LIST, reinterpret_cast<WPARAM>(&m_strListFile), 0);
}

void CPlenar2010View::SaveCommand(BOOL saveAs) {
  // The recent lists, the title and the workspace follow only after a successful save, when
  // m_strListFile holds the name really written.
  if (!(saveAs ? SaveListAs() : SaveList())) return;
  if (!m_pMainFrame) return;
  m_pMainFrame->AddRecentList(m_strListFile, TRUE);
  m_pMainFrame->SetTitle(FrameTitle(m_strListFile));
  m_pMainFrame->SendMessage(WM_WORKSPACE_LIST, reinterpret_cast<WPARAM>(&m_strListFile), 0);
}

// ------------------------------------------------------------------ list files

BOOL CPlenar2010View::WriteListFile(const CString& path) {
  // Does not touch m_strListFile, so QueryQuit can use it to write to another file. If writing
  // fails, m_bModified stays set and the caller decides what comes next.
  CString error;
  if (!::WriteListFile(path, m_rows.m_files, m_pMainFrame && m_pMainFrame->m_bRelativePath, &error)) return FALSE;
  m_bModified = FALSE;
  return TRUE;
}

// Appends the entries at the end and marks nothing as changed; the list also keeps its own file
// name. The error text is filled only on failure and only if the caller passed a place for it.
BOOL CPlenar2010View::ReadListFile(const CString& path, CString* error) {
  CDwgFileArray files;
  CListFileReadResult read;
  if (!::ReadListFile(path, files, &read)) {
    if (error) *error = read.m_strError;
    return FALSE;
  }
  ReportSkippedLines(path, read);
  std::vector<CDwgFileInfo> entries(files.begin(), files.end());
  m_rows.Insert(m_rows.GetCount(), entries);
  RefreshRows();
  return TRUE;
}

BOOL CPlenar2010View::SaveList() {
  if (m_strListFile.IsEmpty()) return SaveListAs();
  // A file the user may not write (read-only) is saved under another name.
  struct stat st {};
  const std::string path = afx::FileNameToBytes(m_strListFile);
  // Both tests are needed: access says yes to a superuser even for a file marked read-only, while
  // the owner's write bit alone says nothing about a file of another user. A file that does not
  // exist yet passes and is created.
  if (::stat(path.c_str(), &st) == 0 && (!(st.st_mode & S_IWUSR) || ::access(path.c_str(), W_OK) != 0)) {
    return SaveListAs();
  }
  if (WriteListFile(m_strListFile)) return TRUE;
  return SaveListAs();
}

BOOL CPlenar2010View::SaveListAs() {
  // 0 leaves the start folder open, 1 takes the folder of the first drawing and 2 asks. The answer
  // turns the 2 into 1 or 0, so the line that builds the start folder needs to test for 1 only.
  int useFirst = CSystemVariable().GetUseFirstPath();
  if (useFirst != 0 && m_rows.GetCount() > 0 && useFirst == 2) {
    useFirst = qorui::MessageBox(L"是否保存文件到第一个图形文件所在目录？", L"确认目录", MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
  const CString start = useFirst == 1 && m_rows.GetCount() > 0 ? SetPathBackslash(m_rows.m_files[0].m_strFolder, TRUE)
                                                               : CString();
  CString path;
  if (!qorui::ChooseFile(FALSE, L"kwp", start, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kListFilter,
                         L"保存文件名称列表" + CKWTComCmdBase::GetVersionText(), path)) {
    return FALSE;
  }
  // The name is stored in absolute form so that OpenList can recognise the file when it is opened
  // again by another spelling of its path.
  path = AbsolutePath(path);
  CString error;
  if (!::WriteListFile(path, m_rows.m_files, m_pMainFrame && m_pMainFrame->m_bRelativePath, &error)) {
    qorui::MessageBox(L"列表文件保存失败：\n" + path + L"\n" + error, L"保存列表", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  m_strListFile = path;
  m_bModified = FALSE;
  return TRUE;
}

// An empty path asks the user for the file. FALSE is returned for a cancelled or failed opening,
// and also when the file is already the current list, which is then not read again.
BOOL CPlenar2010View::OpenList(const CString& pathIn) {
  CString path = pathIn.IsEmpty() ? CString() : AbsolutePath(pathIn);
  if (!path.IsEmpty() && path == m_strListFile) return FALSE;
  if (m_bModified) {
    const int answer = qorui::MessageBox(L"当前列表已经改变，是否需要保存？", L"确认保存", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return FALSE;
    if (answer == IDYES && !SaveList()) return FALSE;
  }
  if (path.IsEmpty()) {
    if (!qorui::ChooseFile(TRUE, L"kwp", CString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kListFilter,
                           L"打开文件名称列表" + CKWTComCmdBase::GetVersionText(), path)) {
      return FALSE;
    }
    path = AbsolutePath(path);
  }
  // The file is read before anything changes: a list that cannot be read
  // leaves the current list, its name, the recent lists and the workspace
  // as they are, so that no save can overwrite the file with an empty list.
  CDwgFileArray files;
  CListFileReadResult read;
  if (!::ReadListFile(path, files, &read)) {
    qorui::MessageBox(L"无法打开列表文件，当前列表没有改变：\n" + path + L"\n" + read.m_strError, L"打开列表",
                      MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  ReportSkippedLines(path, read);
  m_rows.RemoveAll();
  m_rows.Insert(0, std::vector<CDwgFileInfo>(files.begin(), files.end()));
  // The selected row numbers belonged to the old list and would otherwise mark unrelated files of
  // the new one.
  SetItemState(-1, 0, wxLIST_STATE_SELECTED);
  RefreshRows();
  m_bModified = FALSE;
  m_strListFile = path;
  if (m_settings.m_bAutoColWidth) FitColumns();
  ShowStepHint(CString());
  if (m_pMainFrame) {
    m_pMainFrame->AddRecentList(path, TRUE);
    m_pMainFrame->SetTitle(FrameTitle(path));
    m_pMainFrame->SendMessage(WM_WORKSPACE_LIST, reinterpret_cast<WPARAM>(&m_strListFile), 0);
  }
  return TRUE;
}

BOOL CPlenar2010View::QueryQuit() {
  CSystemVariable options;
  if (m_bModified) {
    // 1 drops the changes, 2 asks, 3 writes them silently to the last-list file, and other values
    // save the list in the normal way. If the user answers No under 2, the list still goes to the
    // last-list file. FALSE keeps the program running after a cancel or a failed save.
    switch (options.GetQuitSave()) {
      case 1: break;
      case 2:
        switch (qorui::MessageBox(L"当前文件列表已经改变，是否需要保存？", L"确认保存", MB_YESNOCANCEL | MB_ICONQUESTION)) {
          case IDCANCEL: return FALSE;
          case IDYES:
            if (!SaveList()) return FALSE;
            break;
          default:
            if (!m_strLastListFile.IsEmpty()) WriteListFile(m_strLastListFile);
            break;
        }
        break;
      case 3:
        if (!m_strLastListFile.IsEmpty()) WriteListFile(m_strLastListFile);
        break;
      default:
        if (!SaveList()) return FALSE;
        break;
    }
  }
  // The answer is kept in a member because the editor is closed later, in the destructor. 1 leaves
  // it open, 2 follows m_bStartAutoCAD of the connection, 3 asks, and other values close it.
  switch (options.GetCloseAutoCAD()) {
    case 1: m_bCloseAutoCAD = FALSE; break;
    case 2: m_bCloseAutoCAD = m_connection.m_bStartAutoCAD; break;
    case 3: {
      // An editor that is gone is asked nothing and told nothing.
      if (!m_connection.IsAutoCADAlive()) {
        m_bCloseAutoCAD = FALSE;
        break;
      }
      CString text;
      text.Format(L"需要自动关闭QOR批量处理系统挂接的%s吗？", L"AutoCAD");
      m_bCloseAutoCAD = qorui::MessageBox(text, L"询问关闭", MB_YESNO | MB_ICONQUESTION) == IDYES;
      break;
    }
    default: m_bCloseAutoCAD = TRUE; break;
  }
  return TRUE;
}

// ------------------------------------------------------------------ find, sort

void CPlenar2010View::FindCommand() {
  CFindFileDlg dialog(m_pMainFrame);
  dialog.m_find = m_settings.m_find;
  if (dialog.DoModal() != IDOK) return;
  // The conditions are kept after OK alone, so a cancelled dialog leaves the earlier search as it
  // was.
  m_settings.m_find = dialog.m_find;
  SelectMatching(m_settings.m_find);
}

void CPlenar2010View::SelectMatching(const CFindConditions& conditions) {
  std::vector<int> rows;
  for (int i = 0; i < m_rows.GetCount(); ++i)
    if (m_rows.Matches(i, conditions)) rows.push_back(i);
  // The matches are added to the present selection, so several searches in a row can build up one
  // selection.
  SelectRows(rows, false);
}

void CPlenar2010View::SortCommand() {
  CFileSortDialog dialog(m_pMainFrame);
  dialog.m_nSortType = m_settings.m_nSortFileType;
  dialog.m_nSortDes = m_settings.m_nSortFileDes;
  if (dialog.DoModal() != IDOK) return;
  m_settings.m_nSortFileType = dialog.m_nSortType;
  m_settings.m_nSortFileDes = dialog.m_nSortDes;
  Sort(dialog.m_nSortType, dialog.m_nSortDes);
}

void CPlenar2010View::OnColumnClick(int column) {
  // A click on another column starts ascending and a further click on the same one reverses the
  // order. Sort records the column and direction, so a click after the sort dialog continues from
  // what the dialog set.
  m_bSortDescending = column == m_nSortColumn ? !m_bSortDescending : FALSE;
  Sort(SortKeyOfColumn(column), m_bSortDescending);
}

void CPlenar2010View::Sort(int key, BOOL descending) {
  m_rows.Sort(key, descending);
  // Sorting moves files to other rows while the control would keep the old row numbers selected.
  SetItemState(-1, 0, wxLIST_STATE_SELECTED);
  if (m_rows.GetCount() > 0) m_bModified = TRUE;
  RefreshRows();
  m_nSortColumn = SortColumnOfKey(key);
  m_bSortDescending = descending;
  // Not every sort key belongs to a column. For those the column is negative and the arrow is
  // taken off the heading, so that it claims no order that does not hold.
  if (m_nSortColumn < 0) {
    RemoveSortIndicator();
  } else {
    ShowSortIndicator(m_nSortColumn, !descending);
  }
}

// ------------------------------------------------------------------ the drawing editor

BOOL CPlenar2010View::CheckAttached() {
  // Tells two cases apart: no editor was ever attached, or the attached one has since gone. In the
  // second the flag is cleared, so the next command gets the first message until F7 attaches an
  // editor again.
  if (!m_connection.m_bAttached) {
    CString text;
    text.Format(L"没有任何可以工作的%s平台，批量处理工作无法继续，请按以下方式之一处理\n\n方式1：新启动一个CAD平台并按F7重新挂接；\n方式2：重新重新启动QOR批量处理系统！",
                L"AutoCAD");
    qorui::MessageBox(text, L"无法继续", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (!IsDispatchAlive(m_connection.m_AutoCADApp)) {
    CString text;
    text.Format(L"当前工作的%s平台已经被用户所关闭，批量处理工作无法继续，请按F7重新挂接cad平台（建议）或保存文件列表后重新启动本程序！\n\n重要提示：批量处理需要在%s平台下工作，请勿手动关闭系统启动的%s平台！",
                L"AutoCAD", L"AutoCAD", L"AutoCAD");
    qorui::MessageBox(text, L"无法继续", MB_OK | MB_ICONINFORMATION);
    m_connection.m_bAttached = FALSE;
    return FALSE;
  }
  return TRUE;
}

BOOL CPlenar2010View::CheckEmptyList() {
  if (m_rows.GetCount() > 0) return TRUE;
  // 0 forbids a run on an empty list, 1 allows it without a word, and other values ask.
  switch (CSystemVariable().GetEmptyRun()) {
    case 0:
      qorui::MessageBox(L"文件列表为空时不允许执行任何批处理操作（可以通过系统参数设置调整本设置）", L"文件列表为空",
                        MB_OK | MB_ICONINFORMATION);
      return FALSE;
    case 1: return TRUE;
    default:
      return qorui::MessageBox(L"当前文件列表为空，是否需要继续执行批处理操作（可以通过系统参数设置调整本设置）？", L"确认继续",
                               MB_YESNO | MB_ICONQUESTION) == IDYES;
  }
}

BOOL CPlenar2010View::ConfirmBackup(const CString& title) {
  if (CSystemVariable().GetBackUp() == 0) return TRUE;
  CString text;
  text.Format(L"“%s”命令将对列表中的图形文件进行不可逆的操作，强烈建议处理前备份！\n\n现在是否继续运行命令？", title);
  // The second button is the default, so pressing Enter without reading does not start a command
  // that cannot be undone.
  return qorui::MessageBox(text, L"确认继续", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// The id must be in the batch table, as the entry is used without a null test; OnCommand makes
// sure of that.
void CPlenar2010View::RunBatchCommand(int id) {
  const CBatchCommandEntry* entry = FindBatchCommand(id);
  if (!entry->m_run) {
    qorui::MessageBox(NotProvidedMessage(id), L"QOR批量处理系统", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The checks depend on each other. A command without the editor needs just a list that is not
  // empty. One with the editor needs a living connection first, and then gets either the question
  // about the empty list or the one about a backup, since an empty list has no drawings to back
  // up.
  if (!entry->m_bNeedsEditor) {
    if (m_rows.GetCount() == 0) {
      qorui::MessageBox(L"当前文件列表为空，不能继续执行操作。", L"无法继续", MB_OK | MB_ICONINFORMATION);
      return;
    }
  } else if (!CheckAttached()) {
    return;
  } else if (m_rows.GetCount() == 0) {
    if (!CheckEmptyList()) return;
  } else if (entry->m_pszBackupTitle && !ConfirmBackup(entry->m_pszBackupTitle)) {
    return;
  }
  // The runner returns when the run is over. Its summary then replaces the step hint, and the
  // panes are updated because the run may have changed the rows.
  const CString summary = entry->m_run(*this);
  ShowStepHint(summary);
  if (m_pMainFrame) m_pMainFrame->UpdateStatusPanes();
}

void CPlenar2010View::OpenSelectedInEditor() {
  if (!CheckAttached()) return;
  CAutoCADComBase base;
  base.AttachApplication(&m_connection.m_AutoCADApp);
  base.SetFileList(m_pFileList);
  base.SetView(this);
  // The selected rows are collected once before the first drawing opens. A file that is missing
  // gets its own message and the loop goes on with the next.
  for (int row : GetSelectedRows()) {
    const CString path = m_rows.m_files[row].GetFullPath();
    if (!afx::Exists(path)) {
      CString text;
      text.Format(L"文件%s不存在！", path);
      qorui::MessageBox(text, L"无法打开", MB_OK | MB_ICONINFORMATION);
      continue;
    }
    base.TryOpenDrawing(path);
  }
}

void CPlenar2010View::OpenSelectedFolders() {
  std::vector<CString> folders;
  for (int row : GetSelectedRows()) {
    const CString folder = SetPathBackslash(m_rows.m_files[row].m_strFolder, TRUE);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  // Each folder opens once, however many selected files it holds. Going backwards leaves the
  // folder of the first selected row to be opened last.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) qorui::ShellOpenFile(*it);
}

void CPlenar2010View::OutputResults() {
  COutputInfoDlg dialog(m_pMainFrame);
  if (dialog.DoModal() != IDOK) return;
  CStringArray lines;
  bool gbk = true;
  for (int i = 0; i < m_rows.GetCount(); ++i) {
    const CDwgFileInfo& e = m_rows.m_files[i];
    const CString& result = m_rows.m_results[static_cast<size_t>(i)];
    CString line;
    switch (dialog.m_nInfoLayout) {
      case 0: line = result; break;
      case 1: line = e.m_strName + L"\t" + result; break;
      case 2: line = e.GetFullPath() + L"\t" + result; break;
      default: line = L"格式没有定义"; break;
    }
    // One encoding serves the whole file, so a single line that GBK cannot hold switches it to
    // UTF-8 with a byte order mark. After the first such line the test is skipped.
    gbk = gbk && afx::GbkCanHold(line);
    lines.Add(line);
  }
  if (!afx::WriteTextFileLines(dialog.m_strInfoFile, lines, gbk ? afx::TextEncoding::Gbk : afx::TextEncoding::Utf8Bom)) {
    qorui::MessageBox(L"指定的文件无法保存，请确认该文件是否正在使用！", L"无法保存", MB_OK | MB_ICONINFORMATION);
  }
}

void CPlenar2010View::EditPlatformChoice() {
  CSystemVariable options;
  CAutoCADSelDlg dialog(m_pMainFrame);
  dialog.m_bShowAtStart = options.GetAutoCADSelUI() == 0;
  dialog.m_nSelVersion = options.GetCADVersion();
  dialog.m_bAutoCountdown = options.GetDecrTime();
  dialog.m_bShowAll = options.GetShowAllCAD();
  if (dialog.DoModal() != IDOK) return;
  options.SetCADVersion(dialog.m_nSelVersion);
  options.SetDecrTime(dialog.m_bAutoCountdown);
  options.SetShowAllCAD(dialog.m_bShowAll);
  // The setting counts as show at start when it is 0. Clearing the box changes a 0 to 3 but leaves
  // other values alone: a stored 2 stays 2.
  if (dialog.m_bShowAtStart) {
    options.SetAutoCADSelUI(0);
  } else if (options.GetAutoCADSelUI() == 0) {
    options.SetAutoCADSelUI(3);
  }
}
