// KVT_PLCLQM in an editor session in the test process, where a signature
// insertion can be made to fail: the blocks the run had inserted go again.
#include <gtest/gtest.h>

#include <string>

#include "batmark.h"
#include "module_testutil.h"
#include "testsupport/commandprofile.h"
#include "testsupport/testenv.h"

namespace {

const std::string& SheetFixtures() {
  static const std::string folder =
      qortest::MakeFixtures(qortest::SourceDir() + "/tests/e2e/make_sheet_fixtures.py");
  return folder;
}

constexpr const wchar_t* kSection = L"KVT_PLCLQM";

// Inserts as the platform does until the insertion numbered failAt.
class CFailingMark : public CBatMark {
 public:
  explicit CFailingMark(int failAt) : m_nFailAt(failAt) {}
  int m_nInserted = 0;

 protected:
  BOOL InsertMarkDrawing(AcDbDatabase* side, const CString& blockName, AcDbObjectId& blockId) override {
    if (++m_nInserted == m_nFailAt) return FALSE;
    return CBatMark::InsertMarkDrawing(side, blockName, blockId);
  }

 private:
  int m_nFailAt;
};

class MarkSessionTest : public kvttest::SessionTest {};

TEST_F(MarkSessionTest, AFailedInsertionTakesOutTheBlocksThisRunInserted) {
  const std::string drawing = qortest::MakeTempSubdir("mark") + "/marked.dxf";
  qortest::WriteFile(drawing, qortest::ReadFile(SheetFixtures() + "/marked.dxf"));
  ASSERT_NE(OpenFile(drawing), nullptr);
  qortest::SetProfile(kSection, L"FrameType", 0);
  qortest::SetProfile(kSection, L"FrameSize", 0);
  qortest::SetProfile(kSection, L"HasMode", 1);
  qortest::SetProfile(kSection, L"HasPaper", 0);
  const CString fixtures(SheetFixtures());
  // Three signatures; the third insertion (role H) fails.
  qortest::SetProfile(kSection, L"SFileName", fixtures + L"/sign_s.dxf");
  qortest::SetProfile(kSection, L"FFileName", fixtures + L"/sign_f.dxf");
  qortest::SetProfile(kSection, L"HFileName", fixtures + L"/sign_s.dxf");
  qortest::SetProfile(kSection, L"ClearRef", 1);
  int inserted = 0, error = 0, frames = 0;
  RunInCommand([&] {
    CFailingMark mark(3);
    EXPECT_FALSE(mark.Execute());
    inserted = mark.m_nInserted;
    error = mark.m_nMarkError;
    frames = mark.m_nFrameCount;
  });
  EXPECT_EQ(inserted, 3);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(frames, 0);
  EXPECT_TRUE(History().Contains(L"签名文件无法插入：" + fixtures + L"/sign_s.dxf")) << History();
  // The two blocks inserted (QORMARK_0 and QORMARK_1, the names the
  // earlier signatures left) are gone, and no reference was placed; the
  // earlier signatures were cleaned up before.
  const std::string saved = SaveCopy("marked-out.dxf");
  EXPECT_EQ(qortest::Ezdxf(saved, "(sorted(b.name for b in d.blocks if not b.name.startswith('*')), "
                                  "sorted(e.dxf.name for e in d.modelspace().query('INSERT')))"),
            "(['A3', 'KEEP', 'qormark_2'], ['A3', 'A3', 'qormark_2'])");
}

}  // namespace
