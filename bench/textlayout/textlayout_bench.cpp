// How long the extents of a large drawing's texts take: 200,000 single-line
// texts (Chinese, Latin, special codes; SHX and TrueType styles; rotated,
// narrowed and slanted) laid out and their rotated boxes joined, first with
// cold caches, then warm; then 20,000 wrapped multiline texts.
//
//   textlayout_bench [count]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/process.h"
#include "benchsupport.h"
#include "textlayout/textlayout.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Text {
  std::wstring contents;
  textlayout::ResolvedFont font;
  textlayout::TextParams params;
  double x, y, rotation;
  int horizontal, vertical;
};

const wchar_t* const kWords[] = {
    L"建筑施工图", L"图号", L"设计", L"审核", L"比例", L"结构", L"给排水", L"暖通空调", L"电气照明",
    L"A-", L"B", L"DN", L"%%c", L"%%p", L"%%d", L"GL", L"Level", L"FL+", L"KZ", L"C30", L"说明", L"第",
};

std::vector<Text> MakeTexts(size_t count) {
  const textlayout::ResolvedFont fonts[] = {
      textlayout::ResolveFont({L"txt.shx", L"gbcbig.shx", L""}),
      textlayout::ResolveFont({L"simsun.ttc", L"", L"宋体"}),
      textlayout::ResolveFont({L"", L"", L"黑体"}),
      textlayout::ResolveFont({L"romans.shx", L"hztxt.shx", L""}),
  };
  std::vector<Text> texts;
  texts.reserve(count);
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (size_t i = 0; i < count; ++i) {
    Text t;
    const int words = 1 + next() % 4;
    for (int w = 0; w < words; ++w) t.contents += kWords[next() % std::size(kWords)];
    t.contents += std::to_wstring(next() % 1000);
    t.font = fonts[next() % std::size(fonts)];
    t.params.height = 2.5 + (next() % 8) * 0.5;
    t.params.widthFactor = next() % 3 == 0 ? 0.7 : 1.0;
    t.params.obliqueAngle = next() % 5 == 0 ? 15 * 3.14159265358979 / 180 : 0;
    t.x = next() % 100000;
    t.y = next() % 70000;
    t.rotation = next() % 4 == 0 ? 3.14159265358979 / 2 : 0;
    t.horizontal = next() % 3;
    t.vertical = next() % 4;
    texts.push_back(std::move(t));
  }
  return texts;
}

// The drawing extents of all texts, as the database computes them.
textlayout::Box Extents(const std::vector<Text>& texts) {
  textlayout::Box extents;
  for (const Text& t : texts) {
    const textlayout::TextLayout layout = textlayout::LayoutText(t.contents, t.font, t.params);
    if (layout.inkBox.empty) continue;
    const textlayout::Point a = textlayout::JustificationPoint(layout, t.params.height, t.horizontal, t.vertical);
    const double c = std::cos(t.rotation), s = std::sin(t.rotation);
    const textlayout::Box& b = layout.inkBox;
    const double xs[2] = {b.minX - a.x, b.maxX - a.x}, ys[2] = {b.minY - a.y, b.maxY - a.y};
    for (double x : xs) {
      for (double y : ys) extents.Add(t.x + c * x - s * y, t.y + s * x + c * y);
    }
  }
  return extents;
}

using bench::Seconds;

constexpr const char* kUsage =
    "usage: textlayout_bench [texts]\n"
    "Times the extents of generated texts (200,000 unless given).\n";

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  long textCount = 0;
  if (!afx::OptionalCount(argc, argv, 200000, textCount)) return afx::UsageError("textlayout_bench", "the count of texts is a positive number", kUsage);
  const size_t count = static_cast<size_t>(textCount);
  std::string error;
  auto start = Clock::now();
  if (!textlayout::FontsAvailable(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("open faces: %.3f s\n", Seconds(start));
  const std::vector<Text> texts = MakeTexts(count);
  size_t characters = 0;
  for (const Text& t : texts) characters += t.contents.size();

  for (const char* pass : {"cold", "warm"}) {
    start = Clock::now();
    const textlayout::Box e = Extents(texts);
    const double s = Seconds(start);
    std::printf("%s: %zu texts (%zu characters) in %.3f s: %.0f texts/s, %.2f us/text; extents (%.1f %.1f)-(%.1f %.1f)\n",
                pass, texts.size(), characters, s, texts.size() / s, 1e6 * s / texts.size(), e.minX, e.minY, e.maxX,
                e.maxY);
  }

  const size_t mtextCount = count / 10;
  textlayout::MTextParams params;
  params.height = 3.5;
  params.referenceWidth = 60;
  params.attachment = 5;
  const textlayout::ResolvedFont song{textlayout::Face::Serif, textlayout::Metrics::TrueType};
  std::wstring contents =
      L"{\\fSimHei|b0|i0|c134|p2;说明：}\\P1. 本工程设计依据为建设单位提供的设计任务书及相关规范。\\P"
      L"2. 图中尺寸以毫米计，标高以米计，%%c20钢筋 {\\H0.7x;\\S+0.05^-0.02;} Level FL+3.600 applies.";
  start = Clock::now();
  size_t lines = 0;
  for (size_t i = 0; i < mtextCount; ++i) lines += textlayout::LayoutMText(contents, song, params).lines.size();
  const double s = Seconds(start);
  std::printf("mtext: %zu multiline texts (%zu lines) in %.3f s: %.2f us/text\n", mtextCount, lines, s,
              1e6 * s / mtextCount);
  return 0;
}
