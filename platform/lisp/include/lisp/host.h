// What the LISP asks of the program it runs in: the command line, system
// variables, prompts, selection sets, the entity and table lists of the
// drawing, modules and the folders files are searched in. The editor gives
// the real thing (lisp/arxhost.h and the editor's bridge); tests give a host
// of their own. Every member has an answer for a host without that service:
// nothing printed is lost, everything else answers "not available".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lisp/value.h"

namespace lisp {

// The answer of a prompt (getpoint, getint …).
struct PromptAnswer {
  enum Status { Ok, None, Keyword, Cancel, Error };
  Status status = Cancel;
  Value value;  // Ok: the value; Keyword: the keyword (a string)
};

enum class PromptKind { Point, Corner, Int, Real, Dist, Angle, String, StringWithBlanks, Keyword, Entity };

// What (command …) did.
enum class CommandOutcome {
  Done,       // the commands ran; none waits
  Waiting,    // a command waits for more answers (from later (command …) calls)
  Fed,        // the answers went to the command that was waiting
  Cancelled,  // cancelled (Esc, or its answers ran out in command-s)
  Rejected,   // an unknown command, or a command that refused its answers
};

class Host : public SetReleaser {
 public:
  ~Host() override;

  // ---- output and the user
  // Text as it stands, on the command line.
  virtual void Print(const std::wstring& text);
  // Text on a line of its own.
  virtual void PrintLine(const std::wstring& text);
  // A message for the user; never waits for an answer.
  virtual void Alert(const std::wstring& text);
  // True when the user asked to stop (Esc) since the last call.
  virtual bool UserBreak() { return false; }

  // ---- system variables: false for an unknown name or a refused value
  virtual bool GetVar(const std::wstring& name, Value& value);
  virtual bool SetVar(const std::wstring& name, const Value& value);

  // ---- files: the folders a bare file name is searched in, in order
  virtual std::vector<std::wstring> SearchFolders() { return {}; }

  // ---- commands: the answers in order (strings as typed, numbers, points
  // as lists, entity names, selection sets; the string "\\" pauses for the
  // surrounding input). synchronous: command-s, which leaves no command
  // waiting. level: the evaluation to resume when the command asks for more
  // (Interpreter::ResumeForInput).
  virtual CommandOutcome Command(const std::vector<Value>& answers, bool synchronous, int level);

  // ---- prompts; InitGet applies to the next prompt
  virtual void InitGet(int flags, const std::wstring& keywords);
  virtual PromptAnswer Prompt(PromptKind kind, const std::wstring& prompt, const Value& base);

  // ---- selection sets. mode: "" asks the user; "X", "A", "W", "C", "L",
  // "P" … as ssget takes them. Answers the new set, or nothing (why says so
  // when it was not simply empty).
  virtual std::optional<HostName> SSGet(const std::wstring& mode, const Value& point1, const Value& point2,
                                        const Value& filter, std::wstring* why);
  void ReleaseSet(const HostName& set) override;
  // -1 for no such set.
  virtual int SSLength(const HostName& set);
  virtual std::optional<HostName> SSName(const HostName& set, int index);
  // Adds an entity (none: an empty new set) to a set (none: a new set).
  virtual std::optional<HostName> SSAdd(const HostName* entity, const HostName* set);
  virtual bool SSDel(const HostName& entity, const HostName& set);
  virtual bool SSMemb(const HostName& entity, const HostName& set);

  // ---- entity and table lists: ((-1 . <name>) (0 . "TYPE") …) with the
  // object's own fields.
  // apps: nil, or a list of application names whose extended data is added.
  virtual Value EntGet(const HostName& entity, const Value& apps);
  virtual bool EntMod(const Value& list, std::wstring* why);
  // The new entity's name; nothing with why when refused. A part of a
  // complex entity is kept until its end (SEQEND, ENDBLK) comes.
  virtual std::optional<HostName> EntMake(const Value& list, std::wstring* why);
  // Erases or (erased) restores.
  virtual bool EntDel(const HostName& entity);
  // The first entity of the drawing (entity none), else the one after.
  virtual std::optional<HostName> EntNext(const HostName* entity);
  virtual std::optional<HostName> EntLast();
  virtual std::optional<HostName> HandEnt(const std::wstring& handle);
  virtual bool EntUpd(const HostName& entity);
  // Table records: the list of the next one (rewind: the first), of the
  // named one (next: and make it the next of tblnext); nil when none.
  virtual Value TblNext(const std::wstring& table, bool rewind);
  virtual Value TblSearch(const std::wstring& table, const std::wstring& name, bool next);
  virtual std::optional<HostName> TblObjName(const std::wstring& table, const std::wstring& name);

  // ---- modules
  virtual bool ArxLoad(const std::wstring& path, std::wstring* why);
  virtual bool ArxUnload(const std::wstring& path, std::wstring* why);
  virtual std::vector<std::wstring> ArxLoaded() { return {}; }
};

}  // namespace lisp
