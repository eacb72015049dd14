// The drawing-database operations on fixture drawings in a real editor
// session; the results are saved and read back with ezdxf.
#include "xyzbasedraw.h"

#include <gtest/gtest.h>

#include "arx/services/aced.h"
#include "autocadvar.h"
#include "dbopen.h"
#include "module_testutil.h"
#include "testsupport/testenv.h"

namespace {

using kvt::Opened;
using qortest::Ezdxf;

const CString kSuccess = L"操作成功返回";

AcDbObjectId FirstOf(AcDbDatabase* db, const wchar_t* type) {
  Opened<AcDbBlockTableRecord> model;
  if (!model.open(db->modelSpaceId(), AcDb::kForRead)) return AcDbObjectId::kNull;
  for (const AcDbObjectId& id : model->entityIds()) {
    Opened<AcDbEntity> e;
    if (e.open(id, AcDb::kForRead) && CString(e->dxfTypeName()) == type) return id;
  }
  return AcDbObjectId::kNull;
}

AcDbCircle* NewCircle(double radius) { return new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), radius); }

class DatabaseOperationsTest : public kvttest::SessionTest {};

TEST_F(DatabaseOperationsTest, AppendsToModelSpaceTheCurrentLayoutOrAGivenBlock) {
  AcDbLayoutManager* layouts = acdbHostApplicationServices()->layoutManager();
  RunInCommand([&] {
    CXYZBaseDraw draw;
    const AcDbObjectId title = draw.GetBlockId(L"TITLE");
    ASSERT_FALSE(title.isNull());
    const struct {
      int mode;
      const wchar_t* layout;
      AcDbObjectId block;
      double radius;
      BOOL ok;
    } cases[] = {
        {0, L"Model", AcDbObjectId::kNull, 1, TRUE},     {1, L"Model", AcDbObjectId::kNull, 2, TRUE},
        {1, L"Sheet1", AcDbObjectId::kNull, 3, TRUE},    {0, L"Sheet1", AcDbObjectId::kNull, 4, TRUE},
        {2, L"Model", title, 5, TRUE},                   {2, L"Model", AcDbObjectId::kNull, 6, FALSE},
        {7, L"Model", AcDbObjectId::kNull, 7, FALSE},
    };
    for (const auto& c : cases) {
      ASSERT_EQ(layouts->setCurrentLayout(c.layout), Acad::eOk);
      EXPECT_EQ(CAutoCADVar::IsPaperSpace(), CString(c.layout) == L"Sheet1" ? 1 : 0);
      AcDbCircle* circle = NewCircle(c.radius);
      AcDbObjectId id;
      EXPECT_EQ(draw.AppendEntity(circle, id, c.mode, c.block), c.ok) << c.radius;
      if (c.ok) {
        EXPECT_FALSE(id.isNull());
        EXPECT_EQ(draw.GetMessage(), kSuccess);
        circle->close();  // left open for the caller
      } else {
        delete circle;  // still the caller's
      }
    }
    layouts->setCurrentLayout(L"Model");
    // Model space open for reading elsewhere cannot take the entity.
    Opened<AcDbBlockTableRecord> reader;
    ASSERT_TRUE(reader.open(draw.GetModelSpaceId(), AcDb::kForRead));
    AcDbCircle* circle = NewCircle(8);
    EXPECT_FALSE(draw.AddEntity(circle, 0));
    EXPECT_EQ(draw.GetMessage(), CString(L"获取模型空间块表记录失败"));
    delete circle;
  });
  const std::string saved = SaveCopy("appended.dxf");
  const std::string radii = "sorted(c.dxf.radius for c in %s.query('CIRCLE'))";
  auto query = [&](const std::string& where) {
    std::string e = radii;
    e.replace(e.find("%s"), 2, where);
    return Ezdxf(saved, e);
  };
  EXPECT_EQ(query("d.modelspace()"), "[1.0, 2.0, 4.0]");
  EXPECT_EQ(query("d.layouts.get('Sheet1')"), "[3.0]");
  EXPECT_EQ(query("d.blocks.get('TITLE')"), "[5.0]");
}

