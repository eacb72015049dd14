// Objects as LISP's lists (arx/db/dbgroups.h) on drawings written by
// ezdxf: every entity of every block and every table record gives its list
// and takes it back unchanged (entget, then entmod of that list), so that
// every kind the database models goes through its own filer both ways; the
// drawing then saves byte for byte as before.
#include <gtest/gtest.h>

#include "arx/db/db.h"
#include "arx/db/dbgroups.h"
#include "dxf/dxfformat.h"
#include "testsupport/testenv.h"

namespace {

const bool kDxfRegistered = (qor::dxf::registerFileFormat(), true);

const std::string& fixtures() {
  static const std::string dir = qortest::MakeFixtures(std::string(QOR_DXF_TEST_SCRIPTS) + "/make_fixtures.py");
  return dir;
}

std::wstring wide(const std::string& s) { return CString(s).ToStdWstring(); }

std::string saved(AcDbDatabase& db) {
  const std::string path = qortest::MakeTempSubdir("groups") + "/out.dxf";
  EXPECT_EQ(db.saveAs(wide(path).c_str()), Acad::eOk);
  return qortest::ReadFile(path);
}

// Every entity of every block (layouts included) and every table record.
std::vector<AcDbObjectId> everyObject(AcDbDatabase& db) {
  std::vector<AcDbObjectId> ids;
  for (const wchar_t* table : {L"LAYER", L"LTYPE", L"STYLE", L"DIMSTYLE", L"VIEW", L"UCS", L"VPORT", L"APPID",
                               L"BLOCK"}) {
    AcDbSymbolTable* t = nullptr;
    if (acdbOpenObject(t, qarx::tableByName(&db, table), AcDb::kForRead) != Acad::eOk) continue;
    for (AcDbObjectId rec : t->recordIds()) {
      if (std::wstring(table) != L"BLOCK") ids.push_back(rec);
      AcDbBlockTableRecord* btr = nullptr;
      if (std::wstring(table) == L"BLOCK" && acdbOpenObject(btr, rec, AcDb::kForRead) == Acad::eOk) {
        for (AcDbObjectId e : btr->entityIds()) {
          ids.push_back(e);
          AcDbEntity* ent = nullptr;
          if (acdbOpenObject(ent, e, AcDb::kForRead) != Acad::eOk) continue;
          if (auto* c = dynamic_cast<AcDbComplexEntity*>(ent)) {
            ids.insert(ids.end(), c->subEntityIds().begin(), c->subEntityIds().end());
            if (!c->sequenceEndId().isNull()) ids.push_back(c->sequenceEndId());
          }
          ent->close();
        }
        btr->close();
      }
    }
    t->close();
  }
  return ids;
}

class Groups : public ::testing::TestWithParam<const char*> {};

TEST_P(Groups, EveryObjectTakesItsOwnListBackUnchanged) {
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(wide(fixtures() + "/" + GetParam()).c_str()), Acad::eOk);
  const std::string before = saved(db);
  const std::vector<std::wstring> allApps{L"*"};
  int objects = 0;
  for (AcDbObjectId id : everyObject(db)) {
    std::vector<qarx::Group> groups;
    ASSERT_EQ(qarx::getGroups(id, groups, &allApps), Acad::eOk);
    std::wstring why;
    ASSERT_EQ(qarx::setGroups(groups, why), Acad::eOk) << groups[1].text << ": " << why;
    std::vector<qarx::Group> again;
    ASSERT_EQ(qarx::getGroups(id, again, &allApps), Acad::eOk);
    ASSERT_EQ(again.size(), groups.size()) << groups[1].text;
    for (size_t i = 0; i < groups.size(); ++i) {
      EXPECT_EQ(again[i].code, groups[i].code) << groups[1].text << " group " << i;
      EXPECT_EQ(again[i].text, groups[i].text) << groups[1].text << " group " << i;
      EXPECT_EQ(again[i].id, groups[i].id) << groups[1].text << " group " << i;
    }
    ++objects;
  }
  EXPECT_GT(objects, 40);
  EXPECT_EQ(saved(db), before);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Groups,
                         ::testing::Values("r2018.dxf", "r2010.dxf", "r2000_gbk.dxf", "r12.dxf"));

}  // namespace
