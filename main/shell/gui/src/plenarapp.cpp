/*
 * Carries the program from start to exit: list conversion, the single-instance check, platform
 * choice, the main window, menu commands and release of the lock. InitInstance runs the start-up
 * steps in a fixed order, and a step that returns FALSE ends the chain. OpenStartDocument creates
 * the main window, so the later steps that use m_pMainWnd depend on it having succeeded.
 * CheckSingleInstance takes the lock held in m_hSingleInstance, and ExitInstance gives it back.
 * The free functions GetPlenarApp and HasPlenarApp reach the object through one file-local
 * pointer.
 */
#include "mainwnd/plenarapp.h"

#include <wx/app.h>
#include <wx/snglinst.h>
#include <wx/stdpaths.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "afx/filename.h"
#include "afx/folders.h"
#include "afx/terminal.h"
#include "maincore/autocadinfo.h"
#include "maincore/optionvalues.h"
#include "maincore/systemvariable.h"
#include "maingui/optionsheets.h"
#include "maingui/platformdlgs.h"
#include "mainshell/listconvert.h"
#include "mainwnd/commandids.h"
#include "mainwnd/dialogs.h"
#include "mainwnd/listview.h"
#include "mainwnd/mainframe.h"
#include "registry/winreg.h"
#include "settings/productkey.h"

