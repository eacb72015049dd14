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
