/*
 * Checks the command table, the handlers reached by index, and the registration of command objects
 * by global name. One test object is plugged in under KVT_CXQY at namespace scope, so the tests
 * find it already registered, and the counter g_runs shows what a handler call did with it.
 */
#include "kvtcommands.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

namespace {

int g_runs = 0;

// A command object the way a subsystem writes one.
class CTestCommand {
 public:
  CTestCommand() { ++g_runs; }
  // Construction adds 1 and Execute adds 10 times its mode, so the sum in g_runs tells both apart.
  int Execute(int mode) {
    g_runs += 10 * mode;
    return 1;
  }
};

KVT_COMMAND_OBJECT(KVT_CXQY, CTestCommand, Execute(1));

TEST(KvtCommandsTest, TableHasTheThirtyFiveNamesInOrder) {
  const KvtCommandEntry* table = KvtCommandTable();
  EXPECT_STREQ(table[0].globalName, L"KVT_CFTXWJ");
  EXPECT_STREQ(table[11].globalName, L"KVT_CLTFXC");
  EXPECT_STREQ(table[28].globalName, L"KVT_CXTK");
  EXPECT_STREQ(table[32].globalName, L"KVT_PLDYEXA");
  EXPECT_STREQ(table[34].globalName, L"KVT_PLXGSX");
  std::set<std::wstring> globals;
  std::set<std::wstring> locals;
  for (std::size_t i = 0; i < kKvtCommandCount; ++i) {
    globals.insert(table[i].globalName);
    locals.insert(table[i].localName);
    // The local name is the global one without its prefix.
    EXPECT_EQ(std::wstring(L"KVT_") + table[i].localName, table[i].globalName);
  }
  EXPECT_EQ(globals.size(), kKvtCommandCount);
  EXPECT_EQ(locals.size(), kKvtCommandCount);
  std::set<KvtCommandHandler> handlers;
  for (std::size_t i = 0; i < kKvtCommandCount; ++i) handlers.insert(KvtCommandHandlerAt(i));
  EXPECT_EQ(handlers.size(), kKvtCommandCount);
  // One past the last index answers null instead of reading beyond the table.
  EXPECT_EQ(KvtCommandHandlerAt(kKvtCommandCount), nullptr);
}

TEST(KvtCommandsTest, PluggedInObjectRunsOncePerCall) {
  ASSERT_NE(KvtFindCommandObject(L"KVT_CXQY"), nullptr);
  // The count starts at 0 here, so 11 means one construction (1) and one Execute(1) (10).
  g_runs = 0;
  KvtCommandHandlerAt(29)();  // KVT_CXQY
  EXPECT_EQ(g_runs, 11);
}

TEST(KvtCommandsTest, RegistrationRefusesUnknownAndSecondObjects) {
  EXPECT_FALSE(KvtRegisterCommandObject(L"KVT_NOSUCH", [] {}));
  EXPECT_FALSE(KvtRegisterCommandObject(L"kvt_cxtk", [] {}));  // exact global names only
  EXPECT_FALSE(KvtRegisterCommandObject(L"KVT_CXQY", [] {}));
  // The refused lower-case name above must not have filled this slot either.
  EXPECT_EQ(KvtFindCommandObject(L"KVT_CXTK"), nullptr);
}

TEST(KvtCommandsTest, CommandWithoutItsObjectPrintsOneLine) {
  testing::internal::CaptureStdout();
  KvtCommandHandlerAt(0)();  // KVT_CFTXWJ
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "命令KVT_CFTXWJ尚未提供，没有执行任何操作。\n");
}

}  // namespace
