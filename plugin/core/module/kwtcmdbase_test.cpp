// The command base inside a real editor session: profiles with the
// platform's points, the layer-notification and layout guards, queued
// program loading, exploding, coordinates and zooming.
#include "kwtcmdbase.h"

#include <gtest/gtest.h>

#include <vector>

#include "arx/services/acdocman.h"
#include "arx/services/aced.h"
#include "autocadvar.h"
#include "dbopen.h"
#include "module_testutil.h"
#include "registry/winreg.h"
#include "settings/commandcontrol.h"
#include "settings/productkey.h"
#include "testsupport/testenv.h"

namespace {

using kvt::Opened;
using qortest::Ezdxf;

struct TestCommand : CKWTCmdBase {
  explicit TestCommand(const CString& name) { SetCommandName(name); }
};

AcDbObjectId FindInModelSpace(AcDbDatabase* db, const wchar_t* type, int skip = 0) {
  Opened<AcDbBlockTableRecord> model;
  if (!model.open(db->modelSpaceId(), AcDb::kForRead)) return AcDbObjectId::kNull;
  for (const AcDbObjectId& id : model->entityIds()) {
    Opened<AcDbEntity> e;
    if (!e.open(id, AcDb::kForRead)) continue;
    if (CString(e->dxfTypeName()) == type && skip-- == 0) return id;
  }
  return AcDbObjectId::kNull;
}

int CountInModelSpace(AcDbDatabase* db) {
  Opened<AcDbBlockTableRecord> model;
  if (!model.open(db->modelSpaceId(), AcDb::kForRead)) return -1;
  int n = 0;
  for (const AcDbObjectId& id : model->entityIds()) n += id.isErased() ? 0 : 1;
  return n;
}

CString ActiveLayout() {
  AcString name;
  acdbHostApplicationServices()->layoutManager()->getActiveLayoutName(name, true);
  return name;
}

class CommandBaseTest : public kvttest::SessionTest {};

TEST_F(CommandBaseTest, ProfilePointsWithThePlatformsPointType) {
  TestCommand command(L"KVT_MODULETEST");
  ASSERT_TRUE(command.SavePValue(L"Corner", AcGePoint3d(0.5, -2, 0)));
  CString raw;
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, command.GetProfileKey(), L"Corner", raw), ERROR_SUCCESS);
  EXPECT_EQ(raw, CString(L"(0.5,-2,0)"));
  const struct {
    const wchar_t* text;
    BOOL ok;
    AcGePoint3d point;
  } cases[] = {{L" ( 1,2,3 ) ", TRUE, {1, 2, 3}}, {L"1,2", FALSE, {1, 8, 9}}, {L"5", FALSE, {7, 8, 9}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(command.SaveSValue(L"P", c.text));
    AcGePoint3d p;
    EXPECT_EQ(command.ReadPValue(L"P", p, AcGePoint3d(7, 8, 9)), c.ok) << c.text;
    EXPECT_EQ(p, c.point) << c.text;
  }
  AcGePoint3d p;
  EXPECT_FALSE(command.ReadPValue(L"P", p, AcGePoint3d(7, 8, 9), L"KVT_NOSUCHSECTION"));
  EXPECT_EQ(p, AcGePoint3d(7, 8, 9));
}

TEST_F(CommandBaseTest, LayerNotifyFollowsTheControlOptionsAndComesBackForSavingCommandsWithTwoOne) {
  const struct {
    int notify1, notify2, saving;
    int during, after;
  } cases[] = {
      {1, 0, 0, 0, 0},    // reading command, LayerNotify1 set: off, not remembered
      {0, 1, 0, 15, 15},  // reading command reads LayerNotify1 only
      {0, 0, 1, 15, 15},  // saving command, LayerNotify2 0: untouched
      {0, 1, 1, 0, 15},   // LayerNotify2 1: off while the command lives, then back
      {0, 2, 1, 0, 0},    // LayerNotify2 2: off and left off for the saved drawing
      {1, 0, 1, 15, 15},
  };
  for (const auto& c : cases) {
    CCommandControl control;
    control.SetLayerNotify1(c.notify1);
    control.SetLayerNotify2(c.notify2);
    RunInCommand([&] {
      CAutoCADVar::SetLayerNotify(15);
      {
        TestCommand command(L"KVT_XGTCCS");
        command.SuppressLayerNotify(c.saving);
        EXPECT_EQ(CAutoCADVar::GetLayerNotify(), c.during) << c.notify1 << c.notify2 << c.saving;
      }
      EXPECT_EQ(CAutoCADVar::GetLayerNotify(), c.after) << c.notify1 << c.notify2 << c.saving;
    });
  }
}

