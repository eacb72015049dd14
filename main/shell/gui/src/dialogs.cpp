/*
 * Builds the start picture, the tips, the about box and the dialogs for folders, sorting, finding
 * and result output, and starts the updater. The dialogs with settings share one pattern:
 * OnInitDialog creates the controls and calls UpdateData(FALSE), DoDataExchange ties the controls
 * to the members, and OnOK reads them back before EndDialog. A caller presets the members before
 * DoModal and takes them over after IDOK. The splash works differently: it is modeless, is tracked
 * by a static pointer, and keeps an application-wide event filter registered while it is up.
 */
#include "mainwnd/dialogs.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/graphics.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "maincore/comcmdbase.h"
#include "maincore/settingsfile.h"
#include "maincore/systemvariable.h"
#include "maingui/controls.h"
#include "mainshell/appfolders.h"
#include "mainshell/producttexts.h"
#include "mainui/shellopen.h"
#include "mainwnd/ribbon.h"
#include "profile/commandprofile.h"

// ------------------------------------------------------------------ splash

BOOL CSplashWnd::c_bShowSplashWnd = TRUE;
// The splash on the screen, or null. It is cleared when hiding begins and not when the frame dies,
// because Destroy may delete a top-level window later; in between, neither the filter nor
// ShowSplashScreen takes the dying window for a live one.
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

namespace {

// While the splash is up, the first key or button press only hides it.
class CSplashFilter : public wxEventFilter {
 public:
  // A filter sees an event before the handlers of the window it is meant for. Event_Processed
  // swallows the press that hides the splash, so it has no effect in the window below. With no
  // splash up the event takes its normal way.
  int FilterEvent(wxEvent& event) override {
    const wxEventType t = event.GetEventType();
    if (t == wxEVT_KEY_DOWN || t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MIDDLE_DOWN) {
      if (CSplashWnd::PreTranslateAppMessage()) return Event_Processed;
    }
    return Event_Skip;
  }
};
CSplashFilter g_splashFilter;

}  // namespace

// The picture is drawn once and captured by value, so it lives as long as the paint handler. The
// window registers itself and the filter here; HideSplashScreen undoes both, or the destructor if
// the splash was never hidden.
CSplashWnd::CSplashWnd(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxSTAY_ON_TOP),
      m_timer(this) {
  const wxBitmap picture = DrawSplash(GetContentScaleFactor());
  SetClientSize(FromDIP(wxSize(768, 432)));
  // wxAutoBufferedPaintDC requires this style. It also stops the background from being erased
  // before each paint, which would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, [this, picture](wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(picture, 0, 0);
  });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HideSplashScreen(); });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { HideSplashScreen(); });
  CentreOnScreen();
  c_pSplashWnd = this;
  wxEvtHandler::AddFilter(&g_splashFilter);
  // The splash leaves by itself after 750 milliseconds unless a key or click hides it sooner.
  m_timer.StartOnce(750);
}

// Covers a splash that dies with its parent without having been hidden. The test against the
// static pointer keeps the filter from being removed twice, as wx expects a filter that is removed
// to be in its list.
CSplashWnd::~CSplashWnd() {
  if (c_pSplashWnd == this) {
    c_pSplashWnd = nullptr;
    wxEvtHandler::RemoveFilter(&g_splashFilter);
  }
}

// Does nothing when the splash is switched off or one is already up. Update paints the window at
// once, without waiting for the event loop, which may not get a turn during start-up.
void CSplashWnd::ShowSplashScreen(wxWindow* parent) {
  if (!c_bShowSplashWnd || c_pSplashWnd) return;
  auto* splash = new CSplashWnd(parent);
  splash->Show();
  splash->Update();
}

BOOL CSplashWnd::PreTranslateAppMessage() {
  if (!c_pSplashWnd) return FALSE;
  c_pSplashWnd->HideSplashScreen();
  return TRUE;
}

// The pointer and the filter go first, so an event that arrives during the hiding cannot come back
// here through the filter. The owner is fetched before Destroy and updated last, so the area the
// splash covered is painted without delay.
void CSplashWnd::HideSplashScreen() {
  if (c_pSplashWnd == this) {
    c_pSplashWnd = nullptr;
    wxEvtHandler::RemoveFilter(&g_splashFilter);
  }
  m_timer.Stop();
  wxWindow* owner = GetParent();
  Hide();
  Destroy();
  if (owner) owner->Update();
}

