// The {F} and {P} texts of a drawing's file name.
#include <gtest/gtest.h>

#include "batframecommands.h"

namespace {

TEST(DrawingNamePartTest, FileAndFolderNames) {
  const struct {
    const wchar_t* file;
    const wchar_t* name;    // {F}
    const wchar_t* folder;  // {P}
  } cases[] = {
      {L"/d/plans/a.DXF", L"a", L"plans"},
      {L"C:\\work\\b.dwg", L"b", L"work"},
      {L"/d/mixed\\c.Dwg", L"c", L"mixed"},
      {L"/d/e.dxf.bak", L"e.dxf.bak", L"d"},  // only a final extension goes
      {L"/top.dxf", L"top", L""},             // the root has no name
      {L"rel/f.dxf", L"f", L""},              // nor a folder above nothing
      {L"alone.dxf", L"", L""},               // no folder: neither
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CBatFrameInfoBase::DrawingNamePart(c.file, 0), CString(c.name)) << c.file;
    EXPECT_EQ(CBatFrameInfoBase::DrawingNamePart(c.file, 1), CString(c.folder)) << c.file;
  }
}

}  // namespace
