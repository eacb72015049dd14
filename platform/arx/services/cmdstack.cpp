#include "arx/services/accmd.h"

#include <list>
#include <string>
#include <vector>

#include "afx/crt.h"

namespace {

std::wstring Upper(const ACHAR* s) { return afx::ToUpper(s ? s : L""); }

class Command final : public AcEdCommand {
 public:
  std::wstring group;
  std::wstring global;
  std::wstring local;
  Adesk::Int32 flags = 0;
  AcRxFunctionPtr function = nullptr;
  int fcode = -1;
  AcEdUIContext* context = nullptr;
  void* resource = nullptr;

  const ACHAR* groupName() const override { return group.c_str(); }
  const ACHAR* globalName() const override { return global.c_str(); }
  const ACHAR* localName() const override { return local.c_str(); }
  Adesk::Int32 commandFlags() const override { return flags; }
  AcRxFunctionPtr functionAddr() const override { return function; }
  int functionCode() const override { return fcode; }
  AcEdUIContext* UIContext() const override { return context; }
  void* resourceHandle() const override { return resource; }
};

struct Group {
  std::wstring name;  // as registered
  std::list<Command> commands;
};

}  // namespace

struct AcEdCommandStack::Impl {
  // The latest group first.
  std::list<Group> groups;

  Group* FindGroup(const ACHAR* name) {
    std::wstring key = Upper(name);
    for (Group& g : groups) {
      if (Upper(g.name.c_str()) == key) return &g;
    }
    return nullptr;
  }

  Command* Find(const ACHAR* name, bool global) {
    std::wstring key = Upper(name);
    for (Group& g : groups) {
      for (Command& c : g.commands) {
        if (Upper(global ? c.global.c_str() : c.local.c_str()) == key) return &c;
      }
    }
    return nullptr;
  }
};

AcEdCommand::~AcEdCommand() = default;
AcEdCommandIterator::~AcEdCommandIterator() = default;

AcEdCommandStack::AcEdCommandStack() : m_impl(std::make_unique<Impl>()) {}
AcEdCommandStack::~AcEdCommandStack() = default;

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName,
                                               const ACHAR* cmdLocalName, Adesk::Int32 commandFlags,
                                               AcRxFunctionPtr functionAddr, AcEdUIContext* UIContext, int fcode,
                                               void* hResourceHandle, AcEdCommand** cmdPtrRet) {
  if (cmdGroupName == nullptr || *cmdGroupName == 0 || cmdGlobalName == nullptr || *cmdGlobalName == 0 ||
      functionAddr == nullptr) {
    return Acad::eInvalidInput;
  }
  const ACHAR* local = (cmdLocalName != nullptr && *cmdLocalName != 0) ? cmdLocalName : cmdGlobalName;
  Group* group = m_impl->FindGroup(cmdGroupName);
  if (group != nullptr) {
    for (const Command& c : group->commands) {
      if (Upper(c.global.c_str()) == Upper(cmdGlobalName) || Upper(c.local.c_str()) == Upper(local)) {
        return Acad::eDuplicateKey;
      }
    }
  } else {
    m_impl->groups.push_front(Group{cmdGroupName, {}});
    group = &m_impl->groups.front();
  }
  Command& c = group->commands.emplace_back();
  c.group = group->name;
  c.global = cmdGlobalName;
  c.local = local;
  c.flags = commandFlags;
  c.function = functionAddr;
  c.fcode = fcode;
  c.context = UIContext;
  c.resource = hResourceHandle;
  if (cmdPtrRet != nullptr) *cmdPtrRet = &c;
  return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* cmdGroupName, const ACHAR* cmdGlobalName) {
  Group* group = m_impl->FindGroup(cmdGroupName);
  if (group == nullptr) return Acad::eKeyNotFound;
  std::wstring key = Upper(cmdGlobalName);
  for (auto it = group->commands.begin(); it != group->commands.end(); ++it) {
    if (Upper(it->global.c_str()) == key) {
      group->commands.erase(it);
      if (group->commands.empty()) {
        m_impl->groups.remove_if([group](const Group& g) { return &g == group; });
      }
      return Acad::eOk;
    }
  }
  return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName) {
  Group* group = m_impl->FindGroup(groupName);
  if (group == nullptr) return Acad::eKeyNotFound;
  m_impl->groups.remove_if([group](const Group& g) { return &g == group; });
  return Acad::eOk;
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* globalName) { return m_impl->Find(globalName, true); }
AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* localName) { return m_impl->Find(localName, false); }
AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* name, bool globalFlag) {
  return m_impl->Find(name, globalFlag);
}

AcEdCommand* AcEdCommandStack::lookupTypedName(const ACHAR* typedName) {
  if (typedName == nullptr || *typedName == 0) return nullptr;
  if (typedName[0] == L'_') return lookupGlobalCmd(typedName + 1);
  AcEdCommand* cmd = lookupLocalCmd(typedName);
  return cmd != nullptr ? cmd : lookupGlobalCmd(typedName);
}

namespace {

class CommandIterator final : public AcEdCommandIterator {
 public:
  explicit CommandIterator(std::list<Group>& groups) {
    for (Group& g : groups) {
      for (Command& c : g.commands) m_commands.push_back(&c);
    }
  }
  bool done() const override { return m_index >= m_commands.size(); }
  bool next() override {
    if (!done()) ++m_index;
    return !done();
  }
  const AcEdCommand* command() const override { return done() ? nullptr : m_commands[m_index]; }
  const ACHAR* commandGroup() const override { return done() ? nullptr : m_commands[m_index]->groupName(); }

 private:
  std::vector<const Command*> m_commands;
  size_t m_index = 0;
};

}  // namespace

AcEdCommandIterator* AcEdCommandStack::iterator() { return new CommandIterator(m_impl->groups); }

int AcEdCommandStack::commandCount() const {
  int n = 0;
  for (const Group& g : m_impl->groups) n += static_cast<int>(g.commands.size());
  return n;
}

AcEdCommandStack* acedRegCmdsPtr() {
  static AcEdCommandStack stack;
  return &stack;
}
