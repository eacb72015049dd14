// -XREF on a drawing with external references (make_fixtures.py, xrefs()):
// bind in both bind types with nested references, a reference whose file is
// missing, a .dwg reference, detach, exact names, and binding while a
// command walks the block table. The saved drawing is read with ezdxf,
// whose audit must find nothing to mend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arx/db/db.h"
#include "arx/services/aced.h"
#include "session.h"
#include "testsupport/testenv.h"

namespace {

using editor::EditorSession;

std::string FixtureFolder() {
  static const std::string folder = qortest::MakeFixtures(qortest::SourceDir() + "/editor/tests/make_fixtures.py");
  return folder;
}

// What a saved drawing holds: the block names (without anonymous ones), the
// external references, each block's entities as TYPE:layer or
// INSERT>block, and audit problems.
constexpr const char* kDescribe =
    "(lambda a: (sorted(b.name for b in d.blocks if not b.name.startswith('*') and not b.block_record.is_xref), "
    "sorted(b.name for b in d.blocks if b.block_record.is_xref), "
    "sorted((b.name, sorted(e.dxftype() + ('>' + e.dxf.name if e.dxftype() == 'INSERT' else ':' + e.dxf.layer) "
    "for e in b)) for b in d.blocks if not b.name.startswith('*') and len(b)), "
    "sorted(l.dxf.name for l in d.layers if '|' in l.dxf.name), len(a.errors) + len(a.fixes)))(d.audit())";

// Binds every external reference while the block table is open for read
// and walked, as the plug-in's reference command does.
std::vector<int> g_answers;
void BindWhileWalking() {
  AcDbBlockTable* table = nullptr;
  if (acdbHostApplicationServices()->workingDatabase()->getBlockTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbBlockTableIterator* it = nullptr;
  table->newIterator(it);
  for (; !it->done(); it->step()) {
    AcDbBlockTableRecord* block = nullptr;
    if (it->getRecord(block, AcDb::kForWrite) != Acad::eOk) continue;
    const bool xref = block->isFromExternalReference();
    const std::wstring name = block->name();
    block->close();
    if (xref && name != L"MISSING") g_answers.push_back(acedCommandS(RTSTR, L"-XREF", RTSTR, L"B", RTSTR, name.c_str(), RTNONE));
  }
  delete it;
  table->close();
}

class XrefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_session = std::make_unique<EditorSession>(EditorSession::Options{});
    m_dir = qortest::MakeTempSubdir("xref");
    for (const char* name : {"xhost.dxf", "part.dxf", "inner.dxf"})
      qortest::WriteFile(m_dir + "/" + name, qortest::ReadFile(FixtureFolder() + "/xrefs/" + name));
    qortest::WriteFile(m_dir + "/ref.dwg",
                       qortest::ReadFile(qortest::SourceDir() + "/platform/dwg/tests/fixtures/sample_AC1015.dwg"));
    wxString why;
    m_doc = m_session->Docs().Open(wxString::FromUTF8((m_dir + "/xhost.dxf").c_str()), false, &why);
    ASSERT_NE(m_doc, nullptr) << why;
    ASSERT_EQ(acedRegCmds->addCommand(L"QTESTS", L"QT_BINDWALK", L"QT_BINDWALK", 0, BindWhileWalking), Acad::eOk);
  }
  void TearDown() override {
    acedRegCmds->removeGroup(L"QTESTS");
    m_session.reset();
  }
  // Runs a command call; saves; describes the saved drawing.
  int Call(std::initializer_list<const wchar_t*> words) {
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (const wchar_t* w : words) {
      resbuf* rb = acutBuildList(RTSTR, w, RTNONE);
      if (tail) tail->rbnext = rb;
      else head = rb;
      tail = rb;
    }
    const int rc = m_session->CommandS(head);
    acutRelRb(head);
    return rc;
  }
  std::string Saved() {
    m_session->Execute(L"QSAVE\n");
    return qortest::Ezdxf(m_dir + "/xhost.dxf", kDescribe);
  }
  wxString History() { return m_session->Log().History(); }

  std::unique_ptr<EditorSession> m_session;
  editor::EditorDocument* m_doc = nullptr;
  std::string m_dir;
};

