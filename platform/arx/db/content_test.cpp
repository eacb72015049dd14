// The drawing-content kinds modelled beyond the core set (images,
// wipeouts and the objects they use …), on drawings ezdxf made: read,
// written back as ezdxf reads the original, transformed, measured and
// copied.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "arx/db/db.h"
#include "arx/db/dbcontent.h"
#include "db_testutil.h"
#include "testsupport/testenv.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

const std::string& Folder() {
  static const std::string folder = qortest::MakeFixtures(qortest::SourceDir() + "/platform/arx/db/content_kinds.py");
  return folder;
}

std::string Script() { return qortest::SourceDir() + "/platform/arx/db/content_kinds.py"; }

// What content_kinds.py finds different between two drawings (nothing
// when they agree and the second is clean).
std::string Differences(const std::string& a, const std::string& b) {
  std::string said;
  EXPECT_EQ(qortest::RunCommand("/usr/bin/python3 " + qortest::ShellQuoted(Script()) + " compare " +
                                    qortest::ShellQuoted(a) + " " + qortest::ShellQuoted(b) + " 2>&1",
                                &said),
            0)
      << said;
  return said;
}

std::vector<AcDbObjectId> ModelSpace(AcDbDatabase& db) {
  AcDbBlockTableRecord* ms = nullptr;
  EXPECT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  if (ms == nullptr) return {};
  std::vector<AcDbObjectId> ids = ms->entityIds();
  ms->close();
  return ids;
}

// The entity of model space of that DXF kind.
AcDbObjectId EntityOfKind(AcDbDatabase& db, const wchar_t* kind) {
  for (const AcDbObjectId& id : ModelSpace(db)) {
    AcDbEntity* e = nullptr;
    if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) continue;
    const bool match = std::wstring(e->dxfTypeName()) == kind;
    e->close();
    if (match) return id;
  }
  return AcDbObjectId();
}

