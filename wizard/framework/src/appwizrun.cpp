/*
 * Takes a project from a typed name and folder to files on disk, with the current page as its
 * state. Leaving the project page checks the input, makes the folder absolute and fills the
 * wizard's dictionary; after that the wizard names each step, and a step count decides when the
 * confirmation is due. The confirmation and the generation read the same expanded file list, so
 * both name the same files. Generation expands all templates in memory and checks for existing
 * files before it touches the disk, and takes away what it made when a write fails.
 */
#include "appwiz/appwizrun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "afx/atomicfile.h"
#include "afx/filename.h"
#include "appwiz/expander.h"

namespace {

// ASCII only, so a letter such as "é" is refused in names and replaced in identifiers.
bool IsAsciiLetter(wxUniChar ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsAsciiDigit(wxUniChar ch) { return ch >= '0' && ch <= '9'; }

CString Shown(const std::string& path) { return CString(afx::FileNameToText(path)); }

// The folder and every missing folder above it, made from the top; made
// lists the ones made, so that a failed run can take them away again.
bool MakeFolders(const std::string& folder, std::vector<std::string>& made, CString& error) {
  std::vector<std::string> missing;
  // Collects from the deepest folder up to the first path that exists. For /a/b/c with only /a
  // present, missing holds /a/b/c and /a/b, which the second loop makes in reverse.
  for (std::filesystem::path p(folder); !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (lstat(p.c_str(), &st) == 0) {
      // A link to a folder will do; a file or a dangling link ends the run here.
      if (!S_ISDIR(st.st_mode) && !(S_ISLNK(st.st_mode) && std::filesystem::is_directory(p))) {
        error = L"工程位置不是文件夹：" + Shown(p.string());
        return false;
      }
      break;
    }
    missing.push_back(p.string());
    // The root is its own parent, so without this the walk would not end there.
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0777) != 0) {
      error = L"无法创建文件夹 " + Shown(*it) + L"：" + CString(std::strerror(errno));
      return false;
    }
    // Recorded one by one, so after a failure the list holds just the folders this run made.
    made.push_back(*it);
  }
  return true;
}

// Files go first and folders deepest first, since rmdir removes only empty folders. One that holds
// anything else stays.
void TakeAway(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  for (const std::string& file : files) unlink(file.c_str());
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) rmdir(it->c_str());
}

}  // namespace

CString CheckProjectName(const CString& name) {
  if (name.IsEmpty()) return L"请输入工程名称";
  if (!IsAsciiLetter(name[0])) return L"工程名称必须以字母开头";
  for (wxUniChar ch : name)
    if (!IsAsciiLetter(ch) && !IsAsciiDigit(ch) && ch != '_' && ch != '-')
      return L"工程名称只能包含字母、数字、“_”和“-”";
  return L"";
}

// For "my-tool" in /home/x: Root is "My-tool", ROOT "MY-TOOL", safe_root "my_tool", APP_CLASS
// "CMy_toolApp" and FULL_DIR_PATH "/home/x/".
void SetProjectMacros(CMapStringToString& dictionary, const CString& name, const CString& folder) {
  CString upperFirst = name;
  if (!upperFirst.IsEmpty()) upperFirst.SetAt(0, wxToupper(upperFirst[0]));
  CString upper = name;
  upper.MakeUpper();
  CString safe = name;
  for (size_t i = 0; i < safe.length(); ++i)
    if (!IsAsciiLetter(safe[i]) && !IsAsciiDigit(safe[i])) safe.SetAt(static_cast<int>(i), L'_');
  CString safeUpperFirst = safe;
  if (!safeUpperFirst.IsEmpty()) safeUpperFirst.SetAt(0, wxToupper(safeUpperFirst[0]));
  CString fullPath = folder;
  if (!fullPath.EndsWith(L"/")) fullPath += L"/";
  dictionary[L"root"] = name;
  dictionary[L"Root"] = upperFirst;
  dictionary[L"ROOT"] = upper;
  dictionary[L"safe_root"] = safe;
  // A class name: from the name made an identifier, which it already is
  // unless it holds a "-".
  dictionary[L"APP_CLASS"] = L"C" + safeUpperFirst + L"App";
  // The empty entry matters: a macro without one makes the expansion fail where a kept line uses
  // it.
  dictionary[L"APP_BASE_CLASS"] = L"";
  dictionary[L"FULL_DIR_PATH"] = fullPath;
}

