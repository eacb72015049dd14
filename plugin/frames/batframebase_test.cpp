// The frame search every frame command shares, in an editor session on the
// fixture drawings: what each finder finds against the truth files, the
// reading orders, layout lists and filters, the frame filters and
// tolerances, the inner-frame rules, the rectangles of single lines and the
// de-duplication.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "batframebase.h"
#include "frames_testutil.h"
#include "getframeinfo.h"
#include "settings/commandcontrol.h"

namespace {

using namespace framestest;

std::string Utf8(const CString& s) { return s.utf8_string(); }

class FrameSearchTest : public FramesSessionTest {};

TEST_F(FrameSearchTest, FindersFindWhatTheTruthPlacedInEveryLayout) {
  const Truth truth = LoadTruth("search");
  for (const char* search : {"type0", "type0_a3", "type1", "type2", "type3_a3"}) {
    ApplySearch(search, kRecordSection);
    const std::vector<LayoutFrames> found = Record();
    // Every layout is searched, the empty one too, in tab order.
    std::vector<std::string> layouts;
    for (const LayoutFrames& l : found) layouts.push_back(Utf8(l.layout));
    EXPECT_EQ(layouts, truth.layouts) << search;
    for (const LayoutFrames& l : found) {
      const std::vector<TruthFrame> expected = truth.Found(search, Utf8(l.layout));
      EXPECT_EQ(Sorted(NamesOf(l, truth.InLayout(Utf8(l.layout)))), Sorted(NamesOf(expected))) << search << " in " << Utf8(l.layout);
      // Block frames carry their references' ids, the others none.
      EXPECT_EQ(l.ids, search[4] == '0' ? static_cast<int>(l.minPoints.size()) : 0) << search;
    }
  }
  // The turned polyline broke rule G, which names its first two vertices.
  const TruthFrame& turned = truth.Named("P5");
  const wxString rule = wxString::Format(L"多线结点不符合图框内框规则G（Pt1=（%f,%f）,Pt2=（%f,%f））！", turned.corners[0].x,
                                         turned.corners[0].y, turned.corners[1].x, turned.corners[1].y);
  EXPECT_TRUE(History().Contains(rule)) << History();
}

// The expected sequence of a grid for an order: the truth's cells sorted
// by the order's reading rule.
std::vector<std::string> GridOrder(std::vector<TruthFrame> frames, int order) {
  auto key = [order](const TruthFrame& f) {
    const int o = order >= 0 && order <= 7 ? order : 0;
    const int rowKey = o == 0 || o == 1 || o == 4 || o == 6 ? -f.row : f.row;
    const int colKey = o == 0 || o == 2 || o == 4 || o == 5 ? f.col : -f.col;
    return o < 4 ? std::make_pair(rowKey, colKey) : std::make_pair(colKey, rowKey);
  };
  std::stable_sort(frames.begin(), frames.end(), [&](const TruthFrame& a, const TruthFrame& b) { return key(a) < key(b); });
  return NamesOf(frames);
}

TEST_F(FrameSearchTest, OrdersFollowTheGridForEveryOrderAndBothMethods) {
  Open("grid.dxf");
  const Truth truth = LoadTruth("grid");
  const struct {
    const char* search;
    const char* layout;
  } grids[] = {{"type0", "Model"}, {"type2", "Layout1"}, {"type3_a3", "Layout2"}};
  for (const auto& g : grids) {
    ApplySearch(g.search, kRecordSection);
    const std::vector<TruthFrame> expected = truth.Found(g.search, g.layout);
    ASSERT_EQ(expected.size(), 9u) << g.search;
    for (int method : {0, 1}) {
      CCommandControl().SetFrameSortAuto(method);
      for (int order : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1}) {
        SetProfile(kRecordSection, L"FrameSortType", order);
        for (const LayoutFrames& l : Record()) {
          if (Utf8(l.layout) != g.layout) continue;
          EXPECT_EQ(NamesOf(l, expected), GridOrder(expected, order))
              << g.search << " order " << order << " method " << method;
        }
      }
    }
  }
}

}  // namespace