wxBitmap CSplashWnd::DrawSplash(double scale) {
  // The drawing below uses a fixed space of 768 by 432 units that is stretched by the scale. At a
  // scale of 1.5 the image has 1152 by 648 pixels, and SetScaleFactor at the end makes the bitmap
  // count as 768 by 432 again.
  const int w = static_cast<int>(768 * scale), h = static_cast<int>(432 * scale);
  wxImage image(w, h);
  {
    // The context lives in a block of its own because the drawing is sure to be in the image only
    // once the context is flushed or destroyed. The bitmap must therefore be made after the block.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    gc->Scale(scale, scale);
    gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 768, 432, wxColour(18, 52, 98), wxColour(36, 118, 170)));
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->DrawRectangle(0, 0, 768, 432);
    // A drawing sheet with its title block, faint, behind the text.
    gc->SetPen(wxPen(wxColour(255, 255, 255, 40), 2));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRectangle(420, 60, 300, 210);
    gc->DrawRectangle(432, 72, 276, 186);
    gc->DrawRectangle(588, 218, 120, 40);
    // Six text lines of the sheet, 22 units apart from y = 100 to y = 210. Their right ends repeat
    // 560, 590, 620, so they look like uneven writing.
    for (int i = 0; i < 6; ++i) gc->StrokeLine(450, 100 + i * 22, 560 + (i % 3) * 30, 100 + i * 22);
    const wxBitmap icon = GetProgramIcon().GetBitmap(wxSize(static_cast<int>(96 * scale), static_cast<int>(96 * scale)));
    gc->DrawBitmap(icon, 56, 80, 96, 96);
    gc->SetFont(wxFont(wxFontInfo(wxSize(0, 44)).Family(wxFONTFAMILY_SWISS).Bold()), *wxWHITE);
    gc->DrawText(L"QOR批量处理系统", 56, 196);
    gc->SetFont(wxFont(wxFontInfo(wxSize(0, 20)).Family(wxFONTFAMILY_SWISS)), wxColour(220, 232, 246));
    gc->DrawText(CKWTAboutDlg::VersionLine(), 58, 262);
    gc->DrawText(L"批量打印 · 图幅信息 · 目录提取 · 批量修改", 58, 296);
    gc->SetFont(wxFont(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS)), wxColour(190, 210, 232));
    gc->DrawText(L"QOR工作室  正在启动，请稍候……", 58, 388);
  }
  wxBitmap bitmap(image);
  bitmap.SetScaleFactor(scale);
  return bitmap;
}

// ------------------------------------------------------------------ tips

namespace {

CString InstallFile(const wchar_t* name) {
  CString folder;
  CKWTComCmdBase::FindInstallLocation(folder);
  if (!folder.EndsWith(L"/")) folder += L"/";
  return folder + name;
}

}  // namespace

// The built-in tip is set before the tip file is opened, so there is a text to show even when
// Tip.dat cannot be read.
CSystemTipDlg::CSystemTipDlg(wxWindow* parent) : CQORIconDialog(103, parent) {
  CSystemVariable options;
  m_bStartup = options.GetStartupTip() != 0;
  m_nTipIndex = options.GetTipIndex();
  m_strTip = kBuiltInTip;
  m_strTipFile = InstallFile(L"Tip.dat");
  m_bTipsRead = m_tips.Open(m_strTipFile);
  SetCaption(L"日积月累");
}

// The index is stored here and not in OnOK, so it is kept whichever way the dialog was closed.
CSystemTipDlg::~CSystemTipDlg() { CSystemVariable().SetIValue(L"TipIndex", m_nTipIndex); }

