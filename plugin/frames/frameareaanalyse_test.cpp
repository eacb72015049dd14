// The frame-area analysis of the new plot in an editor session on the
// fixture drawings, set up as the new plot sets it up: the areas of each
// layout against the truth, the rejections in the debug log, the totals
// lines, Esc during the pairing, the 300-frame limit, a layout of more
// pieces than the old buffer held, a candidate block that cannot be read,
// and the plot order of one layout in a turned user system.
#include <gtest/gtest.h>

#include <random>

#include "arx/services/aced.h"
#include "frameareaanalyse.h"
#include "frameareascan.h"
#include "frames_testutil.h"
#include "layoutframeorder.h"
#include "module/dbopen.h"
#include "module/kwtcmdbase.h"
#include "module/kwtselect.h"

namespace {

using namespace framestest;

std::string Utf8(const CString& s) { return s.utf8_string(); }

// The analyser as the new plot sets it up with its profile's defaults.
void SetUpAsNewPlot(CFrameAreaAnalyse& a) {
  a.m_nEcho = 0;
  a.SetLayoutMode(1, 1);
  a.SetBlockMode(1, 1);
  a.m_nLineSearch = 1;
  a.m_nPolySearch = 1;
  a.m_dMinF = 1.14;
  a.m_dMaxF = 5.7;
  a.m_dMinH = 200;
  a.m_dMaxH = 20000;
  a.m_nNameFilter = 0;
  a.m_strBlockFilter = L"*";
  a.m_strFileFilter = L"*";
  a.m_nBlockFilter = a.m_nLineFilter = a.m_nPolyFilter = 0;
  a.m_nNotHide = 1;
  a.m_nNotZero = 1;
  a.m_nSameColor = 0;
}

class FrameAreaTest : public FramesSessionTest {
 protected:
  // The analysis of the current drawing, with the debug log kept.
  CFrameAreaAnalyse Analyse(const std::function<void(CFrameAreaAnalyse&)>& adjust = {}) {
    CFrameAreaAnalyse analyser;
    m_log = WithDebugLog([&] {
      SetUpAsNewPlot(analyser);
      if (adjust) adjust(analyser);
      m_count = analyser.Analyse();
    });
    return analyser;
  }
  std::string m_log;
  int m_count = 0;
};

TEST_F(FrameAreaTest, AreasOfEachLayoutAreThoseTheTruthPlaced) {
  const Truth truth = LoadTruth("search");
  const CFrameAreaAnalyse analyser = Analyse();
  std::vector<std::string> layouts;
  int total = 0;
  for (const CLayoutFrameArea& record : analyser.m_aLayouts) {
    const std::string layout = Utf8(GetLayoutNameById(record.GetLayoutId()));
    layouts.push_back(layout);
    const std::vector<TruthFrame> expected = truth.Found("analysis", layout);
    EXPECT_EQ(Sorted(NamesOf(record, truth.InLayout(layout))), Sorted(NamesOf(expected))) << layout;
    total += record.GetFrameCount();
    for (const CFrameArea& area : record.Frames()) EXPECT_TRUE(area.GetName().IsEmpty());
  }
  EXPECT_EQ(Sorted(layouts), (std::vector<std::string>{"Layout1", "Layout2", "Model"}));
  EXPECT_EQ(m_count, total);

  // Reference frames name their reference and start at the lower left
  // corner; the others have no source entity.
  for (const CLayoutFrameArea& record : analyser.m_aLayouts) {
    for (const CFrameArea& area : record.Frames()) {
      kvt::Opened<AcDbEntity> source;
      if (area.GetEntityId().isNull()) continue;
      ASSERT_TRUE(source.open(area.GetEntityId(), AcDb::kForRead));
      EXPECT_NE(AcDbBlockReference::cast(source.get()), nullptr);
      EXPECT_TRUE(area.GetCorner(0).isEqualTo(area.GetMinPoint(0)));
    }
  }

  // What the searches and the clean-up reported.
  const wxString h = History();
  EXPECT_TRUE(h.Contains(L"在文档的“所有布局”共检索到图块（或外部参照）图框")) << h;
  EXPECT_TRUE(h.Contains(L"多段线图框分析时，共检索到区域")) << h;
  EXPECT_TRUE(h.Contains(L"全部图框分析时，共检索到区域")) << h;
  // The border inside a border went as nested, the second copy of a
  // four-line rectangle as repeated.
  EXPECT_TRUE(h.Contains(L"个区域因为重复被剔除，1个区域因嵌套被剔除")) << h;
  EXPECT_TRUE(h.Contains(L"组合图框分析时，共检索到区域6个，但1个区域因为重复被剔除，0个区域因嵌套被剔除，剩余有效5个。")) << h;
  EXPECT_TRUE(h.Contains(L"图块（MANY）内实体过多，不符合常见图框规则被忽略（直线长度限值：4.20）")) << h;
}

TEST_F(FrameAreaTest, RejectedBlocksAndReferencesAreNamedInTheDebugLog) {
  Analyse();
  const char* lines[] = {
      "“XA3|LOGO”是外部参照文件中的块，被自动过滤×",
      "图块或外部参照“UNUSED”因无参照被过滤×",
      "图框块包含线段4个，分析得到区域共计1个，区域宽高比20.000000不满足系统（1.140000，5.700000）",
      "块“STRIP”不符合图框规则，被自动过滤× >",
      "图块内实体过多，不符合常见图框规则被忽略（直线长度限值：4.20）",
      "块“MANY200”符合图框规则 >",
      "块“GONE”不符合图框规则，被自动过滤× >",
      "图块不满足矩形规则，不符合常见图框规则被忽略（线条数0）",
      "图块参照分析过滤（布局），块参照句柄",
      "图块参照分析过滤（大小），（200.000000～20000.000000），148.500000，块参照句柄",
      "分析块参照或外部参照图框……",
      "分析多段线图框……",
      "分析块单线图框……",
  };
  for (const char* line : lines) EXPECT_NE(m_log.find(line), std::string::npos) << line << "\n" << m_log;
}

TEST_F(FrameAreaTest, SettingsChooseLayoutsSearchesAndFilters) {
  const Truth truth = LoadTruth("search");
  auto names = [&](const CFrameAreaAnalyse& a) {
    std::vector<std::string> all;
    for (const CLayoutFrameArea& record : a.m_aLayouts) {
      const std::string layout = Utf8(GetLayoutNameById(record.GetLayoutId()));
      for (const std::string& n : NamesOf(record, truth.InLayout(layout))) all.push_back(n);
    }
    return Sorted(all);
  };
  const struct {
    const char* what;
    std::function<void(CFrameAreaAnalyse&)> adjust;
    std::vector<std::string> expected;
  } cases[] = {
      {"nothing searched", [](CFrameAreaAnalyse& a) { a.SetLayoutMode(0, 0); }, {}},
      {"model space, blocks only",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(1, 0);
         a.SetBlockMode(1, 0);
         a.m_nPolySearch = a.m_nLineSearch = 0;
       },
       {"B1", "B2", "B3", "B4", "B5", "D1", "M2"}},
      {"paper layouts, external references only",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(0, 1);
         a.SetBlockMode(0, 1);
       },
       {"PL2", "PP1"}},
      {"external references in model space",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(1, 0);
         a.SetBlockMode(0, 1);
         a.m_nPolySearch = a.m_nLineSearch = 0;
       },
       {"X1"}},
      {"one paper layout",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(0, 1);
         AcDbObjectIdArray ids;
         ids.append(GetLayoutIdByName(L"Layout2"));
         a.SetLayoutIds(ids);
       },
       {"PL2"}},
      {"block names, upper-cased, no wildcards",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(1, 0);
         a.m_nPolySearch = a.m_nLineSearch = 0;
         a.m_nNameFilter = 1;
         a.m_strBlockFilter = L"nest2";
       },
       {"B5"}},
      {"file name without folder and ending",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(1, 0);
         a.m_nPolySearch = a.m_nLineSearch = 0;
         a.m_nNameFilter = 1;
         a.m_strFileFilter = L"XA3";
       },
       {"B1", "B2", "B3", "B4", "B5", "D1", "M2", "X1"}},
      {"a layer the drawing lacks matches nothing",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(1, 0);
         a.m_nBlockFilter = a.m_nPolyFilter = a.m_nLineFilter = 1;
         CStringArray layers;
         layers.Add(L"NOSUCHLAYER");
         a.SetLayerFilter(layers);
       },
       {}},
      {"layer FRAMES in the block search",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(1, 0);
         a.m_nBlockFilter = 1;
         a.m_nPolySearch = a.m_nLineSearch = 0;
         CStringArray layers;
         layers.Add(L"FRAMES");
         a.SetLayerFilter(layers);
       },
       {"B4"}},
      {"colour by block only",
       [](CFrameAreaAnalyse& a) {
         a.SetLayoutMode(1, 0);
         a.m_nBlockFilter = a.m_nPolyFilter = a.m_nLineFilter = 1;
         AcArray<int> choices;
         choices.append(1);
         a.SetColorFilter(choices, 1);
       },
       {}},
  };
  for (const auto& c : cases) {
    const CFrameAreaAnalyse analyser = Analyse(c.adjust);
    EXPECT_EQ(names(analyser), Sorted(c.expected)) << c.what;
  }
}

