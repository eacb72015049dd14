// The library's load and unload: its templates join the framework's
// resource chain and its extension object becomes the custom wizard.
#include "appwiz/customappwiz.h"
#include "gantrelresources.h"
#include "pluginwizard.h"

namespace {

enum { DLL_PROCESS_DETACH = 0, DLL_PROCESS_ATTACH = 1 };

BOOL DllMain(int reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    AddResourceTable(kGantrelResources, kGantrelResourceCount);
    SetCustomAppWizClass(&thePluginWizard);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (GetCustomAppWiz() == &thePluginWizard) SetCustomAppWizClass(nullptr);
    RemoveResourceTable(kGantrelResources);
  }
  return TRUE;
}

// Runs DllMain's work when the code is loaded and when it goes.
struct CModuleLifetime {
  CModuleLifetime() { DllMain(DLL_PROCESS_ATTACH); }
  ~CModuleLifetime() { DllMain(DLL_PROCESS_DETACH); }
} theModule;

}  // namespace
