// The system-variable wrappers against a real editor session.
#include "autocadvar.h"

#include <gtest/gtest.h>

#include "module_testutil.h"

namespace {

class SystemVariablesTest : public kvttest::SessionTest {};

TEST_F(SystemVariablesTest, ReadsAndSetsByType) {
  EXPECT_EQ(CAutoCADVar::GetIntVar(L"NOSUCHVARIABLE"), 0);
  EXPECT_EQ(CAutoCADVar::GetDoubleVar(L"NOSUCHVARIABLE"), 0.0);
  EXPECT_EQ(CAutoCADVar::GetStringVar(L"NOSUCHVARIABLE"), CString());
  EXPECT_EQ(CAutoCADVar::GetPointVar(L"NOSUCHVARIABLE"), AcGePoint3d(0, 0, 0));
  // A variable of another type reads as the neutral value.
  EXPECT_EQ(CAutoCADVar::GetIntVar(L"CLAYER"), 0);
  EXPECT_EQ(CAutoCADVar::GetStringVar(L"OSMODE"), CString());

  EXPECT_EQ(CAutoCADVar::GetCLayer(), CString(L"0"));
  EXPECT_FALSE(CAutoCADVar::GetAcadPrefix().IsEmpty() && CAutoCADVar::GetStringVar(L"ACADVER").IsEmpty());
  CAutoCADVar::SetCmdEcho(5);
  EXPECT_EQ(CAutoCADVar::GetCmdEcho(), 1);
  CAutoCADVar::SetCmdEcho(0);
  EXPECT_EQ(CAutoCADVar::GetCmdEcho(), 0);
  CAutoCADVar::SetDwgCheck(2);
  EXPECT_EQ(CAutoCADVar::GetDwgCheck(), 2);
  CAutoCADVar::SetOsMode(0);
  EXPECT_EQ(CAutoCADVar::GetOsMode(), 0);
  CAutoCADVar::SetPdMode(35);
  EXPECT_EQ(CAutoCADVar::GetIntVar(L"PDMODE"), 35);
  CAutoCADVar::SetPdSize(2.5);
  EXPECT_EQ(CAutoCADVar::GetDoubleVar(L"PDSIZE"), 2.5);
  CAutoCADVar::SetLayerNotify(99);  // out of range: refused, unnoticed
  EXPECT_EQ(CAutoCADVar::GetLayerNotify(), 15);

  m_doc->database()->updateExt();
  AcGePoint3d lo;
  AcGePoint3d hi;
  CAutoCADVar::GetExtents(lo, hi);
  EXPECT_LE(lo.x, 10.0);
  EXPECT_GE(hi.x, 700.0);

  CString a = L"a";
  CString b = L"b";
  CAutoCADVar::SwapString(a, b);
  EXPECT_EQ(a + b, CString(L"ba"));
  AcGePoint3d p(1, 2, 3);
  AcGePoint3d q(4, 5, 6);
  CAutoCADVar::SwapPoint(p, q);
  EXPECT_EQ(p, AcGePoint3d(4, 5, 6));
}

TEST_F(SystemVariablesTest, PaperSpaceOnlyOnALayoutsSheet) {
  AcDbLayoutManager* layouts = acdbHostApplicationServices()->layoutManager();
  EXPECT_EQ(CAutoCADVar::GetTileMode(), 1);
  EXPECT_EQ(CAutoCADVar::IsPaperSpace(), 0);
  ASSERT_EQ(layouts->setCurrentLayout(L"Sheet1"), Acad::eOk);
  EXPECT_EQ(CAutoCADVar::GetTileMode(), 0);
  EXPECT_EQ(CAutoCADVar::GetCvport(), 1);
  EXPECT_EQ(CAutoCADVar::IsPaperSpace(), 1);
  ASSERT_EQ(layouts->setCurrentLayout(L"Model"), Acad::eOk);
  EXPECT_EQ(CAutoCADVar::IsPaperSpace(), 0);
}

TEST_F(SystemVariablesTest, NoFileDialogsWhileADialogGuardLives) {
  for (int before : {1, 0}) {
    CAutoCADVar::SetIntVar(L"FILEDIA", before);
    {
      CAutoCADDlgUI guard;
      EXPECT_EQ(CAutoCADVar::GetIntVar(L"FILEDIA"), 0);
    }
    EXPECT_EQ(CAutoCADVar::GetIntVar(L"FILEDIA"), before);
  }
}

}  // namespace