// Flag 1 boxes the corners along the user system's axes (what a window
// plot plots), flag 0 along the world's.
TEST_F(FrameAreaTest, BoxCornersAlongTheUserSystemOrTheWorld) {
  Open("ucs.dxf");  // the user system turned by 30 degrees
  RunInCommand([] {
    AcGePoint3d user[4] = {{100, 50, 0}, {520, 50, 0}, {520, 347, 0}, {100, 347, 0}};
    AcGePoint3d world[4] = {user[0], user[1], user[2], user[3]};
    CKWTCmdBase::UcsToWcs(world, 4);
    // Started at the upper right corner and run the other way round.
    CFrameArea area;
    for (int i = 0; i < 4; ++i) area.SetCorner(i, world[(6 - i) % 4]);
    AcGePoint3d low = user[0], high = user[2];
    CKWTCmdBase::UcsToWcs(low);
    CKWTCmdBase::UcsToWcs(high);
    EXPECT_TRUE(area.GetMinPoint(1).isEqualTo(low, AcGeTol(1e-9, 1e-9)));
    EXPECT_TRUE(area.GetMaxPoint(1).isEqualTo(high, AcGeTol(1e-9, 1e-9)));
    AcGePoint3d worldLow = world[0], worldHigh = world[0];
    for (const AcGePoint3d& p : world) {
      worldLow.set(std::min(worldLow.x, p.x), std::min(worldLow.y, p.y), 0);
      worldHigh.set(std::max(worldHigh.x, p.x), std::max(worldHigh.y, p.y), 0);
    }
    EXPECT_TRUE(area.GetMinPoint(0).isEqualTo(worldLow, AcGeTol(1e-9, 1e-9)));
    EXPECT_TRUE(area.GetMaxPoint(0).isEqualTo(worldHigh, AcGeTol(1e-9, 1e-9)));
    EXPECT_FALSE(low.isEqualTo(worldLow, AcGeTol(1, 1)));
  });
}

