// PLIMMIN and PLIMMAX are the limits of the current sheet: they follow the
// current paper layout (model space has LIMMIN and LIMMAX), by the
// database's own calls, by name, as a save writes them, and setting them
// changes that layout's sheet alone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "arx/db/db.h"
#include "db_testutil.h"
#include "testsupport/testenv.h"

namespace {

AcDbObjectId layoutOf(AcDbObjectId block) {
  AcDbBlockTableRecord* btr = nullptr;
  EXPECT_EQ(acdbOpenObject(btr, block, AcDb::kForRead), Acad::eOk);
  const AcDbObjectId id = btr ? btr->getLayoutId() : AcDbObjectId();
  if (btr) btr->close();
  return id;
}

void setLimits(AcDbObjectId layoutId, const AcGePoint2d& lo, const AcGePoint2d& hi) {
  AcDbLayout* layout = nullptr;
  ASSERT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(layout->setLimits(lo, hi), Acad::eOk);
  layout->close();
}

std::pair<AcGePoint2d, AcGePoint2d> limitsOf(AcDbObjectId layoutId) {
  AcDbLayout* layout = nullptr;
  EXPECT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForRead), Acad::eOk);
  AcGePoint2d lo, hi;
  if (layout) {
    layout->getLimits(lo, hi);
    layout->close();
  }
  return {lo, hi};
}

AcGePoint2d byName(AcDbDatabase& db, const ACHAR* name) {
  resbuf rb;
  EXPECT_EQ(db.getHeaderVariable(name, rb), Acad::eOk);
  EXPECT_EQ(rb.restype, RTPOINT);
  return AcGePoint2d(rb.resval.rpoint[0], rb.resval.rpoint[1]);
}

// The point a saved drawing's header gives the variable ("$PLIMMIN" …).
AcGePoint2d savedPoint(const std::string& dxf, const std::string& var) {
  std::istringstream in(dxf);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != var) continue;
    std::string code, x, code2, y;
    std::getline(in, code);
    std::getline(in, x);
    std::getline(in, code2);
    std::getline(in, y);
    return AcGePoint2d(std::stod(x), std::stod(y));
  }
  ADD_FAILURE() << var << " is not in the saved drawing";
  return AcGePoint2d();
}

std::string text(const AcGePoint2d& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

TEST(PaperLimits, FollowTheCurrentLayout) {
  const std::string dir = qortest::MakeTempSubdir("paperlimits");
  AcDbDatabase db;
  AcDbLayoutManager* lm = acdbHostApplicationServices()->layoutManager();
  const AcDbObjectId a4 = layoutOf(db.paperSpaceId());
  AcString a4Name;
  {
    AcDbLayout* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, a4, AcDb::kForRead), Acad::eOk);
    l->getLayoutName(a4Name);
    l->close();
  }
  AcDbObjectId a1, a1Block;
  ASSERT_EQ(lm->createLayout(L"A1", a1, a1Block, &db), Acad::eOk);
  setLimits(a4, AcGePoint2d(5, 5), AcGePoint2d(297, 210));
  setLimits(a1, AcGePoint2d(-10, -5), AcGePoint2d(841, 594));
  db.setLimmin(AcGePoint2d(1, 2));
  db.setLimmax(AcGePoint2d(3000, 2000));

  struct Case {
    const ACHAR* current;
    AcGePoint2d min, max;
  };
  const Case cases[] = {
      {L"A1", AcGePoint2d(-10, -5), AcGePoint2d(841, 594)},
      {a4Name.kACharPtr(), AcGePoint2d(5, 5), AcGePoint2d(297, 210)},
      {L"A1", AcGePoint2d(-10, -5), AcGePoint2d(841, 594)},
      // Model space keeps the last sheet's.
      {L"Model", AcGePoint2d(-10, -5), AcGePoint2d(841, 594)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.current).utf8_string());
    ASSERT_EQ(lm->setCurrentLayout(c.current, &db), Acad::eOk);
    EXPECT_EQ(text(db.plimmin()), text(c.min));
    EXPECT_EQ(text(db.plimmax()), text(c.max));
    EXPECT_EQ(text(byName(db, L"PLIMMIN")), text(c.min));
    EXPECT_EQ(text(byName(db, L"$PLIMMAX")), text(c.max));
    EXPECT_EQ(text(db.limmin()), text(AcGePoint2d(1, 2)));
    EXPECT_EQ(text(db.limmax()), text(AcGePoint2d(3000, 2000)));
    const std::string path = dir + "/limits.dxf";
    ASSERT_EQ(db.saveAs(CString(path).wc_str()), Acad::eOk);
    const std::string saved = qortest::ReadFile(path);
    EXPECT_EQ(text(savedPoint(saved, "$PLIMMIN")), text(c.min));
    EXPECT_EQ(text(savedPoint(saved, "$PLIMMAX")), text(c.max));
  }

  // Set by name: the current sheet changes, the other stays.
  ASSERT_EQ(lm->setCurrentLayout(L"A1", &db), Acad::eOk);
  resbuf set{};
  set.restype = RTPOINT;
  set.resval.rpoint[0] = 1000;
  set.resval.rpoint[1] = 700;
  ASSERT_EQ(db.setHeaderVariable(L"PLIMMAX", set), Acad::eOk);
  EXPECT_EQ(text(limitsOf(a1).second), text(AcGePoint2d(1000, 700)));
  EXPECT_EQ(text(limitsOf(a1).first), text(AcGePoint2d(-10, -5)));
  EXPECT_EQ(text(limitsOf(a4).second), text(AcGePoint2d(297, 210)));
  ASSERT_EQ(lm->setCurrentLayout(a4Name.kACharPtr(), &db), Acad::eOk);
  EXPECT_EQ(text(db.plimmax()), text(AcGePoint2d(297, 210)));
  ASSERT_EQ(lm->setCurrentLayout(L"A1", &db), Acad::eOk);
  EXPECT_EQ(text(db.plimmax()), text(AcGePoint2d(1000, 700)));
  set.restype = RTSTR;
  set.resval.rstring = const_cast<ACHAR*>(L"0,0");
  EXPECT_EQ(db.setHeaderVariable(L"PLIMMIN", set), Acad::eInvalidInput);
}

}  // namespace
