#include "mainshell/dwgfileinfo.h"

#include <gtest/gtest.h>

namespace {

TEST(DwgFileInfo, NamePartsAndDisplayName) {
  CDwgFileInfo e(L"/图纸", L"a.b.dwg", 0);
  EXPECT_EQ(e.GetFullPath(), CString(L"/图纸/a.b.dwg"));
  EXPECT_EQ(e.GetTitle(), CString(L"a.b"));
  EXPECT_EQ(e.GetExtension(), CString(L"dwg"));
  EXPECT_EQ(e.GetDisplayName(), CString(L"a.b.dwg"));
  e.m_nFlag = 7;
  EXPECT_EQ(e.GetDisplayName(), CString(L"    a.b.dwg"));
  e.SetTitle(L"c");
  EXPECT_EQ(e.m_strName, CString(L"c.dwg"));

  CDwgFileInfo plain(L"/x", L"noext");
  EXPECT_EQ(plain.GetTitle(), CString(L"noext"));
  EXPECT_EQ(plain.GetExtension(), CString());
  plain.SetTitle(L"c");
  EXPECT_EQ(plain.m_strName, CString(L"c."));

  const CDwgFileInfo root = CDwgFileInfo::FromFullPath(L"/a.dwg", 1);
  EXPECT_EQ(root.m_strFolder, CString());
  EXPECT_EQ(root.m_strName, CString(L"a.dwg"));
  EXPECT_EQ(root.GetFullPath(), CString(L"/a.dwg"));
}

TEST(PathHelpers, SeparatorAndFolder) {
  EXPECT_EQ(SetPathBackslash(L"/d/L", TRUE), CString(L"/d/L/"));
  EXPECT_EQ(SetPathBackslash(L"/d/L/", TRUE), CString(L"/d/L/"));
  EXPECT_EQ(SetPathBackslash(L"/d/L/", FALSE), CString(L"/d/L"));
  EXPECT_EQ(SetPathBackslash(L"/d/L", FALSE), CString(L"/d/L"));
  EXPECT_EQ(GetPathFolder(L"/d/L/a.kwp"), CString(L"/d/L/"));
  EXPECT_EQ(GetPathFolder(L"/a.kwp"), CString(L"/"));
}

TEST(PathHelpers, MakeRelativePath) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* target;
    const wchar_t* result;
  } cases[] = {
      {L"/d/L", L"/d/L/A/x.dwg", L"A/x.dwg"},
      {L"/d/L/", L"/d/L/x.dwg", L"x.dwg"},
      {L"/d/L", L"/d/M/x.dwg", L"../M/x.dwg"},
      // The common part ends at the separator before B, not inside the name.
      {L"/d/L/B", L"/d/L/Bc/x.dwg", L"../Bc/x.dwg"},
      {L"/a/b", L"/c/x.dwg", L"../../c/x.dwg"},
      // Letter case counts: the file system tells these folders apart.
      {L"/d/L", L"/d/l/x.DWG", L"../l/x.DWG"},
      {L"/d/图纸", L"/d/图纸/A-01.dwg", L"A-01.dwg"},
      {L"rel", L"other/x.dwg", L"other/x.dwg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeRelativePath(c.target, c.folder), CString(c.result)) << c.folder << " " << c.target;
  }
}

TEST(PathHelpers, MakeAbsolutePath) {
  struct Case {
    const wchar_t* path;
    const wchar_t* result;
    BOOL climbs;
  } cases[] = {
      {L"A/x.dwg", L"/d/L/A/x.dwg", FALSE},
      {L"..\\M\\x.dwg", L"/d/M/x.dwg", FALSE},  // Windows separators are read too
      {L"../../x.dwg", L"/x.dwg", FALSE},
      {L"../../../x.dwg", L"", TRUE},             // above the root: refused
      {L"A/../../../../etc/x", L"", TRUE},        // also when the climb is inside the path
      {L"/abs/x.dwg", L"/abs/x.dwg", FALSE},
      {L"//abs//./x.dwg", L"/abs/x.dwg", FALSE},
      {L"abcd", L"/d/L/abcd", FALSE},
      {L"a.d", L"", FALSE},                       // fewer than 4 characters
      {L"sub/", L"", FALSE},                      // no file name
      {L"A/..", L"", FALSE},
      {L"C:\\x.dwg", L"/d/L/C:/x.dwg", FALSE},    // no drive letters here
  };
  for (const Case& c : cases) {
    BOOL climbs = -1;
    EXPECT_EQ(MakeAbsolutePath(c.path, L"/d/L/", &climbs), CString(c.result)) << c.path;
    EXPECT_EQ(climbs, c.climbs) << c.path;
  }
}

TEST(PathHelpers, RelativeAndAbsoluteRoundTrip) {
  const wchar_t* targets[] = {L"/d/L/x.dwg", L"/d/L/A/B/y z.dwg", L"/d/M/中文.dwg", L"/e/x.dwg", L"/x.dwg"};
  for (const wchar_t* t : targets) {
    EXPECT_EQ(MakeAbsolutePath(MakeRelativePath(t, L"/d/L"), L"/d/L/"), CString(t)) << t;
  }
}

}  // namespace