namespace {

// Set by the constructor and cleared by the destructor. GetPlenarApp dereferences it unchecked, so
// code that may run without an application object has to ask HasPlenarApp first.
CPlenar2010App* g_app = nullptr;

// The start-up's dialogs as windows.
class CWindowStartupDialogs : public IStartupDialogs {
 public:
  int RunNoPlatform(const CString& message) override {
    CNoPlatformDlg dialog;
    dialog.m_strMessage = message;
    dialog.DoModal();
    return dialog.m_nChoice;
  }
  // The dialog derives from the selection logic, so the casts copy just that base part: the state
  // goes in before the dialog runs and comes back afterwards. The copy back happens whatever the
  // result, so the caller must look at the return value before using the choice.
  int RunChooser(CAutoCADSelLogic& sel) override {
    CAutoCADSelDlg dialog;
    static_cast<CAutoCADSelLogic&>(dialog) = sel;
    const int result = dialog.DoModal();
    sel = static_cast<CAutoCADSelLogic&>(dialog);
    return result;
  }
};

// FALSE covers both a declined question and a failed conversion; the failure alone writes a line
// to stderr.
BOOL ConvertList(const CString& path, BOOL relative) {
  CString question;
  question.Format(relative ? L"确实需要将以下列表文件转换为相对路径吗？\n%s" : L"确实需要将以下列表文件转换为绝对路径吗？\n%s", path);
  if (qorui::MessageBox(question, L"确认转换（QOR批量处理系统）", MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  CString error;
  if (ConvertListFile(path, relative, &error)) return TRUE;
  // The file is left as it was; the reason goes where a terminal sees it.
  afx::PrintLine(stderr, L"plenar: " + error.ToStdWstring());
  return FALSE;
}

}  // namespace

CPlenar2010App& GetPlenarApp() { return *g_app; }
bool HasPlenarApp() { return g_app != nullptr; }

CPlenar2010App::CPlenar2010App() {
  g_app = this;
  // The unique_ptr owns the dialogs, while ChoosePlatform works through the raw pointer. Whatever
  // that pointer is set to must live until the platform has been chosen.
  m_windowDialogs = std::make_unique<CWindowStartupDialogs>();
  m_pStartupDialogs = m_windowDialogs.get();
  ReadDisplaySettings();
  CQORRegeditBaseExtend profile;
  profile.SetKeyPath(kFrameworkProfileKey);
  m_nAppLook = profile.GetIValue(L"ApplicationLook", 210);
}

CPlenar2010App::~CPlenar2010App() {
  // The check keeps a dying object from clearing the pointer of another one that was constructed
  // after it.
  if (g_app == this) g_app = nullptr;
}

void CPlenar2010App::ReadDisplaySettings() { m_display = ::ReadDisplaySettings(); }

// The return value tells whether the arguments were a conversion request, and converted tells how
// it ended. For {"a.kwp", "pr"} the mode becomes "PR", the list is made relative and the result is
// TRUE even if the user declines. With fewer than two arguments, a blank list name or another mode
// the result is FALSE and converted is left untouched.
BOOL CPlenar2010App::ProcessListConversion(const std::vector<CString>& args, BOOL* converted) {
  if (args.size() < 2) return FALSE;
  CString list = args[0];
  list.Trim();
  if (list.IsEmpty()) return FALSE;
  CString mode = args[1];
  mode.MakeUpper();
  if (mode != L"PR" && mode != L"PA") return FALSE;
  const BOOL done = mode == L"PR" ? ConvertListToRelative(list) : ConvertListToAbsolute(list);
  if (converted) *converted = done;
  return TRUE;
}

BOOL CPlenar2010App::ConvertListToRelative(const CString& path) { return ConvertList(path, TRUE); }
BOOL CPlenar2010App::ConvertListToAbsolute(const CString& path) { return ConvertList(path, FALSE); }

namespace {

// The lock names the process that holds it; a lock left by a program that
// died names a process id that may since belong to another program. Such a
// lock is stale: only a running plenar counts.
bool IsStaleLock(const std::string& lockPath) {
  std::ifstream in(lockPath);
  long pid = 0;
  // A lock without a readable positive process id is not called stale, so the file is left in
  // place.
  if (!(in >> pid) || pid <= 0) return false;
  // A process that has ended but not been collected yet holds nothing.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  if (stat >> pidText >> name >> state && state == "Z") return true;
  std::error_code ec;
  const std::filesystem::path holder = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return false;  // gone processes are the checker's own business
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Just the file names are compared, so /opt/a/plenar and /usr/bin/plenar count as the same
  // program and the lock is respected.
  return !ec && holder.filename() != self.filename();
}

// The drawing editor that this program starts inherits its open files; the
// lock must stay with this process alone, or an editor left running after
// the program ended would keep every later start out.
void KeepLockFromChildren(const std::string& lockPath) {
  std::error_code ec;
  // If the directory cannot be opened, the error code makes the iterator an end iterator and the
  // loop does nothing.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ec2;
    if (std::filesystem::read_symlink(entry.path(), ec2) != std::filesystem::path(lockPath)) continue;
    // Entries of /proc/self/fd are named after the descriptor, so "7" gives descriptor 7.
    const int fd = std::atoi(entry.path().filename().c_str());
    const int flags = ::fcntl(fd, F_GETFD);
    // The old flags are kept and close-on-exec is added, which makes the kernel close the
    // descriptor when a child process executes another program.
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

// Tries at most twice, and the second time just after a stale lock was removed. A lock that cannot
// be created ends in the same message as one held by a running process.
BOOL CPlenar2010App::CheckSingleInstance() {
  constexpr const wchar_t* kName = L"{QOR_APP_PNR_EXE}";
  const std::string folder = afx::GetRuntimeFolder();
  for (int attempt = 0; attempt < 2; ++attempt) {
    m_hSingleInstance = std::make_unique<wxSingleInstanceChecker>();
    // This must be the path the checker builds from the same folder and name, because the stale
    // test, the removal and the descriptor search work on the file itself.
    const std::string lock = folder + "/" + wxString(kName).ToStdString();
    if (m_hSingleInstance->Create(kName, wxString(afx::FileNameToText(folder))) && !m_hSingleInstance->IsAnotherRunning()) {
      KeepLockFromChildren(lock);
      return TRUE;
    }
    if (attempt > 0 || !IsStaleLock(lock)) break;
    // The checker goes before its file is removed, so the second attempt starts with a new checker
    // and a new lock file.
    m_hSingleInstance.reset();
    std::filesystem::remove(lock);
  }
  qorui::MessageBox(
      L"为确保批量处理任务能够正常进行，QOR批量处理系统只允许一个进程工作，系统检测到该进程已经启动！\n\n"
      L"（如果您看不到QOR批量处理系统程序或该程序不响应，请通过任务管理器结束Plenar.exe进程或重新启动计算机！）",
      L"QOR批量处理系统", MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

BOOL CPlenar2010App::ChoosePlatform() {
  if (!::ChoosePlatform(m_choice, *m_pStartupDialogs, FindRunningRelease)) return FALSE;
  const CGetAutoCADVerInfo scan;
  // The callback refers to the local scan, so it is valid just for the duration of this call.
  return CheckPlugInAtStart(m_choice, [&scan](int index) {
    return scan.IsInstalled(CGetAutoCADVerInfo::GetReleaseKey(index)) != FALSE;
  });
}

BOOL CPlenar2010App::InitInstance(const std::vector<CString>& args) {
  if (!ChoosePlatform()) return FALSE;
  m_strCmdLineFile = args.empty() ? CString() : args[0];
  m_strCmdLineFile.Trim();
  if (!OpenStartDocument()) return FALSE;
  if (!ShowMainWindow()) return FALSE;
  RegisterShellFileTypes();
  return ShowStartupTip();
}

BOOL CPlenar2010App::OpenStartDocument() {
  m_pMainWnd = new CMainFrame();
  if (!m_pMainWnd->Create(m_bShowSplash)) {
    // A wxWidgets frame is ended through Destroy instead of delete, and the pointer is cleared so
    // that nothing uses the dying window.
    m_pMainWnd->Destroy();
    m_pMainWnd = nullptr;
    return FALSE;
  }
  m_pMainWnd->m_pViewWindow->OnInitialUpdate();
  // Texts of up to five characters are not opened as a list: "ab.kwp" has six and is opened, while
  // an empty argument leads to the title without a file.
  if (m_strCmdLineFile.GetLength() > 5) {
    if (m_pMainWnd->m_pView) m_pMainWnd->m_pView->OpenList(m_strCmdLineFile);
  } else {
    m_pMainWnd->SetTitle(FrameTitle(CString()));
  }
  return TRUE;
}

BOOL CPlenar2010App::ShowMainWindow() {
  CSystemVariable options;
  switch (options.GetFrameStatus()) {
    case 1:
      m_pMainWnd->Maximize(true);
      m_pMainWnd->Show();
      break;
    case 2: {
      const CRect rect = options.GetWindowRect();
      // An empty or inverted rectangle leaves the frame at the size it was created with. A stored
      // (100, 50, 900, 650) gives position 100, 50 and size 800 × 600.
      if (rect.right > rect.left && rect.bottom > rect.top) {
        m_pMainWnd->SetSize(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
      }
      const int show = options.GetWindowStatus();
      // The value 3 maximises before the frame is shown; 2, 6 and 7 iconise it afterwards. Other
      // values show it at the restored size.
      if (show == 3) m_pMainWnd->Maximize(true);
      m_pMainWnd->Show();
      if (show == 2 || show == 6 || show == 7) m_pMainWnd->Iconize(true);
      break;
    }
    default:
      m_pMainWnd->Show();
      break;
  }
  m_pMainWnd->Update();
  m_pMainWnd->Raise();
  return TRUE;
}

void CPlenar2010App::RegisterShellFileTypes() {
  // The document type of list files, as the framework registers it.
  qreg::WriteString(HKEY_CLASSES_ROOT, L".kwp", L"", L"Plenar.Document");
  qreg::WriteString(HKEY_CLASSES_ROOT, L"Plenar.Document", L"", L"QOR批量处理系统V5.50");
  // The path is read at each start, so the command follows the program when it has been moved. The
  // quotes keep paths with blanks in one piece.
  wxString exe = wxStandardPathsBase::Get().GetExecutablePath();
  qreg::WriteString(HKEY_CLASSES_ROOT, L"Plenar.Document\\shell\\open\\command", L"", L"\"" + exe + L"\" \"%1\"");
}

// The result is TRUE with or without the tip, so this last step cannot stop the start-up. The
// dialog is modal, and InitInstance returns after it is closed.
BOOL CPlenar2010App::ShowStartupTip() {
  if (CSystemVariable().GetStartupTip() != 0) {
    CSystemTipDlg tip(m_pMainWnd);
    tip.DoModal();
  }
  return TRUE;
}

int CPlenar2010App::ExitInstance() {
  // The window is not destroyed here; the application just lets go of it. Resetting the checker
  // releases the lock for the next start.
  m_pMainWnd = nullptr;
  m_hSingleInstance.reset();
  return 0;
}

// Returns TRUE when the id was handled here, whatever the user did in the dialog, and FALSE for
// ids that belong elsewhere.
BOOL CPlenar2010App::OnCommand(int id) {
  switch (id) {
    case cmd::ID_APP_ABOUT: {
      CKWTAboutDlg about(m_pMainWnd);
      about.DoModal();
      return TRUE;
    }
    case cmd::ID_SYSTEM_OPTIONS:
      EditSystemOptions(m_pMainWnd);
      return TRUE;
    case cmd::ID_FILE_FILTER:
      EditFileFilter(m_pMainWnd);
      return TRUE;
    case cmd::ID_CONTROL_PARAMS:
      EditControlParams(-1, m_pMainWnd);
      return TRUE;
    case cmd::ID_PREPOST_COMMANDS:
      EditPrePostCommands(m_pMainWnd);
      return TRUE;
    case cmd::ID_SHOW_TIPS: {
      CSystemTipDlg tip(m_pMainWnd);
      tip.DoModal();
      return TRUE;
    }
    default:
      return FALSE;
  }
}