TEST_F(FrameAreaTest, SettersConvertAsThePlotSideHandsThemOver) {
  CFrameAreaAnalyse a;
  const struct {
    int hasModel, hasPaper, mode;
  } modes[] = {{1, 1, 2}, {1, 0, 3}, {0, 1, 1}, {0, 0, 9}};
  for (const auto& m : modes) {
    a.SetLayoutMode(m.hasModel, m.hasPaper);
    EXPECT_EQ(a.m_nLayoutMode, m.mode);
  }
  a.SetBlockMode(0, 1);
  EXPECT_EQ(a.m_nBlockMode, 2);
  EXPECT_EQ(a.m_nBlockSearch, 1);
  a.SetBlockMode(0, 0);
  EXPECT_EQ(a.m_nBlockSearch, 0);
  AcArray<int> choices;
  for (int c : {0, 1, 2}) choices.append(c);
  a.SetColorFilter(choices, 1);
  EXPECT_EQ(a.m_aColors, (AcArray<int>{256, 0, 1}));
  a.SetColorFilter(choices, 0);
  EXPECT_EQ(a.m_aColors, (AcArray<int>{256, 0, 1, 0, 1, 2}));
  CStringArray layers;
  layers.Add(L"BORDER");
  layers.Add(L"NOSUCHLAYER");
  a.SetLayerFilter(layers);
  ASSERT_EQ(a.m_aLayerIds.length(), 2);
  EXPECT_TRUE(a.m_aLayerIds[0].isNull());  // the last name first
  EXPECT_FALSE(a.m_aLayerIds[1].isNull());
  EXPECT_EQ(GetSpaceDescription(0), CString(L"当前布局"));
  EXPECT_EQ(GetSpaceDescription(3), CString(L"模型空间"));
  EXPECT_EQ(GetSpaceDescription(7), CString(L"所有布局"));
}

