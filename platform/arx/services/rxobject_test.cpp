#include "arx/services/rxobject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TestShape : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(TestShape);
};
ACRX_NO_CONS_DEFINE_MEMBERS(TestShape, AcRxObject)

class TestCircle : public TestShape {
 public:
  ACRX_DECLARE_MEMBERS(TestCircle);
  int radius = 7;
};
ACRX_DXF_DEFINE_MEMBERS(TestCircle, TestShape, 31, 125, 3071, TESTCIRCLE, TESTAPP | Product Desc: test)

TEST(RxObject, DescribesClassesAndCastsAlongTheHierarchy) {
  TestCircle circle;
  TestShape shape;
  EXPECT_STREQ(TestCircle::desc()->name(), L"TestCircle");
  EXPECT_EQ(TestCircle::desc()->myParent(), TestShape::desc());
  EXPECT_EQ(TestShape::desc()->myParent(), AcRxObject::desc());
  EXPECT_TRUE(circle.isKindOf(TestShape::desc()));
  EXPECT_TRUE(circle.isKindOf(AcRxObject::desc()));
  EXPECT_FALSE(shape.isKindOf(TestCircle::desc()));
  EXPECT_EQ(TestCircle::cast(&circle), &circle);
  EXPECT_EQ(TestCircle::cast(&shape), nullptr);
  EXPECT_EQ(TestShape::cast(&circle), &circle);
  EXPECT_EQ(TestShape::cast(nullptr), nullptr);
  EXPECT_EQ(acrxFindAcRxClass(L"TestCircle"), TestCircle::desc());
}

TEST(RxObject, KeepsDxfDataAndCreatesByPseudoConstructor) {
  AcRxClass* cls = TestCircle::desc();
  EXPECT_STREQ(cls->dxfName(), L"TESTCIRCLE");
  EXPECT_EQ(std::wstring(cls->appName()).rfind(L"TESTAPP", 0), 0u);
  EXPECT_EQ(cls->dwgVersion(), 31);
  EXPECT_EQ(cls->maintenanceVersion(), 125);
  EXPECT_EQ(cls->proxyFlags(), 3071);
  AcRxObject* made = cls->create();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->isA(), cls);
  EXPECT_EQ(static_cast<TestCircle*>(made)->radius, 7);
  delete made;
  EXPECT_EQ(TestShape::desc()->create(), nullptr);
}

TEST(RxObject, DeletedClassLeavesTheRegistryAndRegistersAgain) {
  AcRxClass* first = TestCircle::desc();
  deleteAcRxClass(first);
  EXPECT_EQ(acrxFindAcRxClass(L"TestCircle"), nullptr);
  TestCircle::rxInit();
  acrxBuildClassHierarchy();
  AcRxClass* second = acrxFindAcRxClass(L"TestCircle");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(TestCircle::desc(), second);
  EXPECT_TRUE(second->isDerivedFrom(TestShape::desc()));
}

TEST(RxObject, ClassesByNameResolveTheirParentWhenTheHierarchyIsRebuilt) {
  AcRxClass* child = newAcRxClass(L"LateChild", L"LateParent");
  EXPECT_EQ(child->myParent(), nullptr);
  AcRxClass* parent = newAcRxClass(L"LateParent", L"AcRxObject");
  acrxBuildClassHierarchy();
  EXPECT_EQ(child->myParent(), parent);
  deleteAcRxClass(parent);
  EXPECT_EQ(child->myParent(), nullptr);
  deleteAcRxClass(child);
}

}  // namespace
