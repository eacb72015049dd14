#include "arx/services/rxobject.h"

#include <map>
#include <memory>
#include <string>

struct AcRxClass::Texts {
  std::wstring name;
  std::wstring parentName;
  std::wstring dxfName;
  std::wstring appName;
};

namespace {

// Owns every registered class. A function-local static, so that classes of
// the platform can register from static initialisers of any library.
std::map<std::wstring, std::unique_ptr<AcRxClass>>& Registry() {
  static std::map<std::wstring, std::unique_ptr<AcRxClass>> registry;
  return registry;
}

std::wstring Text(const ACHAR* s) { return s ? std::wstring(s) : std::wstring(); }

}  // namespace

AcRxClass* AcRxObject::gpDesc = nullptr;

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc() {
  if (gpDesc == nullptr) rxInit();
  return gpDesc;
}

void AcRxObject::rxInit() {
  if (gpDesc != nullptr) return;
  gpDesc = qarx::RegisterRxClass(L"AcRxObject", nullptr, 0, 0, 0, nullptr, nullptr, nullptr, &gpDesc);
}

AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

bool AcRxObject::isKindOf(const AcRxClass* aClass) const {
  const AcRxClass* mine = isA();
  return mine != nullptr && mine->isDerivedFrom(aClass);
}

ACRX_NO_CONS_DEFINE_MEMBERS(AcRxClass, AcRxObject)

AcRxClass::AcRxClass() : m_texts(new Texts) {}

AcRxClass::~AcRxClass() { delete m_texts; }

const ACHAR* AcRxClass::name() const { return m_texts->name.c_str(); }
const ACHAR* AcRxClass::dxfName() const { return m_texts->dxfName.empty() ? nullptr : m_texts->dxfName.c_str(); }
const ACHAR* AcRxClass::appName() const { return m_texts->appName.empty() ? nullptr : m_texts->appName.c_str(); }

AcRxClass* AcRxClass::myParent() const {
  if (m_parent == nullptr && !m_texts->parentName.empty()) {
    auto it = Registry().find(m_texts->parentName);
    if (it != Registry().end()) return it->second.get();
  }
  return m_parent;
}

AcRxObject* AcRxClass::create() const { return m_constructor ? m_constructor() : nullptr; }

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
  if (other == nullptr) return false;
  for (const AcRxClass* c = this; c != nullptr; c = c->myParent()) {
    if (c == other) return true;
  }
  return false;
}

namespace qarx {

AcRxClass* RegisterRxClass(const ACHAR* name, const ACHAR* parentName, int dwgVersion, int maintenanceVersion,
                           int proxyFlags, AcRxPseudoConstructor constructor, const ACHAR* dxfName,
                           const ACHAR* appName, AcRxClass** slot) {
  auto& registry = Registry();
  std::wstring key = Text(name);
  auto it = registry.find(key);
  AcRxClass* cls;
  if (it != registry.end()) {
    // Registered again (a module loaded anew): its pseudo-constructor and
    // owner slot are the ones of the code that is loaded now.
    cls = it->second.get();
  } else {
    auto fresh = std::unique_ptr<AcRxClass>(new AcRxClass);
    cls = fresh.get();
    registry.emplace(key, std::move(fresh));
  }
  cls->m_texts->name = key;
  cls->m_texts->parentName = Text(parentName);
  cls->m_texts->dxfName = Text(dxfName);
  cls->m_texts->appName = Text(appName);
  cls->m_constructor = constructor;
  if (cls->m_slot != nullptr && cls->m_slot != slot) *cls->m_slot = nullptr;
  cls->m_slot = slot;
  cls->m_dwgVersion = dwgVersion;
  cls->m_maintenanceVersion = maintenanceVersion;
  cls->m_proxyFlags = proxyFlags;
  cls->m_parent = nullptr;
  if (!cls->m_texts->parentName.empty()) {
    auto parent = registry.find(cls->m_texts->parentName);
    if (parent != registry.end()) cls->m_parent = parent->second.get();
  }
  return cls;
}

}  // namespace qarx

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags,
                        AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName, const ACHAR* appName) {
  return qarx::RegisterRxClass(className, parentClassName, 0, 0, proxyFlags, pseudoConstructor, dxfName, appName,
                               nullptr);
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, AcRxPseudoConstructor pseudoConstructor,
                        const ACHAR* dxfName, const ACHAR* appName, AppNameChangeFuncPtr /*appNameChange*/) {
  return qarx::RegisterRxClass(className, parentClassName, dwgVersion, maintenanceVersion, proxyFlags,
                               pseudoConstructor, dxfName, appName, nullptr);
}

void deleteAcRxClass(AcRxClass* classObj) {
  if (classObj == nullptr) return;
  auto& registry = Registry();
  auto it = registry.find(classObj->m_texts->name);
  if (it == registry.end() || it->second.get() != classObj) return;
  for (auto& entry : registry) {
    if (entry.second->m_parent == classObj) entry.second->m_parent = nullptr;
  }
  if (classObj->m_slot != nullptr) *classObj->m_slot = nullptr;
  registry.erase(it);
}

void acrxBuildClassHierarchy() {
  auto& registry = Registry();
  for (auto& entry : registry) {
    AcRxClass* cls = entry.second.get();
    auto parent = registry.find(cls->m_texts->parentName);
    cls->m_parent = parent == registry.end() ? nullptr : parent->second.get();
  }
}

AcRxClass* acrxFindAcRxClass(const ACHAR* className) {
  auto it = Registry().find(Text(className));
  return it == Registry().end() ? nullptr : it->second.get();
}
