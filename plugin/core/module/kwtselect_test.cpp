// Finding the first entity of a kind in a window of a real editor session.
#include "kwtselect.h"

#include <gtest/gtest.h>

#include "dbopen.h"
#include "module_testutil.h"

namespace {

class SelectFirstInWindowTest : public kvttest::SessionTest {};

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