namespace {

using namespace framestest;

std::vector<std::string> LayoutNames(const std::vector<LayoutFrames>& found) {
  std::vector<std::string> names;
  for (const LayoutFrames& l : found) names.push_back(l.layout.utf8_string());
  return names;
}

TEST_F(FrameSearchTest, LayoutListsFollowLayoutSortAndTheModelLayoutStaysModel) {
  // A drawing with the layouts Model, b2 (tab 1) and A1 (tab 2).
  editor::EditorDocument* doc = m_session->Docs().New();
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  ASSERT_EQ(manager->renameLayout(L"Layout1", L"b2", doc->database()), Acad::eOk);
  AcDbObjectId layout, block;
  ASSERT_EQ(manager->createLayout(L"A1", layout, block, doc->database()), Acad::eOk);
  const struct {
    int sort;
    std::vector<std::string> names;
  } cases[] = {
      {1, {"Model", "b2", "A1"}},  // tab order
      {2, {"A1", "Model", "b2"}},  // character codes: capitals first
      {7, {}},                     // dictionary order: whatever the drawing holds
  };
  for (const auto& c : cases) {
    CCommandControl().SetLayoutSort(c.sort);
    std::vector<std::string> names;
    std::vector<int> model;
    RunInCommand([&] {
      CRecordingFrames command;
      ASSERT_TRUE(command.LoadLayoutNames());
      for (int i = 0; i < command.m_aLayoutNames.GetSize(); ++i) {
        names.push_back(command.m_aLayoutNames[i].utf8_string());
        if (command.IsModelLayout(i)) model.push_back(i);
      }
    });
    if (!c.names.empty()) {
      EXPECT_EQ(names, c.names) << c.sort;
    }
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"A1", "Model", "b2"})) << c.sort;
    ASSERT_EQ(model.size(), 1u) << c.sort;
    EXPECT_EQ(names[static_cast<size_t>(model[0])], "Model") << c.sort;
  }
}

TEST_F(FrameSearchTest, LayoutFilterMatchesPiecesOfTheNameList) {
  const struct {
    const wchar_t* filter;
    int equal, alpha, type;
    const wchar_t* layout;
    BOOL selected;
  } cases[] = {
      {L"", 0, 1, 1, L"Layout1", TRUE},   // an empty list keeps every layout
      {L"", 0, 1, 0, L"Layout1", FALSE},  // and lists none
      {L"A,,B,", 1, 1, 0, L"B", TRUE},    // empty pieces are skipped
      {L"A,,B,", 1, 1, 0, L"", FALSE},
      {L"1", 0, 1, 0, L"Layout1", TRUE},  // contained
      {L"1", 0, 1, 0, L"Layout10", TRUE},
      {L"1", 1, 1, 0, L"Layout10", FALSE},  // equal
      {L"layout1", 1, 0, 0, L"Layout1", TRUE},  // without regard to case
      {L"layout1", 1, 1, 0, L"Layout1", FALSE},
      {L" A", 1, 1, 0, L"A", FALSE},  // blanks belong to the piece
      {L"Sheet,Layout2", 1, 1, 1, L"Layout2", FALSE},  // type 1 keeps what is not listed
      {L"Sheet,Layout2", 1, 1, 1, L"Layout3", TRUE},
  };
  RunInCommand([&] {
    for (const auto& c : cases) {
      CRecordingFrames command;
      command.m_strLayoutName = c.filter;
      command.m_nLayoutNameEuqal = c.equal;
      command.m_nLayoutNameAlpha = c.alpha;
      command.m_nLayoutType = c.type;
      command.m_aLayoutNames.Add(c.layout);
      EXPECT_EQ(command.IsLayoutSelected(0), c.selected) << CString(c.filter).utf8_string() << " / " << CString(c.layout).utf8_string();
    }
  });
}

TEST_F(FrameSearchTest, LayoutsAreSearchedAsHasModeHasPaperAndPaperPartSay) {
  ApplySearch("type2", kRecordSection);
  const struct {
    int hasMode, hasPaper, paperPart, frameType;
    const wchar_t* filter;
    std::vector<std::string> layouts;
  } cases[] = {
      {1, 1, 0, 2, L"", {"Model", "Layout1", "Layout2", "Layout3"}},
      {1, 0, 0, 2, L"", {"Model"}},
      {0, 1, 0, 2, L"", {"Layout1", "Layout2", "Layout3"}},
      {0, 0, 0, 2, L"", {}},
      {0, 1, 1, 2, L"Layout2,Layout3", {"Layout1"}},  // LayoutType 1: the listed ones are left out
      {1, 1, 0, 7, L"", {}},                          // no finder: every layout passed over
  };
  for (const auto& c : cases) {
    SetProfile(kRecordSection, L"HasMode", c.hasMode);
    SetProfile(kRecordSection, L"HasPaper", c.hasPaper);
    SetProfile(kRecordSection, L"PaperPart", c.paperPart);
    SetProfile(kRecordSection, L"FrameType", c.frameType);
    SetProfile(kRecordSection, L"LayoutName", c.filter);
    SetProfile(kRecordSection, L"LayoutNameEuqal", 1);
    EXPECT_EQ(LayoutNames(Record()), c.layouts) << c.hasMode << c.hasPaper << c.paperPart << c.frameType;
  }
}

