// The command table of the module: the 35 commands of the group "KVTOOL"
// that the main program types into the editor's command line (in lower case,
// followed by one blank). Each handler builds the command object of its
// command on the stack, runs it once and lets it go.
//
// The command objects live in the subsystems that own them. A subsystem
// plugs one in with one line in any of its source files:
//
//   KVT_COMMAND_OBJECT(KVT_PLDYEX, CBatNewPlot, Execute(0));
//
// which makes the handler of KVT_PLDYEX run `CBatNewPlot command;
// command.Execute(0);`. The subsystem's library joins the module with
// qor_module_add_part() (module.cmake), so that these lines are linked in.
// Until a command's object has been plugged in, its handler prints one line
// naming the command as not yet available and does nothing else.
#pragma once

#include <cstddef>

// How a handler runs its command object.
using KvtCommandRunner = void (*)();

struct KvtCommandEntry {
  const wchar_t* globalName;
  const wchar_t* localName;
};

inline constexpr const wchar_t* kKvtCommandGroup = L"KVTOOL";
inline constexpr std::size_t kKvtCommandCount = 35;

// The table in registration order.
const KvtCommandEntry* KvtCommandTable();
// The handler of entry index (what the editor calls).
using KvtCommandHandler = void (*)();
KvtCommandHandler KvtCommandHandlerAt(std::size_t index);

// Plugs a command object into the table. False (and nothing plugged in)
// when the name is not in the table or already has its object.
bool KvtRegisterCommandObject(const wchar_t* globalName, KvtCommandRunner runner);
// The runner plugged in for the name (exact global name), null when none.
KvtCommandRunner KvtFindCommandObject(const wchar_t* globalName);
// Runs the command of table entry index, or prints that it is not yet
// available.
void KvtRunCommand(std::size_t index);
// The line a command without its object prints.
const wchar_t* KvtNotAvailableFormat();

#define KVT_COMMAND_OBJECT_JOIN2(a, b) a##b
#define KVT_COMMAND_OBJECT_JOIN(a, b) KVT_COMMAND_OBJECT_JOIN2(a, b)
#define KVT_COMMAND_OBJECT(GLOBAL_NAME, CLASS, RUN)                                                   \
  [[maybe_unused]] static const bool KVT_COMMAND_OBJECT_JOIN(kvtCommandObject_, GLOBAL_NAME) =        \
      KvtRegisterCommandObject(L## #GLOBAL_NAME, [] {                                                   \
        CLASS command;                                                                                \
        command.RUN;                                                                                  \
      })