TEST_F(CommandBaseTest, AutoResetLayoutMakesTheStartingLayoutCurrentAgain) {
  AcDbLayoutManager* layouts = acdbHostApplicationServices()->layoutManager();
  const struct {
    int option;
    const wchar_t* start;
    const wchar_t* other;
    const wchar_t* end;
  } cases[] = {{1, L"Model", L"Sheet1", L"Model"},
               {1, L"Sheet1", L"Model", L"Sheet1"},
               {0, L"Model", L"Sheet1", L"Sheet1"}};
  for (const auto& c : cases) {
    CCommandControl().SetAutoResetLayout(c.option);
    ASSERT_EQ(layouts->setCurrentLayout(c.start), Acad::eOk);
    RunInCommand([&] {
      TestCommand command(L"KVT_PLDYEX");
      ASSERT_EQ(layouts->setCurrentLayout(c.other), Acad::eOk);
    });
    EXPECT_EQ(ActiveLayout(), CString(c.end)) << c.option << c.start;
  }
  CCommandControl().SetAutoResetLayout(0);
}

TEST_F(CommandBaseTest, LoadAppFileQueuesOneEscapedLispCall) {
  const struct {
    const wchar_t* path;
    const wchar_t* text;
  } cases[] = {
      {L"C:\\a\\b.lsp", L"(load \"C:/a/b.lsp\") "},
      {L"/x/y.VLX", L"(load \"/x/y.VLX\") "},
      {L"/x/y.fas", L"(load \"/x/y.fas\") "},
      {L"/x/m.arx", L"(ARXLOAD \"/x/m.arx\") "},
      {L"/x/m.Dbx", L"(ARXLOAD \"/x/m.Dbx\") "},
      {L"/x/m.dll", L""},
      {L"ab", L""},
      // A name cannot end the string and run code of its own.
      {L"/d/a\") (command \"ERASE\" \"ALL\") (\".lsp", L"(load \"/d/a\\\") (command \\\"ERASE\\\" \\\"ALL\\\") (\\\".lsp\") "},
  };
  for (const auto& c : cases) EXPECT_EQ(CKWTCmdBase::MakeLoadAppText(c.path), CString(c.text)) << c.path;

  // Notes the expressions the command line hands to LISP.
  struct Recorder final : editor::LispEvaluator {
    std::vector<wxString> expressions;
    bool EvaluateAtCommand(const wxString& e) override {
      expressions.push_back(e);
      return true;
    }
    std::optional<editor::InputItem> EvaluateAtPrompt(const wxString&) override { return std::nullopt; }
    bool HasCommand(const wxString&) override { return false; }
    bool RunCommand(const wxString&) override { return false; }
    editor::LispContinuation ContinueForInput() override { return editor::LispContinuation::Ended; }
  } recorder;
  std::vector<wxString>& lisp = recorder.expressions;
  m_session->SetLispEvaluator(&recorder);
  RunInCommand([] {
    CKWTCmdBase::LoadAppFile(L"/d/plenar.lsp");
    CKWTCmdBase::LoadAppFile(L"/d/skip.dll");
    // Queued: nothing has run while the command runs.
    acutPrintf(L"command ends\n");
  });
  ASSERT_EQ(lisp.size(), 1u) << History();
  EXPECT_EQ(lisp[0], wxString(L"(load \"/d/plenar.lsp\")"));
  EXPECT_LT(History().Find(L"command ends"), History().Find(L"(load"));
  m_session->SetLispEvaluator(nullptr);
}