TEST_F(FrameSearchTest, FiltersOfLayerColourBlockAndFile) {
  const Truth truth = LoadTruth("search");
  const struct {
    const char* what;
    int frameType, lc, color, prop;
    const wchar_t* layer;
    const wchar_t* block;
    const wchar_t* file;
    std::vector<std::string> names;  // in model space
  } cases[] = {
      {"any layer, colour by layer", 0, 1, 256, 0, L"*", L"*", L"*",
       {"B1", "B2", "B3", "B4", "B5", "D1", "M1", "M2", "S1"}},
      {"the reference's layer in small letters", 0, 1, 256, 0, L"frames", L"*", L"*", {"B4"}},
      {"the layer of the border lines inside", 0, 1, 256, 0, L"BORDER", L"*", L"*", {}},
      {"colour by block", 0, 1, 0, 0, L"*", L"*", L"*", {}},
      {"block name", 0, 0, 0, 1, L"*", L"a3l", L"*", {"B4"}},
      {"block name without the filter switch", 0, 0, 0, 0, L"*", L"a3l", L"*",
       {"B1", "B2", "B3", "B4", "B5", "D1", "M1", "M2", "S1"}},
      {"file by name", 1, 0, 0, 1, L"*", L"*", L"xa3.dxf", {"X1"}},
      {"file by path", 1, 0, 0, 1, L"*", L"*", L"xrefs/xa3.dxf", {"X1"}},
      {"file by another name", 1, 0, 0, 1, L"*", L"*", L"xa4.dxf", {}},
      {"reference by block name", 1, 0, 0, 1, L"*", L"XA3", L"*", {"X1"}},
  };
  for (const auto& c : cases) {
    ApplySearch("type0", kRecordSection);
    SetProfile(kRecordSection, L"HasPaper", 0);
    SetProfile(kRecordSection, L"FrameType", c.frameType);
    SetProfile(kRecordSection, L"FrameLC", c.lc);
    SetProfile(kRecordSection, L"FrameColor", c.color);
    SetProfile(kRecordSection, L"FrameProp", c.prop);
    SetProfile(kRecordSection, L"Layer", c.layer);
    SetProfile(kRecordSection, L"Block", c.block);
    SetProfile(kRecordSection, L"File", c.file);
    const std::vector<LayoutFrames> found = Record();
    ASSERT_EQ(found.size(), 1u) << c.what;
    EXPECT_EQ(Sorted(NamesOf(found[0], truth.InLayout("Model"))), Sorted(c.names)) << c.what;
  }
}

TEST_F(FrameSearchTest, SizeToleranceByFrameCheck) {
  const struct {
    int check;
    const wchar_t* absolute;
    const wchar_t* relative;
    const wchar_t* width;
    bool found;
  } cases[] = {
      {0, L"1", L"1", L"420.00009", true},  // a fixed 0.0001
      {0, L"1", L"1", L"420.00011", false},
      {1, L"1", L"1", L"421", true},  // absolute
      {1, L"1", L"1", L"421.01", false},
      {2, L"1", L"0.01", L"424", true},  // 1% of the width asked for
      {2, L"1", L"0.01", L"425", false},
      {3, L"50", L"1", L"420.00011", false},  // any other mode: 0.0001
  };
  for (const auto& c : cases) {
    CCommandControl control;
    control.SetFrameCheck(c.check);
    control.SetFrameCheckAbsolutely(c.absolute);
    control.SetFrameCheckRelative(c.relative);
    ApplySearch("type0_a3", kRecordSection);
    SetProfile(kRecordSection, L"HasPaper", 0);
    SetProfile(kRecordSection, L"TKWidth", c.width);
    const std::vector<LayoutFrames> found = Record();
    ASSERT_EQ(found.size(), 1u);
    const std::vector<std::string> names = NamesOf(found[0], LoadTruth("search").InLayout("Model"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "B1") == 1, c.found) << c.check << " " << CString(c.width).utf8_string();
  }
}