bool LoadTemplate(const CString& name, CString& text, CString& error) {
  std::string_view bytes;
  if (!FindAppWizResource("TEMPLATE", name.ToStdString(wxConvUTF8), bytes)) {
    error = L"找不到模板 " + name;
    return false;
  }
  text = wxString::FromUTF8(bytes.data(), bytes.size());
  // FromUTF8 gives an empty string for invalid input, so only empty text from non-empty bytes is
  // an error; an empty template is valid.
  if (text.IsEmpty() && !bytes.empty()) {
    error = L"模板 " + name + L" 不是 UTF-8 文本";
    return false;
  }
  return true;
}

CAppWizRun::CAppWizRun(CCustomAppWiz& wizard, wxWizard* window) : m_wizard(wizard), m_pWindow(window) {
  // Every project starts from an empty dictionary: nothing of a project
  // made before goes into this one.
  m_wizard.m_Dictionary.RemoveAll();
  // Must come after the clearing, or the macros the wizard sets here would be lost.
  m_wizard.InitCustomAppWiz();
}

// The wizard is told first, while the standard steps it may have borrowed still exist.
CAppWizRun::~CAppWizRun() {
  m_wizard.ExitCustomAppWiz();
  ReleaseStandardSteps();
}

void CAppWizRun::SetProject(const CString& name, const CString& folder) {
  m_strName = name;
  m_strFolder = folder;
}

// Changes the page only once there is a step, so a null step leaves the run where it was.
bool CAppWizRun::LandOn(CAppWizStepDlg* step) {
  if (!step) {
    AppWizMessageBox(L"向导没有给出下一步");
    return false;
  }
  step->Prepare(m_pWindow);
  m_pStep = step;
  m_page = Page::Step;
  return true;
}

bool CAppWizRun::Next() {
  switch (m_page) {
    case Page::Project: {
      const CString why = CheckProjectName(m_strName);
      if (!why.IsEmpty()) {
        AppWizMessageBox(why);
        return false;
      }
      if (m_strFolder.IsEmpty()) {
        AppWizMessageBox(L"请输入工程位置");
        return false;
      }
      std::error_code ec;
      // From /home/x, "out/../proj" becomes /home/x/proj. If this fails, the folder stays as
      // typed.
      const std::filesystem::path absolute =
          std::filesystem::absolute(afx::FileNameToBytes(m_strFolder), ec).lexically_normal();
      if (!ec) m_strFolder = Shown(absolute.string());
      while (m_strFolder.length() > 1 && m_strFolder.EndsWith(L"/")) m_strFolder.RemoveLast();
      // Runs each time the project page is left, so a name changed after Back replaces the old
      // macros before the wizard is asked for a step.
      SetProjectMacros(m_wizard.m_Dictionary, m_strName, m_strFolder);
      if (GetNumberOfSteps() == 0) {
        m_page = Page::Confirm;
        return true;
      }
      if (!LandOn(m_wizard.Next(nullptr))) return false;
      m_nStep = 1;
      return true;
    }
    case Page::Step:
      if (!m_pStep->OnDismiss()) return false;
      // With two steps, the count goes from 1 to 2 on the first Next, and the second leads to the
      // confirmation. m_pStep is kept, so Back can return to it.
      if (m_nStep >= GetNumberOfSteps()) {
        m_page = Page::Confirm;
        return true;
      }
      if (!LandOn(m_wizard.Next(m_pStep))) return false;
      ++m_nStep;
      return true;
    case Page::Confirm:
      return false;
  }
  return false;
}

bool CAppWizRun::Back() {
  switch (m_page) {
    case Page::Project:
      return false;
    case Page::Step: {
      // Going back dismisses the step too, so a failed check also keeps the user from leaving that
      // way.
      if (!m_pStep->OnDismiss()) return false;
      CAppWizStepDlg* previous = m_wizard.Back(m_pStep);
      --m_nStep;
      if (!previous) {
        m_page = Page::Project;
        m_pStep = nullptr;
        return true;
      }
      return LandOn(previous);
    }
    case Page::Confirm:
      // The wizard's own count stays on its last step.
      m_page = m_pStep ? Page::Step : Page::Project;
      return true;
  }
  return false;
}