TEST_F(DatabaseOperationsTest, LayersAreMadeOnceWithTheirColour) {
  CXYZBaseDraw draw;
  const struct {
    const wchar_t* name;
    int color;
    int stored;
  } cases[] = {{L"NEW3", 3, 3}, {L"NEW0", 0, 7}, {L"NEW256", 256, 7}, {L"WALL", 6, 1}, {L"新图层", 255, 255}};
  for (const auto& c : cases) {
    AcDbObjectId id;
    ASSERT_TRUE(draw.CreateLayer(c.name, id, c.color)) << draw.GetMessage();
    EXPECT_EQ(id, draw.GetLayerId(c.name));
    EXPECT_EQ(draw.GetLayerColorById(id), c.stored) << c.name;
    CString name;
    EXPECT_TRUE(draw.GetLayerNameById(id, name));
    EXPECT_EQ(name, CString(c.name));
  }
  EXPECT_FALSE(draw.CreateLayer(L"", 1));
  EXPECT_EQ(draw.GetMessage(), CString(L"创建层或打开层失败"));
  CString name;
  EXPECT_FALSE(draw.GetLayerNameById(AcDbObjectId::kNull, name));
  EXPECT_EQ(draw.GetMessage(), CString(L"指定层不存在"));
  EXPECT_EQ(draw.GetLayerLineWeightById(draw.GetLayerId(L"WALL")), CAutoCADVar::GetLwDefault());
  const AcDbObjectId notALayer = draw.GetModelSpaceId();
  EXPECT_EQ(draw.GetLayerColorById(notALayer), 0);
  EXPECT_EQ(draw.GetMessage(), CString(L"指定层不存在"));
  EXPECT_EQ(draw.GetLayerLineWeightById(notALayer), CAutoCADVar::GetLwDefault());

  const std::string saved = SaveCopy("layers.dxf");
  EXPECT_EQ(Ezdxf(saved, "[d.layers.get(n).color for n in ('NEW3', 'NEW0', 'NEW256', 'WALL', '新图层')]"),
            "[3, 7, 7, 1, 255]");
}

TEST_F(DatabaseOperationsTest, TextStylesForShapeAndTrueTypeFonts) {
  CXYZBaseDraw draw;
  AcDbObjectId shx;
  ASSERT_TRUE(draw.CreateTextStyle(L" 工程字 ", L" TXT.SHX ", shx, 0.8, L"gbenor.shx")) << draw.GetMessage();
  ASSERT_TRUE(draw.CreateTextStyle(L"SONG", L"宋体", L""));
  AcDbObjectId again;
  ASSERT_TRUE(draw.CreateTextStyle(L"工程字", L"other.shx", again, 2.0, L"x.shx"));
  EXPECT_EQ(again, shx);  // an existing style is left as it is
  AcDbObjectId song;
  ASSERT_TRUE(draw.GetTextStyleId(song, L"SONG"));
  {
    Opened<AcDbTextStyleTableRecord> style;
    ASSERT_TRUE(style.open(song, AcDb::kForRead));
    EXPECT_EQ(CString(style->typeface()), CString(L"宋体"));
    EXPECT_DOUBLE_EQ(style->xScale(), 0.85);
    EXPECT_DOUBLE_EQ(style->priorSize(), 0.7);
    EXPECT_EQ(draw.GetTextStyleTypefaceLength(song), 2);
  }
  CString name;
  EXPECT_TRUE(draw.GetTextStyleName(shx, name));
  EXPECT_EQ(name, CString(L"工程字"));
  EXPECT_FALSE(draw.GetTextStyleName(draw.GetLayerId(L"WALL"), name));
  double height = -1;
  double width = -1;
  EXPECT_TRUE(draw.GetTextStyleSize(L"工程字", height, width));
  EXPECT_DOUBLE_EQ(width, 0.8);
  EXPECT_TRUE(draw.TextStyleExists(L"song"));

  for (const auto& [style, font] : {std::pair{L"", L"txt.shx"}, std::pair{L"X", L"  "}}) {
    EXPECT_FALSE(draw.CreateTextStyle(style, font, L"gbenor.shx"));
    EXPECT_EQ(draw.GetMessage(), CString(L"文本样式名称为空或字体名称为空"));
  }

  const std::string saved = SaveCopy("styles.dxf");
  EXPECT_EQ(Ezdxf(saved, "(lambda s: (s.dxf.font, s.dxf.bigfont, round(s.dxf.width, 3)))(d.styles.get('工程字'))"),
            "('gbenor.shx', 'txt.shx', 0.8)");
  EXPECT_EQ(Ezdxf(saved, "round(d.styles.get('SONG').dxf.width, 3)"), "0.85");
}

