// Runtime classes of the drawing platform: AcRxObject, the root of every
// class that the host and its modules share, and AcRxClass, the description
// of one class (name, parent, pseudo-constructor, DXF name, application name,
// versions, proxy flags) kept in one class registry for the whole process.
//
// A class joins the registry through its rxInit() (the DEFINE_MEMBERS macros
// below write it) and leaves it through deleteAcRxClass(); a module that
// registers classes of its own removes them before it is unloaded, because
// the pseudo-constructor lives in the module's code. desc() registers a class
// on first use, so classes of the platform itself need no explicit rxInit().
#pragma once

#include <cstdint>

using ACHAR = wchar_t;

class AcRxClass;
class AcRxObject;

using AcRxFunctionPtr = void (*)();
using AcRxPseudoConstructor = AcRxObject* (*)();
using AppNameChangeFuncPtr = void (*)(const AcRxClass* classObj, ACHAR*& newAppName, int saveVer);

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

namespace qarx {
// Registers (or, for a name already known, refreshes) a class. slot is the
// class's own gpDesc: deleteAcRxClass() clears it, so that a later desc()
// registers the class anew.
AcRxClass* RegisterRxClass(const ACHAR* name, const ACHAR* parentName, int dwgVersion, int maintenanceVersion,
                           int proxyFlags, AcRxPseudoConstructor constructor, const ACHAR* dxfName,
                           const ACHAR* appName, AcRxClass** slot);
}  // namespace qarx

// Declares the runtime-class members of a class derived from AcRxObject.
#define ACRX_DECLARE_MEMBERS(CLASS_NAME)                                                                \
 private:                                                                                               \
  static AcRxClass* gpDesc;                                                                             \
                                                                                                        \
 public:                                                                                                \
  static AcRxClass* desc();                                                                             \
  static void rxInit();                                                                                 \
  static CLASS_NAME* cast(const AcRxObject* inPtr) {                                                    \
    return (inPtr == nullptr || !inPtr->isKindOf(CLASS_NAME::desc()))                                   \
               ? nullptr                                                                                \
               : const_cast<CLASS_NAME*>(static_cast<const CLASS_NAME*>(inPtr));                        \
  }                                                                                                     \
  virtual AcRxClass* isA() const

#define QARX_WIDEN_(x) L"" x
#define QARX_STR_(x) QARX_WIDEN_(#x)

#define QARX_DEFINE_MEMBERS_(CLASS_NAME, PARENT_CLASS, DWG_VERSION, MAINT_VERSION, PROXY_FLAGS, CONSTRUCTOR, \
                             DXF_NAME, APP_NAME)                                                           \
  AcRxClass* CLASS_NAME::gpDesc = nullptr;                                                                 \
  AcRxClass* CLASS_NAME::desc() {                                                                          \
    if (gpDesc == nullptr) rxInit();                                                                       \
    return gpDesc;                                                                                         \
  }                                                                                                        \
  AcRxClass* CLASS_NAME::isA() const { return CLASS_NAME::desc(); }                                        \
  void CLASS_NAME::rxInit() {                                                                              \
    if (gpDesc != nullptr) return;                                                                         \
    PARENT_CLASS::desc();                                                                                  \
    gpDesc = qarx::RegisterRxClass(QARX_STR_(CLASS_NAME), QARX_STR_(PARENT_CLASS), DWG_VERSION,            \
                                   MAINT_VERSION, PROXY_FLAGS, CONSTRUCTOR, DXF_NAME, APP_NAME, &gpDesc);  \
  }

// A class without pseudo-constructor (abstract, or not created by name).
#define ACRX_NO_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS) \
  QARX_DEFINE_MEMBERS_(CLASS_NAME, PARENT_CLASS, 0, 0, 0, nullptr, nullptr, nullptr)

// A class whose objects desc()->create() makes with its default constructor.
#define ACRX_CONS_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, VERNO)                                              \
  QARX_DEFINE_MEMBERS_(CLASS_NAME, PARENT_CLASS, VERNO, 0, 0,                                                  \
                       []() -> AcRxObject* { return new CLASS_NAME(); }, nullptr, nullptr)

// A drawing class with its DXF name and application name (written as bare
// tokens, as the platform's convention has it).
#define ACRX_DXF_DEFINE_MEMBERS(CLASS_NAME, PARENT_CLASS, DWG_VERSION, MAINTENANCE_VERSION, PROXY_FLAGS, DXF_NAME, \
                                APP)                                                                               \
  QARX_DEFINE_MEMBERS_(CLASS_NAME, PARENT_CLASS, DWG_VERSION, MAINTENANCE_VERSION, PROXY_FLAGS,                    \
                       []() -> AcRxObject* { return new CLASS_NAME(); }, QARX_STR_(DXF_NAME), QARX_STR_(APP))

class AcRxObject {
 public:
  AcRxObject() = default;
  virtual ~AcRxObject();

  static AcRxClass* desc();
  static void rxInit();
  static AcRxObject* cast(const AcRxObject* inPtr) { return const_cast<AcRxObject*>(inPtr); }
  virtual AcRxClass* isA() const;
  bool isKindOf(const AcRxClass* aClass) const;

 private:
  static AcRxClass* gpDesc;
};

class AcRxClass : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcRxClass);

  ~AcRxClass() override;

  const ACHAR* name() const;
  const ACHAR* dxfName() const;
  const ACHAR* appName() const;
  AcRxClass* myParent() const;
  // A new object of the class, or nullptr when it has no pseudo-constructor.
  AcRxObject* create() const;
  AcRxPseudoConstructor constructor() const { return m_constructor; }
  bool isDerivedFrom(const AcRxClass* other) const;
  int proxyFlags() const { return m_proxyFlags; }
  int dwgVersion() const { return m_dwgVersion; }
  int maintenanceVersion() const { return m_maintenanceVersion; }

 private:
  friend AcRxClass* qarx::RegisterRxClass(const ACHAR*, const ACHAR*, int, int, int, AcRxPseudoConstructor,
                                          const ACHAR*, const ACHAR*, AcRxClass**);
  friend void deleteAcRxClass(AcRxClass*);
  friend void acrxBuildClassHierarchy();
  AcRxClass();

  struct Texts;
  Texts* m_texts;
  AcRxClass* m_parent = nullptr;
  AcRxPseudoConstructor m_constructor = nullptr;
  AcRxClass** m_slot = nullptr;
  int m_dwgVersion = 0;
  int m_maintenanceVersion = 0;
  int m_proxyFlags = 0;
};

// Registers a class by the name of its parent (resolved now when the parent
// is known, else by acrxBuildClassHierarchy()).
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags = 0,
                        AcRxPseudoConstructor pseudoConstructor = nullptr, const ACHAR* dxfName = nullptr,
                        const ACHAR* appName = nullptr);
AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, AcRxPseudoConstructor pseudoConstructor,
                        const ACHAR* dxfName, const ACHAR* appName, AppNameChangeFuncPtr appNameChange = nullptr);
// Removes the class from the registry and destroys it.
void deleteAcRxClass(AcRxClass* classObj);
// Links every registered class to its parent by name.
void acrxBuildClassHierarchy();
// The registered class of that name (exact), or nullptr.
AcRxClass* acrxFindAcRxClass(const ACHAR* className);
