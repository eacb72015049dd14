// Relative paths of external references on Linux.
#include <gtest/gtest.h>

#include "batxrefmanger.h"

namespace {

TEST(XrefRelativePath, SameRootOnly) {
  const struct Case {
    const wchar_t* path;
    const wchar_t* drawing;
    bool made;
    const wchar_t* result;
  } cases[] = {
      {L"D:\\PROJ\\X\\PART.DWG", L"D:\\PROJ\\A\\MAIN.DWG", true, L"../X/PART.DWG"},
      {L"D:\\PROJ\\A\\Part.dwg", L"d:\\proj\\a\\main.dwg", true, L"Part.dwg"},
      {L"/home/u/proj/x/part.dxf", L"/home/u/proj/a/main.dxf", true, L"../x/part.dxf"},
      {L"/home/u/proj/a/b/part.dwg", L"/home/u/proj/a/main.dxf", true, L"b/part.dwg"},
      {L"/srv/part.dwg", L"/home/u/main.dwg", true, L"../../srv/part.dwg"},
      {L"/home\\u/part.dwg", L"/home/u/main.dwg", true, L"part.dwg"},
      {L"E:\\PART.DWG", L"D:\\A\\MAIN.DWG", false, L"E:\\PART.DWG"},
      {L"D:\\PART.DWG", L"/home/u/main.dwg", false, L"D:\\PART.DWG"},
      {L"..\\X\\PART.DWG", L"D:\\A\\MAIN.DWG", false, L"..\\X\\PART.DWG"},
      {L"part.dwg", L"/home/u/main.dwg", false, L"part.dwg"},
      {L"", L"/home/u/main.dwg", false, L""},
  };
  for (const Case& c : cases) {
    CString path = c.path;
    EXPECT_EQ(CBatXrefManger::MakeRelativePath(path, c.drawing) != FALSE, c.made) << CString(c.path);
    EXPECT_EQ(path, CString(c.result)) << CString(c.path);
  }
}

}  // namespace
