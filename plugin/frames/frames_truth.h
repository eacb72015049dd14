// The fixture drawings of the frame tests and their truth files
// (make_fixtures.py, run once by the build): what each drawing placed and
// which searches must find it; and the profile values of the named
// searches. Shared by the session tests of the plug-in and the tests that
// drive the host as the main program does, so it holds nothing of either.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "afx/cstring.h"
#include "arx/ge/ge.h"
#include "testsupport/commandprofile.h"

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
};

struct Truth {
  std::vector<std::string> layouts;
  std::vector<TruthFrame> frames;
  // The frames of the layout that the search must find, in file order.
  std::vector<TruthFrame> Found(const std::string& search, const std::string& layout) const;
  // Every frame placed in the layout.
  std::vector<TruthFrame> InLayout(const std::string& layout) const;
  const TruthFrame& Named(const std::string& name) const;
  // The frames a search finds in the whole drawing, each placed copy
  // counted when copies is set.
  int Count(const std::string& search, bool copies) const;
};

// The folder the fixture drawings were written to.
std::string FixtureFolder();
std::string FixturePath(const std::string& name);
// The truth file of a fixture ("search" for search.dxf).
Truth LoadTruth(const std::string& name);

std::vector<std::string> Sorted(std::vector<std::string> names);
std::vector<std::string> NamesOf(const std::vector<TruthFrame>& truth);

using qortest::SetProfile;
// The frame-search values of a named search of the truth files ("type0",
// "type0_a3", "type1", "type2", "type3_a3"), both spaces searched.
inline void ApplySearch(const std::string& search, const CString& section) {
  SetProfile(section, L"HasMode", 1);
  SetProfile(section, L"HasPaper", 1);
  SetProfile(section, L"PaperPart", 0);
  SetProfile(section, L"FrameSize", search.find("_a3") != std::string::npos ? 1 : 0);
  SetProfile(section, L"TKWidth", L"420");
  SetProfile(section, L"TKHeigh", L"297");
  SetProfile(section, L"FrameType", search[4] - '0');
}

}  // namespace framestest
