/*
 * Checks the editor and frame functions by evaluating whole formulas and comparing the printed
 * result. A scripted editor is installed globally by the fixture, while one plain test runs with
 * none. Texts come out in quotes and failures as an error code with its message.
 */
#include "formula/autocadstringanalyse.h"

#include <gtest/gtest.h>

#include <map>

#include "formula_testutil.h"

namespace {

using formulatest::Eval;

// What the module's editor answers, scripted.
class CFakeEditor : public IQOREditorQuery {
 public:
  CString GetCurrentDrawingFile() override { return "/dwg/A-01.dwg"; }
  int GetIntVar(const CString& name) override { return name == L"LAYERNOTIFY" ? -1 : 0; }
  double GetDoubleVar(const CString& name) override { return name == L"LTSCALE" ? 2.5 : 0; }
  CString GetStringVar(const CString& name) override { return name == L"CLAYER" ? "图框" : ""; }
};

// Puts the former editor back in TearDown, which runs before m_editor is destroyed, so the global
// pointer does not outlive the object it points to.
class EditorInstalled : public ::testing::Test {
 protected:
  void SetUp() override { m_previous = CQORAutoCADStringAnalyse::SetEditorQuery(&m_editor); }
  void TearDown() override { CQORAutoCADStringAnalyse::SetEditorQuery(m_previous); }
  CFakeEditor m_editor;
  IQOREditorQuery* m_previous = nullptr;
};

TEST_F(EditorInstalled, DrawingAndSystemVariables) {
  CQORAutoCADStringAnalyse a;
  EXPECT_EQ(Eval(a, "dwgfile()"), "\"/dwg/A-01.dwg\"");
  EXPECT_EQ(Eval(a, "filetitle(dwgfile())"), "\"A-01\"");
  EXPECT_EQ(Eval(a, "dwgival(\"LAYERNOTIFY\")"), "-1");
  EXPECT_EQ(Eval(a, "dwgdval(\"LTSCALE\")*2"), "5");
  EXPECT_EQ(Eval(a, "DWGSVAL(\"CLAYER\")"), "\"图框\"");
  EXPECT_EQ(Eval(a, "dwgsval(\"NOSUCH\")"), "\"\"");
  EXPECT_EQ(Eval(a, "dwgsval()"), "error 3 函数dwgsval的形参个数应该为1个,当前指定的个数是0");
  EXPECT_EQ(Eval(a, "dwgfile(1)"), "error 3 函数dwgfile的形参个数应该为0个,当前指定的个数是1");
}

// Not on the fixture, so it relies on no editor being installed when it starts.
TEST(AutoCADStringAnalyse, WithoutAnEditorNothingIsRead) {
  CQORAutoCADStringAnalyse a;
  EXPECT_EQ(Eval(a, "dwgfile()&dwgsval(\"CLAYER\")"), "\"\"");
  EXPECT_EQ(Eval(a, "dwgival(\"X\")+dwgdval(\"X\")"), "0");
}

TEST_F(EditorInstalled, FrameCounters) {
  CQORFrameStringAnalyse a;
  EXPECT_EQ(Eval(a, "layoutindex()"), "2");
  a.m_nPageIndex = 1;
  // 4+1 is 5, padded by strindex to three digits.
  EXPECT_EQ(Eval(a, "strindex(4+pageindex(),3)"), "\"005\"");
  EXPECT_EQ(Eval(a, "(2+pageindex())&\"/157\""), "\"3/157\"");
  a.m_nFileIndex = 5;
  a.m_nFilePageIndex = 2;
  a.m_nFilePageCount = 3;
  // With 3 pages in the file the condition holds and the page number 2 is added in brackets; with
  // 1 page the text stays S-5.
  const CString formula = "\"S-\"&fileindex()&if(filepagecount()>1,\"(\"&filepageindex()&\")\",\"\")";
  EXPECT_EQ(Eval(a, formula), "\"S-5(2)\"");
  a.m_nFilePageCount = 1;
  EXPECT_EQ(Eval(a, formula), "\"S-5\"");

  a.m_nFileCount = 10;
  a.m_nFileLayoutCount = 11;
  a.m_nFileLayoutIndex = 12;
  a.m_nLayoutPageCount = 13;
  a.m_nLayoutPageIndex = 14;
  a.m_strOldString = "旧";
  EXPECT_EQ(Eval(a, "filecount()&filelayoutcount()&filelayoutindex()&layoutpagecount()&layoutpageindex()&oldstring()"),
            "\"1011121314旧\"");
  EXPECT_EQ(Eval(a, "pageindex(1)"), "error 3 函数pageindex的形参个数应该为0个,当前指定的个数是1");
  EXPECT_EQ(Eval(a, "dwgfile()"), "\"/dwg/A-01.dwg\"");  // the drawing functions too
}

}  // namespace