TEST_F(XrefTest, BindMakesAnOrdinaryBlockWithNumberedRecords) {
  m_session->Execute(L"BINDTYPE 0\n");
  EXPECT_EQ(Call({L"-XREF", L"B", L"PART"}), RTNORM) << History();
  // PART$0$WALL was taken: WALL becomes PART$1$WALL; nested INNER is bound
  // too; no dependent record is left.
  EXPECT_EQ(Saved(),
            "(['PART', 'PART$0$DOOR', 'PART$0$INNER'], ['A#1', 'A21', 'DWGREF', 'MISSING'], "
            "[('PART', ['INSERT>PART$0$DOOR', 'INSERT>PART$0$INNER', 'LINE:PART$1$WALL']), "
            "('PART$0$DOOR', ['LINE:PART$0$STEEL']), ('PART$0$INNER', ['CIRCLE:PART$0$INNER$0$GLASS'])], [], 0)")
      << History();
  // The bound WALL keeps its colour; the drawing's WALL keeps its own.
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/xhost.dxf", "(d.layers.get('PART' + chr(36) + '1' + chr(36) + 'WALL').color, d.layers.get('WALL').color)"),
            "(5, 1)");
}

TEST_F(XrefTest, InsertBindLetsTheDrawingsRecordsWin) {
  m_session->Execute(L"BINDTYPE 1\n");
  EXPECT_EQ(Call({L"XREF", L"_Bind", L"part"}), RTNORM) << History();
  EXPECT_EQ(Saved(),
            "(['DOOR', 'INNER', 'PART'], ['A#1', 'A21', 'DWGREF', 'MISSING'], "
            "[('DOOR', ['LINE:STEEL']), ('INNER', ['CIRCLE:GLASS']), ('PART', ['INSERT>DOOR', 'INSERT>INNER', "
            "'LINE:WALL'])], [], 0)")
      << History();
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/xhost.dxf", "d.layers.get('WALL').color"), "1");
}

TEST_F(XrefTest, AMissingFileLeavesTheReferenceAsItWas) {
  EXPECT_EQ(Call({L"-XREF", L"B", L"MISSING"}), RTREJ);
  EXPECT_TRUE(History().Contains(L"Xref \"MISSING\": \"nosuch.dxf\" not found")) << History();
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/xhost.dxf", "d.blocks.get('MISSING').block.dxf.xref_path"), "nosuch.dxf");
  // Nothing matched: refused too.
  EXPECT_EQ(Call({L"-XREF", L"B", L"NOSUCH*"}), RTREJ);
}

TEST_F(XrefTest, ADwgReferenceBinds) {
  EXPECT_EQ(Call({L"-XREF", L"B", L"DWGREF"}), RTNORM) << History();
  m_session->Execute(L"QSAVE\n");
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/xhost.dxf",
                           "(d.blocks.get('DWGREF').block_record.is_xref, len(d.blocks.get('DWGREF')) > 0, "
                           "len(d.audit().fixes))"),
            "(False, True, 0)");
}

TEST_F(XrefTest, DetachRemovesTheBlockItsReferencesAndRecords) {
  // A#1 is taken by its own name alone: A21 stays.
  EXPECT_EQ(Call({L"-XREF", L"D", L"PART,A#1"}), RTNORM) << History();
  EXPECT_EQ(Saved(),
            "([], ['A21', 'DWGREF', 'MISSING'], [], [], 0)")
      << History();
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/xhost.dxf", "sorted(e.dxf.name for e in d.modelspace().query('INSERT'))"),
            "['A21', 'DWGREF', 'MISSING']");
}

TEST_F(XrefTest, BindsWhileACommandWalksTheBlockTable) {
  g_answers.clear();
  m_session->Execute(L"QT_BINDWALK ");
  EXPECT_EQ(g_answers, (std::vector<int>{RTNORM, RTNORM, RTNORM, RTNORM})) << History();
  m_session->Execute(L"QSAVE\n");
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/xhost.dxf",
                           "(sorted(b.name for b in d.blocks if b.block_record.is_xref), len(d.audit().fixes))"),
            "(['MISSING'], 0)");
  // The list of what is left.
  m_session->Execute(L"-XREF ? \n");
  EXPECT_TRUE(History().Contains(L"Total Xref(s): 1")) << History();
}

}  // namespace