TEST_F(DatabaseOperationsTest, GroupsBlocksAndClonesIntoASpace) {
  AcDbDatabase* db = m_doc->database();
  RunInCommand([&] {
    CXYZBaseDraw draw;
    AcDbObjectId group;
    ASSERT_TRUE(draw.CreateGroup(L"G1", group));
    AcDbObjectId same;
    ASSERT_TRUE(draw.CreateGroup(L"G1", same));
    EXPECT_EQ(same, group);
    EXPECT_FALSE(draw.CreateGroup(L"", same));
    EXPECT_EQ(draw.GetMessage(), CString(L"组名称为空"));
    EXPECT_TRUE(draw.GroupExists(L"G1"));
    EXPECT_FALSE(draw.GroupExists(L"G2"));
    CStringArray names;
    EXPECT_EQ(draw.GetGroupNames(names, TRUE), 1);

    const AcDbObjectId line = FirstOf(db, L"LINE");
    AcDbObjectId block;
    ASSERT_TRUE(draw.CreateBlock(L"NEWBLK", block, AcGePoint3d(10, 10, 0), AcDbObjectIdArray{line}));
    {
      Opened<AcDbBlockTableRecord> made;
      ASSERT_TRUE(made.open(block, AcDb::kForRead));
      EXPECT_EQ(made->origin(), AcGePoint3d(10, 10, 0));
      EXPECT_EQ(made->entityIds().size(), 1u);
    }
    AcDbObjectId title;
    ASSERT_TRUE(draw.CreateBlock(L"title", title, AcGePoint3d(0, 0, 0), AcDbObjectIdArray{}));
    EXPECT_EQ(title, draw.GetBlockId(L"TITLE"));

    AcDbObjectIdArray ids{line};
    ASSERT_TRUE(draw.DeepCloneToSpace(ids, 0));
    EXPECT_NE(ids[0], line);  // the clone's id
    acdbHostApplicationServices()->layoutManager()->setCurrentLayout(L"Sheet1");
    AcDbIdMapping mapping;
    ASSERT_TRUE(draw.DeepCloneToSpace(AcDbObjectIdArray{line}, mapping, 1));
    EXPECT_TRUE(draw.IsLayoutBlock(draw.GetActiveLayoutBlockId(), FALSE));
    EXPECT_FALSE(draw.IsModelSpaceCurrent());
    EXPECT_TRUE(draw.MakeModelSpaceCurrent());
    EXPECT_TRUE(draw.IsLayoutBlock(draw.GetModelSpaceId(), TRUE));
    EXPECT_FALSE(draw.IsLayoutBlock(draw.GetModelSpaceId(), FALSE));
    EXPECT_FALSE(draw.IsLayoutBlock(title, TRUE));
  });
  const std::string saved = SaveCopy("blocks.dxf");
  EXPECT_EQ(Ezdxf(saved, "'G1' in d.groups"), "True");
  EXPECT_EQ(Ezdxf(saved, "len(d.modelspace().query('LINE[layer==\\\"Steel\\\"]'))"), "2");
  EXPECT_EQ(Ezdxf(saved, "len(d.layouts.get('Sheet1').query('LINE'))"), "1");
}

// A block made here is saved with its base point and the copies in it.
TEST_F(DatabaseOperationsTest, BlockMadeInTheDrawingIsSaved) {
  AcDbObjectId block;
  CXYZBaseDraw draw;
  ASSERT_TRUE(draw.CreateBlock(L"NEWBLK", block, AcGePoint3d(10, 10, 0), AcDbObjectIdArray{FirstOf(m_doc->database(), L"LINE")}));
  const std::string saved = SaveCopy("newblock.dxf");
  EXPECT_EQ(Ezdxf(saved, "(lambda b: (len(b), tuple(b.block.dxf.base_point)))(d.blocks.get('NEWBLK'))"),
            "(1, (10.0, 10.0, 0.0))");
}

