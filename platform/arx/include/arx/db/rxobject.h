// The root of the runtime class tree: every object of the platform's
// interface knows its class descriptor (name, parent, DXF name), so that
// code can ask isKindOf and cast without compiler RTTI across modules.
//
// The database's classes describe themselves here; the editor services
// build the class dictionary and the registration of modules' own classes
// (custom entities, reactors) on newAcRxClass / acrxFindClass.
#pragma once

#include <string>

#include "arx/db/acadstrc.h"
#include "arx/db/adesk.h"

class AcRxClass;

class AcRxObject {
 public:
  virtual ~AcRxObject();
  static AcRxClass* desc();
  static AcRxObject* cast(const AcRxObject* p) { return const_cast<AcRxObject*>(p); }
  virtual AcRxClass* isA() const;
  bool isKindOf(const AcRxClass* cls) const;
  // A new object of the same class with the same contents; nullptr where the
  // class does not support copying.
  virtual AcRxObject* clone() const;
  virtual Acad::ErrorStatus copyFrom(const AcRxObject* other);
};

class AcRxClass : public AcRxObject {
 public:
  using PseudoConstructor = AcRxObject* (*)();

  AcRxClass(const ACHAR* name, AcRxClass* parent, PseudoConstructor constructor = nullptr,
            const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr, int dwgVersion = 0,
            int maintenanceVersion = 0, int proxyFlags = 0);
  ~AcRxClass() override;
  static AcRxClass* desc();
  AcRxClass* isA() const override;

  const ACHAR* name() const { return m_name.c_str(); }
  const ACHAR* dxfName() const { return m_dxfName.c_str(); }
  const ACHAR* appName() const { return m_appName.c_str(); }
  AcRxClass* myParent() const { return m_parent; }
  bool isDerivedFrom(const AcRxClass* other) const;
  // A new object of the class, nullptr when it has no pseudo-constructor.
  AcRxObject* create() const { return m_constructor ? m_constructor() : nullptr; }
  int proxyFlags() const { return m_proxyFlags; }
  int dwgVersion() const { return m_dwgVersion; }
  int maintenanceVersion() const { return m_maintenanceVersion; }
  void setParent(AcRxClass* parent) { m_parent = parent; }

 private:
  std::wstring m_name;
  std::wstring m_dxfName;
  std::wstring m_appName;
  AcRxClass* m_parent;
  PseudoConstructor m_constructor;
  int m_dwgVersion;
  int m_maintenanceVersion;
  int m_proxyFlags;
};

// Class registry by name. newAcRxClass makes and registers a class whose
// parent is found by name; deleteAcRxClass removes and deletes it.
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, AcRxClass::PseudoConstructor constructor,
                        const ACHAR* dxfName = nullptr, const ACHAR* appName = nullptr);
void deleteAcRxClass(AcRxClass* cls);
// The registered class of that name, nullptr when none.
AcRxClass* acrxFindClass(const ACHAR* className);
// The registered class with that DXF name, nullptr when none.
AcRxClass* acrxFindClassByDxfName(const ACHAR* dxfName);
// Parents are linked at registration; kept for the modules that call it.
inline void acrxBuildClassHierarchy() {}

// Declares the runtime-class members in a class body (rxInit is defined only
// for classes a module registers itself).
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                             \
  static AcRxClass* desc();                                                          \
  static CLASS_NAME* cast(const AcRxObject* p) {                                     \
    return p && p->isKindOf(CLASS_NAME::desc()) ? static_cast<CLASS_NAME*>(const_cast<AcRxObject*>(p)) : nullptr; \
  }                                                                                  \
  AcRxClass* isA() const override;                                                   \
  static void rxInit()

// Defines them for a class registered by a module at load time (rxInit) and
// removed at unload (deleteAcRxClass(CLASS::desc())).
#define ACRX_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, DWG_VERSION, MAINTENANCE_VERSION, PROXY_FLAGS, DXF_NAME, APP_NAME) \
  static AcRxClass* CLASS_NAME##_gpDesc = nullptr;                                   \
  static AcRxObject* CLASS_NAME##_make() { return new CLASS_NAME(); }                \
  AcRxClass* CLASS_NAME::desc() {                                                    \
    if (!CLASS_NAME##_gpDesc) CLASS_NAME##_gpDesc = acrxFindClass(L## #CLASS_NAME);  \
    return CLASS_NAME##_gpDesc;                                                      \
  }                                                                                  \
  AcRxClass* CLASS_NAME::isA() const { return CLASS_NAME::desc(); }                  \
  void CLASS_NAME::rxInit() {                                                        \
    CLASS_NAME##_gpDesc = newAcRxClass(L## #CLASS_NAME, L## #PARENT_CLASS, DWG_VERSION, MAINTENANCE_VERSION, \
                                       PROXY_FLAGS, &CLASS_NAME##_make, L## #DXF_NAME, APP_NAME);          \
  }

// The database's own concrete classes also copy themselves.
#define QOR_DB_DECLARE_MEMBERS(CLASS_NAME) \
  ACRX_DECLARE_MEMBERS(CLASS_NAME);        \
  AcRxObject* clone() const override

#define ACRX_DECLARE_MEMBERS_EXPIMP(CLASS_NAME, EXPIMP) ACRX_DECLARE_MEMBERS(CLASS_NAME)
