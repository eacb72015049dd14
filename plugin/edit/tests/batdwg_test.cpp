// The drawing-edit commands on a DWG drawing: they change it in memory,
// the attribute table writes its files from it, and saving it (which the
// database cannot yet do for DWG) is refused with its reason, the file
// untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "afx/folders.h"
#include "edithost.h"
#include "testsupport/commandprofile.h"
#include "testsupport/testenv.h"

namespace {

class DwgEditHostTest : public edittest::EditHostTest {};

TEST_F(DwgEditHostTest, CommandsRunOnADwgDrawingThatIsNotSavedOverItsFile) {
  const std::string folder = qortest::MakeTempSubdir("dwg");
  const std::string copy = folder + "/drawing.dwg";
  const std::string bytes = qortest::ReadFile(std::string(QOR_DWG_FIXTURES) + "/sample_AC1018.dwg");
  qortest::WriteFile(copy, bytes);
  const std::string header = CString(afx::GetTempFolder() + L"KVTAttriHeader.txt").ToUtf8String();
  const std::string list = CString(afx::GetTempFolder() + L"KVTAttriList.txt").ToUtf8String();
  qortest::WriteFile(header, "");
  qortest::WriteFile(list, "");
  edittest::WriteProfile(L"KVT_TQTKSX", {{L"BlkClass", 2}});
  edittest::WriteProfile(L"KVT_XGTCCS", {{L"LayerFind", 1}, {L"LayerOperator", 1}, {L"EditLayerLock", 1},
                                         {L"NewLayerLock", 1}});
  COleDispatchDriver doc(Open(copy));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  SendCommand(doc, L"kvt_tqtksx ");
  SendCommand(doc, L"kvt_xgtccs ");
  // The attribute table read the drawing: a section per block.
  EXPECT_GT(qortest::ReadProfileInt(L"KVT_TQTKSX", L"Count"), 0);
  EXPECT_EQ(qortest::ReadProfileText(L"KVT_TQTKSX", L"BatchInfo"), L"");
  EXPECT_NE(qortest::ReadFile(list).find("***##***\r\n" + copy + "\r\n"), std::string::npos);
  // The layers changed in memory.
  const int layers = qortest::ReadProfileInt(L"KVT_XGTCCS", L"TotalCount");
  EXPECT_GT(layers, 0);
  EXPECT_EQ(qortest::ReadProfileInt(L"KVT_XGTCCS", L"EditCount"), layers);
  // Saving is refused with its reason; the file stays as it was, and no
  // other file is made.
  const std::string saved = folder + "/saved.dwg";
  try {
    Close(doc, true, saved);
    ADD_FAILURE() << "Close with saving did not fail";
  } catch (COleDispatchException& e) {
    EXPECT_NE(CString(e.m_strDescription).ToUtf8String().find("cannot be saved"), std::string::npos)
        << CString(e.m_strDescription).ToUtf8String();
    Close(doc);
  }
  EXPECT_EQ(qortest::ReadFile(copy), bytes);
  EXPECT_NE(access(saved.c_str(), F_OK), 0);
}

}  // namespace