TEST_F(DatabaseOperationsTest, NamesAndLookups) {
  CXYZBaseDraw draw;
  CStringArray names;
  names.Add(L"kept");
  const int layers = draw.GetLayerNames(names, FALSE);
  EXPECT_EQ(names[0], CString(L"kept"));
  EXPECT_EQ(draw.GetLayerNames(names, TRUE), layers - 1);  // 0, WALL, Steel and ezdxf's Defpoints
  EXPECT_EQ(layers, 5);
  EXPECT_GE(draw.GetBlockNames(names, TRUE), 5);  // the spaces, TITLE, INNER, OUTER
  EXPECT_GE(draw.GetLinetypeNames(names, TRUE), 3);
  EXPECT_GE(draw.GetTextStyleNames(names, TRUE), 1);
  EXPECT_TRUE(draw.BlockExists(L"outer"));
  EXPECT_FALSE(draw.BlockExists(L"NOSUCH"));
  EXPECT_TRUE(draw.LayerExists(L"wall"));
  EXPECT_TRUE(draw.LinetypeExists(L"Continuous"));
  EXPECT_EQ(draw.GetLinetypeName(draw.GetLayerId(L"WALL")), CString());
  EXPECT_FALSE(draw.GetModelSpaceId().isNull());
}

TEST_F(DatabaseOperationsTest, InsertsABlockFromAnotherDrawingFile) {
  const std::string parts = kvttest::FixtureFolder() + "/parts.dxf";
  const std::string broken = qortest::WriteFile(qortest::MakeTempSubdir("broken") + "/broken.dxf", "0\nSECTION\n2\nNO");
  const struct {
    std::string file;
    const wchar_t* block;
    const wchar_t* target;
    BOOL ok;
    const wchar_t* message;
  } cases[] = {
      {parts, L"BOLT", L"TITLE", FALSE, L"块已经存在，没有进行块读入操作"},
      {"/no/such/file.dxf", L"BOLT", L"", FALSE, L"指定的图块文件不存在，或被其他进程占用"},
      {broken, L"BOLT", L"", FALSE, L"指定的图块文件不存在，或被其他进程占用"},
      {parts, L"NOSUCH", L"", FALSE, L"指定文件中不存在需要操作的目标图块"},
      {parts, L"BOLT", L"", TRUE, L"操作成功返回"},
      {parts, L"BOLT", L"BOLT2", TRUE, L"操作成功返回"},
      {parts, L"BOLT", L"", FALSE, L"块已经存在，没有进行块读入操作"},
  };
  CXYZBaseDraw draw;
  for (const auto& c : cases) {
    AcDbObjectId id;
    EXPECT_EQ(draw.InsertBlockFromFile(CString(c.file), c.block, id, c.target), c.ok) << c.file;
    EXPECT_EQ(draw.GetMessage(), CString(c.message)) << c.file;
    if (c.ok) {
      EXPECT_EQ(id, draw.GetBlockId(*c.target ? c.target : c.block));
    }
  }
  AcDbObjectIdArray open;
  acdbGetOpenObjects(open);
  EXPECT_TRUE(open.isEmpty());
  const std::string saved = SaveCopy("inserted.dxf");
  EXPECT_EQ(Ezdxf(saved, "sorted(e.dxftype() for e in d.blocks.get('BOLT'))"), "['CIRCLE', 'LINE']");
  EXPECT_EQ(Ezdxf(saved, "len(d.blocks.get('BOLT2'))"), "2");
  EXPECT_EQ(Ezdxf(saved, "d.layers.get('STEEL').color"), "5");
  EXPECT_EQ(Ezdxf(saved, "len(d.modelspace().query('INSERT'))"), "2");  // no reference was added
}

TEST_F(DatabaseOperationsTest, LinetypesLoadFromTheLinetypeFile) {
  CXYZBaseDraw draw;
  AcDbObjectId id;
  EXPECT_TRUE(draw.LoadLinetype(L"bylayer", id, L"acad.lin"));
  EXPECT_TRUE(id.isNull());
  EXPECT_TRUE(draw.LoadLinetype(L"Continuous", id, L"none.lin"));
  ASSERT_TRUE(draw.LoadLinetype(L"dashed", id, L"acad.lin")) << draw.GetMessage();
  EXPECT_FALSE(id.isNull());
  EXPECT_EQ(draw.GetLinetypeName(id), CString(L"DASHED"));
  AcDbObjectId again;
  EXPECT_TRUE(draw.LoadLinetype(L"DASHED", again, L"none.lin"));  // already there
  EXPECT_EQ(again, id);
  EXPECT_FALSE(draw.LoadLinetype(L"NoSuch", id, L"acad.lin"));
  EXPECT_EQ(draw.GetMessage(),
            CString(L"装入线型“NOSUCH”失败!\n可能是文件acad.lin中没有此种线型样式，请修改基准线线型。"));
  const std::string saved = SaveCopy("linetypes.dxf");
  EXPECT_EQ(Ezdxf(saved, "'DASHED' in d.linetypes"), "True");
}

