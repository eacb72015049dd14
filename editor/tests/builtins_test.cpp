// The editor's built-in commands and variables on drawings written by
// ezdxf: the variables batch programs set, UNDO's marks, ZOOM's options,
// and the view a drawing stores (read at open, written on save).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

class BuiltinsTest : public ::testing::Test {
 protected:
  void SetUp() override { m_session = std::make_unique<EditorSession>(EditorSession::Options{}); }
  void TearDown() override { m_session.reset(); }
  // Opens a copy of a fixture (the tests may save it).
  editor::EditorDocument* Open(const char* fixture) {
    m_path = qortest::MakeTempSubdir("builtins") + "/" + fixture;
    qortest::WriteFile(m_path, qortest::ReadFile(FixtureFolder() + "/" + fixture));
    wxString why;
    editor::EditorDocument* doc = m_session->Docs().Open(wxString::FromUTF8(m_path.c_str()), false, &why);
    EXPECT_NE(doc, nullptr) << why;
    return doc;
  }
  wxString Var(const wchar_t* name) {
    editor::VarValue v;
    if (m_session->Vars().Get(name, m_session->CurrentDocument(), v) != RTNORM) return L"<none>";
    return v.Format();
  }
  wxString History() { return m_session->Log().History(); }
  std::string Ezdxf(const std::string& expression) { return qortest::Ezdxf(m_path, expression); }

  std::unique_ptr<EditorSession> m_session;
  std::string m_path;
};

TEST_F(BuiltinsTest, VariablesBatchProgramsSet) {
  ASSERT_NE(Open("frames.dxf"), nullptr);
  const struct {
    const wchar_t* name;
    const wchar_t* typed;  // what SETVAR is given
    const wchar_t* value;  // what the variable holds afterwards
  } cases[] = {
      {L"EXPERT", L"2", L"2"},
      {L"EXPERT", L"6", L"2"},  // out of range: refused
      {L"TEXTSTYLE", L"Standard", L"Standard"},
      {L"TEXTSTYLE", L"NOSUCH", L"Standard"},
      {L"CELTYPE", L"Continuous", L"Continuous"},
      {L"CELTYPE", L"NOSUCH", L"Continuous"},
      {L"CECOLOR", L"red", L"1"},
      {L"CECOLOR", L"BYBLOCK", L"BYBLOCK"},
      {L"CECOLOR", L"300", L"BYBLOCK"},
      {L"CECOLOR", L"bylayer", L"BYLAYER"},
      {L"INSBASE", L"10,20,5", L"10.0000,20.0000,5.0000"},
      {L"USERI1", L"7", L"7"},
      {L"USERR2", L"2.5", L"2.5000"},
      {L"USERS3", L"two words", L"two words"},
      {L"ERRNO", L"0", L"0"},
  };
  for (const auto& c : cases) {
    m_session->Execute(wxString::Format(L"SETVAR %s %s\n", c.name, c.typed));
    EXPECT_EQ(Var(c.name), wxString(c.value)) << c.name << " " << c.typed;
  }
  EXPECT_EQ(Var(L"EXPERT"), wxString(L"2"));
  // CDATE: today, as YYYYMMDD.HHMMSSmmm.
  editor::VarValue date;
  ASSERT_EQ(m_session->Vars().Get(L"CDATE", nullptr, date), RTNORM);
  const wxDateTime now = wxDateTime::Now();
  EXPECT_NEAR(std::floor(date.r), now.GetYear() * 10000 + (now.GetMonth() + 1) * 100 + now.GetDay(), 1);
  m_session->Execute(L"SETVAR CDATE 1\n");
  EXPECT_TRUE(History().Contains(L"CDATE = ")) << History();
  // The drawing keeps USERI, USERR and INSBASE.
  m_session->Execute(L"QSAVE\n");
  EXPECT_EQ(Ezdxf("(d.header[chr(36)+'USERI1'], d.header[chr(36)+'USERR2'], tuple(d.header[chr(36)+'INSBASE']))"),
            "(7, 2.5, (10.0, 20.0, 5.0))");
}

TEST_F(BuiltinsTest, UndoTakesItsAnswersAndDoesNothing) {
  ASSERT_NE(Open("frames.dxf"), nullptr);
  m_session->Execute(L"UNDO BE UNDO M _UNDO _End UNDO A ON UNDO C ALL UNDO 3 UNDO B REGEN ");
  const wxString h = History();
  EXPECT_FALSE(h.Contains(L"Unknown command")) << h;
  EXPECT_TRUE(h.Contains(L"Regenerating model.")) << h;
  EXPECT_EQ(m_session->FailedLines(), 0u) << h;
}

