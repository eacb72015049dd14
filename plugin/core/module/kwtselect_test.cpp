// Selections as entity ids, and finding the first entity of a kind in a
// window, in a real editor session.
#include "kwtselect.h"

#include <gtest/gtest.h>

#include "arx/services/aced.h"
#include "dbopen.h"
#include "module_testutil.h"

namespace {

class SelectFirstInWindowTest : public kvttest::SessionTest {};
class SelectEntitiesTest : public kvttest::SessionTest {};

std::vector<CString> TypesOf(const std::vector<AcDbObjectId>& ids) {
  std::vector<CString> types;
  for (AcDbObjectId id : ids) {
    kvt::Opened<AcDbEntity> entity;
    types.push_back(entity.open(id, AcDb::kForRead) ? CString(entity->dxfTypeName()) : CString(L"?"));
  }
  return types;
}

TEST_F(SelectEntitiesTest, WindowsAndFiltersGiveTheEntitiesAndFreeTheirSets) {
  resbuf* lines = acutBuildList(RTDXF0, L"LINE", 0);
  const struct {
    const char* what;
    AcGePoint3d a, b;
    const resbuf* filter;
    std::vector<CString> types;
  } cases[] = {
      {"everything inside", {0, 0, 0}, {100, 100, 0}, nullptr, {L"LINE", L"LINE", L"TEXT"}},
      {"corners either way round", {100, 100, 0}, {0, 0, 0}, nullptr, {L"LINE", L"LINE", L"TEXT"}},
      {"lines only", {0, 0, 0}, {100, 100, 0}, lines, {L"LINE", L"LINE"}},
      {"entities reaching out are left", {0, 0, 0}, {50, 25, 0}, nullptr, {}},
      {"an empty window", {1000, 1000, 0}, {1100, 1100, 0}, nullptr, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypesOf(SelectEntities(c.a, c.b, c.filter)), c.types) << c.what;
    EXPECT_EQ(m_session->Sets().Count(), 0u) << c.what;
  }
  EXPECT_EQ(SelectEntities(L"A", lines).size(), 2u);
  EXPECT_EQ(m_session->Sets().Count(), 0u);
  acutRelRb(lines);
}

TEST_F(SelectEntitiesTest, TheHostsAnswerComesBackAndIdsHoldOnlyThisSelection) {
  const ACHAR* prompts[2] = {L"选择", L"删除"};
  std::vector<AcDbObjectId> ids;
  const ads_point inside1 = {0, 0, 0}, inside2 = {100, 100, 0}, empty1 = {1000, 1000, 0}, empty2 = {1100, 1100, 0};
  EXPECT_EQ(SelectEntities(ids, L"W", inside1, inside2, nullptr), RTNORM);
  EXPECT_EQ(ids.size(), 3u);
  // Nothing selected: the earlier ids do not stay.
  EXPECT_EQ(SelectEntities(ids, L"W", empty1, empty2, nullptr), RTERROR);
  EXPECT_TRUE(ids.empty());
  int picked = 0, cancelled = 0;
  RunInCommand([&] { picked = SelectEntities(ids, L"_:$", prompts, nullptr, nullptr); }, L"50,10  ");
  EXPECT_EQ(picked, RTNORM);
  EXPECT_EQ(TypesOf(ids), std::vector<CString>{L"LINE"});
  RunInCommand([&] { cancelled = SelectEntities(ids, L"_:$", prompts, nullptr, nullptr); }, L"^C");
  EXPECT_EQ(cancelled, RTCAN);
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(History().Contains(L"选择")) << History();
  EXPECT_EQ(m_session->Sets().Count(), 0u);
}

TEST_F(SelectFirstInWindowTest, KindsAndWindows) {
  const struct {
    AcGePoint3d a, b;
    int kind;
    BOOL found;
    const wchar_t* type;
  } cases[] = {
      {{0, 0, 0}, {100, 100, 0}, CKWTSelectEntity::kLine, TRUE, L"LINE"},
      {{100, 100, 0}, {0, 0, 0}, CKWTSelectEntity::kLine, TRUE, L"LINE"},  // corners either way round
      {{0, 0, 0}, {50, 50, 0}, CKWTSelectEntity::kLine, FALSE, nullptr},   // the lines reach out of it
      {{190, -10, 0}, {310, 110, 0}, CKWTSelectEntity::kLwPolyline, TRUE, L"LWPOLYLINE"},
      {{0, 0, 0}, {100, 100, 0}, CKWTSelectEntity::kLwPolyline, FALSE, nullptr},
      {{0, 0, 0}, {100, 100, 0}, CKWTSelectEntity::kText, TRUE, L"TEXT"},
      {{0, 0, 0}, {100, 100, 0}, CKWTSelectEntity::kMText, FALSE, nullptr},
      {{0, 0, 0}, {100, 100, 0}, CKWTSelectEntity::kTextOrAttDef, TRUE, L"TEXT"},
      {{-1e5, -1e5, 0}, {1e5, 1e5, 0}, 4, FALSE, nullptr},
      {{-1e5, -1e5, 0}, {1e5, 1e5, 0}, -1, FALSE, nullptr},
  };
  for (const auto& c : cases) {
    AcDbObjectId id;
    EXPECT_EQ(CKWTSelectEntity::SelectFirstInWindow(id, c.a, c.b, c.kind), c.found) << c.kind;
    if (!c.found) {
      EXPECT_TRUE(id.isNull());
      continue;
    }
    kvt::Opened<AcDbEntity> entity;
    ASSERT_TRUE(entity.open(id, AcDb::kForRead));
    EXPECT_EQ(CString(entity->dxfTypeName()), CString(c.type));
  }
}

}  // namespace