TEST_F(DatabaseOperationsTest, FailuresAreShownOnlyWithTheShowFlag) {
  CXYZBaseDraw draw;
  EXPECT_EQ(draw.SetShowError(5), 1);
  EXPECT_EQ(draw.IsShowError(), 1);
  AcDbObjectId unused;
  m_session->Log().ClearHistory();
  draw.CreateGroup(L"", unused);
  EXPECT_TRUE(History().Contains(L"组名称为空")) << History();
  EXPECT_TRUE(History().Contains(L"AutoCAD扩展")) << History();
  draw.SetShowError(0);
  m_session->Log().ClearHistory();
  draw.CreateGroup(L"", unused);
  EXPECT_FALSE(History().Contains(L"组名称为空")) << History();
  EXPECT_EQ(draw.GetMessage(), CString(L"组名称为空"));
  CString copy;
  EXPECT_EQ(draw.GetMessage(copy), 5);
  draw.ShowError(L"not stored", 0);
  EXPECT_EQ(draw.GetMessage(), CString(L"组名称为空"));
}

TEST_F(DatabaseOperationsTest, TextsOfAttributesAndTexts) {
  AcDbDatabase* db = m_doc->database();
  const AcDbObjectId reference = FirstOf(db, L"INSERT");  // TITLE comes first
  CString text;
  GetBlockAttributeText(text, reference, L"DWGNO");
  EXPECT_EQ(text, CString(L"A-01"));  // the first of two with the tag
  text.Empty();
  GetBlockAttributeText(text, reference, L"SECRET");  // invisible: not taken
  EXPECT_TRUE(text.IsEmpty());
  GetBlockAttributeText(text, reference, L"dwgno");  // tags compare with case
  EXPECT_TRUE(text.IsEmpty());
  GetEntityLabelText(text, reference, L"");
  EXPECT_EQ(text, CString(L"A-01"));  // the first visible attribute
  text.Empty();
  GetEntityLabelText(text, FirstOf(db, L"TEXT"), L"ignored");
  EXPECT_EQ(text, CString(L"图号 A1"));
  text.Empty();
  GetEntityLabelText(text, FirstOf(db, L"LINE"), L"");
  EXPECT_TRUE(text.IsEmpty());

  CXYZBaseDraw draw;
  AcDbObjectIdArray inTitle;
  {
    Opened<AcDbBlockTableRecord> title;
    ASSERT_TRUE(title.open(draw.GetBlockId(L"TITLE"), AcDb::kForRead));
    for (const AcDbObjectId& id : title->entityIds()) inTitle.append(id);
  }
  CStringArray labels;
  for (const AcDbObjectId& id : inTitle) {
    text.Empty();
    GetEntityLabelText(text, id, L"");
    if (!text.IsEmpty()) labels.Add(text);
  }
  ASSERT_EQ(labels.GetSize(), 2);  // the attribute definitions give their tags
  EXPECT_EQ(labels[0], CString(L"DWGNO"));
  EXPECT_EQ(labels[1], CString(L"SECRET"));
}

TEST_F(DatabaseOperationsTest, PrintsAPointOnlyInsideTheExtents) {
  AcDbDatabase* db = m_doc->database();
  db->updateExt();
  m_session->Log().ClearHistory();
  CXYZBaseDraw draw;
  EXPECT_TRUE(draw.PrintPointIfInExtents(AcGePoint3d(50, 15, 0)));
  EXPECT_TRUE(History().Contains(L"50.000000,15.000000,0.000000[")) << History();
  EXPECT_FALSE(draw.PrintPointIfInExtents(AcGePoint3d(-1e6, 0, 0)));
}

}  // namespace
