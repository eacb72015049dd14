#include "frames_truth.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "json.h"
#include "testsupport/testenv.h"

namespace framestest {

namespace {

int Int(const com::json::Value& v, const char* key, int def) {
  const com::json::Value* m = v.Find(key);
  return m != nullptr && m->IsNumber() ? static_cast<int>(m->AsReal()) : def;
}

std::string Text(const com::json::Value& v, const char* key) {
  const com::json::Value* m = v.Find(key);
  return m != nullptr ? m->s : std::string();
}

}  // namespace

AcGePoint3d TruthFrame::Min() const {
  AcGePoint3d p = corners[0];
  for (const AcGePoint3d& c : corners) p.set(std::min(p.x, c.x), std::min(p.y, c.y), 0);
  return p;
}

AcGePoint3d TruthFrame::Max() const {
  AcGePoint3d p = corners[0];
  for (const AcGePoint3d& c : corners) p.set(std::max(p.x, c.x), std::max(p.y, c.y), 0);
  return p;
}

std::vector<TruthFrame> Truth::Found(const std::string& search, const std::string& layout) const {
  std::vector<TruthFrame> out;
  for (const TruthFrame& f : frames)
    if (f.layout == layout && f.FoundBy(search)) out.push_back(f);
  return out;
}

std::vector<TruthFrame> Truth::InLayout(const std::string& layout) const {
  std::vector<TruthFrame> out;
  for (const TruthFrame& f : frames)
    if (f.layout == layout) out.push_back(f);
  return out;
}

const TruthFrame& Truth::Named(const std::string& name) const {
  for (const TruthFrame& f : frames)
    if (f.name == name) return f;
  ADD_FAILURE() << "no frame " << name << " in the truth";
  return frames.front();
}

int Truth::Count(const std::string& search, bool copies) const {
  int n = 0;
  for (const TruthFrame& f : frames)
    if (f.FoundBy(search)) n += copies ? f.copies : 1;
  return n;
}

std::string FixtureFolder() { return QOR_FRAMES_FIXTURES; }
std::string FixturePath(const std::string& name) { return FixtureFolder() + "/" + name; }

Truth LoadTruth(const std::string& name) {
  Truth truth;
  com::json::Value root;
  std::string why;
  const std::string text = qortest::ReadFile(FixturePath(name + ".json"));
  EXPECT_TRUE(com::json::Parse(text, &root, &why)) << name << ": " << why;
  if (const com::json::Value* layouts = root.Find("layouts"))
    for (const com::json::Value& l : layouts->items) truth.layouts.push_back(l.s);
  if (const com::json::Value* frames = root.Find("frames")) {
    for (const com::json::Value& f : frames->items) {
      TruthFrame frame;
      frame.name = Text(f, "name");
      frame.kind = Text(f, "kind");
      frame.layout = Text(f, "layout");
      frame.row = Int(f, "row", 0);
      frame.col = Int(f, "col", 0);
      frame.copies = Int(f, "copies", 1);
      if (const com::json::Value* corners = f.Find("corners")) {
        for (size_t c = 0; c < 4 && c < corners->items.size(); ++c) {
          const auto& xy = corners->items[c].items;
          frame.corners[c].set(xy.size() > 0 ? xy[0].AsReal() : 0, xy.size() > 1 ? xy[1].AsReal() : 0, 0);
        }
      }
      if (const com::json::Value* by = f.Find("found_by"))
        for (const com::json::Value& s : by->items) frame.foundBy.insert(s.s);
      truth.frames.push_back(frame);
    }
  }
  return truth;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> NamesOf(const std::vector<TruthFrame>& truth) {
  std::vector<std::string> names;
  for (const TruthFrame& f : truth) names.push_back(f.name);
  return names;
}

}  // namespace framestest
