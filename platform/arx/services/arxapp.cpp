#include "arx/services/arxapp.h"

#include <map>

namespace {

struct AppState {
  bool locked = true;
  bool mdiAware = false;
};

std::map<const void*, AppState>& Apps() {
  static std::map<const void*, AppState> apps;
  return apps;
}

}  // namespace

bool acrxUnlockApplication(void* appId) {
  if (appId == nullptr) return false;
  Apps()[appId].locked = false;
  return true;
}

bool acrxLockApplication(void* appId) {
  if (appId == nullptr) return false;
  Apps()[appId].locked = true;
  return true;
}

bool acrxApplicationIsLocked(const void* appId) {
  auto it = Apps().find(appId);
  return it == Apps().end() || it->second.locked;
}

bool acrxRegisterAppMDIAware(void* appId) {
  if (appId == nullptr) return false;
  Apps()[appId].mdiAware = true;
  return true;
}

bool acrxRegisterAppNotMDIAware(void* appId) {
  if (appId == nullptr) return false;
  Apps()[appId].mdiAware = false;
  return true;
}

bool acrxIsAppMDIAware(const void* appId) {
  auto it = Apps().find(appId);
  return it != Apps().end() && it->second.mdiAware;
}

void acrxForgetApplication(const void* appId) { Apps().erase(appId); }

AcRxArxApp::AcRxArxApp() = default;
AcRxArxApp::~AcRxArxApp() = default;

void AcRxArxApp::AddCommand(const ACHAR* group, const ACHAR* globalName, const ACHAR* localName,
                            Adesk::Int32 flags, AcRxFunctionPtr handler, AcEdUIContext* context, int functionCode) {
  m_commands.push_back(CommandEntry{group, globalName, localName, flags, handler, context, functionCode});
}

void AcRxArxApp::AddClass(void (*rxInit)(), AcRxClass* (*desc)()) { m_classes.push_back(ClassEntry{rxInit, desc}); }

AcRx::AppRetCode AcRxArxApp::On_kInitAppMsg(void* pkt) {
  m_appId = pkt;
  if (m_bUnlockOnInit) acrxUnlockApplication(pkt);
  if (m_bMDIAware) acrxRegisterAppMDIAware(pkt);
  for (const ClassEntry& c : m_classes) {
    if (c.rxInit != nullptr) c.rxInit();
  }
  acrxBuildClassHierarchy();
  for (const CommandEntry& c : m_commands) {
    acedRegCmds->addCommand(c.group, c.globalName, c.localName, c.flags, c.handler, c.context, c.functionCode,
                            nullptr);
  }
  return AcRx::kRetOK;
}

AcRx::AppRetCode AcRxArxApp::On_kUnloadAppMsg(void* /*pkt*/) {
  for (const ClassEntry& c : m_classes) {
    if (c.desc != nullptr) deleteAcRxClass(c.desc());
  }
  for (const CommandEntry& c : m_commands) acedRegCmds->removeCmd(c.group, c.globalName);
  return AcRx::kRetOK;
}

AcRx::AppRetCode AcRxArxApp::On_kLoadDwgMsg(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxArxApp::On_kUnloadDwgMsg(void*) { return AcRx::kRetOK; }
AcRx::AppRetCode AcRxArxApp::On_kQuitMsg(void*) { return AcRx::kRetOK; }

AcRx::AppRetCode AcRxArxApp::acrxEntryPoint(AcRx::AppMsgCode msg, void* pkt) {
  switch (msg) {
    case AcRx::kInitAppMsg: return On_kInitAppMsg(pkt);
    case AcRx::kUnloadAppMsg: return On_kUnloadAppMsg(pkt);
    case AcRx::kLoadDwgMsg: return On_kLoadDwgMsg(pkt);
    case AcRx::kUnloadDwgMsg: return On_kUnloadDwgMsg(pkt);
    case AcRx::kQuitMsg: return On_kQuitMsg(pkt);
    default: return AcRx::kRetOK;
  }
}