TEST_F(FrameSearchTest, DuplicatesByFrameSame) {
  const struct {
    int same;
    const wchar_t* absolute;
    const wchar_t* relative;
    double offset;
    int left;
  } cases[] = {
      {0, L"1", L"0.01", 0.0, 1},       // equal points
      {0, L"1", L"0.01", 1e-6, 2},      // beyond the point tolerance
      {1, L"0.00001", L"0.01", 1e-6, 1},  // absolute distance
      {1, L"0.00001", L"0.01", 1e-4, 2},
      {2, L"1", L"0.01", 5.0, 1},  // 1% of the smallest diagonal (5.14)
      {2, L"1", L"0.01", 5.2, 2},
      {5, L"0.001", L"0.01", 1e-4, 1},  // any other mode: absolute
  };
  for (const auto& c : cases) {
    CCommandControl control;
    control.SetFrameSame(c.same);
    control.SetFrameSameAbsolutely(c.absolute);
    control.SetFrameSameRelative(c.relative);
    RunInCommand([&] {
      CRecordingFrames command;
      for (double x : {0.0, c.offset}) {
        command.m_aMinPoints.append(AcGePoint3d(x, 0, 0));
        command.m_aMaxPoints.append(AcGePoint3d(x + 420, 297, 0));
        command.m_aEntityIds.append(AcDbObjectId());
      }
      command.RemoveDuplicateFrames();
      EXPECT_EQ(command.GetFrameCount(), c.left) << c.same << " " << c.offset;
      EXPECT_EQ(command.m_aEntityIds.length(), c.left);
      EXPECT_DOUBLE_EQ(command.m_aMinPoints[0].x, 0.0);  // the earlier one stays
    });
  }
}

TEST_F(FrameSearchTest, SimpleOrderTreatsCornersWithinTheToleranceAsOneRow) {
  const struct {
    const char* what;
    double rightBottom;  // the bottom of the frame on the right; the left one's is 0
    int order;
    int sortE;
    const char* first;
  } cases[] = {
      {"within 1% of the diagonal: one row, the left first", 5.0, 0, 2, "left"},
      {"beyond it: the higher first", 5.2, 0, 2, "right"},
      {"no tolerance", 0.001, 0, 0, "right"},
      {"absolute 10", 9.0, 0, 1, "left"},
      {"an order outside 0 to 7 reads as 0", 5.0, 9, 2, "left"},
  };
  for (const auto& c : cases) {
    CCommandControl control;
    control.SetFrameSortAuto(0);
    control.SetFrameSortE(c.sortE);
    control.SetFrameSortAbsolutelyE(L"10.0");
    control.SetFrameSortRelativeE(L"0.01");
    RunInCommand([&] {
      CRecordingFrames command;
      for (double x : {1000.0, 0.0}) {
        const double y = x > 0 ? c.rightBottom : 0.0;
        command.m_aMinPoints.append(AcGePoint3d(x, y, 0));
        command.m_aMaxPoints.append(AcGePoint3d(x + 420, y + 297, 0));
      }
      command.SortFrames(c.order);
      EXPECT_EQ(command.m_aMinPoints[0].x > 0 ? "right" : "left", std::string(c.first)) << c.what;
    });
  }
}

