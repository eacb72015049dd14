// The plug-in's build of the settings library in a process of its own, for
// the test that the main program's build and the plug-in's share their
// values. Prints what it reads, one line.
//
//   settings_probe control | read-location | write-location TEXT |
//                  write-control NAME INTEGER
#include <cstdio>
#include <cstdlib>
#include <string>

#include "afx/cmdline.h"
#include "settings/commandcontrol.h"
#include "settings/productkey.h"

namespace {

constexpr const char* kUsage =
    "usage: settings_probe control | read-location | write-location TEXT | write-control NAME N\n"
    "Reads or writes settings through the plug-in's build of the settings library.\n";

}  // namespace

int main(int argc, char** argv) {
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "control") {
    const CCommandControl control;
    std::printf("FrameSame=%d LayerNotify2=%d StandardWidth=%s PCmd1Name=%s\n", control.GetFrameSame(),
                control.GetLayerNotify2(), control.GetStandardWidth().ToUtf8String().c_str(),
                control.GetPCmdName(1).ToUtf8String().c_str());
    return 0;
  }
  if (command == "read-location") {
    CString location;
    if (!CQORRegeditBase::ReadKeyVal(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", kRegText, &location)) return 1;
    std::printf("Location=%s\n", location.ToUtf8String().c_str());
    return 0;
  }
  if (command == "write-location" && argc == 3) {
    const CString location(argv[2]);
    return CQORRegeditBase::WriteKeyVal(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", kRegText, &location, 1) ? 0 : 1;
  }
  if (command == "write-control" && argc == 4) {
    CCommandControl control;
    return control.SetIValue(CString(argv[2]), std::atoi(argv[3])) ? 0 : 1;
  }
  return afx::UsageError("settings_probe", command.empty() ? std::string("needs a command") : "cannot do " + command, kUsage);
}
