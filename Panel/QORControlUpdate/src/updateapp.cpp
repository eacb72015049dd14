/*
 * Runs one online upgrade from a four-line configuration file: it fetches the version list, asks
 * the user, downloads the setup program, checks its signature and starts it. InitInstance picks
 * the path, ReadUpdateConfig parses the file, and RunUpdate chains AskForUpdate, DownloadSetup and
 * CheckAndStart, each entered only if the one before returned TRUE. FALSE alone is no error:
 * m_bFailed marks the failures that make the exit code 1, while a current version, a declined
 * prompt or a cancelled download ends with 0. The prompt is a file-wide pointer to be set through
 * SetUpdatePromptUi before a run.
 */
#include "qorupdate/updateapp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "afx/filename.h"
#include "afx/spawn.h"
#include "afx/textfile.h"
#include "mainui/uiseams.h"
#include "qorupdate/signature.h"
#include "qorupdate/updatetexts.h"
#include "qorupdate/versionfile.h"

namespace {

IUpdatePromptUi* g_prompt = nullptr;

void Inform(const CString& text) { qorui::MessageBox(text, update::kCaption, MB_OK | MB_ICONINFORMATION); }

// Text without a leading number gives 0, so an empty latest version compares as 0 and does not
// count as newer.
double ParseNumber(const CString& text) { return std::strtod(text.ToUtf8String().c_str(), nullptr); }

CString TempFile(const wchar_t* name) {
  CString folder;
  GetTempDownloadFolder(folder, TRUE);
  return folder + name;
}

}  // namespace

// The pointer is not owned, so the object must outlive its use here. The former one is returned
// for the caller to put back.
IUpdatePromptUi* SetUpdatePromptUi(IUpdatePromptUi* ui) {
  IUpdatePromptUi* previous = g_prompt;
  g_prompt = ui;
  return previous;
}

// The keys must stand in this order and letter case from the first line on; lines after the fourth
// are ignored. On FALSE, config may already hold the values read before the bad line.
BOOL ParseUpdateConfig(const CString& path, CUpdateConfig& config, CString& why) {
  CStringArray lines;
  CString error;
  if (!afx::ReadTextFileLines(path, lines, &error)) {
    why = L"升级配置文件无法读取：" + error;
    return FALSE;
  }
  static const wchar_t* const keys[] = {L"SoftName=", L"SoftVersion=", L"VersionURL=", L"SetupURL="};
  CString* values[] = {&config.name, &config.installedVersion, &config.versionUrl, &config.setupUrl};
  for (int i = 0; i < 4; ++i) {
    if (i >= lines.GetSize()) {
      why.Format(L"升级配置文件不完整，缺少第%d行“%s”：%s", i + 1, keys[i], path);
      return FALSE;
    }
    CString line = lines[i];
    if (!line.StartsWith(keys[i])) {
      why.Format(L"升级配置文件第%d行应以“%s”开头：%s", i + 1, keys[i], path);
      return FALSE;
    }
    *values[i] = line.Mid(static_cast<int>(wcslen(keys[i])));
  }
  // Only this copy is trimmed; config keeps the version as written. IsNumeric lets empty text, "-"
  // and "." pass, so they are refused separately.
  CString version = config.installedVersion;
  version.Trim();
  if (version.IsEmpty() || !CKWTFileBase::IsNumeric(version) || version == L"-" || version == L".") {
    why.Format(L"升级配置文件中的已安装版本“%s”不是数字：%s", config.installedVersion, path);
    return FALSE;
  }
  return TRUE;
}

// TRUE means a newer version was found. On FALSE, current tells the reasons apart: TRUE if the
// installed version is up to date, FALSE if the list could not be fetched or read.
BOOL GetLatestVersionInfo(const CString& name, const CString& versionUrl, const CString& installedVersion,
                          CString& latestVersion, CString& notes, const CDownloadSettings& settings, BOOL* current) {
  if (current) *current = FALSE;
  const CString local = TempFile(L"Version.txt");
  // The size cap goes on a copy, so the later setup download keeps the caller's own limit.
  CDownloadSettings limited = settings;
  limited.maxBytes = kMaxVersionFileBytes;
  if (!DownloadHttpFile(versionUrl, local, name, CString(), limited)) return FALSE;
  const double installed = ParseNumber(installedVersion);
  CKWTFileVersion file(installed);
  file.SetFileName(local);
  // The reader holds all it needs in memory, so the temporary file is deleted whether reading
  // worked or not.
  const BOOL read = file.ReadVersionFile();
  ::unlink(afx::FileNameToBytes(local).c_str());
  if (!read) {
    Inform(L"网络链接错误或网站繁忙导致无法获取版本信息，请稍后重试！");
    return FALSE;
  }
  // The installed version is rounded to two decimals before comparing: 5.504 becomes 5.50 and
  // counts as current when the list ends at 5.50.
  const CString installedText = CString(wxString::FromCDouble(installed, 2));
  if (ParseNumber(installedText) >= ParseNumber(file.m_strLatestVersion)) {
    CString text;
    text.Format(L"您计算机上安装的%s是最新版本%s，不需要升级！", name, installedText);
    Inform(text);
    if (current) *current = TRUE;
    return FALSE;
  }
  latestVersion = file.m_strLatestVersion;
  notes.Empty();
  // Each note gets a line break in front, so the joined text starts with one.
  for (int i = 0; i < file.m_arrNotes.GetSize(); ++i) notes += L"\r\n" + file.m_arrNotes[i];
  return TRUE;
}

