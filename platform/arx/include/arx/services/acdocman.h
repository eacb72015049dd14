// The editor's documents as modules see them: AcApDocument (one open
// drawing), the document manager (acDocManager) with the current document,
// queued command text (sendStringToExecute) and the document reactors.
// The host creates the one document manager at start and installs it.
#pragma once

#include <memory>
#include <vector>

#include "arx/db/acadstrc.h"
#include "arx/db/dbmain.h"
#include "arx/db/rxobject.h"

namespace AcAp {
enum DocLockMode {
  kNone = 0x00,
  kAutoWrite = 0x01,
  kNotLocked = 0x02,
  kWrite = 0x04,
  kProtectedAutoWrite = 0x14,
  kRead = 0x20,
  kXWrite = 0x40,
};
}  // namespace AcAp

class AcApDocument : public AcRxObject {
 public:
  static AcRxClass* desc();
  AcRxClass* isA() const override;
  static AcApDocument* cast(const AcRxObject* p) {
    return p && p->isKindOf(desc()) ? static_cast<AcApDocument*>(const_cast<AcRxObject*>(p)) : nullptr;
  }

  // The drawing's full path; for a new drawing its name ("Drawing1.dwg").
  virtual const ACHAR* fileName() const = 0;
  // The name shown in the window title.
  virtual const ACHAR* docTitle() const = 0;
  virtual AcDbDatabase* database() const = 0;
  virtual bool isReadOnly() const = 0;
  virtual AcAp::DocLockMode myLockMode() const { return AcAp::kNone; }
  virtual bool isQuiescent() const = 0;
};

class AcApDocManagerReactor : public AcRxObject {
 public:
  static AcRxClass* desc();
  AcRxClass* isA() const override;
  static AcApDocManagerReactor* cast(const AcRxObject* p) {
    return p && p->isKindOf(desc()) ? static_cast<AcApDocManagerReactor*>(const_cast<AcRxObject*>(p)) : nullptr;
  }

  // A document was created or opened (its database is there).
  virtual void documentCreateStarted(AcApDocument*) {}
  virtual void documentCreated(AcApDocument*) {}
  virtual void documentCreateCanceled(AcApDocument*) {}
  virtual void documentToBeDestroyed(AcApDocument*) {}
  virtual void documentDestroyed(const ACHAR* /*fileName*/) {}
  virtual void documentBecameCurrent(AcApDocument*) {}
  virtual void documentToBeActivated(AcApDocument*) {}
  virtual void documentToBeDeactivated(AcApDocument*) {}
  virtual void documentActivated(AcApDocument*) {}
  virtual void documentLockModeChanged(AcApDocument*, AcAp::DocLockMode /*myPreviousMode*/,
                                       AcAp::DocLockMode /*myCurrentMode*/, AcAp::DocLockMode /*currentMode*/,
                                       const ACHAR* /*globalCommandName*/) {}
};

class AcApDocumentIterator {
 public:
  virtual ~AcApDocumentIterator();
  virtual bool done() const = 0;
  virtual void step() = 0;
  virtual AcApDocument* document() = 0;
};

class AcApDocManager : public AcRxObject {
 public:
  static AcRxClass* desc();
  AcRxClass* isA() const override;

  AcApDocManager();
  ~AcApDocManager() override;

  // The document commands work on (nullptr when none is open).
  virtual AcApDocument* curDocument() const = 0;
  virtual AcApDocument* mdiActiveDocument() const = 0;
  virtual AcApDocument* document(const AcDbDatabase* db) const = 0;
  virtual int documentCount() const = 0;
  // The caller deletes the iterator.
  virtual AcApDocumentIterator* newAcApDocumentIterator() = 0;
  virtual Acad::ErrorStatus setCurDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kNone,
                                           bool activate = false) = 0;
  virtual Acad::ErrorStatus activateDocument(AcApDocument* doc, bool passScript = false) = 0;
  // Queues text for the document's command line. It runs after the command
  // that queues it has returned, before any further text of the same
  // command-line call; queued texts run in the order they were queued.
  virtual Acad::ErrorStatus sendStringToExecute(AcApDocument* doc, const ACHAR* text, bool activate = true,
                                                bool wrapUpInactiveDoc = false, bool echoString = true) = 0;
  virtual Acad::ErrorStatus lockDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kWrite,
                                         const ACHAR* globalCmdName = nullptr,
                                         const ACHAR* localCmdName = nullptr, bool prompt = true);
  virtual Acad::ErrorStatus unlockDocument(AcApDocument* doc);
  virtual bool isApplicationContext() const { return false; }

  // Reactors are not owned; a reactor removes itself before it goes away.
  virtual void addReactor(AcApDocManagerReactor* reactor);
  virtual void removeReactor(AcApDocManagerReactor* reactor);
  int reactorCount() const;
  // The reactors now added, in the order they were added.
  std::vector<AcApDocManagerReactor*> reactorList() const;

 protected:
  // The notifications, in the order the reactors were added. A reactor
  // that removes itself (or another) during a notification is safe.
  void fireDocumentCreated(AcApDocument* doc);
  void fireDocumentToBeDestroyed(AcApDocument* doc);
  void fireDocumentDestroyed(const ACHAR* fileName);
  void fireDocumentBecameCurrent(AcApDocument* doc);
  void fireDocumentActivated(AcApDocument* doc);
  void fireDocumentToBeActivated(AcApDocument* doc);
  void fireDocumentToBeDeactivated(AcApDocument* doc);

 private:
  struct Reactors;
  std::unique_ptr<Reactors> m_reactors;
};

// The document manager the host installed (nullptr without a host).
AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

namespace qarx {
// The host installs its document manager at start (not owned).
void InstallDocManager(AcApDocManager* manager);
}  // namespace qarx

// The database of the current document, the document of a database.
AcApDocument* curDoc();