bool Near(const AcGePoint3d& a, const AcGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

std::string Xy(const AcGePoint3d& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

TEST(Content, ImagesAndWipeoutsAreReadAndWrittenBackWhole) {
  AcDbDatabase db(false);
  const std::string in = Folder() + "/kinds.dxf";
  ASSERT_EQ(db.readDwgFile(CString(in).wc_str()), Acad::eOk) << CString(db.lastFileError());

  AcDbRasterImage* image = nullptr;
  ASSERT_EQ(acdbOpenObject(image, EntityOfKind(db, L"IMAGE"), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(AcDbWipeout::cast(image), nullptr);
  AcGePoint3d origin;
  AcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  EXPECT_TRUE(Near(origin, AcGePoint3d(100, 50, 0)));
  EXPECT_TRUE(u.isEqualTo(AcGeVector3d(40, 0, 0)) && v.isEqualTo(AcGeVector3d(0, 20, 0)));
  EXPECT_TRUE(image->isClipped());
  EXPECT_EQ(image->clipBoundaryType(), AcDbRasterImage::kPoly);
  // The triangle (0,0) (3,0) (0,1.5) in pixels from the upper left
  // corner: 10 units a pixel, the first pixel's centre 5 in and 5 down.
  AcGePoint3dArray outline;
  image->getVertices(outline);
  ASSERT_EQ(outline.length(), 3);
  EXPECT_TRUE(Near(outline[0], AcGePoint3d(105, 65, 0))) << Xy(outline[0]);
  EXPECT_TRUE(Near(outline[1], AcGePoint3d(135, 65, 0))) << Xy(outline[1]);
  EXPECT_TRUE(Near(outline[2], AcGePoint3d(105, 50, 0))) << Xy(outline[2]);
  AcDbRasterImageDef* def = nullptr;
  ASSERT_EQ(acdbOpenObject(def, image->imageDefId(), AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(def->sourceFileName(), L"pixels.png");
  EXPECT_EQ(def->activeFileName(), CString(Folder() + "/pixels.png").ToStdWstring())
      << "found beside the drawing, as an external reference is";
  EXPECT_TRUE(def->size().isEqualTo(AcGeVector2d(4, 2)));
  def->close();
  AcDbObject* reactor = nullptr;
  ASSERT_EQ(acdbOpenObject(reactor, image->reactorId(), AcDb::kForRead), Acad::eOk);
  EXPECT_NE(AcDbRasterImageDefReactor::cast(reactor), nullptr);
  EXPECT_EQ(reactor->ownerId(), image->objectId());
  reactor->close();
  image->close();

  AcDbRasterVariables* raster = nullptr;
  ASSERT_EQ(AcDbRasterVariables::openRasterVariables(raster, AcDb::kForRead, &db), Acad::eOk);
  EXPECT_EQ(raster->imageFrame(), AcDbRasterVariables::kImageFrameAbove);
  EXPECT_EQ(raster->userScale(), AcDbRasterImageDef::kMillimeter);
  raster->close();
  // The draw order: the image (sort handle 1) before the wipeout (2).
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  const std::vector<AcDbObjectId> order = qarx::DrawOrderOf(ms);
  ms->close();
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], EntityOfKind(db, L"IMAGE"));
  EXPECT_EQ(order[1], EntityOfKind(db, L"WIPEOUT"));

  AcDbWipeoutVariables* wipeouts = nullptr;
  ASSERT_EQ(AcDbWipeoutVariables::openWipeoutVariables(wipeouts, AcDb::kForRead, &db), Acad::eOk);
  EXPECT_TRUE(wipeouts->displayFrame());
  wipeouts->close();

  const std::string out = qortest::MakeTempSubdir("content") + "/kinds.dxf";
  ASSERT_EQ(db.saveAs(CString(out).wc_str()), Acad::eOk);
  EXPECT_EQ(Differences(in, out), "");
}

// Each kind turned a quarter about the origin, doubled and moved 1000
// along x: its extents before and after, a copy that stays, and a wblock
// that takes along what the kind needs (an image its definition).
TEST(Content, EachKindTransformsMeasuresAndCopies) {
  AcDbDatabase db(false);
  ASSERT_EQ(db.readDwgFile(CString(Folder() + "/kinds.dxf").wc_str()), Acad::eOk);
  const AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(1000, 0, 0)) * AcGeMatrix3d::scaling(2) *
                         AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis);
  struct Case {
    const wchar_t* kind;
    AcGePoint3d min, max;            // extents as read
    AcGePoint3d movedMin, movedMax;  // after m
    const char* wblocked;            // what ezdxf finds in the wblock of the entity alone
  } cases[] = {
      {L"WIPEOUT", {10, 10, 0}, {30, 30, 0}, {940, 20, 0}, {980, 60, 0}, "WIPEOUT"},
      {L"IMAGE", {105, 50, 0}, {135, 65, 0}, {870, 210, 0}, {900, 270, 0}, "IMAGE pixels.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.kind).ToStdString());
    const AcDbObjectId id = EntityOfKind(db, c.kind);
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForWrite), Acad::eOk);
    AcDbExtents ext;
    ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
    EXPECT_TRUE(Near(ext.minPoint(), c.min) && Near(ext.maxPoint(), c.max))
        << Xy(ext.minPoint()) << " " << Xy(ext.maxPoint());
    std::unique_ptr<AcDbEntity> copy(AcDbEntity::cast(e->clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(e->transformBy(m), Acad::eOk);
    ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
    EXPECT_TRUE(Near(ext.minPoint(), c.movedMin) && Near(ext.maxPoint(), c.movedMax))
        << Xy(ext.minPoint()) << " " << Xy(ext.maxPoint());
    AcDbExtents copied;
    ASSERT_EQ(copy->getGeomExtents(copied), Acad::eOk);
    EXPECT_TRUE(Near(copied.minPoint(), c.min)) << "the copy stays where it was";
    e->close();

    AcDbObjectIdArray ids;
    ids.append(id);
    AcDbDatabase* part = nullptr;
    ASSERT_EQ(db.wblock(part, ids, AcGePoint3d::kOrigin), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(part);
    const std::string path = qortest::MakeTempSubdir("wblock") + "/part.dxf";
    ASSERT_EQ(part->saveAs(CString(path).wc_str()), Acad::eOk);
    EXPECT_EQ(qortest::Ezdxf(path, "' '.join([e.dxftype() for e in d.modelspace()] + "
                                   "[o.dxf.filename for o in d.objects.query('IMAGEDEF')]) + "
                                   "'\\n' + str(len(d.audit().errors))"),
              std::string(c.wblocked) + "\n0");
  }
}

}  // namespace
