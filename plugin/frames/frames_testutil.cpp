#include "frames_testutil.h"

#include <algorithm>
#include <cmath>

#include "afx/encoding.h"
#include "module/debuglog.h"
#include "profile/commandprofile.h"
#include "settings/commandcontrol.h"
#include "testsupport/testenv.h"

namespace framestest {

CFrameArea AreaOf(const TruthFrame& frame) {
  CFrameArea area;
  for (int k = 0; k < 4; ++k) area.SetCorner(k, frame.corners[k]);
  return area;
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
      if (rounded.IsSameRectangle(AreaOf(f))) name = f.name;
    }
    names.push_back(name);
  }
  return names;
}

}  // namespace framestest
