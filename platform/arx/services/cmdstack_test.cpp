#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "arx/services/accmd.h"

namespace {

void CommandA() {}
void CommandB() {}

struct StackCase {
  const wchar_t* typed;
  AcRxFunctionPtr expected;
};

TEST(ArxCommandStack, FindsCommandsByGlobalAndLocalNameWithoutRegardToCase) {
  AcEdCommandStack stack;
  ASSERT_EQ(stack.addCommand(L"KVTOOL", L"KVT_PLDYEX", L"PLDYEX", ACRX_CMD_TRANSPARENT, CommandA), Acad::eOk);
  ASSERT_EQ(stack.addCommand(L"KVTOOL", L"KVT_CXTK", L"CXTK", ACRX_CMD_TRANSPARENT, CommandB), Acad::eOk);
  const StackCase cases[] = {
      {L"kvt_pldyex", CommandA}, {L"KVT_PLDYEX", CommandA}, {L"pldyex", CommandA}, {L"_kvt_pldyex", CommandA},
      {L"_pldyex", nullptr},     {L"Kvt_Cxtk", CommandB},   {L"cxtk", CommandB},   {L"KVT_NONE", nullptr},
      {L"", nullptr},
  };
  for (const StackCase& c : cases) {
    AcEdCommand* cmd = stack.lookupTypedName(c.typed);
    if (c.expected == nullptr) {
      EXPECT_EQ(cmd, nullptr) << std::wstring(c.typed).size();
    } else {
      ASSERT_NE(cmd, nullptr);
      EXPECT_EQ(cmd->functionAddr(), c.expected);
      EXPECT_EQ(cmd->commandFlags(), ACRX_CMD_TRANSPARENT);
      EXPECT_STREQ(cmd->groupName(), L"KVTOOL");
    }
  }
}

TEST(ArxCommandStack, RefusesDuplicatesAndRemovesByGroupAndName) {
  AcEdCommandStack stack;
  ASSERT_EQ(stack.addCommand(L"G1", L"ONE", L"UNO", 0, CommandA), Acad::eOk);
  EXPECT_EQ(stack.addCommand(L"g1", L"one", L"OTHER", 0, CommandB), Acad::eDuplicateKey);
  EXPECT_EQ(stack.addCommand(L"G1", L"OTHER", L"uno", 0, CommandB), Acad::eDuplicateKey);
  EXPECT_EQ(stack.addCommand(L"G1", L"", L"X", 0, CommandB), Acad::eInvalidInput);
  EXPECT_EQ(stack.addCommand(L"G1", L"X", L"X", 0, nullptr), Acad::eInvalidInput);
  ASSERT_EQ(stack.addCommand(L"G1", L"TWO", nullptr, 0, CommandB), Acad::eOk);
  EXPECT_NE(stack.lookupLocalCmd(L"two"), nullptr);  // a missing local name is the global one
  EXPECT_EQ(stack.removeCmd(L"G2", L"ONE"), Acad::eKeyNotFound);
  EXPECT_EQ(stack.removeCmd(L"g1", L"one"), Acad::eOk);
  EXPECT_EQ(stack.lookupGlobalCmd(L"ONE"), nullptr);
  EXPECT_EQ(stack.removeCmd(L"G1", L"ONE"), Acad::eKeyNotFound);
  EXPECT_EQ(stack.commandCount(), 1);
  EXPECT_EQ(stack.removeGroup(L"G1"), Acad::eOk);
  EXPECT_EQ(stack.commandCount(), 0);
  EXPECT_EQ(stack.removeGroup(L"G1"), Acad::eKeyNotFound);
}

TEST(ArxCommandStack, ALaterGroupTakesPrecedenceAndTheIteratorListsItFirst) {
  AcEdCommandStack stack;
  ASSERT_EQ(stack.addCommand(L"EARLY", L"SAME", L"SAME", 0, CommandA), Acad::eOk);
  ASSERT_EQ(stack.addCommand(L"LATE", L"SAME", L"SAME", 0, CommandB), Acad::eOk);
  EXPECT_EQ(stack.lookupTypedName(L"same")->functionAddr(), CommandB);
  std::unique_ptr<AcEdCommandIterator> it(stack.iterator());
  std::vector<std::wstring> groups;
  for (; !it->done(); it->next()) groups.push_back(it->commandGroup());
  EXPECT_EQ(groups, (std::vector<std::wstring>{L"LATE", L"EARLY"}));
  ASSERT_EQ(stack.removeGroup(L"LATE"), Acad::eOk);
  EXPECT_EQ(stack.lookupTypedName(L"same")->functionAddr(), CommandA);
}

}  // namespace
