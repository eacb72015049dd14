// Every window of the gallery looked at as a user would: opened at scale 1
// and 2 on this test's X server, captured, and checked (no label, check box,
// radio button or button smaller than it needs or cut off by its parent, no
// toolkit warnings, a picture that is not blank).
#include <gtest/gtest.h>
#include <wx/image.h>

#include <set>
#include <sstream>

#include "testsupport/testenv.h"

namespace {

std::vector<std::string> GalleryNames() {
  std::string out;
  qortest::RunCommand(qortest::ShellQuoted(qortest::StageDir() + "/bin/qorgallery") + " --list", &out);
  std::vector<std::string> names;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty()) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

struct Case {
  std::string name;
  int scale;
};

class Gallery : public ::testing::TestWithParam<Case> {};

TEST_P(Gallery, OpensLooksRightAndCloses) {
  const Case& c = GetParam();
  const std::string shot = qortest::MakeTempSubdir("shot") + "/" + c.name + ".png";
  std::string out;
  const int rc = qortest::RunCommand("GDK_SCALE=" + std::to_string(c.scale) + " " +
                                         qortest::ShellQuoted(qortest::StageDir() + "/bin/qorgallery") + " " + c.name +
                                         " --check --screenshot " + qortest::ShellQuoted(shot),
                                     &out);
  EXPECT_EQ(rc, 0) << out;
  for (const char* warning : {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-CRITICAL", "GLib-GObject-CRITICAL", "too small", "cut off"})
    EXPECT_EQ(out.find(warning), std::string::npos) << out;
  wxImage image;
  ASSERT_TRUE(image.LoadFile(shot, wxBITMAP_TYPE_PNG)) << out;
  EXPECT_GE(image.GetWidth(), 40 * c.scale);
  EXPECT_GE(image.GetHeight(), 30 * c.scale);
  // Not blank: text, frames and colours give many distinct colours.
  std::set<unsigned> colours;
  const unsigned char* p = image.GetData();
  for (int i = 0; i < image.GetWidth() * image.GetHeight() && colours.size() < 50; ++i, p += 3)
    colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
  EXPECT_GE(colours.size(), 20u) << c.name;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const std::string& name : GalleryNames())
    for (int scale : {1, 2}) cases.push_back({name, scale});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, Gallery, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name = info.param.name + "_scale" + std::to_string(info.param.scale);
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

}  // namespace
