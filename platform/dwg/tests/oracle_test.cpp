// The reader against an independent one: each fixture read by the database
// and by @mlightcad/libredwg-web (run with node as a separate process from
// the build's tool folder, which scripts/setup fills) gives the same layers,
// blocks, entities per block with their types and handles, texts, attribute
// values and points within 1e-9, except for the differences named below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "../objects.h"
#include "arx/db/db.h"
#include "dwg/dwgformat.h"
#include "dxffiler.h"
#include "testsupport/testenv.h"

namespace {

const bool kFormats = (qor::dwg::registerFileFormat(), true);

std::string fixturePath(const std::string& name) { return std::string(QOR_DWG_FIXTURES) + "/" + name; }
std::string utf8(const ACHAR* s) { return CString(s).ToUtf8String(); }

std::string hex(const AcDbObjectId& id) {
  char buf[17];
  id.handle().getIntoAsciiBuffer(buf);
  return buf;
}

using Point = std::array<double, 3>;

// What a reader found: lines such as "layer NAME", "block HANDLE NAME",
// "entity OWNER HANDLE TYPE", "text HANDLE CONTENTS", "attribute INSERT
// TAG=VALUE", and the points of each entity by handle.
struct Facts {
  std::multiset<std::string> lines;
  std::map<std::string, std::vector<Point>> points;
};

Facts parse(const std::string& text) {
  Facts f;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("point ", 0) == 0) {
      std::istringstream p(line.substr(6));
      std::string handle;
      Point xyz{};
      p >> handle >> xyz[0] >> xyz[1] >> xyz[2];
      f.points[handle].push_back(xyz);
    } else if (line.rfind("layer ", 0) == 0 || line.rfind("block ", 0) == 0 || line.rfind("entity ", 0) == 0 ||
               line.rfind("layered ", 0) == 0 || line.rfind("text ", 0) == 0 || line.rfind("attribute ", 0) == 0) {
      f.lines.insert(line);
    }
  }
  return f;
}

// The names of the drawing's classes, by number from 500.
std::vector<std::string> classNames(AcDbDatabase& db) {
  std::vector<std::string> names;
  for (const auto& [section, kept] : db.impl()->keptSections) {
    if (section != "CLASSES") continue;
    qor::dxf::KeptReader r(kept);
    qor::dxf::KeptRecord rec;
    while (r.next(rec))
      if (rec.code == 1) names.emplace_back(rec.text);
  }
  return names;
}

// The other reader's name of an entity's type: polylines by kind, entities
// kept whole by the type the file gives them (a fixed number or a class).
std::string oracleType(AcDbEntity* e, const std::vector<std::string>& classes) {
  if (AcDb3dPolyline::cast(e)) return "POLYLINE3D";
  if (AcDb2dPolyline::cast(e)) return "POLYLINE2D";
  if (auto* mesh = AcDbPolyMesh::cast(e)) return mesh->isPolyface() ? "POLYLINE_PFACE" : "POLYLINE_MESH";
  if (auto* proxy = AcDbProxyEntity::cast(e); proxy && std::wstring(proxy->originalDxfName()) == L"ACAD_PROXY_ENTITY") {
    qor::dxf::KeptReader r(e->keptData());
    qor::dxf::KeptRecord rec;
    while (r.next(rec)) {
      if (rec.code != 91) continue;
      if (rec.i >= 500 && static_cast<std::size_t>(rec.i - 500) < classes.size())
        return classes[static_cast<std::size_t>(rec.i - 500)];
      if (const std::string_view fixed = qor::dwg::fixedTypeName(static_cast<int>(rec.i)); !fixed.empty())
        return std::string(fixed);
    }
  }
  return utf8(e->dxfTypeName());
}

std::string oneLine(std::string s) {
  for (std::size_t at; (at = s.find('\n')) != std::string::npos;) s.replace(at, 1, "\\P");
  return s;
}