// A drawing of its own: `count` line rectangles in model space and one in
// the paper layout, after `noise` short pieces.
editor::EditorDocument* LinesDrawing(editor::EditorSession& session, int count, int noise) {
  editor::EditorDocument* doc = session.Docs().New();
  AcDbDatabase* db = doc->database();
  auto add = [&](AcDbObjectId space, const AcGePoint3d& a, const AcGePoint3d& b) {
    kvt::Opened<AcDbBlockTableRecord> block;
    EXPECT_TRUE(block.open(space, AcDb::kForWrite));
    auto* line = new AcDbLine(a, b);
    block->appendAcDbEntity(line);
    line->close();
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(0, 1e6), length(1, 1000), angle(0, 6.283);
  for (int i = 0; i < noise; ++i) {
    const AcGePoint3d a(coord(rng), -coord(rng), 0);
    const double l = length(rng), t = angle(rng);
    add(db->modelSpaceId(), a, a + AcGeVector3d(l * std::cos(t), l * std::sin(t), 0));
  }
  auto rectangle = [&](AcDbObjectId space, double x, double y) {
    const AcGePoint3d c[4] = {{x, y, 0}, {x + 420, y, 0}, {x + 420, y + 297, 0}, {x, y + 297, 0}};
    for (int k = 0; k < 4; ++k) add(space, c[k], c[(k + 1) % 4]);
  };
  for (int i = 0; i < count; ++i) rectangle(db->modelSpaceId(), (i % 20) * 500.0, (i / 20) * 400.0);
  rectangle(db->paperSpaceId(), 0, 0);
  return doc;
}

TEST_F(FrameAreaTest, EscDuringThePairingEndsOnlyThatLayout) {
  LinesDrawing(*m_session, 2, 0);
  CFrameAreaAnalyse analyser;
  RunInCommand(
      [&] {
        SetUpAsNewPlot(analyser);
        // The line search alone: its first break check comes with the first
        // layout's first piece.
        analyser.FindLineFrameAreas();
      },
      L"^C");
  ASSERT_EQ(analyser.m_aLayouts.GetSize(), 2);
  // The first layout paired stopped at once; the next one was analysed.
  EXPECT_EQ(analyser.m_aLayouts[0].GetFrameCount(), 0);
  const int second = GetLayoutNameById(analyser.m_aLayouts[1].GetLayoutId()) == L"Model" ? 2 : 1;
  EXPECT_EQ(analyser.m_aLayouts[1].GetFrameCount(), second);
  EXPECT_TRUE(History().Contains(L"按ESC键可取消")) << History();
}

TEST_F(FrameAreaTest, ALayoutGivesAtMost300FramesAndTheNextLayoutIsStillAnalysed) {
  LinesDrawing(*m_session, 301, 0);
  const CFrameAreaAnalyse analyser = Analyse();
  std::map<std::string, int> frames;
  for (const CLayoutFrameArea& record : analyser.m_aLayouts)
    frames[Utf8(GetLayoutNameById(record.GetLayoutId()))] = record.GetFrameCount();
  EXPECT_EQ(frames, (std::map<std::string, int>{{"Layout1", 1}, {"Model", 300}}));
  const wxString h = History();
  const int at = h.Find(L"单个布局内图幅达到300个上限，强行结束分析！");
  ASSERT_NE(at, wxNOT_FOUND) << h;
  EXPECT_EQ(h.Mid(static_cast<size_t>(at) + 1).Find(L"单个布局内图幅达到300个上限"), wxNOT_FOUND);  // once
}

TEST_F(FrameAreaTest, ALayoutOfMoreThan100000PiecesIsAnalysedWhole) {
  // The frame's sides come after the 100,000 pieces a buffer used to hold.
  LinesDrawing(*m_session, 1, 100005);
  const CFrameAreaAnalyse analyser = Analyse([](CFrameAreaAnalyse& a) {
    a.SetLayoutMode(1, 0);
    a.m_dMinH = 1;
  });
  ASSERT_EQ(analyser.m_aLayouts.GetSize(), 1);
  EXPECT_EQ(analyser.m_aLayouts[0].GetFrameCount(), 1);
  // The estimate of pairs is a 64-bit number.
  EXPECT_TRUE(History().Contains(L"中共找到直线段100009条，预计需要分析5000850036次")) << History();
}

// A drawing of every kind the searches tell apart, in model space and
// three paper layouts whose tab order is neither the order of their block
// records nor their names': lines on a frozen, a switched-off and a usual
// layer, an erased, an invisible and a red line, lightweight polylines of
// three, four and five vertices (one with an arc), 2D and 3D polylines,
// a circle, kept entities named "line" and "LWPOLYLINE", and references to
// a block that holds linework and a reference itself.
editor::EditorDocument* EveryKindDrawing(editor::EditorSession& session) {
  editor::EditorDocument* doc = session.Docs().New();
  AcDbDatabase* db = doc->database();
  AcDbObjectId frozen, off;
  {
    kvt::Opened<AcDbLayerTable> layers;
    EXPECT_EQ(db->getLayerTable(layers.out(), AcDb::kForWrite), Acad::eOk);
    for (auto [name, id] : {std::pair<const wchar_t*, AcDbObjectId*>{L"FROZEN", &frozen}, {L"OFF", &off}}) {
      auto* layer = new AcDbLayerTableRecord;
      layer->setName(name);
      if (id == &frozen) layer->setIsFrozen(true);
      else layer->setIsOff(true);
      EXPECT_EQ(layers->add(*id, layer), Acad::eOk);
      layer->close();
    }
  }
  auto append = [](AcDbObjectId block, AcDbEntity* entity) {
    kvt::Opened<AcDbBlockTableRecord> record;
    EXPECT_TRUE(record.open(block, AcDb::kForWrite));
    AcDbObjectId id;
    EXPECT_EQ(record->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    return id;
  };
  AcDbObjectId inner, outer;
  {
    kvt::Opened<AcDbBlockTable> table;
    EXPECT_EQ(db->getBlockTable(table.out(), AcDb::kForWrite), Acad::eOk);
    for (auto [name, id] : {std::pair<const wchar_t*, AcDbObjectId*>{L"INNER", &inner}, {L"OUTER", &outer}}) {
      auto* block = new AcDbBlockTableRecord;
      block->setName(name);
      EXPECT_EQ(table->add(*id, block), Acad::eOk);
      block->close();
    }
  }
  append(inner, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 400, 0)));
  append(outer, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(400, 0, 0)));
  append(outer, new AcDbBlockReference(AcGePoint3d(10, 0, 0), inner));
  // The layouts: dictionary (name) order A, B, Layout1, Model; block
  // records Model, Layout1, B, A; tab order Model, B, A, Layout1.
  std::vector<AcDbObjectId> spaces = {db->modelSpaceId(), db->paperSpaceId()};
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  for (const wchar_t* name : {L"B", L"A"}) {
    AcDbObjectId layout, block;
    EXPECT_EQ(manager->createLayout(name, layout, block, db), Acad::eOk);
    spaces.push_back(block);
  }
  for (AcDbObjectId id : manager->layoutIds(db, true)) {
    kvt::Opened<AcDbLayout> layout;
    EXPECT_TRUE(layout.open(id, AcDb::kForWrite));
    AcString name;
    layout->getLayoutName(name);
    const CString n(name.kwszPtr());
    if (n != L"Model") layout->setTabOrder(n == L"B" ? 1 : n == L"A" ? 2 : 3);
  }
  for (size_t k = 0; k < spaces.size(); ++k) {
    const AcDbObjectId space = spaces[k];
    const double x = 1000.0 * static_cast<double>(k);
    auto line = [&](double y, AcDbObjectId layer = AcDbObjectId()) {
      auto* entity = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 420, y, 0));
      if (!layer.isNull()) entity->setLayer(layer);
      return append(space, entity);
    };
    line(0);
    line(10, frozen);
    line(20, off);
    {
      kvt::Opened<AcDbEntity> erased;
      EXPECT_TRUE(erased.open(line(30), AcDb::kForWrite));
      erased->erase();
    }
    {
      kvt::Opened<AcDbEntity> hidden;
      EXPECT_TRUE(hidden.open(line(40), AcDb::kForWrite));
      hidden->setVisibility(AcDb::kInvisible);
    }
    {
      kvt::Opened<AcDbEntity> red;
      EXPECT_TRUE(red.open(line(50), AcDb::kForWrite));
      red->setColorIndex(1);
    }
    for (int vertices : {3, 4, 5}) {
      auto* pline = new AcDbPolyline;
      for (int v = 0; v < vertices; ++v)
        pline->addVertexAt(static_cast<unsigned>(v), AcGePoint2d(x + 300.0 * (v % 2), 100.0 * vertices + 200.0 * (v / 2)),
                           vertices == 5 && v == 2 ? 0.5 : 0.0);
      pline->setClosed(vertices == 4);
      append(space, pline);
    }
    AcGePoint3dArray corners;
    for (const AcGePoint3d& p : {AcGePoint3d(x, 900, 0), AcGePoint3d(x + 420, 900, 0), AcGePoint3d(x + 420, 1197, 0),
                                 AcGePoint3d(x, 1197, 0)})
      corners.append(p);
    append(space, new AcDb2dPolyline(AcDb::k2dSimplePoly, corners, 0.0, true));
    append(space, new AcDb3dPolyline(AcDb::k3dSimplePoly, corners, false));
    append(space, new AcDbCircle(AcGePoint3d(x, 0, 0), AcGeVector3d::kZAxis, 50));
    for (const wchar_t* name : {L"line", L"LWPOLYLINE"}) {
      auto* kept = new AcDbProxyEntity;
      kept->setOriginalDxfName(name);
      append(space, kept);
    }
    append(space, new AcDbBlockReference(AcGePoint3d(x, 2000, 0), outer));
    append(space, new AcDbBlockReference(AcGePoint3d(x, 3000, 0), inner));
    line(60, frozen);
  }
  return doc;
}

