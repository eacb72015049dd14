// -PURGE on a drawing with every kind of named object used and unused
// (make_fixtures.py, purge()): one kind per call, All over several rounds,
// names with wildcards and exact names, verification, and what is never
// removed. The saved drawing is read back with ezdxf, whose audit must find
// nothing to mend (no dangling reference).
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "arx/db/db.h"
#include "arx/services/aced.h"
#include "session.h"
#include "testsupport/testenv.h"

namespace {

using editor::EditorSession;
using Names = std::set<std::string>;

std::string FixtureFolder() {
  static const std::string folder = qortest::MakeFixtures(qortest::SourceDir() + "/editor/tests/make_fixtures.py");
  return folder;
}

// Every named object of each saved drawing as "KIND:NAME" (B blocks, LA
// layers, LT linetypes, ST text styles, D dimension styles, R registered
// applications, M multiline styles), and "AUDIT:n" with the number of
// problems ezdxf's audit finds; one Python run for all of them.
std::vector<Names> SavedNames(const std::vector<std::string>& paths) {
  const std::string script = qortest::WriteFile(qortest::MakeTempSubdir("names") + "/names.py", R"(import sys, ezdxf
for path in sys.argv[1:]:
    d = ezdxf.readfile(path)
    names = ['B:' + b.name for b in d.blocks if not b.name.startswith('*')]
    names += ['LA:' + x.dxf.name for x in d.layers] + ['LT:' + x.dxf.name for x in d.linetypes]
    names += ['ST:' + x.dxf.name for x in d.styles] + ['D:' + x.dxf.name for x in d.dimstyles]
    names += ['R:' + x.dxf.name for x in d.appids] + ['M:' + n for n, m in d.mline_styles]
    a = d.audit()
    names.append('AUDIT:%d' % (len(a.errors) + len(a.fixes)))
    print('\n'.join(sorted(names)))
    print('--')
)");
  std::string command = "/usr/bin/python3 " + qortest::ShellQuoted(script);
  for (const std::string& p : paths) command += " " + qortest::ShellQuoted(p);
  std::string out;
  EXPECT_EQ(qortest::RunCommand(command, &out), 0) << out;
  std::vector<Names> all(1);
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line == "--") all.emplace_back();
    else all.back().insert(line);
  }
  all.pop_back();
  return all;
}

class PurgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_session = std::make_unique<EditorSession>(EditorSession::Options{});
    m_dir = qortest::MakeTempSubdir("purge");
    if (s_before.empty()) s_before = SavedNames({FixtureFolder() + "/purge.dxf"}).at(0);
  }
  void TearDown() override { m_session.reset(); }
  // Opens a fresh copy of the fixture, runs the text, saves; answers the
  // copy.
  std::string Run(const wchar_t* text) {
    const std::string path = m_dir + "/p" + std::to_string(m_copies++) + ".dxf";
    qortest::WriteFile(path, qortest::ReadFile(FixtureFolder() + "/purge.dxf"));
    wxString why;
    editor::EditorDocument* doc = m_session->Docs().Open(wxString::FromUTF8(path.c_str()), false, &why);
    EXPECT_NE(doc, nullptr) << why;
    m_session->Log().ClearHistory();
    m_session->Execute(text);
    m_session->Execute(L"QSAVE\n");
    m_session->Docs().Close(doc);
    m_histories.push_back(History());
    return path;
  }
  // The names that went from the fixture.
  static Names Gone(const Names& saved) {
    Names gone;
    for (const std::string& n : s_before)
      if (!saved.count(n)) gone.insert(n);
    return gone;
  }
  // Runs each text on its own copy; the names that went for each.
  std::vector<Names> PurgeEach(const std::vector<const wchar_t*>& texts, std::vector<Names>* after = nullptr) {
    std::vector<std::string> paths;
    for (const wchar_t* t : texts) paths.push_back(Run(t));
    const std::vector<Names> saved = SavedNames(paths);
    if (after) *after = saved;
    std::vector<Names> gone;
    for (const Names& n : saved) gone.push_back(Gone(n));
    return gone;
  }
  wxString History() { return m_session->Log().History(); }

  static Names s_before;
  std::vector<wxString> m_histories;
  std::unique_ptr<EditorSession> m_session;
  std::string m_dir;
  int m_copies = 0;
};

Names PurgeTest::s_before;

