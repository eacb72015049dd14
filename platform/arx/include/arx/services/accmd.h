// The editor's command stack: the commands that modules register by group,
// global name and local name. Lookups ignore case; a group added later
// takes precedence over the groups before it for a name both define.
#pragma once

#include <memory>

#include "arx/db/acadstrc.h"
#include "arx/db/adesk.h"
#include "arx/db/rxobject.h"

using AcRxFunctionPtr = void (*)();

class AcEdUIContext;

#define ACRX_CMD_MODAL 0x00000000
#define ACRX_CMD_TRANSPARENT 0x00000001
#define ACRX_CMD_USEPICKSET 0x00000002
#define ACRX_CMD_REDRAW 0x00000004
#define ACRX_CMD_NOPERSPECTIVE 0x00000008
#define ACRX_CMD_NOMULTIPLE 0x00000010
#define ACRX_CMD_NOTILEMODE 0x00000020
#define ACRX_CMD_NOPAPERSPACE 0x00000040
#define ACRX_CMD_NOOEM 0x00000100
#define ACRX_CMD_UNDEFINED 0x00000200
#define ACRX_CMD_INPROGRESS 0x00000400
#define ACRX_CMD_DEFUN 0x00000800
#define ACRX_CMD_SESSION 0x00200000
#define ACRX_CMD_INTERRUPTIBLE 0x00400000
#define ACRX_CMD_NOHISTORY 0x00800000

class AcEdCommand {
 public:
  virtual ~AcEdCommand();
  virtual const ACHAR* groupName() const = 0;
  virtual const ACHAR* globalName() const = 0;
  virtual const ACHAR* localName() const = 0;
  virtual Adesk::Int32 commandFlags() const = 0;
  virtual AcRxFunctionPtr functionAddr() const = 0;
  virtual int functionCode() const = 0;
  virtual AcEdUIContext* UIContext() const = 0;
  virtual void* resourceHandle() const = 0;
};

class AcEdCommandIterator {
 public:
  virtual ~AcEdCommandIterator();
  virtual bool done() const = 0;
  virtual bool next() = 0;
  virtual const AcEdCommand* command() const = 0;
  virtual const ACHAR* commandGroup() const = 0;
};

class AcEdCommandStack {
 public:
  AcEdCommandStack();
  virtual ~AcEdCommandStack();
  AcEdCommandStack(const AcEdCommandStack&) = delete;
  AcEdCommandStack& operator=(const AcEdCommandStack&) = delete;

  // eDuplicateKey when the group already has a command of that global or
  // local name; eInvalidInput for an empty group, name or function.
  virtual Acad::ErrorStatus addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName,
                                       const ACHAR* cmdLocalName, Adesk::Int32 commandFlags,
                                       AcRxFunctionPtr functionAddr, AcEdUIContext* UIContext = nullptr,
                                       int fcode = -1, void* hResourceHandle = nullptr,
                                       AcEdCommand** cmdPtrRet = nullptr);
  // eKeyNotFound when the group or the command is not there.
  virtual Acad::ErrorStatus removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName);
  virtual Acad::ErrorStatus removeGroup(const ACHAR* groupName);

  virtual AcEdCommand* lookupGlobalCmd(const ACHAR* globalName);
  virtual AcEdCommand* lookupLocalCmd(const ACHAR* localName);
  // globalFlag: look the name up among the global names, else the local ones.
  virtual AcEdCommand* lookupCmd(const ACHAR* name, bool globalFlag);
  // How the command line finds a typed name: "_NAME" by global name only,
  // otherwise by local name, then by global name.
  AcEdCommand* lookupTypedName(const ACHAR* typedName);

  // Every command, latest group first; the caller deletes the iterator.
  virtual AcEdCommandIterator* iterator();
  int commandCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

// The one command stack of the process.
AcEdCommandStack* acedRegCmdsPtr();
#define acedRegCmds acedRegCmdsPtr()
