#include "arx/services/acdocman.h"

#include <algorithm>
#include <vector>

namespace {

AcApDocManager* g_docManager = nullptr;

// The class of a platform class of the services, registered on first use.
AcRxClass* PlatformClass(const ACHAR* name, const ACHAR* parent) {
  AcRxClass* cls = acrxFindClass(name);
  return cls != nullptr ? cls : newAcRxClass(name, parent, 0, 0, 0, nullptr);
}

// Registered when the library loads, so that a module's class can name one
// of them as its parent before anything asked for it.
const bool g_registered = [] {
  PlatformClass(L"AcApDocument", L"AcRxObject");
  PlatformClass(L"AcApDocManagerReactor", L"AcRxObject");
  PlatformClass(L"AcApDocManager", L"AcRxObject");
  return true;
}();

}  // namespace

AcRxClass* AcApDocument::desc() { return PlatformClass(L"AcApDocument", L"AcRxObject"); }
AcRxClass* AcApDocument::isA() const { return desc(); }
AcRxClass* AcApDocManagerReactor::desc() { return PlatformClass(L"AcApDocManagerReactor", L"AcRxObject"); }
AcRxClass* AcApDocManagerReactor::isA() const { return desc(); }
AcRxClass* AcApDocManager::desc() { return PlatformClass(L"AcApDocManager", L"AcRxObject"); }
AcRxClass* AcApDocManager::isA() const { return desc(); }

AcApDocumentIterator::~AcApDocumentIterator() = default;

struct AcApDocManager::Reactors {
  std::vector<AcApDocManagerReactor*> list;
};

AcApDocManager::AcApDocManager() : m_reactors(std::make_unique<Reactors>()) {}
AcApDocManager::~AcApDocManager() {
  if (g_docManager == this) g_docManager = nullptr;
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* doc, AcAp::DocLockMode, const ACHAR*, const ACHAR*,
                                               bool) {
  return doc != nullptr ? Acad::eOk : Acad::eNullObjectPointer;
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* doc) {
  return doc != nullptr ? Acad::eOk : Acad::eNullObjectPointer;
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
  if (reactor == nullptr) return;
  auto& list = m_reactors->list;
  if (std::find(list.begin(), list.end(), reactor) == list.end()) list.push_back(reactor);
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
  auto& list = m_reactors->list;
  list.erase(std::remove(list.begin(), list.end(), reactor), list.end());
}

int AcApDocManager::reactorCount() const { return static_cast<int>(m_reactors->list.size()); }

std::vector<AcApDocManagerReactor*> AcApDocManager::reactorList() const { return m_reactors->list; }

namespace {

template <typename Call>
void Fire(std::vector<AcApDocManagerReactor*>& live, Call call) {
  // A snapshot, checked against the live list before each call, so that
  // reactors may come and go while they are notified.
  const std::vector<AcApDocManagerReactor*> snapshot = live;
  for (AcApDocManagerReactor* r : snapshot) {
    if (std::find(live.begin(), live.end(), r) != live.end()) call(r);
  }
}

}  // namespace

void AcApDocManager::fireDocumentCreated(AcApDocument* doc) {
  Fire(m_reactors->list, [doc](AcApDocManagerReactor* r) { r->documentCreated(doc); });
}
void AcApDocManager::fireDocumentToBeDestroyed(AcApDocument* doc) {
  Fire(m_reactors->list, [doc](AcApDocManagerReactor* r) { r->documentToBeDestroyed(doc); });
}
void AcApDocManager::fireDocumentDestroyed(const ACHAR* fileName) {
  Fire(m_reactors->list, [fileName](AcApDocManagerReactor* r) { r->documentDestroyed(fileName); });
}
void AcApDocManager::fireDocumentBecameCurrent(AcApDocument* doc) {
  Fire(m_reactors->list, [doc](AcApDocManagerReactor* r) { r->documentBecameCurrent(doc); });
}
void AcApDocManager::fireDocumentActivated(AcApDocument* doc) {
  Fire(m_reactors->list, [doc](AcApDocManagerReactor* r) { r->documentActivated(doc); });
}
void AcApDocManager::fireDocumentToBeActivated(AcApDocument* doc) {
  Fire(m_reactors->list, [doc](AcApDocManagerReactor* r) { r->documentToBeActivated(doc); });
}
void AcApDocManager::fireDocumentToBeDeactivated(AcApDocument* doc) {
  Fire(m_reactors->list, [doc](AcApDocManagerReactor* r) { r->documentToBeDeactivated(doc); });
}

AcApDocManager* acDocManagerPtr() { return g_docManager; }

namespace qarx {
void InstallDocManager(AcApDocManager* manager) { g_docManager = manager; }
}  // namespace qarx

AcApDocument* curDoc() { return g_docManager != nullptr ? g_docManager->curDocument() : nullptr; }
