// The services of lisp::Host that the editor's programming interface
// (platform/arx) gives: system variables, prompts, selection sets, and the
// entity and table lists of the working drawing. What belongs to the
// program around the LISP (the command line, printing, modules, the
// folders files are searched in) is left to the program's subclass.
#pragma once

#include "arx/db/dbgroups.h"
#include "lisp/host.h"

struct resbuf;

namespace lisp {

class ArxHost : public Host {
 public:
  bool GetVar(const std::wstring& name, Value& value) override;
  bool SetVar(const std::wstring& name, const Value& value) override;

  void InitGet(int flags, const std::wstring& keywords) override;
  PromptAnswer Prompt(PromptKind kind, const std::wstring& prompt, const Value& base) override;

  std::optional<HostName> SSGet(const std::wstring& mode, const Value& point1, const Value& point2,
                                const Value& filter, std::wstring* why) override;
  void ReleaseSet(const HostName& set) override;
  int SSLength(const HostName& set) override;
  std::optional<HostName> SSName(const HostName& set, int index) override;
  std::optional<HostName> SSAdd(const HostName* entity, const HostName* set) override;
  bool SSDel(const HostName& entity, const HostName& set) override;
  bool SSMemb(const HostName& entity, const HostName& set) override;

  Value EntGet(const HostName& entity, const Value& apps) override;
  bool EntMod(const Value& list, std::wstring* why) override;
  std::optional<HostName> EntMake(const Value& list, std::wstring* why) override;
  bool EntDel(const HostName& entity) override;
  std::optional<HostName> EntNext(const HostName* entity) override;
  std::optional<HostName> EntLast() override;
  std::optional<HostName> HandEnt(const std::wstring& handle) override;
  bool EntUpd(const HostName& entity) override;
  Value TblNext(const std::wstring& table, bool rewind) override;
  Value TblSearch(const std::wstring& table, const std::wstring& name, bool next) override;
  std::optional<HostName> TblObjName(const std::wstring& table, const std::wstring& name) override;

 private:
  // tblnext's place in each table.
  std::vector<std::pair<std::wstring, int>> m_tableCursor;
  // What entmake collects of a complex entity or a block.
  qarx::EntitySequence m_sequence;
};

// The answers of (command-s …) as a result-buffer chain for acedCmdS
// (strings, numbers, points, entity names, selection sets); the caller
// releases it with acutRelRb.
resbuf* AnswersToResbufs(const std::vector<Value>& answers);

}  // namespace lisp
