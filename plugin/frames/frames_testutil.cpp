#include "frames_testutil.h"

#include <algorithm>
#include <cmath>

#include "afx/encoding.h"
#include "json.h"
#include "module/debuglog.h"
#include "profile/commandprofile.h"
#include "settings/commandcontrol.h"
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

CFrameArea TruthFrame::Area() const {
  CFrameArea area;
  for (int c = 0; c < 4; ++c) area.SetCorner(c, corners[c]);
  return area;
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

void SetProfile(const CString& section, const wchar_t* name, int value) {
  CQORCommandProfile profile;
  profile.SetCommandName(section);
  EXPECT_TRUE(profile.SaveIValue(name, value));
}

void SetProfile(const CString& section, const wchar_t* name, const wchar_t* value) {
  CQORCommandProfile profile;
  profile.SetCommandName(section);
  EXPECT_TRUE(profile.SaveSValue(name, value));
}

void ApplySearch(const std::string& search, const CString& section) {
  SetProfile(section, L"HasMode", 1);
  SetProfile(section, L"HasPaper", 1);
  SetProfile(section, L"PaperPart", 0);
  SetProfile(section, L"FrameSize", search.find("_a3") != std::string::npos ? 1 : 0);
  SetProfile(section, L"TKWidth", L"420");
  SetProfile(section, L"TKHeigh", L"297");
  SetProfile(section, L"FrameType", search[4] - '0');
}

CRecordingFrames::CRecordingFrames() {
  SetCommandName(kRecordSection);
  ReadFrameSearchParams();
}

BOOL CRecordingFrames::Run() {
  return RunFrameSearch([this](int index) {
    LayoutFrames found;
    found.layout = m_aLayoutNames[index];
    for (int i = 0; i < GetFrameCount(); ++i) {
      found.minPoints.push_back(m_aMinPoints[i]);
      found.maxPoints.push_back(m_aMaxPoints[i]);
    }
    found.ids = m_aEntityIds.length();
    m_found.push_back(found);
  });
}

void FramesSessionTest::SetUp() {
  m_session = std::make_unique<editor::EditorSession>(editor::EditorSession::Options{});
  Open("search.dxf");
}

void FramesSessionTest::Open(const std::string& name) { ASSERT_NE(OpenFile(FixturePath(name)), nullptr); }

std::vector<LayoutFrames> FramesSessionTest::Record() {
  std::vector<LayoutFrames> found;
  RunInCommand([&] {
    CRecordingFrames command;
    EXPECT_TRUE(command.Run());
    found = command.m_found;
  });
  return found;
}

std::string FramesSessionTest::WithDebugLog(const std::function<void()>& body, const wxString& input) {
  CCommandControl().SetCmdDebug(1);
  RunInCommand(
      [&] {
        OpenDebugLog(1, L"FRAMESTEST");
        body();
        CloseDebugLog(0);
      },
      input);
  CCommandControl().SetCmdDebug(0);
  CString text;
  afx::GbkDecode(qortest::ReadFile(GetDebugLogPath().utf8_string()), text);
  return afx::Utf8Encode(text.ToStdWstring());
}

bool SameBox(const AcGePoint3d& min1, const AcGePoint3d& max1, const AcGePoint3d& min2, const AcGePoint3d& max2) {
  auto near = [](const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6;
  };
  return near(min1, min2) && near(max1, max2);
}

std::vector<std::string> NamesOf(const LayoutFrames& found, const std::vector<TruthFrame>& truth) {
  std::vector<std::string> names;
  for (size_t i = 0; i < found.minPoints.size(); ++i) {
    std::string name = "?";
    for (const TruthFrame& f : truth)
      if (SameBox(found.minPoints[i], found.maxPoints[i], f.Min(), f.Max())) name = f.name;
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> NamesOf(const CLayoutFrameArea& record, const std::vector<TruthFrame>& truth) {
  std::vector<std::string> names;
  for (const CFrameArea& area : record.Frames()) {
    std::string name = "?";
    for (const TruthFrame& f : truth) {
      // Equal within 1e-6: the corners went through the user system and back.
      CFrameArea rounded = area;
      for (int c = 0; c < 4; ++c) {
        for (int k = 0; k < 4; ++k) {
          if (area.GetCorner(c).distanceTo(f.corners[k]) < 1e-6) rounded.SetCorner(c, f.corners[k]);
        }
      }
      if (rounded.IsSameRectangle(f.Area())) name = f.name;
    }
    names.push_back(name);
  }
  return names;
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
