#include "arx/db/rxobject.h"

#include <map>
#include <mutex>

#include "dbimpl.h"

namespace {

struct ClassRegistry {
  std::mutex mutex;
  std::map<std::wstring, AcRxClass*> byName;
  std::map<std::wstring, AcRxClass*> byDxfName;
};

ClassRegistry& registry() {
  static ClassRegistry* r = new ClassRegistry;  // lives to the end of the process
  return *r;
}

}  // namespace

void qorRegisterAllDbClasses();

// Built-in classes register themselves when their descriptor is first made.
AcRxClass* qorRegisterClass(AcRxClass* cls) {
  ClassRegistry& r = registry();
  std::lock_guard lock(r.mutex);
  r.byName[cls->name()] = cls;
  if (*cls->dxfName()) r.byDxfName[cls->dxfName()] = cls;
  return cls;
}

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc() {
  static AcRxClass* cls = qorRegisterClass(new AcRxClass(L"AcRxObject", nullptr));
  return cls;
}

AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

bool AcRxObject::isKindOf(const AcRxClass* cls) const {
  const AcRxClass* mine = isA();
  return mine && mine->isDerivedFrom(cls);
}

AcRxObject* AcRxObject::clone() const { return nullptr; }

Acad::ErrorStatus AcRxObject::copyFrom(const AcRxObject*) { return Acad::eNotApplicable; }

AcRxClass::AcRxClass(const ACHAR* name, AcRxClass* parent, PseudoConstructor constructor, const ACHAR* dxfName,
                     const ACHAR* appName, int dwgVersion, int maintenanceVersion, int proxyFlags)
    : m_name(name ? name : L""),
      m_dxfName(dxfName ? dxfName : L""),
      m_appName(appName ? appName : L""),
      m_parent(parent),
      m_constructor(constructor),
      m_dwgVersion(dwgVersion),
      m_maintenanceVersion(maintenanceVersion),
      m_proxyFlags(proxyFlags) {}

AcRxClass::~AcRxClass() = default;

AcRxClass* AcRxClass::desc() {
  static AcRxClass* cls = qorRegisterClass(new AcRxClass(L"AcRxClass", AcRxObject::desc()));
  return cls;
}

AcRxClass* AcRxClass::isA() const { return AcRxClass::desc(); }

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
  if (!other) return false;
  for (const AcRxClass* c = this; c; c = c->m_parent)
    if (c == other) return true;
  return false;
}

AcRxClass* acrxFindClass(const ACHAR* className) {
  if (!className) return nullptr;
  qorRegisterAllDbClasses();
  ClassRegistry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(className);
  return it == r.byName.end() ? nullptr : it->second;
}

AcRxClass* acrxFindClassByDxfName(const ACHAR* dxfName) {
  if (!dxfName) return nullptr;
  qorRegisterAllDbClasses();
  ClassRegistry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byDxfName.find(dxfName);
  return it == r.byDxfName.end() ? nullptr : it->second;
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, AcRxClass::PseudoConstructor constructor,
                        const ACHAR* dxfName, const ACHAR* appName) {
  if (!className || !*className) return nullptr;
  if (AcRxClass* existing = acrxFindClass(className)) return existing;
  AcRxClass* parent = acrxFindClass(parentClassName);
  auto* cls = new AcRxClass(className, parent ? parent : AcRxObject::desc(), constructor, dxfName, appName,
                            dwgVersion, maintenanceVersion, proxyFlags);
  return qorRegisterClass(cls);
}

void deleteAcRxClass(AcRxClass* cls) {
  if (!cls) return;
  ClassRegistry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(cls->name());
    if (it == r.byName.end() || it->second != cls) return;  // not registered by name: not ours to delete
    r.byName.erase(it);
    auto d = r.byDxfName.find(cls->dxfName());
    if (d != r.byDxfName.end() && d->second == cls) r.byDxfName.erase(d);
  }
  delete cls;
}