BOOL CSystemTipDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* frame = new wxPanel(this, dlgid::kTipFrame, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME);
  frame->SetBackgroundColour(*wxWHITE);
  auto* inner = new wxBoxSizer(wxHORIZONTAL);
  auto* bulb = new wxStaticBitmap(frame, wxID_ANY, DrawRibbonIcon(RibbonIcon::Tips, 48, GetContentScaleFactor()));
  inner->Add(bulb, 0, wxALL, FromDIP(10));
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* title = new wxStaticText(frame, wxID_ANY, L"你知道吗...");
  title->SetFont(title->GetFont().Bold().Scaled(1.3f));
  column->Add(title, 0, wxTOP | wxBOTTOM, FromDIP(12));
  column->Add(new wxStaticLine(frame), 0, wxEXPAND | wxRIGHT, FromDIP(5));
  auto* tip = new wxStaticText(frame, dlgid::kTipText, wxString(), wxDefaultPosition, FromDIP(wxSize(340, 110)),
                               wxST_NO_AUTORESIZE);
  tip->SetBackgroundColour(*wxWHITE);
  column->Add(tip, 1, wxEXPAND | wxTOP | wxRIGHT, FromDIP(10));
  inner->Add(column, 1, wxEXPAND | wxBOTTOM, FromDIP(10));
  frame->SetSizer(inner);
  top->Add(frame, 1, wxEXPAND | wxALL, FromDIP(10));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxCheckBox(this, dlgid::kTipStartup, L"启动时显示"), 0, wxALIGN_CENTER_VERTICAL);
  row->AddStretchSpacer();
  row->Add(new wxButton(this, dlgid::kTipNext, L"下一条"), 0, wxRIGHT, FromDIP(6));
  auto* close = new wxButton(this, wxID_OK, L"关闭");
  close->SetDefault();
  row->Add(close);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));
  SetSizer(top);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowNextTip(); }, dlgid::kTipNext);
  // Escape acts as the close button, so leaving by the keyboard also goes through OnOK and stores
  // the check box.
  SetEscapeId(wxID_OK);
  // Must come after the controls exist and before UpdateData(FALSE), which writes m_strTip to the
  // window. If no tip could be taken, the member still holds the built-in text and that is shown.
  ShowNextTip();
  UpdateData(FALSE);
  return TRUE;
}

// Leaves the present text alone when the file was not read or gives no tip. The text is wrapped to
// the current width of the control, which does not resize itself.
void CSystemTipDlg::ShowNextTip() {
  CString text;
  if (!m_bTipsRead || !m_tips.TakeTip(m_nTipIndex, text)) return;
  m_strTip = text;
  if (wxWindow* tip = FindWindow(dlgid::kTipText)) {
    tip->SetLabel(WrapText(tip, m_strTip, tip->GetSize().x));
  }
}

// The check box is exchanged both ways, the tip text only towards the window, since the user
// cannot edit it.
void CSystemTipDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, dlgid::kTipStartup, m_bStartup);
  if (!dx.m_bSaveAndValidate) {
    if (wxWindow* tip = FindWindow(dlgid::kTipText)) tip->SetLabel(WrapText(tip, m_strTip, tip->GetSize().x));
  }
}

void CSystemTipDlg::OnOK() {
  UpdateData(TRUE);
  CSystemVariable().SetIValue(L"StartupTip", m_bStartup);
  EndDialog(IDOK);
}

// ------------------------------------------------------------------ about

CKWTAboutDlg::CKWTAboutDlg(wxWindow* parent) : CQORIconDialog(100, parent) { SetCaption(L"QOR批量处理系统"); }

// Static, so that the splash can draw the same line without creating the dialog.
CString CKWTAboutDlg::VersionLine() {
  CString line;
  line.Format(L"版本%s%c(内部版本 %s)", QORFormatFixed(kProgramVersion, 2), L'f', L"0225");
  return line;
}

BOOL CKWTAboutDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  const double scale = GetContentScaleFactor();
  // The icon is fetched in device pixels and then marked with the scale: at 1.5 it has 96 pixels
  // and still takes up 64 units in the layout, which keeps it sharp.
  wxBitmap icon = GetProgramIcon().GetBitmap(wxSize(static_cast<int>(64 * scale), static_cast<int>(64 * scale)));
  icon.SetScaleFactor(scale);
  row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, FromDIP(12));
  auto* texts = new wxBoxSizer(wxVERTICAL);
  auto* name = new wxStaticText(this, wxID_ANY, L"QOR批量处理系统");
  name->SetFont(name->GetFont().Bold().Scaled(1.4f));
  texts->Add(name, 0, wxBOTTOM, FromDIP(6));
  texts->Add(new wxStaticText(this, dlgid::kAboutVersion, VersionLine()), 0, wxBOTTOM, FromDIP(6));
  texts->Add(new wxStaticText(this, wxID_ANY, product::kAboutCopyright), 0, wxBOTTOM, FromDIP(6));
  auto* link = new CQORLinkStatic(this, dlgid::kAboutLink, product::kWebSite, product::kWebSite);
  link->SetTipText(product::kAboutLinkTip);
  texts->Add(link, 0, wxBOTTOM, FromDIP(6));
  row->Add(texts, 1, wxALL, FromDIP(12));
  top->Add(row, 1, wxEXPAND);
  top->Add(CreateOkCancel(this, false), 0, wxEXPAND | wxALL, FromDIP(8));
  SetSizer(top);
  SetEscapeId(wxID_OK);
  return TRUE;
}