Facts ourFacts(AcDbDatabase& db) {
  const std::vector<std::string> classes = classNames(db);
  std::ostringstream out;
  out.precision(17);
  auto point = [&](const std::string& handle, const AcGePoint3d& p) {
    out << "point " << handle << " " << p.x << " " << p.y << " " << p.z << "\n";
  };
  AcDbLayerTable* layers = nullptr;
  if (db.getLayerTable(layers, AcDb::kForRead) == Acad::eOk) {
    AcDbLayerTableIterator* it = nullptr;
    layers->newIterator(it);
    for (; !it->done(); it->step()) {
      AcDbLayerTableRecord* r = nullptr;
      it->getRecord(r, AcDb::kForRead);
      out << "layer " << utf8(r->name()) << "\n";
      r->close();
    }
    delete it;
    layers->close();
  }
  AcDbBlockTable* blocks = nullptr;
  if (db.getBlockTable(blocks, AcDb::kForRead) != Acad::eOk) return {};
  AcDbBlockTableIterator* bi = nullptr;
  blocks->newIterator(bi);
  for (; !bi->done(); bi->step()) {
    AcDbBlockTableRecord* btr = nullptr;
    bi->getRecord(btr, AcDb::kForRead);
    const std::string owner = hex(btr->objectId());
    out << "block " << owner << " " << utf8(btr->name()) << "\n";
    AcDbBlockTableRecordIterator* ei = nullptr;
    btr->newIterator(ei);
    for (; !ei->done(); ei->step()) {
      AcDbEntity* e = nullptr;
      if (ei->getEntity(e, AcDb::kForRead) != Acad::eOk) continue;
      const std::string handle = hex(e->objectId());
      const std::string type = oracleType(e, classes);
      out << "entity " << owner << " " << handle << " " << type << "\n";
      ACHAR* layer = e->layer();
      out << "layered " << handle << " " << type << " " << utf8(layer) << "\n";
      acutDelString(layer);
      if (type == "TEXT") {
        auto* t = AcDbText::cast(e);
        out << "text " << handle << " " << oneLine(utf8(t->textStringConst())) << "\n";
        point(handle, t->position());
      } else if (type == "MTEXT") {
        auto* m = AcDbMText::cast(e);
        ACHAR* contents = m->contents();
        out << "text " << handle << " " << oneLine(utf8(contents)) << "\n";
        acutDelString(contents);
        point(handle, m->location());
      } else if (auto* l = AcDbLine::cast(e)) {
        point(handle, l->startPoint());
        point(handle, l->endPoint());
      } else if (auto* c = AcDbCircle::cast(e)) {
        point(handle, c->center());
      } else if (auto* a = AcDbArc::cast(e)) {
        point(handle, a->center());
      } else if (auto* p = AcDbPoint::cast(e)) {
        point(handle, p->position());
      } else if (auto* ref = AcDbBlockReference::cast(e); ref && type == "INSERT") {
        point(handle, ref->position());
        AcDbObjectIterator* ai = ref->attributeIterator();
        for (; ai && !ai->done(); ai->step()) {
          AcDbAttribute* attribute = nullptr;
          if (acdbOpenObject(attribute, ai->objectId(), AcDb::kForRead) != Acad::eOk) continue;
          ACHAR* tag = attribute->tag();
          out << "attribute " << handle << " " << utf8(tag) << "=" << oneLine(utf8(attribute->textStringConst()))
              << "\n";
          acutDelString(tag);
          attribute->close();
        }
        delete ai;
      }
      e->close();
    }
    delete ei;
    btr->close();
  }
  delete bi;
  blocks->close();
  return parse(out.str());
}

std::string toolsDir() {
  const char* set = std::getenv("QOR_TOOLS_DIR");
  return set && *set ? set : QOR_TOOLS_DIR;
}

bool oracleInstalled() {
  return std::filesystem::exists(toolsDir() + "/node_modules/@mlightcad/libredwg-web/package.json") &&
         std::filesystem::exists(toolsDir() + "/node_modules/@mlightcad/libdxfrw-web/package.json");
}

// Runs one of the readers' scripts on a file; answers what it printed.
// One process a file: the readers do not read two files in one process.
std::string runOracle(const char* script, const std::string& path) {
  std::string printed;
  const int status =
      qortest::RunCommand("node " + qortest::ShellQuoted(script) + " " + qortest::ShellQuoted(toolsDir()) + " " +
                              qortest::ShellQuoted(path) + " 2>/dev/null",
                          &printed);
  EXPECT_EQ(status, 0) << printed.substr(0, 400);
  return printed;
}