TEST_F(CommandBaseTest, ExplodeEntityReplacesTheEntityByItsPieces) {
  AcDbDatabase* db = m_doc->database();
  const int before = CountInModelSpace(db);
  RunInCommand([&] {
    AcDbObjectIdArray ids;
    // A closed polyline of four vertices: four lines.
    EXPECT_TRUE(CKWTCmdBase::ExplodeEntity(FindInModelSpace(db, L"LWPOLYLINE"), FALSE, &ids));
    EXPECT_EQ(ids.length(), 4);
    // A reference of OUTER (a reference of INNER and a circle), in depth:
    // only what cannot be exploded further is listed.
    AcDbObjectId outer;
    for (int i = 0; !(outer = FindInModelSpace(db, L"INSERT", i)).isNull(); ++i) {
      Opened<AcDbBlockReference> ref;
      if (ref.open(outer, AcDb::kForRead) && ref->blockName() == CString(L"OUTER")) break;
    }
    ASSERT_FALSE(outer.isNull());
    ids.removeAll();
    EXPECT_TRUE(CKWTCmdBase::ExplodeEntity(outer, TRUE, &ids));
    EXPECT_EQ(ids.length(), 3);
    // Nothing to explode in a line.
    EXPECT_FALSE(CKWTCmdBase::ExplodeEntity(FindInModelSpace(db, L"LINE"), FALSE, nullptr));
  });
  // polyline -> 4 lines; OUTER -> 2 lines and a circle
  EXPECT_EQ(CountInModelSpace(db), before - 1 + 4 - 1 + 3);
  const std::string saved = SaveCopy("exploded.dxf");
  EXPECT_EQ(Ezdxf(saved, "len(d.modelspace().query('LWPOLYLINE'))"), "0");
  EXPECT_EQ(Ezdxf(saved, "len(d.modelspace().query('CIRCLE'))"), "1");
  EXPECT_EQ(Ezdxf(saved, "sorted(e.dxf.name for e in d.modelspace().query('INSERT'))"), "['TITLE']");
  EXPECT_EQ(Ezdxf(saved, "len(d.modelspace().query('LINE'))"), "8");
}

// An entity whose explosion brings a piece that cannot be appended.
class BrokenPieces : public AcDbLine {
 public:
  BrokenPieces() : AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)) {}

 protected:
  Acad::ErrorStatus subExplode(AcDbVoidPtrArray& pieces) const override {
    pieces.append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0)));
    pieces.append(nullptr);
    pieces.append(new AcDbLine(AcGePoint3d(5, 0, 0), AcGePoint3d(10, 0, 0)));
    return Acad::eOk;
  }
};

TEST_F(CommandBaseTest, ExplodeEntityIsAllOrNothing) {
  AcDbDatabase* db = m_doc->database();
  AcDbObjectId broken;
  {
    Opened<AcDbBlockTableRecord> model;
    ASSERT_TRUE(model.open(db->modelSpaceId(), AcDb::kForWrite));
    auto* entity = new BrokenPieces;
    ASSERT_EQ(model->appendAcDbEntity(broken, entity), Acad::eOk);
    entity->close();
  }
  const int before = CountInModelSpace(db);
  RunInCommand([&] {
    AcDbObjectIdArray ids;
    EXPECT_FALSE(CKWTCmdBase::ExplodeEntity(broken, FALSE, &ids));
    EXPECT_TRUE(ids.isEmpty());
  });
  EXPECT_FALSE(broken.isErased());
  EXPECT_EQ(CountInModelSpace(db), before);  // the piece appended first was taken back
  AcDbObjectIdArray open;
  acdbGetOpenObjects(open);
  EXPECT_TRUE(open.isEmpty());
}