// ------------------------------------------------------------------ folders

COpenPathDlg::COpenPathDlg(wxWindow* parent) : CQORIconDialog(222, parent) {
  SetCaption(CString(L"打开安装目录") + CKWTComCmdBase::GetVersionText());
}

BOOL COpenPathDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 180, 0).x);
  b.BeginGroup(L"打开目录：", L"选择要在文件管理器中打开的目录。");
  b.Radio(dlgid::kFolderInstall, L"安装目录（程序和插件所在目录）", true);
  b.Radio(dlgid::kFolderCommon, L"公用目录（QOR系列软件共用）");
  b.Radio(dlgid::kFolderData, L"数据目录（保存用户设置）");
  b.Radio(dlgid::kFolderTemp, L"临时目录（交换文件所在目录）");
  b.EndGroup();
  top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  UpdateData(FALSE);
  return TRUE;
}

// The position in this list is the value of m_nFolder: 0 install, 1 common, 2 data, 3 temporary
// folder. OnOK passes that number to ResolveOpenFolder, so the order must not change on one side
// alone.
void COpenPathDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, {dlgid::kFolderInstall, dlgid::kFolderCommon, dlgid::kFolderData, dlgid::kFolderTemp}, m_nFolder);
}

// An empty folder in the answer means that there is nothing to open and that the message is to be
// shown instead. m_bStayOpen then decides whether the user may choose again or the dialog closes.
void COpenPathDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  const COpenFolderAnswer answer = ResolveOpenFolder(m_nFolder);
  if (!answer.m_strFolder.IsEmpty()) {
    qorui::ShellOpenFile(answer.m_strFolder);
  } else {
    qorui::MessageBox(answer.m_strMessage, answer.m_strCaption, MB_OK | MB_ICONINFORMATION);
    if (answer.m_bStayOpen) return;
  }
  EndDialog(IDOK);
}

