// Modules of the editor: the entry-point messages, the application
// framework a module derives its application object from, and the
// application's lock and MDI registration.
//
// A module exports two functions with C linkage, which IMPLEMENT_ARX_ENTRYPOINT
// writes: acrxGetApiVersion (the host refuses a module built against another
// interface version) and acrxEntryPoint (message, packet). The packet of the
// load and unload messages is the module's application id.
#pragma once

#include <vector>

#include "arx/db/adesk.h"
#include "arx/db/rxobject.h"
#include "arx/services/accmd.h"

namespace AcRx {
// Messages that a module's acrxEntryPoint receives.
enum AppMsgCode {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kCfgMsg = 6,
  kEndMsg = 7,
  kQuitMsg = 8,
  kSaveMsg = 9,
  kDependencyMsg = 10,
  kNoDependencyMsg = 11,
  kOleUnloadAppMsg = 12,
  kPreQuitMsg = 13,
  kInitDialogMsg = 14,
  kEndDialogMsg = 15,
  kSuspendMsg = 16,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

// The interface version the host and its modules are built against.
#define QOR_ARX_API_VERSION 21

extern "C" {
using AcRxEntryPointFunc = AcRx::AppRetCode (*)(AcRx::AppMsgCode msg, void* pkt);
using AcRxGetApiVersionFunc = int (*)();
}

// The application lock: a locked application (the default after load)
// cannot be unloaded. appId is the packet of the load message.
bool acrxUnlockApplication(void* appId);
bool acrxLockApplication(void* appId);
bool acrxApplicationIsLocked(const void* appId);
bool acrxRegisterAppMDIAware(void* appId);
bool acrxRegisterAppNotMDIAware(void* appId);
bool acrxIsAppMDIAware(const void* appId);
// Forgets an application's registration (the host, after it unloaded it).
void acrxForgetApplication(const void* appId);

// The application framework of a module. A module's application class
// derives from it, lists its commands and runtime classes in its
// constructor, and calls the base's On_kInitAppMsg first thing in its own
// and the base's On_kUnloadAppMsg first thing in its own: the base then
// unlocks the application (when m_bUnlockOnInit), registers it as MDI-aware
// (when m_bMDIAware), initialises the runtime classes, rebuilds the class
// hierarchy and adds the commands in the order listed; at unload it deletes
// the classes and removes each command by group and global name.
class AcRxArxApp {
 public:
  AcRxArxApp();
  virtual ~AcRxArxApp();
  AcRxArxApp(const AcRxArxApp&) = delete;
  AcRxArxApp& operator=(const AcRxArxApp&) = delete;

  virtual AcRx::AppRetCode On_kInitAppMsg(void* pkt);
  virtual AcRx::AppRetCode On_kUnloadAppMsg(void* pkt);
  virtual AcRx::AppRetCode On_kLoadDwgMsg(void* pkt);
  virtual AcRx::AppRetCode On_kUnloadDwgMsg(void* pkt);
  virtual AcRx::AppRetCode On_kQuitMsg(void* pkt);
  virtual void RegisterServerComponents() {}

  // Dispatches one message to the handlers above.
  AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt);

  // The application id of the loaded module (nullptr before load).
  void* AppId() const { return m_appId; }

 protected:
  struct CommandEntry {
    const ACHAR* group;
    const ACHAR* globalName;
    const ACHAR* localName;
    Adesk::Int32 flags;
    AcRxFunctionPtr handler;
    AcEdUIContext* context;
    int functionCode;
  };
  struct ClassEntry {
    void (*rxInit)();
    AcRxClass* (*desc)();
  };
  void AddCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName, Adesk::Int32 flags,
                  AcRxFunctionPtr handler, AcEdUIContext* context = nullptr, int functionCode = -1);
  void AddClass(void (*rxInit)(), AcRxClass* (*desc)());

  bool m_bUnlockOnInit = true;
  bool m_bMDIAware = true;

 private:
  std::vector<CommandEntry> m_commands;
  std::vector<ClassEntry> m_classes;
  void* m_appId = nullptr;
};

#define QARX_EXPORT_ __attribute__((visibility("default")))

// Defines the module's application object and its two exported entry points.
#define IMPLEMENT_ARX_ENTRYPOINT(CLASS_NAME)                                                         \
  namespace {                                                                                        \
  CLASS_NAME& QarxTheApp_() {                                                                        \
    static CLASS_NAME app;                                                                           \
    return app;                                                                                      \
  }                                                                                                  \
  }                                                                                                  \
  extern "C" QARX_EXPORT_ AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt) {         \
    return QarxTheApp_().acrxEntryPoint(msg, pkt);                                                   \
  }                                                                                                  \
  extern "C" QARX_EXPORT_ int acrxGetApiVersion() { return QOR_ARX_API_VERSION; }