// A broken drawing may hold a block that references itself: exploding a
// reference of it in depth ends, and what recurs is kept as a piece.
TEST_F(CommandBaseTest, ExplodeEntityInDepthStopsAtABlockThatReferencesItself) {
  AcDbDatabase* db = m_doc->database();
  AcDbObjectId loop;
  AcDbObjectId reference;
  {
    Opened<AcDbBlockTable> table;
    ASSERT_EQ(db->getBlockTable(table.out(), AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord;
    block->setName(L"LOOP");
    ASSERT_EQ(table->add(loop, block), Acad::eOk);
    AcDbObjectId id;
    auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1);
    ASSERT_EQ(block->appendAcDbEntity(id, circle), Acad::eOk);
    circle->close();
    auto* self = new AcDbBlockReference(AcGePoint3d(5, 0, 0), loop);
    ASSERT_EQ(block->appendAcDbEntity(id, self), Acad::eOk);
    self->close();
    block->close();
    Opened<AcDbBlockTableRecord> model;
    ASSERT_TRUE(model.open(db->modelSpaceId(), AcDb::kForWrite));
    auto* insert = new AcDbBlockReference(AcGePoint3d(0, 0, 0), loop);
    ASSERT_EQ(model->appendAcDbEntity(reference, insert), Acad::eOk);
    insert->close();
  }
  const int before = CountInModelSpace(db);
  RunInCommand([&] {
    AcDbObjectIdArray ids;
    EXPECT_TRUE(CKWTCmdBase::ExplodeEntity(reference, TRUE, &ids));
    // The circle and the reference of LOOP inside it, which is not exploded
    // again.
    ASSERT_EQ(ids.length(), 2);
    int references = 0;
    for (const AcDbObjectId& id : ids) {
      Opened<AcDbBlockReference> ref;
      if (ref.open(id, AcDb::kForRead)) references += ref->blockTableRecord() == loop ? 1 : 0;
    }
    EXPECT_EQ(references, 1);
  });
  EXPECT_TRUE(reference.isErased());
  EXPECT_EQ(CountInModelSpace(db), before - 1 + 2);
  AcDbObjectIdArray open;
  acdbGetOpenObjects(open);
  EXPECT_TRUE(open.isEmpty());
}

TEST_F(CommandBaseTest, CoordinateConversionsAgreeWithTheEditor) {
  RunInCommand([] {
    AcGePoint3d p(123.5, -45.25, 0);
    AcGePoint3d q = p;
    ASSERT_EQ(CKWTCmdBase::WcsToDcs(q), RTNORM);
    resbuf world{};
    resbuf display{};
    world.restype = display.restype = RTSHORT;
    world.resval.rint = 0;
    display.resval.rint = 2;
    ads_point in = {p.x, p.y, p.z};
    ads_point out;
    ASSERT_EQ(acedTrans(in, &world, &display, 0, out), RTNORM);
    EXPECT_TRUE(q.isEqualTo(AcGePoint3d(out[0], out[1], out[2])));
    double x = q.x, y = q.y, z = q.z;
    ASSERT_EQ(CKWTCmdBase::DcsToWcs(x, y, z), RTNORM);
    EXPECT_TRUE(AcGePoint3d(x, y, z).isEqualTo(p, AcGeTol(1e-9, 1e-9)));

    AcGePoint3dArray points{AcGePoint3d(0, 0, 0), AcGePoint3d(10, 20, 0), p};
    const AcGePoint3dArray original = points;
    ASSERT_EQ(CKWTCmdBase::WcsToDcs(points), RTNORM);
    ASSERT_EQ(CKWTCmdBase::DcsToUcs(points), RTNORM);
    ASSERT_EQ(CKWTCmdBase::UcsToWcs(points.asArrayPtr(), points.length()), RTNORM);
    for (int i = 0; i < points.length(); ++i) EXPECT_TRUE(points[i].isEqualTo(original[i], AcGeTol(1e-9, 1e-9)));
  });
}

TEST_F(CommandBaseTest, ZoomingKeepsCmdEchoAndCentresTheWindow) {
  for (int echo : {0, 1}) {
    RunInCommand([&] {
      CAutoCADVar::SetCmdEcho(echo);
      CKWTCmdBase::ZoomWindow(AcGePoint2d(0, 0), AcGePoint2d(100, 50), TRUE);
      EXPECT_EQ(CAutoCADVar::GetCmdEcho(), echo);
    });
    const AcGePoint3d center = CAutoCADVar::GetPointVar(L"VIEWCTR");
    EXPECT_NEAR(center.x, 50, 1e-6) << History();
    EXPECT_NEAR(center.y, 25, 1e-6);
    EXPECT_GE(CAutoCADVar::GetDoubleVar(L"VIEWSIZE"), 50 - 1e-6);
  }
  RunInCommand([] {
    AcGePoint3dArray corners{AcGePoint3d(200, 0, 0), AcGePoint3d(300, 0, 0), AcGePoint3d(300, 100, 0),
                             AcGePoint3d(200, 100, 0)};
    CKWTCmdBase::ZoomToCorners(corners);
  });
  const AcGePoint3d center = CAutoCADVar::GetPointVar(L"VIEWCTR");
  EXPECT_NEAR(center.x, 250, 1e-6);
  EXPECT_NEAR(center.y, 50, 1e-6);
}

TEST_F(CommandBaseTest, EntityTextsAndTheModelLayout) {
  AcDbDatabase* db = m_doc->database();
  Opened<AcDbText> text;
  ASSERT_TRUE(text.open(FindInModelSpace(db, L"TEXT"), AcDb::kForRead));
  EXPECT_EQ(CKWTCmdBase::GetTextString(text.get()), CString(L"图号 A1"));
  EXPECT_EQ(CKWTCmdBase::GetEntityLayer(text.get(), 0), CString(L"WALL"));
  Opened<AcDbLine> line;
  ASSERT_TRUE(line.open(FindInModelSpace(db, L"LINE"), AcDb::kForRead));
  EXPECT_EQ(CKWTCmdBase::GetEntityLayer(line.get(), 0), CString(L"Steel"));
  EXPECT_EQ(CKWTCmdBase::GetEntityLayer(line.get(), 1), CString(L"STEEL"));
  const AcDbObjectId model = CKWTCmdBase::GetModelSpaceLayoutId();
  EXPECT_FALSE(model.isNull());
  EXPECT_EQ(model, acdbHostApplicationServices()->layoutManager()->findLayoutNamed(L"Model"));
}

}  // namespace