// Returns TRUE once the updater has been launched, not when it has finished. Each failure has
// already been shown to the user when FALSE comes back, so the caller needs no message of its own.
BOOL CKWTJczxbb::StartUpdater() {
  CString program, config, message, caption;
  if (!PrepareUpdater(program, config, message, caption)) {
    qorui::MessageBox(message, caption, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  // The arguments go to the updater as they are, never through a shell.
  const wxString programArg = program, configArg = config;
  // The array holds bare pointers into the two strings above, which must stay alive until
  // wxExecute returns. The null entry marks the end of the arguments, and a result of 0 means that
  // the launch failed.
  const wchar_t* argv[] = {programArg.wc_str(), configArg.wc_str(), nullptr};
  if (wxExecute(argv, wxEXEC_ASYNC) == 0) {
    qorui::MessageBox(L"在线升级程序无法启动：\n" + program, L"在线升级", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  return TRUE;
}

// ------------------------------------------------------------------ sort

CFileSortDialog::CFileSortDialog(wxWindow* parent) : CQORIconDialog(154, parent) {
  SetCaption(CString(L"文件自动排序") + CKWTComCmdBase::GetVersionText());
}

// The cases follow the order of the entries in the choice box, so a new sort type needs a label
// there and a text here at the same position. An index outside 0 to 4, such as no selection, gives
// an empty note.
CString CFileSortDialog::SortNote(int type) {
  switch (type) {
    case 0: return L"    先将目录按名称排序，然后对每个目录中的文件按名称排序。";
    case 1: return L"    直接将所有文件按名称排序，排序时与路径无关。";
    case 2: return L"    结果信息按文本方式排序，结果信息相同时顺序不变。";
    case 3: return L"    结果信息按数值方式排序，结果信息相同时顺序不变。";
    case 4: return L"    按文件名称前图标排序，相同时顺序不变，图标顺序为绿色、红色、紫色、蓝色。";
    default: return CString();
  }
}

BOOL CFileSortDialog::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 200, 0).x);
  b.BeginGroup(L"排序原则：");
  wxArrayString types;
  for (const wchar_t* t : {L"文件路径优先，文件名称其次", L"文件名称优先，文件路径其次", L"按结果信息（文本）排序",
                           L"按结果信息（数值）排序", L"按状态图标（列表中文件名前）"}) {
    types.Add(t);
  }
  b.Add(new wxChoice(b.Parent(), dlgid::kSortType, wxDefaultPosition, wxDefaultSize, types), 0);
  auto* note = new wxStaticText(b.Parent(), dlgid::kSortNote, wxString(), wxDefaultPosition,
                                wxSize(DialogUnits(this, 200, 0).x, -1), wxST_NO_AUTORESIZE);
  // Height for two lines is reserved from the start, because the notes differ in length and are
  // replaced while the dialog is open.
  note->SetMinSize(wxSize(DialogUnits(this, 200, 0).x, note->GetCharHeight() * 2 + FromDIP(4)));
  b.Add(note);
  b.EndGroup();
  b.BeginGroup(L"排序顺序：");
  b.BeginRow();
  b.Radio(dlgid::kSortAscending, L"升序（小→大）", true);
  b.Radio(dlgid::kSortDescending, L"降序（大→小）");
  b.EndRow();
  b.EndGroup();
  top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  AddControlTip(m_tooltip, dlgid::kSortType, L"$1排序原则$2文件排序的依据原则，配合下面顺序使用");
  AddControlTip(m_tooltip, dlgid::kSortAscending, L"$1升序排列$2文件按排序原则以升序排列");
  AddControlTip(m_tooltip, dlgid::kSortDescending, L"$1降序排列$2文件按排序原则以降序排列");
  AddControlTip(m_tooltip, dlgid::kSortNote, L"$1排序说明$2当前设置的文件按排序详细说明");
  AddControlTip(m_tooltip, wxID_OK, L"$1确定$2关闭本对话框并按设置排序");
  m_strSortNote = SortNote(m_nSortType);
  UpdateData(FALSE);
  // Everything is read before the new note is written back. Without the first call,
  // UpdateData(FALSE) would put the old sort type and order back into the controls.
  Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    UpdateData(TRUE);
    m_strSortNote = SortNote(m_nSortType);
    UpdateData(FALSE);
  }, dlgid::kSortType);
  return TRUE;
}

void CFileSortDialog::DoDataExchange(CDataExchange& dx) {
  DDX_CBIndex(dx, dlgid::kSortType, m_nSortType);
  // m_nSortDes is 0 for ascending and 1 for descending, so it can be used directly as the
  // descending flag of the sort.
  DDX_Radio(dx, {dlgid::kSortAscending, dlgid::kSortDescending}, m_nSortDes);
  wxWindow* note = FindWindow(dlgid::kSortNote);
  if (!dx.m_bSaveAndValidate && note) note->SetLabel(WrapText(note, m_strSortNote, note->GetSize().x));
}

// ------------------------------------------------------------------ find

CFindFileDlg::CFindFileDlg(wxWindow* parent) : CQORIconDialog(162, parent) {
  SetCaption(CString(L"选择指定文件") + CKWTComCmdBase::GetVersionText());
}