bool SamePieces(const std::vector<kvt::PairSegment>& a, const std::vector<kvt::PairSegment>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
           return p.start == q.start && p.end == q.end && p.colour == q.colour;
         });
}

TEST_F(FrameAreaTest, OneScanHoldsWhatTheSelectionsAndReferenceListsHold) {
  AcDbDatabase* db = EveryKindDrawing(*m_session)->database();
  RunInCommand([&] {
    CFrameAreaScan scan;
    CFrameAreaScan::Wanted wanted;
    wanted.references = wanted.polylines = wanted.linework = true;
    scan.Gather(wanted);
    // What the polyline and the line search would select from the whole
    // drawing, in the selection's order.
    resbuf* polylines = acutBuildList(-4, L"<or", -4, L"<or", -4, L"<and", RTDXF0, L"LWPOLYLINE", -4, L">", 90, 3, -4,
                                      L"and>", RTDXF0, L"POLYLINE", -4, L"or>", RTDXF0, L"POLYLINE", -4, L"or>", 0);
    resbuf* linework = acutBuildList(-4, L"<or", -4, L"<or", RTDXF0, L"LWPOLYLINE", RTDXF0, L"POLYLINE", -4, L"or>",
                                     RTDXF0, L"LINE", -4, L"or>", 0);
    const std::vector<AcDbObjectId> selectedPolylines = SelectEntities(L"A", polylines);
    const std::vector<AcDbObjectId> selectedLinework = SelectEntities(L"A", linework);
    acutRelRb(polylines);
    acutRelRb(linework);
    EXPECT_EQ(selectedPolylines.size(), 4u * 4);  // four and five vertices, 2D, 3D
    // The usual, switched-off, invisible and red lines, the five
    // polylines, both kept entities.
    EXPECT_EQ(selectedLinework.size(), 4u * 11);
    EXPECT_EQ(scan.Polylines(), selectedPolylines);
    EXPECT_EQ(scan.Linework(), selectedLinework);

    // Every block's references, as the database lists them.
    kvt::Opened<AcDbBlockTable> table;
    ASSERT_EQ(db->getBlockTable(table.out(), AcDb::kForRead), Acad::eOk);
    int listed = 0;
    for (AcDbObjectId id : table->recordIds()) {
      kvt::Opened<AcDbBlockTableRecord> block;
      ASSERT_TRUE(block.open(id, AcDb::kForRead));
      AcDbObjectIdArray expected;
      block->getBlockReferenceIds(expected);
      ASSERT_EQ(scan.References().count(id), 1u) << CString(block->name()).utf8_string();
      EXPECT_EQ(scan.References().at(id), expected) << CString(block->name()).utf8_string();
      listed += expected.length();
    }
    EXPECT_EQ(listed, 4 * 2 + 1);

    // The line search's pieces of each layout it searches, with and
    // without entities left out, against its walk of the selection
    // layout by layout.
    CLineFrameAreaAnalyse lines;
    lines.m_dMinH = 1;
    lines.m_nLayoutMode = 2;
    AcDbObjectIdArray leftOut;
    leftOut.append(selectedLinework[0]);                            // a line
    leftOut.append(selectedPolylines[selectedPolylines.size() - 1]);  // a 3D polyline
    for (const AcDbObjectIdArray& excluded : {AcDbObjectIdArray(), leftOut}) {
      lines.m_aExcluded = excluded;
      CFrameAreaScan withPieces;
      CFrameAreaScan::Wanted pieces;
      pieces.pieces = &lines;
      withPieces.Gather(pieces);
      const std::vector<AcDbObjectId> searched = lines.SearchedLayouts();
      ASSERT_EQ(searched.size(), 4u);
      const std::vector<std::vector<kvt::PairSegment>> gathered = withPieces.TakePieces(searched, excluded);
      for (size_t l = 0; l < searched.size(); ++l) {
        std::vector<kvt::PairSegment> walked;
        lines.CollectSegments(selectedLinework, searched[l], walked);
        EXPECT_FALSE(walked.empty());
        EXPECT_TRUE(SamePieces(gathered[l], walked)) << Utf8(GetLayoutNameById(searched[l])) << " " << excluded.length();
      }
    }
  });
}