TEST_F(FrameSearchTest, InnerFrameRulesNameTheFirstRuleBroken) {
  const struct {
    std::vector<AcGePoint3d> points;
    BOOL accepted;
    const wchar_t* message;
  } cases[] = {
      {{{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0, 297, 0}}, TRUE, nullptr},
      {{{0, 0, 0}, {0, 297, 0}, {420, 297, 0}, {420, 0, 0}}, TRUE, nullptr},  // first side upright
      {{{0, 0, 0}, {420, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0, 297, 0}}, TRUE, nullptr},  // a repeated point
      {{{0, 0, 0}, {420, 0, 0}, {420.000001, 297, 0}, {0, 297, 0}}, TRUE, nullptr},  // within 1e-5
      {{{0, 0, 0}, {420, 0, 0}, {420.0001, 297, 0}, {0, 297, 0}}, FALSE, L"规则A"},
      {{{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {0, 297.0001, 0}}, FALSE, L"规则B"},
      {{{0, 0, 0}, {420, 0, 0}, {420, 297, 0}, {1, 297, 0}}, FALSE, L"规则C"},
      {{{0, 0, 0}, {0, 297, 0}, {420, 298, 0}, {420, 0, 0}}, FALSE, L"规则D"},
      {{{0, 0, 0}, {0, 297, 0}, {420, 297, 0}, {421, 0, 0}}, FALSE, L"规则E"},
      {{{0, 0, 0}, {0, 297, 0}, {420, 297, 0}, {420, 1, 0}}, FALSE, L"规则F"},
      {{{0, 0, 0}, {100, 50, 0}, {0, 100, 0}, {-100, 50, 0}}, FALSE,
       L"多线结点不符合图框内框规则G（Pt1=（0.000000,0.000000）,Pt2=（100.000000,50.000000））！"},
      {{{0, 0, 0}, {420, 0, 0}, {420, 297, 0}}, FALSE, nullptr},  // three points: no message
  };
  for (const auto& c : cases) {
    m_session->Log().ClearHistory();
    BOOL accepted = FALSE;
    AcDbExtents extents;
    RunInCommand([&] {
      CRecordingFrames command;
      AcGePoint3dArray points;
      for (const AcGePoint3d& p : c.points) points.append(p);
      accepted = command.CheckFrameRect(points, extents);
    });
    EXPECT_EQ(accepted, c.accepted) << c.points[2].x;
    if (c.message != nullptr) {
      EXPECT_TRUE(History().Contains(c.message)) << History();
    } else {
      EXPECT_FALSE(History().Contains(L"图框内框规则")) << History();
    }
    if (accepted) {
      EXPECT_TRUE(extents.minPoint().isEqualTo(AcGePoint3d(0, 0, 0)));
      EXPECT_NEAR(extents.maxPoint().y, 297, 1e-5);
    }
  }
}

// A CGetFrameInfo on sides given directly.
std::vector<std::pair<AcGePoint3d, AcGePoint3d>> BuildFrom(
    const std::vector<std::pair<AcGePoint3d, AcGePoint3d>>& horizontals,
    const std::vector<std::pair<AcGePoint3d, AcGePoint3d>>& verticals) {
  CGetFrameInfo info;
  info.m_dWidth = 420;
  info.m_dHeight = 297;
  for (const auto& h : horizontals) {
    info.m_aHorzLeft.append(h.first);
    info.m_aHorzRight.append(h.second);
  }
  for (const auto& v : verticals) {
    info.m_aVertLower.append(v.first);
    info.m_aVertUpper.append(v.second);
  }
  info.BuildFrames();
  std::vector<std::pair<AcGePoint3d, AcGePoint3d>> out;
  for (int i = 0; i < info.m_aMinPoints.length(); ++i) out.push_back({info.m_aMinPoints[i], info.m_aMaxPoints[i]});
  return out;
}

TEST(GetFrameInfo, ACandidateSetsAllFourCornersItselfAndAFailedOneGivesItsSidesBack) {
  using P = AcGePoint3d;
  // An upright hanging from the bottom's right end (the right side of a
  // frame below) comes first: the candidate takes the rising one instead.
  auto mixed = BuildFrom({{P(0, 0, 0), P(420, 0, 0)}, {P(0, 297, 0), P(420, 297, 0)}},
                         {{P(420, -297, 0), P(420, 0, 0)}, {P(0, 0, 0), P(0, 297, 0)}, {P(420, 0, 0), P(420, 297, 0)}});
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_TRUE(mixed[0].first.isEqualTo(P(0, 0, 0)));
  EXPECT_TRUE(mixed[0].second.isEqualTo(P(420, 297, 0)));
  // The first bottom has no top; its uprights serve the frame on its left.
  auto shared = BuildFrom({{P(0, 0, 0), P(420, 0, 0)}, {P(-420, 0, 0), P(0, 0, 0)}, {P(-420, 297, 0), P(0, 297, 0)}},
                          {{P(0, 0, 0), P(0, 297, 0)}, {P(-420, 0, 0), P(-420, 297, 0)}, {P(420, 0, 0), P(420, 297, 0)}});
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_TRUE(shared[0].first.isEqualTo(P(-420, 0, 0)));
  EXPECT_TRUE(shared[0].second.isEqualTo(P(0, 297, 0)));
  // A top seen first, its bottom later: one frame.
  auto topFirst = BuildFrom({{P(0, 297, 0), P(420, 297, 0)}, {P(0, 0, 0), P(420, 0, 0)}},
                            {{P(0, 0, 0), P(0, 297, 0)}, {P(420, 0, 0), P(420, 297, 0)}});
  ASSERT_EQ(topFirst.size(), 1u);
  EXPECT_TRUE(topFirst[0].first.isEqualTo(P(0, 0, 0)));
}

}  // namespace
