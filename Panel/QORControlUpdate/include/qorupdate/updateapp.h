// The updater's run: the update configuration file, the version file, the
// user's choice, the setup program's download, its signature and its start.
// The prompt and the progress window sit behind seams, so the whole run
// works headless in tests.
#pragma once

#include <vector>

#include "afx/cstring.h"
#include "qorupdate/download.h"

// What the prompt (CQORUpdateDlg) shows.
struct CUpdatePrompt {
  CString name;
  CString latestVersion;
  CString installedVersion;
  CString notes;
};

class IUpdatePromptUi {
 public:
  virtual ~IUpdatePromptUi() = default;
  // TRUE when the user chose "升级".
  virtual BOOL AskForUpdate(const CUpdatePrompt& prompt) = 0;
};
// Installs the prompt (null: the headless default, which gives up);
// answers the one installed before.
IUpdatePromptUi* SetUpdatePromptUi(IUpdatePromptUi* ui);

// The four lines of an update configuration file.
struct CUpdateConfig {
  CString name;
  CString installedVersion;
  CString versionUrl;
  CString setupUrl;
};
// Reads the file: GBK (or UTF-8 after a byte-order mark) text lines, the
// first four starting with "SoftName=", "SoftVersion=", "VersionURL=" and
// "SetupURL="; the installed version a number. FALSE with the reason.
BOOL ParseUpdateConfig(const CString& path, CUpdateConfig& config, CString& why);

// The latest version and its notes ("\r\n" before every note element);
// FALSE when there is nothing to install (*current set, after its message)
// or the version file could not be had (after its message).
BOOL GetLatestVersionInfo(const CString& name, const CString& versionUrl, const CString& installedVersion,
                          CString& latestVersion, CString& notes, const CDownloadSettings& settings,
                          BOOL* current = nullptr);

class CQORUpdateApp {
 public:
  CQORUpdateApp();

  // The whole run for the command line's first file parameter; the exit
  // code: 0 when a setup program started or there was nothing to do, 1
  // otherwise.
  int InitInstance(const std::vector<CString>& args);

  BOOL ReadUpdateConfig(const CString& path);
  BOOL RunUpdate(const CString& versionUrl, const CString& setupUrl, const CString& name,
                 const CString& installedVersion);
  BOOL AskForUpdate(const CString& versionUrl, const CString& name, const CString& installedVersion,
                    CString& latestVersion);
  BOOL DownloadSetup(const CString& setupUrl, CString& localPath, const CString& name, const CString& latestVersion);

  // The signify public keys of the publishers whose setup programs run: the
  // file "QORControlUpdate.pub" beside the updater's real file.
  CString m_strKeysFile;
  CDownloadSettings m_settings;
  // The started setup program's process id (0: none started).
  int m_nSetupPid = 0;
  // TRUE once the run ended without a setup program for a reason other
  // than the user's choice or an up-to-date installation.
  BOOL m_bFailed = FALSE;
  // TRUE when the user cancelled the setup program's download.
  BOOL m_bCancelled = FALSE;

 private:
  BOOL CheckAndStart(const CString& setupUrl, const CString& localPath);
};

// The publisher-keys file beside the running program's real file.
CString DefaultPublisherKeysFile();
