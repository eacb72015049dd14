// qorsetup --register <stage dir>
//
// The stand-in for the installer: writes the per-machine values of the
// installation under HKEY_LOCAL_MACHINE "SOFTWARE\QOR工作室\QOR批量处理系统":
// "Location" (the install folder, <stage dir>/bin), "CommonFile" (the shared
// folder), "CommonData" (the data folder), "Version" and "Time" (of the
// first registration), and creates the two folders in the user's data
// folder. The shared folder gets the online updater (a link to the staged
// QORControlUpdate) and its configuration QORBatchUpdate.cfg. Running it
// again changes nothing.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/folders.h"
#include "afx/process.h"
#include "afx/terminal.h"
#include "afx/textfile.h"
#include "maincore/installfolders.h"
#include "registry/winreg.h"

namespace {

constexpr const char* kUsage =
    "usage: qorsetup --register <stage dir>\n"
    "Writes the installation's per-machine values (Location, CommonFile, CommonData, Version,\n"
    "Time of the first registration) into the registry store, creates the shared folders and puts\n"
    "the online updater and its QORBatchUpdate.cfg into the shared one. Running it again changes\n"
    "nothing.\n";

// The update addresses of this build (empty: none set).
#ifndef QOR_UPDATE_VERSION_URL
#define QOR_UPDATE_VERSION_URL ""
#endif
#ifndef QOR_UPDATE_SETUP_URL
#define QOR_UPDATE_SETUP_URL ""
#endif

CString Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return CString(text);
}

// The updater in the shared folder, where the main program and the panel
// look for it: a link to the staged program (an older link is replaced).
bool LinkUpdater(const std::filesystem::path& bin, const CString& commonFile, std::string& why) {
  const std::filesystem::path target = bin / "QORControlUpdate";
  const std::filesystem::path link = std::filesystem::path(afx::FileNameToBytes(commonFile)) / "QORControlUpdate";
  std::error_code ec;
  if (std::filesystem::is_symlink(link, ec) && std::filesystem::read_symlink(link, ec) == target) return true;
  if (std::filesystem::exists(std::filesystem::symlink_status(link, ec)) && !std::filesystem::is_symlink(link, ec)) {
    why = link.string() + " is there and is no link";
    return false;
  }
  std::filesystem::remove(link, ec);
  std::filesystem::create_symlink(target, link, ec);
  if (ec) why = link.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  if (argc != 3 || std::string(argv[1]) != "--register")
    return afx::UsageError("qorsetup", argc > 1 && std::string(argv[1]) != "--register"
                                           ? "unknown option " + std::string(argv[1])
                                           : std::string("needs --register and the stage folder"),
                           kUsage);
  std::error_code ec;
  const std::filesystem::path stage = std::filesystem::absolute(argv[2], ec).lexically_normal();
  const std::filesystem::path bin = stage / "bin";
  if (ec || !std::filesystem::is_directory(bin, ec)) {
    afx::PrintLine(stderr, "qorsetup: " + std::string(argv[2]) + " is no staged install (no bin folder)");
    return 1;
  }
  std::string location = bin.string();
  while (location.size() > 1 && location.back() == '/') location.pop_back();

  const CString commonFile = GetDefaultCommonFileFolder();
  const CString commonData = GetDefaultCommonDataFolder();
  for (const CString& folder : {commonFile, commonData}) {
    std::string why;
    if (!afx::EnsureFolder(afx::FileNameToBytes(folder), &why)) {
      afx::PrintLine(stderr, "qorsetup: cannot create " + afx::FileNameToBytes(folder) + ": " + why);
      return 1;
    }
  }
  const struct {
    const wchar_t* name;
    CString value;
  } values[] = {
      {L"Location", CString(afx::FileNameToText(location))}, {L"CommonFile", commonFile}, {L"CommonData", commonData}};
  for (const auto& v : values) {
    const LONG rc = qreg::WriteString(HKEY_LOCAL_MACHINE, kQorProductKey, v.name, v.value);
    if (rc != ERROR_SUCCESS) {
      std::fprintf(stderr, "qorsetup: cannot write %ls (error %d)\n", v.name, static_cast<int>(rc));
      return 1;
    }
  }
  // The first registration's time stays; the version is this build's.
  CString time;
  if (qreg::ReadString(HKEY_LOCAL_MACHINE, kQorProductKey, L"Time", time) != ERROR_SUCCESS || time.IsEmpty())
    time = Now();
  for (const auto& [name, value] : {std::pair<const wchar_t*, CString>{L"Version", L"5.50"}, {L"Time", time}}) {
    const LONG rc = qreg::WriteString(HKEY_LOCAL_MACHINE, kQorProductKey, name, value);
    if (rc != ERROR_SUCCESS) {
      std::fprintf(stderr, "qorsetup: cannot write %ls (error %d)\n", name, static_cast<int>(rc));
      return 1;
    }
  }
  std::string why;
  if (!LinkUpdater(bin, commonFile, why)) {
    afx::PrintLine(stderr, "qorsetup: cannot link the updater: " + why);
    return 1;
  }
  CStringArray config;
  config.Add(CString(L"SoftName=") + kQorProductName);
  config.Add(L"SoftVersion=5.50");
  config.Add(L"VersionURL=" + CString(QOR_UPDATE_VERSION_URL));
  config.Add(L"SetupURL=" + CString(QOR_UPDATE_SETUP_URL));
  CString error;
  if (!afx::WriteTextFileLines(commonFile + L"/QORBatchUpdate.cfg", config, afx::TextEncoding::Gbk, &error)) {
    afx::PrintLine(stderr, "qorsetup: cannot write QORBatchUpdate.cfg: " + error.ToUtf8String());
    return 1;
  }
  afx::PrintLine(stdout, "qorsetup: registered " + location);
  return 0;
}