TEST_F(FrameAreaTest, ACandidateBlockThatCannotBeReadIsLeftOut) {
  AcDbObjectIdArray candidates;
  AcArray<double> sizes;
  {
    kvt::Opened<AcDbBlockTable> table;
    ASSERT_EQ(m_doc->database()->getBlockTable(table.out(), AcDb::kForRead), Acad::eOk);
    for (const wchar_t* name : {L"A3", L"A3L"}) {
      AcDbObjectId id;
      ASSERT_EQ(table->getAt(name, id), Acad::eOk);
      candidates.append(id);
      sizes.append(297);
    }
  }
  // Between them a candidate whose linework cannot be read: a layer record.
  candidates.insertAt(1, m_doc->database()->layerZero());
  sizes.insertAt(1, 297);
  CBlockFrameAreaAnalyse blocks;
  blocks.m_dMinH = 200;
  blocks.m_dMaxH = 20000;
  int frames = 0;
  RunInCommand([&] { frames = blocks.CheckCompliance(candidates, &sizes); });
  EXPECT_EQ(blocks.m_aBlocks.length(), 2);
  // A3 in model space (B1, B2, B3, two at D1) and Layout1; A3L in model
  // space.
  EXPECT_EQ(frames, 7);
}

TEST_F(FrameAreaTest, LayoutOrderReadsTheGridOfTheUserSystemAndGivesWorldCornersBack) {
  Open("ucs.dxf");
  const Truth truth = LoadTruth("ucs");
  const CFrameAreaAnalyse analyser = Analyse([](CFrameAreaAnalyse& a) { a.SetLayoutMode(1, 0); });
  ASSERT_EQ(analyser.m_aLayouts.GetSize(), 1);
  const std::vector<TruthFrame> expected = truth.Found("analysis", "Model");
  EXPECT_EQ(Sorted(NamesOf(analyser.m_aLayouts[0], expected)), Sorted(NamesOf(expected)));
  const struct {
    int order;
    std::vector<std::string> names;
  } orders[] = {
      {0, {"U10", "U11", "U12", "U00", "U01", "U02"}}, {1, {"U12", "U11", "U10", "U02", "U01", "U00"}},
      {2, {"U00", "U01", "U02", "U10", "U11", "U12"}}, {3, {"U02", "U01", "U00", "U12", "U11", "U10"}},
      {4, {"U10", "U00", "U11", "U01", "U12", "U02"}}, {5, {"U00", "U10", "U01", "U11", "U02", "U12"}},
      {6, {"U12", "U02", "U11", "U01", "U10", "U00"}}, {7, {"U02", "U12", "U01", "U11", "U00", "U10"}},
  };
  for (const auto& o : orders) {
    CLayoutFrameArea record = analyser.m_aLayouts[0];
    RunInCommand([&] { SortLayoutFrameAreas(record, o.order); });
    EXPECT_EQ(NamesOf(record, expected), o.names) << "order " << o.order;
  }
}