// Resolving the running program's own link ties the keys to its folder, whatever the current
// directory is. The result is empty if the link cannot be resolved.
CString DefaultPublisherKeysFile() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return CString();
  return CString(afx::FileNameToText((self.parent_path() / "QORControlUpdate.pub").string()));
}

CQORUpdateApp::CQORUpdateApp() : m_strKeysFile(DefaultPublisherKeysFile()), m_settings(ReadDownloadSettings()) {}

int CQORUpdateApp::InitInstance(const std::vector<CString>& args) {
  m_bFailed = FALSE;
  CString path;
  // The first argument that does not start with "-" is the configuration path; with none, path
  // stays empty and the length check in ReadUpdateConfig refuses it.
  for (const CString& a : args)
    if (!a.StartsWith(L"-")) {
      path = a;
      break;
    }
  ReadUpdateConfig(path);
  return m_bFailed ? 1 : 0;
}

BOOL CQORUpdateApp::ReadUpdateConfig(const CString& path) {
  if (path.GetLength() < 4) {
    Inform(L"QOR升级程序不支持直接启动，请通过软件中检测最新版本或配置程序中的在线升级命令启动！");
    m_bFailed = TRUE;
    return FALSE;
  }
  CUpdateConfig config;
  CString why;
  if (!ParseUpdateConfig(path, config, why)) {
    Inform(why);
    m_bFailed = TRUE;
    return FALSE;
  }
  return RunUpdate(config.versionUrl, config.setupUrl, config.name, config.installedVersion);
}

BOOL CQORUpdateApp::RunUpdate(const CString& versionUrl, const CString& setupUrl, const CString& name,
                              const CString& installedVersion) {
  CString latest, local;
  if (!AskForUpdate(versionUrl, name, installedVersion, latest)) return FALSE;
  if (!DownloadSetup(setupUrl, local, name, latest)) {
    // Cancelling is the user's choice, so it does not turn the exit code to 1.
    if (!m_bCancelled) m_bFailed = TRUE;
    return FALSE;
  }
  return CheckAndStart(setupUrl, local);
}

BOOL CQORUpdateApp::AskForUpdate(const CString& versionUrl, const CString& name, const CString& installedVersion,
                                 CString& latestVersion) {
  CUpdatePrompt prompt{name, CString(), installedVersion, CString()};
  BOOL current = FALSE;
  if (!GetLatestVersionInfo(name, versionUrl, installedVersion, prompt.latestVersion, prompt.notes, m_settings,
                            &current)) {
    if (!current) m_bFailed = TRUE;
    return FALSE;
  }
  latestVersion = prompt.latestVersion;
  // With no prompt set the answer counts as no, and the run ends with exit code 0.
  return g_prompt ? g_prompt->AskForUpdate(prompt) : FALSE;
}

BOOL CQORUpdateApp::DownloadSetup(const CString& setupUrl, CString& localPath, const CString& name,
                                  const CString& latestVersion) {
  localPath = TempFile(L"Setup.exe");
  return DownloadHttpFile(setupUrl, localPath, name, latestVersion, m_settings, &m_bCancelled);
}

// Nothing downloaded runs unless a trusted publisher signed it: the
// signature comes from the setup address with ".sig", the keys from the
// updater's own folder.
BOOL CQORUpdateApp::CheckAndStart(const CString& setupUrl, const CString& localPath) {
  const std::string setup = afx::FileNameToBytes(localPath);
  // Shared ending for a failed check: it deletes the downloaded setup, reports why, marks the run
  // as failed and returns FALSE for the caller to pass on.
  auto refuse = [&](const CString& why) {
    ::unlink(setup.c_str());
    CString text;
    text.Format(L"升级程序的数字签名无效，没有启动：%s", setupUrl);
    Inform(text + L"\n" + why);
    m_bFailed = TRUE;
    return FALSE;
  };
  std::vector<CPublisherKey> keys;
  CString why;
  // The keys are read first, so an unusable keys file ends the run before the signature is
  // requested.
  if (!ReadPublisherKeys(m_strKeysFile, keys, why)) return refuse(why);
  const CString sigPath = localPath + L".sig";
  CDownloadSettings limited = m_settings;
  limited.maxBytes = kMaxVersionFileBytes;
  if (!DownloadHttpFile(setupUrl + L".sig", sigPath, CString(), CString(), limited))
    return refuse(L"无法下载签名文件：" + setupUrl + L".sig");
  // The signature is read into memory so that its file can go before the check, whatever the
  // check's result.
  std::ifstream in(afx::FileNameToBytes(sigPath), std::ios::binary);
  std::ostringstream signature;
  signature << in.rdbuf();
  in.close();
  ::unlink(afx::FileNameToBytes(sigPath).c_str());
  if (!VerifySignedFile(localPath, signature.str(), keys, why)) return refuse(why);
  std::string spawnWhy;
  int pid = -1;
  // The download needs the execute bit before it can be spawned; 0700 gives it to the owner alone.
  // If chmod fails, pid stays -1, so the test below covers both failures.
  if (::chmod(setup.c_str(), 0700) == 0) pid = afx::SpawnProcess({setup}, afx::SpawnOptions{}, &spawnWhy);
  else spawnWhy = strerror(errno);
  if (pid <= 0) {
    Inform(L"升级程序无法启动：" + localPath + L"\n" + CString(spawnWhy));
    m_bFailed = TRUE;
    return FALSE;
  }
  // Nothing here waits for the setup process; its id is kept for the caller, and the file stays in
  // the temporary folder.
  m_nSetupPid = pid;
  return TRUE;
}