TEST_F(PurgeTest, OneKindRemovesWhatIsUnusedWhenItStarts) {
  ASSERT_TRUE(s_before.count("AUDIT:0"));
  const struct {
    const wchar_t* text;
    Names gone;
  } cases[] = {
      // OUTER goes; INNER, used by OUTER when the command started, stays.
      // XDBLOCK (extended data's handle), XRBLOCK (an extended record's
      // handle) and DIMARROW (the header's DIMBLK) are used.
      {L"-PURGE B * N\n", {"B:UNUSED", "B:OUTER"}},
      {L"PURGE LA  N\n", {"LA:UNUSEDLAYER", "LA:A#1", "LA:A21"}},
      {L"-PURGE LT * N\n", {"LT:HIDDEN"}},
      // KEPTSTYLE is used by the dimension style MYDIM.
      {L"-PURGE ST * N\n", {"ST:UNUSEDSTYLE"}},
      {L"-PURGE SH * N\n", {"ST:"}},
      {L"-PURGE D * N\n", {"D:MYDIM", "D:UNUSEDDIM"}},
      // (ezdxf registers HATCHBACKGROUNDCOLOR, unused here.)
      {L"-PURGE R * N\n", {"R:UNUSEDAPP", "R:HATCHBACKGROUNDCOLOR"}},
      {L"-PURGE M * N\n", {"M:UNUSEDML"}},
      // Nothing to purge of a kind: nothing goes.
      {L"-PURGE P * N\n", {}},
      // A list of patterns.
      {L"-PURGE LA UNUSED*,a2? N\n", {"LA:UNUSEDLAYER", "LA:A21"}},
      // An exact name takes that record alone: "A#1" as a pattern would
      // take A21 (# is a digit), as A#1's own name it takes A#1 only.
      {L"-PURGE LA A#1 N\n", {"LA:A#1"}},
      {L"-PURGE LA A#1,UNUSED? N\n", {"LA:A#1"}},
      {L"-PURGE LA A#? N\n", {"LA:A21"}},
      // Verification: table order UNUSEDLAYER, A#1, A21; Enter answers No.
      {L"-PURGE LA * Y Y N\n\n", {"LA:UNUSEDLAYER"}},
      {L"-PURGE LA * _Yes _No _N Y\n", {"LA:A21"}},
      // What the kind prompt refuses it asks again.
      {L"-PURGE NOSUCH LT * N\n", {"LT:HIDDEN"}},
  };
  std::vector<const wchar_t*> texts;
  for (const auto& c : cases) texts.push_back(c.text);
  std::vector<Names> after;
  const std::vector<Names> gone = PurgeEach(texts, &after);
  ASSERT_EQ(gone.size(), std::size(cases));
  for (size_t i = 0; i < gone.size(); ++i) {
    EXPECT_EQ(gone[i], cases[i].gone) << cases[i].text << "\n" << m_histories[i];
    EXPECT_TRUE(after[i].count("AUDIT:0")) << cases[i].text;
  }
}

TEST_F(PurgeTest, AllRepeatsUntilNothingMoreGoes) {
  std::vector<Names> after;
  const Names gone = PurgeEach({L"-PURGE A * N\n"}, &after).at(0);
  // INNER, its layer INNERLAYER and KEPTSTYLE go in later rounds, once
  // OUTER and MYDIM have gone.
  EXPECT_EQ(gone, (Names{"B:UNUSED", "B:OUTER", "B:INNER", "LA:INNERLAYER", "LA:UNUSEDLAYER", "LA:A#1", "LA:A21",
                         "LT:HIDDEN", "ST:UNUSEDSTYLE", "ST:KEPTSTYLE", "ST:", "D:MYDIM", "D:UNUSEDDIM",
                         "R:UNUSEDAPP", "R:HATCHBACKGROUNDCOLOR", "M:UNUSEDML"}))
      << m_histories[0];
  EXPECT_TRUE(after[0].count("AUDIT:0"));
  // One line per object, a count per kind.
  const wxString& h = m_histories[0];
  EXPECT_TRUE(h.Contains(L"Deleting block \"INNER\".")) << h;
  EXPECT_TRUE(h.Contains(L"2 dimension styles deleted.")) << h;
  // Never removed: standard and current records, layout blocks.
  for (const char* kept : {"LA:0", "LA:CURLAYER", "LT:ByLayer", "LT:ByBlock", "LT:Continuous", "ST:Standard",
                           "D:Standard", "R:ACAD", "M:Standard", "B:USED"})
    EXPECT_TRUE(after[0].count(kept)) << kept;
}

TEST_F(PurgeTest, TheCommandCallOfASignatureCleanUp) {
  // "-PURGE", "B", a name, "N" as one synchronous call.
  const std::string path = m_dir + "/call.dxf";
  qortest::WriteFile(path, qortest::ReadFile(FixtureFolder() + "/purge.dxf"));
  wxString why;
  editor::EditorDocument* doc = m_session->Docs().Open(wxString::FromUTF8(path.c_str()), false, &why);
  ASSERT_NE(doc, nullptr) << why;
  resbuf* args = acutBuildList(RTSTR, L"-PURGE", RTSTR, L"B", RTSTR, L"UNUSED", RTSTR, L"N", RTNONE);
  EXPECT_EQ(m_session->CommandS(args), RTNORM);
  acutRelRb(args);
  AcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(doc->database()->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(blocks->has(L"UNUSED"));
  EXPECT_TRUE(blocks->has(L"OUTER"));
  blocks->close();
}

}  // namespace