BOOL CFindFileDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 220, 0).x);
  wxArrayString types;
  // The index in this list is the match type that is stored: 0 finds the text anywhere, 1 at the
  // end, 2 at the start and 3 as the whole. N stands for the search text.
  for (const wchar_t* t : {L"*N*", L"*N", L"N*", L"N"}) types.Add(t);
  struct Group {
    const wchar_t* caption;
    int check;
    const wchar_t* checkText;
    int label;
    const wchar_t* labelText;
    int combo;
    int edit;
  };
  const Group groups[] = {
      {L"文件名称：", dlgid::kFindHasName, L"文件名称作为搜索条件（不含后缀）", dlgid::kFindNameLabel, L"文件名称：",
       dlgid::kFindNameType, dlgid::kFindName},
      {L"文件路径：", dlgid::kFindHasPath, L"文件路径作为搜索条件（完整路径）", dlgid::kFindPathLabel, L"文件路径：",
       dlgid::kFindPathType, dlgid::kFindPath},
      {L"结果信息：", dlgid::kFindHasInfo, L"结果信息作为搜索条件（文本方式）", dlgid::kFindInfoLabel, L"结果信息：",
       dlgid::kFindInfoType, dlgid::kFindInfo},
  };
  for (const Group& g : groups) {
    b.BeginGroup(g.caption);
    b.Check(g.check, g.checkText);
    b.BeginRow();
    b.Label(g.label, g.labelText);
    b.Add(new wxChoice(b.Parent(), g.combo, wxDefaultPosition, wxDefaultSize, types));
    b.Add(new wxTextCtrl(b.Parent(), g.edit, wxString(), wxDefaultPosition, wxSize(DialogUnits(this, 110, 0).x, -1)), 1);
    b.EndRow();
    b.EndGroup();
    // The whole dialog is read, not just the box that was clicked, because EnableGroups works from
    // m_find and not from the controls. Text already typed goes into the members as well.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      UpdateData(TRUE);
      EnableGroups();
    }, g.check);
  }
  top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  AddControlTip(m_tooltip, wxID_OK, L"$1确定$2关闭本对话框并按设置查找文件");
  AddControlTip(m_tooltip, dlgid::kFindHasName, L"$1启用文件名搜索条件$2文件名称作搜索条件时不包含后缀");
  AddControlTip(m_tooltip, dlgid::kFindNameType, L"$1条件匹配方式$2查找文本位于文件名称中的位置");
  AddControlTip(m_tooltip, dlgid::kFindName, L"$1查找字符$2文件名称及查找字符均不区分大小写");
  AddControlTip(m_tooltip, dlgid::kFindHasPath, L"$1启用文件路径搜索条件$2文件路径作搜索条件时不包含文件名称");
  AddControlTip(m_tooltip, dlgid::kFindPathType, L"$1条件匹配方式$2查找文本位于文件路径中的位置");
  AddControlTip(m_tooltip, dlgid::kFindPath, L"$1查找字符$2文件路径及查找字符均不区分大小写");
  AddControlTip(m_tooltip, dlgid::kFindHasInfo, L"$1启用信息文本搜索条件$2信息作搜索条件时按文本方式");
  AddControlTip(m_tooltip, dlgid::kFindInfoType, L"$1条件匹配方式$2查找文本位于信息文本中的位置");
  AddControlTip(m_tooltip, dlgid::kFindInfo, L"$1查找字符$2信息文本及查找字符均不区分大小写");
  UpdateData(FALSE);
  // The caller may have preset the conditions, so the first state is set here and not left to the
  // first click.
  EnableGroups();
  return TRUE;
}

void CFindFileDlg::EnableGroups() {
  // The ids are held by value: an initializer_list inside a pair would
  // point at an array that ends with the pair's construction.
  struct Group {
    BOOL on;
    int ids[3];
  };
  const Group groups[] = {
      {m_find.m_bHasName, {dlgid::kFindNameType, dlgid::kFindNameLabel, dlgid::kFindName}},
      {m_find.m_bHasPath, {dlgid::kFindPathType, dlgid::kFindPathLabel, dlgid::kFindPath}},
      {m_find.m_bHasInfo, {dlgid::kFindInfoType, dlgid::kFindInfoLabel, dlgid::kFindInfo}}};
  for (const auto& [on, ids] : groups)
    for (int id : ids)
      if (wxWindow* w = FindWindow(id)) w->Enable(on != FALSE);
  // With no condition ticked there is nothing to search by, so OK stays disabled until one is
  // chosen.
  if (wxWindow* ok = FindWindow(wxID_OK)) ok->Enable(m_find.m_bHasName || m_find.m_bHasPath || m_find.m_bHasInfo);
}

void CFindFileDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, dlgid::kFindHasName, m_find.m_bHasName);
  DDX_CBIndex(dx, dlgid::kFindNameType, m_find.m_nNameType);
  DDX_Text(dx, dlgid::kFindName, m_find.m_strName);
  DDX_Check(dx, dlgid::kFindHasPath, m_find.m_bHasPath);
  DDX_CBIndex(dx, dlgid::kFindPathType, m_find.m_nPathType);
  DDX_Text(dx, dlgid::kFindPath, m_find.m_strPath);
  DDX_Check(dx, dlgid::kFindHasInfo, m_find.m_bHasInfo);
  DDX_CBIndex(dx, dlgid::kFindInfoType, m_find.m_nInfoType);
  DDX_Text(dx, dlgid::kFindInfo, m_find.m_strInfo);
}

// Blanks around the three texts are dropped before the caller sees them, so a text of blanks alone
// arrives empty.
void CFindFileDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  m_find.m_strName.Trim();
  m_find.m_strPath.Trim();
  m_find.m_strInfo.Trim();
  EndDialog(IDOK);
}

// ------------------------------------------------------------------ result output

COutputInfoDlg::COutputInfoDlg(wxWindow* parent) : CQORIconDialog(158, parent) {
  SetCaption(CString(L"输出结果信息") + CKWTComCmdBase::GetVersionText());
}

BOOL COutputInfoDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 220, 0).x);
  b.BeginGroup(L"结果信息：");
  b.Radio(dlgid::kInfoLayout0, L"结果信息", true);
  b.Radio(dlgid::kInfoLayout1, L"文件名称+结果信息");
  b.Radio(dlgid::kInfoLayout2, L"文件路径+文件名称+结果信息");
  b.EndGroup();
  b.BeginGroup(L"输出文件：");
  b.BeginRow();
  b.Add(new wxTextCtrl(b.Parent(), dlgid::kInfoFile, wxString(), wxDefaultPosition, wxSize(DialogUnits(this, 150, 0).x, -1)), 1);
  b.Button(dlgid::kInfoChoose, L"选择文件");
  b.EndRow();
  b.EndGroup();
  top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  AddControlTip(m_tooltip, dlgid::kInfoFile, L"$1输出文件名称$2输出文件的名称（含路径），后缀始终为txt");
  AddControlTip(m_tooltip, dlgid::kInfoChoose, L"$1选择输出文件$2在新界面上选择输出文件，后缀始终为txt");
  AddControlTip(m_tooltip, dlgid::kInfoLayout0, L"$1只输出结果信息$2只输出处理后的结果信息到文本文件");
  AddControlTip(m_tooltip, dlgid::kInfoLayout1, L"$1输出文件名称和结果信息$2只输出文件名称和处理后的结果信息到文本文件");
  AddControlTip(m_tooltip, dlgid::kInfoLayout2, L"$1输出文件路径、名称和结果信息$2输出含路径的文件名称和处理后的结果信息到文本文件");
  AddControlTip(m_tooltip, wxID_OK, L"$1确定$2关闭本对话框并执行输出文件");
  AddControlTip(m_tooltip, wxID_CANCEL, L"$1取消$2关闭本对话框并放弃输出文件");
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFile(); }, dlgid::kInfoChoose);
  UpdateData(FALSE);
  return TRUE;
}

void COutputInfoDlg::DoDataExchange(CDataExchange& dx) {
  // The position is the layout number that OutputResults switches on: 0 the result alone, 1 name
  // and result, 2 full path and result.
  DDX_Radio(dx, {dlgid::kInfoLayout0, dlgid::kInfoLayout1, dlgid::kInfoLayout2}, m_nInfoLayout);
  DDX_Text(dx, dlgid::kInfoFile, m_strInfoFile);
}

// The controls are read first so that the chosen layout survives the UpdateData(FALSE) at the end.
// If the file dialog is cancelled, the earlier path stays.
void COutputInfoDlg::ChooseFile() {
  UpdateData(TRUE);
  CString path;
  if (!qorui::ChooseFile(FALSE, L"txt", CString(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, L"结果信息文件(*.txt)|*.txt||",
                         L"保存结果信息", path)) {
    return;
  }
  m_strInfoFile = path;
  UpdateData(FALSE);
}

// The dialog stays open while the path is empty, so a caller that gets IDOK has a file name to
// write to.
void COutputInfoDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strInfoFile.IsEmpty()) {
    qorui::MessageBox(L"没有选择保存结果信息的文件，请重新选择", L"没有选择文件", MB_OK | MB_ICONINFORMATION);
    return;
  }
  EndDialog(IDOK);
}