// Without the readers the comparison is skipped, except in CI.
#define QOR_NEED_ORACLES()                                                                      \
  if (!oracleInstalled()) {                                                                     \
    if (std::getenv("CI")) {                                                                    \
      FAIL() << "the readers are not installed in " << toolsDir() << ": run scripts/setup";     \
    }                                                                                           \
    GTEST_SKIP() << "the readers are not installed in " << toolsDir() << ": run scripts/setup"; \
  }

// A difference between the two readers that is known, with the reason: a
// line of one side (or both) of a fixture ("" for all) holding `part` is
// not compared.
enum Side { kOurs = 1, kTheirs = 2, kBoth = 3 };
struct Known {
  const char* fixture;
  Side side;
  const char* part;
  const char* why;
};
const Known kKnown[] = {
    {"AecObjects.dwg", kOurs, "entity 1F ",
     "custom entities of classes the other reader does not know (AEC_WALL, AEC_DOOR, …) are left out of its model "
     "space"},
    {"sample_AC1018.dwg", kOurs, " MULTILEADER", "the other reader misses the entities of classes in the 2004 file"},
    {"sample_AC1018.dwg", kOurs, " ACAD_TABLE", "the same"},
    {"sample_AC1018.dwg", kOurs, " IMAGE", "the same"},
    {"sample_AC1018.dwg", kOurs, " WIPEOUT", "the same"},
    {"", kOurs, " POLYLINE_PFACE", "the other reader leaves polyface meshes out"},
    {"", kOurs, " MESH", "the other reader leaves subdivision meshes out"},
    {"", kOurs, " REGION", "the other reader leaves regions out"},
    {"", kOurs, " PDFUNDERLAY", "the other reader leaves underlays out"},
    {"sample_AC1032.dwg", kTheirs, "attribute 79C MULTI_LINE_ATT=",
     "the multi-line attribute of 2018 (an attribute holding a multi-line text) is kept whole here, not read as an "
     "attribute; the other reader gives it no value"},
};

bool known(const std::string& fixture, Side side, const std::string& line) {
  for (const Known& k : kKnown)
    if ((!*k.fixture || fixture == k.fixture) && (k.side & side) && line.find(k.part) != std::string::npos) return true;
  return false;
}

// Compares two readers' facts: lines as multisets (leaving out those `skip`
// answers for), points by handle within 1e-9.
template <class Skip>
void compare(const Facts& ours, const Facts& theirs, Skip skip) {
  std::vector<std::string> onlyOurs, onlyTheirs;
  for (const std::string& l : ours.lines)
    if (!skip(kOurs, l) && ours.lines.count(l) > theirs.lines.count(l)) onlyOurs.push_back(l);
  for (const std::string& l : theirs.lines)
    if (!skip(kTheirs, l) && theirs.lines.count(l) > ours.lines.count(l)) onlyTheirs.push_back(l);
  std::string report;
  for (std::size_t i = 0; i < onlyOurs.size() && i < 40; ++i) report += "  only here: " + onlyOurs[i] + "\n";
  for (std::size_t i = 0; i < onlyTheirs.size() && i < 40; ++i) report += "  only there: " + onlyTheirs[i] + "\n";
  EXPECT_TRUE(onlyOurs.empty() && onlyTheirs.empty())
      << onlyOurs.size() << " + " << onlyTheirs.size() << " lines differ\n"
      << report;
  int compared = 0;
  for (const auto& [handle, theirPoints] : theirs.points) {
    auto it = ours.points.find(handle);
    if (it == ours.points.end()) {
      ADD_FAILURE() << "no points here for " << handle;
      continue;
    }
    ASSERT_EQ(it->second.size(), theirPoints.size()) << handle;
    for (std::size_t i = 0; i < theirPoints.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(it->second[i][k], theirPoints[i][k], 1e-9) << handle << " point " << i << " axis " << k;
        ++compared;
      }
  }
  if (!theirs.points.empty() || !ours.points.empty()) {
    EXPECT_GT(compared, 0);
  }
}

std::string testName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  name = name.substr(0, name.find('.'));
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

const char* const kFixtures[] = {"sample_AC1014.dwg", "sample_AC1015.dwg", "sample_AC1018.dwg",
                                 "sample_AC1021.dwg", "sample_AC1024.dwg", "sample_AC1027.dwg",
                                 "sample_AC1032.dwg", "AecObjects.dwg",    "empty.dwg"};

class DwgOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(DwgOracle, TheFixtureReadsAsTheIndependentReaderReadsIt) {
  const std::string file = GetParam();
  QOR_NEED_ORACLES();
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(CString(fixturePath(file)).ToStdWstring().c_str()), Acad::eOk) << utf8(db.lastFileError());
  const Facts ours = ourFacts(db);
  const Facts theirs = parse(runOracle(QOR_DWG_ORACLE_SCRIPT, fixturePath(file)));
  ASSERT_FALSE(theirs.lines.empty());
  compare(ours, theirs,
          [&](Side side, const std::string& l) { return l.rfind("layered ", 0) == 0 || known(file, side, l); });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwgOracle, ::testing::ValuesIn(kFixtures), testName);

// What we write reads in both readers as the drawing it was saved from.
const char* const kWrittenFixtures[] = {"sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1021.dwg", "sample_AC1024.dwg",
                                        "sample_AC1027.dwg", "sample_AC1032.dwg", "AecObjects.dwg",
                                        "empty.dwg"};

class DwgOracleOfWritten : public ::testing::TestWithParam<const char*> {};

TEST_P(DwgOracleOfWritten, TheSavedDrawingReadsInBothReadersAsTheFixture) {
  const std::string file = GetParam();
  QOR_NEED_ORACLES();
  AcDbDatabase source(false);
  ASSERT_EQ(source.readDwgFile(CString(fixturePath(file)).ToStdWstring().c_str()), Acad::eOk);
  const std::string saved = qortest::MakeTempSubdir("written") + "/" + file;
  ASSERT_EQ(source.saveAs(CString(saved).ToStdWstring().c_str()), Acad::eOk) << utf8(source.lastFileError());
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(CString(saved).ToStdWstring().c_str()), Acad::eOk) << utf8(db.lastFileError());
  const Facts ours = ourFacts(db);
  EXPECT_EQ(ours.lines, ourFacts(source).lines);
  const Facts theirs = parse(runOracle(QOR_DWG_ORACLE_SCRIPT, saved));
  ASSERT_FALSE(theirs.lines.empty());
  compare(ours, theirs,
          [&](Side side, const std::string& l) { return l.rfind("layered ", 0) == 0 || known(file, side, l); });
  // The second reader reads the copy where it reads the fixture.
  const bool readsFixture =
      runOracle(QOR_DWG_SECOND_ORACLE_SCRIPT, fixturePath(file)).find("read yes\n") != std::string::npos;
  EXPECT_EQ(runOracle(QOR_DWG_SECOND_ORACLE_SCRIPT, saved).find("read yes\n") != std::string::npos, readsFixture);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwgOracleOfWritten, ::testing::ValuesIn(kWrittenFixtures), testName);

// Objects changed before the save read in both readers with the change.
TEST(DwgOracleOfChanged, ChangedObjectsReadInTheIndependentReaderAsSaved) {
  QOR_NEED_ORACLES();
  for (const std::string file : {"sample_AC1015.dwg", "sample_AC1021.dwg"}) {
    SCOPED_TRACE(file);
    AcDbDatabase source(false);
    ASSERT_EQ(source.readDwgFile(CString(fixturePath(file)).ToStdWstring().c_str()), Acad::eOk);
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(source.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(blocks->getAt(ACDB_MODEL_SPACE, model, AcDb::kForRead), Acad::eOk);
    blocks->close();
    AcDbBlockTableRecordIterator* it = nullptr;
    model->newIterator(it);
    int lines = 0, texts = 0;
    for (; !it->done(); it->step()) {
      AcDbEntity* e = nullptr;
      if (it->getEntity(e, AcDb::kForWrite) != Acad::eOk) continue;
      if (auto* line = AcDbLine::cast(e)) {
        line->setEndPoint(AcGePoint3d(100 + lines, 200, 0));
        ++lines;
      } else if (auto* text = AcDbText::cast(e)) {
        text->setTextString(L"changed text");
        ++texts;
      }
      e->close();
    }
    delete it;
    model->close();
    ASSERT_GT(lines, 0);
    ASSERT_GT(texts, 0);
    const std::string saved = qortest::MakeTempSubdir("changed") + "/" + file;
    ASSERT_EQ(source.saveAs(CString(saved).ToStdWstring().c_str()), Acad::eOk) << utf8(source.lastFileError());
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(CString(saved).ToStdWstring().c_str()), Acad::eOk) << utf8(db.lastFileError());
    const Facts ours = ourFacts(db);
    EXPECT_EQ(ours.lines, ourFacts(source).lines);
    const std::string printed = runOracle(QOR_DWG_ORACLE_SCRIPT, saved);
    const Facts theirs = parse(printed);
    ASSERT_FALSE(theirs.lines.empty());
    compare(ours, theirs,
            [&](Side side, const std::string& l) { return l.rfind("layered ", 0) == 0 || known(file, side, l); });
    EXPECT_NE(printed.find("changed text"), std::string::npos);
  }
}