// The list is itself a template, so its conditions can drop files and its macros can name them.
bool CAppWizRun::ReadFileList(std::vector<CTarget>& targets, CString& error) {
  CString text, list;
  if (!LoadTemplate(L"newproj.inf", text, error) ||
      !ExpandTemplate(L"newproj.inf", text, m_wizard.m_Dictionary, list, error))
    return false;
  std::set<CString> names;
  // The '\0' turns off wxSplit's escape character, which would otherwise be the backslash.
  for (CString line : wxSplit(list, '\n', '\0')) {
    line.Trim();
    line.Trim(false);
    if (line.IsEmpty()) continue;
    const int tab = line.Find(L'\t');
    CTarget target{line.Left(tab), tab < 0 ? CString() : line.Mid(tab + 1)};
    target.templateName.Trim();
    target.fileName.Trim(false);
    const CString& file = target.fileName;
    // Refusing "/", "." and ".." keeps each file directly in the project folder.
    if (tab < 0 || target.templateName.IsEmpty() || file.IsEmpty() || file.Find(L'/') >= 0 || file == L"." ||
        file == L"..") {
      error = L"newproj.inf 中读不懂的一行：" + line;
      return false;
    }
    // Generate looks for existing files before it writes any, so it would not notice two outputs
    // with the same name.
    if (!names.insert(file).second) {
      error = L"newproj.inf 两次列出 " + file;
      return false;
    }
    targets.push_back(target);
  }
  return true;
}

bool CAppWizRun::ConfirmationText(CString& text, CString& error) {
  std::vector<CTarget> targets;
  CString confirm, expanded;
  if (!ReadFileList(targets, error) || !LoadTemplate(L"confirm.inf", confirm, error) ||
      !ExpandTemplate(L"confirm.inf", confirm, m_wizard.m_Dictionary, expanded, error))
    return false;
  text = expanded;
  if (!text.IsEmpty() && !text.EndsWith(L"\n")) text += L"\n";
  text += L"\n将创建以下文件：\n";
  for (const CTarget& target : targets) text += L"    " + target.fileName + L"\n";
  return true;
}

bool CAppWizRun::Generate(std::vector<std::string>& written, CString& error) {
  std::vector<CTarget> targets;
  if (!ReadFileList(targets, error)) return false;
  const std::string folder = afx::FileNameToBytes(m_strFolder);
  struct COutput {
    std::string path;
    std::string bytes;
  };
  std::vector<COutput> outputs;
  for (const CTarget& target : targets) {
    CString text, expanded;
    if (!LoadTemplate(target.templateName, text, error) ||
        !ExpandTemplate(target.templateName, text, m_wizard.m_Dictionary, expanded, error))
      return false;
    // For the root folder the prefix is dropped, giving "/name" and not "//name".
    outputs.push_back({(folder == "/" ? "" : folder) + "/" + afx::FileNameToBytes(target.fileName),
                       expanded.ToStdString(wxConvUTF8)});
  }
  // A file of the folder is never replaced: one that exists stops the run
  // before anything is written.
  for (const COutput& output : outputs) {
    struct stat st {};
    // lstat does not follow links, so even a dangling link counts as an existing file.
    if (lstat(output.path.c_str(), &st) == 0) {
      error = L"文件已存在：" + Shown(output.path) + L"（没有写入任何文件）";
      return false;
    }
    // These two mean that nothing is there, as when the folder is yet to be made. Other errors
    // leave the question open, so the run stops.
    if (errno != ENOENT && errno != ENOTDIR) {
      error = L"无法检查 " + Shown(output.path) + L"：" + CString(std::strerror(errno));
      return false;
    }
  }
  std::vector<std::string> madeFolders, madeFiles;
  if (!MakeFolders(folder, madeFolders, error)) {
    TakeAway(madeFiles, madeFolders);
    return false;
  }
  for (const COutput& output : outputs) {
    afx::CAtomicFile file;
    std::string why;
    if (!file.Open(output.path, &why) || !file.Write(output.bytes) || !file.Commit(&why)) {
      // Write takes no reason argument, so its failure is asked of the file afterwards.
      if (why.empty()) why = file.WriteFailure();
      error = L"无法写入 " + Shown(output.path) + L"：" + CString(why) + L"（已写入的文件已删除）";
      TakeAway(madeFiles, madeFolders);
      return false;
    }
    // Added only after Commit, so a failure removes just the files this run completed.
    madeFiles.push_back(output.path);
  }
  m_wizard.CustomizeProject();
  written = madeFiles;
  return true;
}