TEST_F(BuiltinsTest, ZoomOptions) {
  editor::EditorDocument* doc = Open("views.dxf");
  ASSERT_NE(doc, nullptr);
  const editor::ViewState& view = doc->CurrentView();
  // Limits (0,0)-(2000,1000) hold the extents (0,0)-(400,200): All shows
  // the limits, Extents the drawing.
  m_session->Execute(L"SETVAR LIMMAX 2000,1000\n");
  const struct {
    const wchar_t* typed;
    double x, y, height;
  } cases[] = {
      {L"ZOOM A", 1000, 500, 1250},
      {L"ZOOM E", 200, 100, 250},
      {L"ZOOM 2X", 200, 100, 125},
      {L"ZOOM S 0.5x", 200, 100, 250},
      // A scale without X is of the limits (1250 high at scale 1).
      {L"ZOOM 5", 200, 100, 250},
      {L"ZOOM O W 285,85 315,115 ", 300, 100, 20},
      {L"ZOOM W 0,0 160,10", 80, 5, 100},
      {L"ZOOM C 10,10 40", 10, 10, 40},
      {L"ZOOM P", 80, 5, 100},
      {L"ZOOM P", 300, 100, 20},
  };
  for (const auto& c : cases) {
    m_session->Execute(wxString(c.typed) + L"\n");
    EXPECT_NEAR(view.center.x, c.x, 1e-6) << c.typed;
    EXPECT_NEAR(view.center.y, c.y, 1e-6) << c.typed;
    EXPECT_NEAR(view.height, c.height, 1e-6) << c.typed;
  }
  // A window without size is refused, the view kept.
  const editor::ViewState before = view;
  m_session->Execute(L"ZOOM W 5,5 5,5\n");
  EXPECT_TRUE(History().Contains(L"Invalid window.")) << History();
  EXPECT_EQ(view.center.x, before.center.x);
  EXPECT_EQ(view.height, before.height);
  // Previous goes back ten views at most.
  for (int i = 0; i < 12; ++i) m_session->Execute(L"ZOOM P\n");
  EXPECT_TRUE(History().Contains(L"No previous view saved.")) << History();
}

// PLIMMIN and PLIMMAX are the current sheet's limits, so ZOOM All in a
// paper layout shows that layout's sheet; setting them changes that sheet
// alone, and the saved header has the current one's.
TEST_F(BuiltinsTest, PaperLimitsAndZoomAllFollowTheCurrentLayout) {
  editor::EditorDocument* doc = Open("sheets.dxf");
  ASSERT_NE(doc, nullptr);
  const struct {
    const wchar_t* layout;
    const wchar_t* plimmax;
    double x, y;
  } cases[] = {
      {L"A1", L"841.0000,594.0000", 420.5, 297},
      {L"Layout1", L"297.0000,210.0000", 148.5, 105},
      {L"A1", L"841.0000,594.0000", 420.5, 297},
  };
  for (const auto& c : cases) {
    m_session->Execute(wxString::Format(L"SETVAR CTAB %s\nZOOM A\n", c.layout));
    EXPECT_EQ(Var(L"PLIMMAX"), wxString(c.plimmax)) << c.layout;
    EXPECT_NEAR(doc->CurrentView().center.x, c.x, 1e-6) << c.layout;
    EXPECT_NEAR(doc->CurrentView().center.y, c.y, 1e-6) << c.layout;
  }
  m_session->Execute(L"SETVAR PLIMMAX 1000,700\nQSAVE\n");
  EXPECT_EQ(Ezdxf("(d.header[chr(36)+'PLIMMAX'], tuple(d.layouts.get('A1').dxf_layout.dxf.limmax), "
                  "tuple(d.layouts.get('Layout1').dxf_layout.dxf.limmax))"),
            "((1000.0, 700.0), (1000.0, 700.0, 0.0), (297.0, 210.0, 0.0))")
      << History();
}

TEST_F(BuiltinsTest, TheStoredViewIsReadAtOpenAndWrittenOnSave) {
  editor::EditorDocument* doc = Open("views.dxf");
  ASSERT_NE(doc, nullptr);
  // Model space opens in the "*Active" view, the layout in its sheet's.
  EXPECT_NEAR(doc->CurrentView().center.x, 50, 1e-9);
  EXPECT_NEAR(doc->CurrentView().center.y, 40, 1e-9);
  EXPECT_NEAR(doc->CurrentView().height, 80, 1e-9);
  m_session->Execute(L"ZOOM E SETVAR CTAB Sheet1\n");
  EXPECT_NEAR(doc->CurrentView().center.x, 210, 1e-6);
  EXPECT_NEAR(doc->CurrentView().center.y, 148.5, 1e-6);
  m_session->Execute(L"ZOOM W 0,0 100,100 SETVAR CTAB Model\nQSAVE\n");
  EXPECT_EQ(Ezdxf("(tuple(round(v, 6) for v in d.viewports.get('*Active')[0].dxf.center), "
                  "d.viewports.get('*Active')[0].dxf.height, d.viewports.get('*Active')[0].dxf.aspect_ratio)"),
            "((200.0, 100.0, 0.0), 250.0, 1.6)")
      << History();
  EXPECT_EQ(Ezdxf("[(tuple(e.dxf.center), e.dxf.height) for e in d.layouts.get('Sheet1') if e.dxftype() == 'VIEWPORT']"),
            "[((50.0, 50.0, 0.0), 100.0)]");
  // Opened again: the views saved.
  wxString why;
  m_session->Docs().Close(doc);
  doc = m_session->Docs().Open(wxString::FromUTF8(m_path.c_str()), false, &why);
  ASSERT_NE(doc, nullptr) << why;
  EXPECT_NEAR(doc->CurrentView().center.x, 200, 1e-9);
  EXPECT_NEAR(doc->CurrentView().height, 250, 1e-9);
}

}  // namespace