// Records of axis-parallel boxes, in world coordinates (the drawings' UCS
// is the world here).
CLayoutFrameArea Boxes(std::initializer_list<std::array<double, 4>> boxes) {
  CLayoutFrameArea record;
  for (const auto& b : boxes) {
    CFrameArea a;
    a.SetCorner(0, AcGePoint3d(b[0], b[1], 0));
    a.SetCorner(1, AcGePoint3d(b[0] + b[2], b[1], 0));
    a.SetCorner(2, AcGePoint3d(b[0] + b[2], b[1] + b[3], 0));
    a.SetCorner(3, AcGePoint3d(b[0], b[1] + b[3], 0));
    a.SetName(wxString::Format(L"%d", record.GetFrameCount()));
    record.AddFrame(a);
  }
  return record;
}

std::string Sequence(const CLayoutFrameArea& record) {
  std::string s;
  for (const CFrameArea& f : record.Frames()) s += f.GetName().utf8_string();
  return s;
}

TEST_F(FrameAreaTest, LayoutOrderCasesOfGridCells) {
  const struct {
    const char* what;
    CLayoutFrameArea record;
    int order;
    std::string sequence;
  } cases[] = {
      {"side by side, left first", Boxes({{500, 0, 420, 297}, {0, 0, 420, 297}}), 0, "10"},
      {"side by side, right first", Boxes({{0, 0, 420, 297}, {500, 0, 420, 297}}), 1, "10"},
      {"two rows, the upper first", Boxes({{0, 0, 420, 297}, {0, 400, 420, 297}}), 0, "10"},
      {"two rows, the lower first", Boxes({{0, 400, 420, 297}, {0, 0, 420, 297}}), 2, "10"},
      // The second frame's bottom lies within the tolerance (0.2 x 515)
      // below the first's top: it starts a row of its own.
      {"a bottom inside the band's top margin", Boxes({{0, 0, 420, 297}, {500, 200, 420, 297}}), 0, "10"},
      {"a bottom below the margin joins the row", Boxes({{0, 0, 420, 297}, {500, 150, 420, 297}}), 0, "01"},
      {"a single frame", Boxes({{0, 0, 420, 297}}), 3, "0"},
      // Three frames overlapping in a chain share one cell; the one lying
      // right of the narrowest moves to a column of its own.
      {"shared cell split", Boxes({{800, 0, 420, 297}, {300, 0, 800, 297}, {0, 0, 420, 297}}), 1, "021"},
      // A tall frame beside two stacked short ones: one row, the short ones
      // in one cell, whose order the exchange settles.
      {"tall beside stacked", Boxes({{0, 0, 420, 600}, {500, 0, 420, 297}, {500, 303, 420, 297}}), 0, "021"},
  };
  for (const auto& c : cases) {
    CLayoutFrameArea record = c.record;
    RunInCommand([&] { SortLayoutFrameAreas(record, c.order); });
    EXPECT_EQ(Sequence(record), c.sequence) << c.what;
  }
}

}  // namespace
