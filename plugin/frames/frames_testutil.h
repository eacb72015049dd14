// What the frame tests share: the fixture drawings and their truth files
// (make_fixtures.py, run once at build time), the settings of the named
// searches of the truth, an editor session with a fixture open, and a
// recording command on BatFrameBase that runs the frame-search skeleton and
// keeps each layout's frames.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "batframebase.h"
#include "framearea.h"
#include "module_testutil.h"

namespace framestest {

struct TruthFrame {
  std::string name;
  std::string kind;
  std::string layout;
  AcGePoint3d corners[4];
  int row = 0;
  int col = 0;
  int copies = 1;
  std::set<std::string> foundBy;

  bool FoundBy(const std::string& search) const { return foundBy.count(search) != 0; }
  AcGePoint3d Min() const;
  AcGePoint3d Max() const;
  // The truth's corners as a frame area.
  CFrameArea Area() const;
};

struct Truth {
  std::vector<std::string> layouts;
  std::vector<TruthFrame> frames;
  // The frames of the layout that the search must find, in file order.
  std::vector<TruthFrame> Found(const std::string& search, const std::string& layout) const;
  // Every frame placed in the layout.
  std::vector<TruthFrame> InLayout(const std::string& layout) const;
  const TruthFrame& Named(const std::string& name) const;
};

// The folder the fixture drawings were written to.
std::string FixtureFolder();
std::string FixturePath(const std::string& name);
// The truth file of a fixture ("search" for search.dxf).
Truth LoadTruth(const std::string& name);

// Profile values of a command section.
void SetProfile(const CString& section, const wchar_t* name, int value);
void SetProfile(const CString& section, const wchar_t* name, const wchar_t* value);
// The frame-search values of a named search of the truth files (both
// spaces searched).
void ApplySearch(const std::string& search, const CString& section);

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
std::vector<std::string> Sorted(std::vector<std::string> names);
std::vector<std::string> NamesOf(const std::vector<TruthFrame>& truth);

}  // namespace framestest
