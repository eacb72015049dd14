// What the frame session tests share: an editor session with a fixture
// drawing open (frames_truth.h), a recording command on BatFrameBase that
// runs the frame-search skeleton and keeps each layout's frames, and the
// matching of found frames with the truth's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batframebase.h"
#include "framearea.h"
#include "frames_truth.h"
#include "module_testutil.h"

namespace framestest {

// The truth's corners as a frame area.
CFrameArea AreaOf(const TruthFrame& frame);

// The section the recording command reads.
inline const wchar_t kRecordSection[] = L"KVT_QTFRAMES";

struct LayoutFrames {
  CString layout;
  std::vector<AcGePoint3d> minPoints;
  std::vector<AcGePoint3d> maxPoints;
  int ids = 0;
};

// A frame command that keeps what the skeleton hands it.
class CRecordingFrames : public BatFrameBase {
 public:
  CRecordingFrames();
  BOOL Run();
  std::vector<LayoutFrames> m_found;
};

class FramesSessionTest : public kvttest::SessionTest {
 protected:
  void SetUp() override;
  // Opens a fixture drawing (from the shared fixture folder) as current.
  void Open(const std::string& name);
  // Runs the recording command on the current drawing.
  std::vector<LayoutFrames> Record();
  // Runs body inside an editor command with the debug log open; answers
  // the log's text.
  std::string WithDebugLog(const std::function<void()>& body, const wxString& input = wxString());
};

// Do two boxes (minimum and maximum corners) agree within 1e-6?
bool SameBox(const AcGePoint3d& min1, const AcGePoint3d& max1, const AcGePoint3d& min2, const AcGePoint3d& max2);
// The names of the truth frames whose boxes a layout's frames match, and
// "?" for a frame that matches none, in the frames' order.
std::vector<std::string> NamesOf(const LayoutFrames& found, const std::vector<TruthFrame>& truth);
std::vector<std::string> NamesOf(const CLayoutFrameArea& record, const std::vector<TruthFrame>& truth);

}  // namespace framestest
