#include "tooltip/markup.h"

#include <gtest/gtest.h>

namespace qortip {
namespace {

struct LineView {
  std::wstring text;  // "---" for a rule
  Align align;
  std::uint32_t rgb;  // the last run's colour, or the rule's
};

std::vector<LineView> View(const TipMarkup& m) {
  std::vector<LineView> v;
  for (const TipLine& l : m.lines) {
    const std::uint32_t rgb = l.rule ? l.ruleRgb : l.runs.empty() ? 0xFFFFFFFFu : l.runs.back().rgb;
    v.push_back({l.rule ? L"---" : l.Text(), l.align, rgb});
  }
  return v;
}

TEST(TipMarkup, TitleRuleAndNoteAsTheDialogsWriteThem) {
  const TipMarkup m = ParseTipMarkup(
      L"<ct=0xFF00FF><al_c>标题<br><ct=0xFF0000><hr=100%><br><ct=0x008000>注：说明");
  const auto v = View(m);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].text, L"标题");
  EXPECT_EQ(v[0].align, Align::Centre);
  EXPECT_EQ(v[0].rgb, 0xFF00FFu);  // magenta: RGB in HTML order
  EXPECT_EQ(v[1].text, L"---");
  EXPECT_EQ(v[1].rgb, 0xFF0000u);
  EXPECT_EQ(m.lines[1].rulePercent, 100);
  EXPECT_EQ(v[2].text, L"注：说明");
  EXPECT_EQ(v[2].align, Align::Centre);  // a one-line note keeps the title's alignment
  EXPECT_EQ(v[2].rgb, 0x008000u);
}

TEST(TipMarkup, TagsAndText) {
  struct Case {
    const wchar_t* markup;
    const wchar_t* plain;
  } cases[] = {
      {L"", L""},
      {L"abc", L"abc"},
      {L"a<br>b", L"a\nb"},
      {L"a<BR>b", L"a\nb"},                         // tags ignore case
      {L"a\nb\r\nc", L"a\nb\nc"},                     // a line feed breaks, a carriage return goes
      {L"a<br><br>b", L"a\n\nb"},                     // an empty line keeps its place
      {L"<al_c>----QOR工作室----</FONT>", L"----QOR工作室----"},  // unknown tags are dropped
      {L"<b>x</b><font color=red>y", L"xy"},
      {L"a < b", L"a < b"},                           // no closing ">": text
      {L"1<2>3", L"13"},                              // "<2>" is an unknown tag
      {L"a<hr=100%>b", L"a\n---\nb"},                 // a rule stands on its own line
      {L"<hr=50%>", L"---"},
      {L"a<hr=abc>b", L"ab"},                         // a rule that is no percentage is dropped
      {L"<ct=0x0000FF>x<ct=zz>y", L"xy"},             // a bad colour is ignored
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTipMarkup(c.markup).PlainText(), c.plain) << c.markup;
}

TEST(TipMarkup, ColoursRunsAndAlignmentCarryOver) {
  const TipMarkup m = ParseTipMarkup(L"<ct=0x00FF00>g<ct=#0000ff>b<al_r><br>r2<al_l>l3");
  ASSERT_EQ(m.lines.size(), 2u);
  ASSERT_EQ(m.lines[0].runs.size(), 2u);
  EXPECT_EQ(m.lines[0].runs[0], (TipRun{L"g", 0x00FF00}));
  EXPECT_EQ(m.lines[0].runs[1], (TipRun{L"b", 0x0000FF}));
  EXPECT_EQ(m.lines[0].align, Align::Right);  // an alignment tag sets its whole line
  // The next line starts right-aligned, then turns left within itself.
  EXPECT_EQ(m.lines[1].Text(), L"r2l3");
  EXPECT_EQ(m.lines[1].align, Align::Left);
  EXPECT_EQ(m.lines[1].runs[0].rgb, 0x0000FFu);  // the colour carries across lines
}

TEST(TipMarkup, LoadingBalloonTail) {
  const TipMarkup m = ParseTipMarkup(
      L"正在加载<br><br>提示<br><ct=0x00FF00><hr=100%><ct=0x0000FF><br><al_c>----QOR工作室----</FONT>");
  const auto v = View(m);
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[1].text, L"");
  EXPECT_EQ(v[3].text, L"---");
  EXPECT_EQ(v[3].rgb, 0x00FF00u);
  EXPECT_EQ(v[4].text, L"----QOR工作室----");
  EXPECT_EQ(v[4].rgb, 0x0000FFu);
  EXPECT_EQ(v[4].align, Align::Centre);
}

}  // namespace
}  // namespace qortip

namespace qortip {
namespace {

TEST(TipPlacement, StaysOnTheArea) {
  const TipBox area{0, 0, 1000, 800};
  struct Case {
    int x, y, top, w, h;
    TipBox box;
  } cases[] = {
      {100, 120, 100, 300, 80, {100, 120, 300, 80}},   // fits below the pointer
      {900, 120, 100, 300, 80, {700, 120, 300, 80}},   // moved left to the right edge
      {100, 760, 740, 300, 80, {100, 660, 300, 80}},   // above the pointer near the bottom
      {-20, 5, 0, 300, 900, {0, 0, 300, 900}},         // larger than the area: its top-left corner
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceTip(c.x, c.y, c.top, c.w, c.h, area), c.box) << c.x << "," << c.y;
}

}  // namespace
}  // namespace qortip
