// qorsetup --register <stage dir>
//
// The stand-in for the installer: writes the per-machine values of the
// installation under HKEY_LOCAL_MACHINE "SOFTWARE\QOR工作室\QOR批量处理系统":
// "Location" (the install folder, <stage dir>/bin), "CommonFile" (the shared
// folder) and "CommonData" (the data folder), and creates the two folders in
// the user's data folder. Running it again changes nothing.
#include <cstdio>
#include <filesystem>
#include <string>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/folders.h"
#include "afx/terminal.h"
#include "maincore/installfolders.h"
#include "registry/winreg.h"

namespace {

constexpr const char* kUsage =
    "usage: qorsetup --register <stage dir>\n"
    "Writes the installation's per-machine values (Location, CommonFile, CommonData) into\n"
    "the registry store and creates the shared folders. Running it again changes nothing.\n";

}  // namespace

int main(int argc, char** argv) {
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
  afx::PrintLine(stdout, "qorsetup: registered " + location);
  return 0;
}
