#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arx/services/acdocman.h"
#include "arx/services/arxapp.h"

namespace {

class FakeManager final : public AcApDocManager {
 public:
  AcApDocument* curDocument() const override { return nullptr; }
  AcApDocument* mdiActiveDocument() const override { return nullptr; }
  AcApDocument* document(const AcDbDatabase*) const override { return nullptr; }
  int documentCount() const override { return 0; }
  AcApDocumentIterator* newAcApDocumentIterator() override { return nullptr; }
  Acad::ErrorStatus setCurDocument(AcApDocument*, AcAp::DocLockMode, bool) override { return Acad::eOk; }
  Acad::ErrorStatus activateDocument(AcApDocument*, bool) override { return Acad::eOk; }
  Acad::ErrorStatus sendStringToExecute(AcApDocument*, const ACHAR*, bool, bool, bool) override {
    return Acad::eOk;
  }
  void Created() { fireDocumentCreated(nullptr); }
};

class Recorder final : public AcApDocManagerReactor {
 public:
  Recorder(std::vector<std::string>& log, std::string name, AcApDocManager& m) : m_log(log), m_name(name), m_m(m) {}
  void documentCreated(AcApDocument*) override {
    m_log.push_back(m_name);
    if (removeOther != nullptr) m_m.removeReactor(removeOther);
    if (removeSelf) m_m.removeReactor(this);
  }
  AcApDocManagerReactor* removeOther = nullptr;
  bool removeSelf = false;

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
  AcApDocManager& m_m;
};

TEST(ArxDocManager, NotifiesReactorsInOrderAndToleratesRemovalDuringANotification) {
  FakeManager m;
  std::vector<std::string> log;
  Recorder a(log, "a", m);
  Recorder b(log, "b", m);
  Recorder c(log, "c", m);
  m.addReactor(&a);
  m.addReactor(&b);
  m.addReactor(&b);  // added once only
  m.addReactor(&c);
  EXPECT_EQ(m.reactorCount(), 3);
  a.removeOther = &b;  // b must not be called once removed
  c.removeSelf = true;
  m.Created();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(m.reactorList(), (std::vector<AcApDocManagerReactor*>{&a}));
  EXPECT_TRUE(a.isKindOf(AcApDocManagerReactor::desc()));
  EXPECT_STREQ(AcApDocManagerReactor::desc()->name(), L"AcApDocManagerReactor");

}

TEST(ArxDocManager, AModuleReactorClassFindsItsParentByNameFromTheStart) {
  // Nothing has asked for the reactor class yet in this process.
  AcRxClass* own = newAcRxClass(L"TestOwnReactor", L"AcApDocManagerReactor", 0, 0, 0, nullptr);
  ASSERT_NE(own->myParent(), nullptr);
  EXPECT_STREQ(own->myParent()->name(), L"AcApDocManagerReactor");
  deleteAcRxClass(own);
}

// The framework of a module's application.
int g_handled = 0;
void Handler() { ++g_handled; }

class TestApp final : public AcRxArxApp {
 public:
  TestApp() {
    AddCommand(L"QTEST", L"QTEST_ONE", L"ONE", ACRX_CMD_TRANSPARENT, Handler);
    AddCommand(L"QTEST", L"QTEST_TWO", L"TWO", ACRX_CMD_TRANSPARENT, Handler);
  }
};

TEST(ArxApplication, InitRegistersAndUnlocksAndUnloadRemoves) {
  g_handled = 0;
  TestApp app;
  int appId = 0;
  EXPECT_TRUE(acrxApplicationIsLocked(&appId));
  ASSERT_EQ(app.acrxEntryPoint(AcRx::kInitAppMsg, &appId), AcRx::kRetOK);
  EXPECT_FALSE(acrxApplicationIsLocked(&appId));
  EXPECT_TRUE(acrxIsAppMDIAware(&appId));
  ASSERT_NE(acedRegCmds->lookupTypedName(L"qtest_one"), nullptr);
  acedRegCmds->lookupTypedName(L"two")->functionAddr()();
  EXPECT_EQ(g_handled, 1);
  ASSERT_EQ(app.acrxEntryPoint(AcRx::kUnloadAppMsg, &appId), AcRx::kRetOK);
  EXPECT_EQ(acedRegCmds->lookupTypedName(L"qtest_one"), nullptr);
  EXPECT_EQ(acedRegCmds->lookupTypedName(L"two"), nullptr);
  acrxForgetApplication(&appId);
  EXPECT_TRUE(acrxApplicationIsLocked(&appId));
}

}  // namespace