// The second reader reads R14 and 2000 in full and later releases only in
// part; it names no owners, and knows fewer types: what it knows is
// compared (entities with their layers, texts, points).
const char* const kSecondFixtures[] = {"sample_AC1014.dwg", "sample_AC1015.dwg"};
const std::set<std::string> kSecondTypes = {"LINE",   "CIRCLE", "ARC",        "POINT",     "TEXT",    "MTEXT",
                                            "INSERT", "HATCH",  "LWPOLYLINE", "SPLINE",    "ELLIPSE", "SOLID",
                                            "RAY",    "XLINE",  "3DFACE",     "DIMENSION", "LEADER"};

class DwgSecondOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(DwgSecondOracle, TheFixtureReadsAsTheSecondReaderReadsIt) {
  const std::string file = GetParam();
  QOR_NEED_ORACLES();
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(CString(fixturePath(file)).ToStdWstring().c_str()), Acad::eOk) << utf8(db.lastFileError());
  const Facts all = ourFacts(db);
  const std::string printed = runOracle(QOR_DWG_SECOND_ORACLE_SCRIPT, fixturePath(file));
  ASSERT_NE(printed.find("read yes\n"), std::string::npos) << printed.substr(0, 400);
  Facts theirs;
  std::set<std::string> theirHandles;
  for (const std::string& l : parse(printed).lines) {
    if (l.rfind("entity ", 0) != 0 && l.rfind("layer ", 0) != 0 && l.rfind("text ", 0) != 0) continue;
    std::string line = l;
    if (line.rfind("entity ", 0) == 0) {
      line.replace(0, 6, "layered");
      std::istringstream fields(line.substr(8));
      std::string handle, type;
      fields >> handle >> type;
      if (!kSecondTypes.count(type)) continue;
      theirHandles.insert(handle);
    }
    theirs.lines.insert(line);
  }
  theirs.points = parse(printed).points;
  // Ours, restricted to the same types.
  Facts ours;
  std::set<std::string> ourHandles;
  for (const std::string& l : all.lines) {
    if (l.rfind("layered ", 0) == 0) {
      std::istringstream fields(l.substr(8));
      std::string handle, type;
      fields >> handle >> type;
      if (!kSecondTypes.count(type)) continue;
      ourHandles.insert(handle);
      ours.lines.insert(l);
    } else if (l.rfind("layer ", 0) == 0 || l.rfind("text ", 0) == 0) {
      ours.lines.insert(l);
    }
  }
  for (const auto& [handle, points] : all.points)
    if (theirs.points.count(handle)) ours.points[handle] = points;
  EXPECT_GT(ourHandles.size(), 100u);
  compare(ours, theirs, [&](Side side, const std::string& l) {
    // In R14 polylines and hatches are entities of classes, which the
    // second reader leaves out there.
    if (file == "sample_AC1014.dwg" && side == kOurs &&
        (l.find(" LWPOLYLINE ") != std::string::npos || l.find(" HATCH ") != std::string::npos))
      return true;
    // A text line of an entity of a type the second reader does not know.
    if (l.rfind("text ", 0) == 0) {
      const std::string handle = l.substr(5, l.find(' ', 5) - 5);
      return !ourHandles.count(handle) || !theirHandles.count(handle);
    }
    return false;
  });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DwgSecondOracle, ::testing::ValuesIn(kSecondFixtures), testName);

}  // namespace
