// The LISP in the editor session of this process, on a drawing ezdxf
// writes: entity lists through each object's own fields (entget, entmod,
// entmake, entnext, handent, tables), selection sets and their filters,
// (command …) on the command line with a command left waiting, LISP at
// prompts, C: commands, load, modules, one namespace per document, and
// what an error leaves behind. The drawings changed are read back by ezdxf.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "arx/db/db.h"
#include "arx/services/accmd.h"
#include "arx/services/aced.h"
#include "lispbridge.h"
#include "modules.h"
#include "session.h"
#include "testsupport/testenv.h"

namespace {

using editor::EditorDocument;
using editor::EditorSession;
using editor::LispBridge;

std::string FixtureFolder() {
  static const std::string folder =
      qortest::MakeFixtures(qortest::SourceDir() + "/editor/tests/make_lisp_fixtures.py");
  return folder;
}

std::wstring Wide(const std::string& s) { return wxString::FromUTF8(s.c_str()).ToStdWstring(); }

class LispBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = qortest::MakeTempSubdir("lispdoc");
    // A copy, so that saving leaves the fixture as it is.
    qortest::WriteFile(m_folder + "/lisp.dxf", qortest::ReadFile(FixtureFolder() + "/lisp.dxf"));
    m_hostFolder = qortest::MakeTempSubdir("lisphost");
    m_session = std::make_unique<EditorSession>(EditorSession::Options{});
    m_bridge = std::make_unique<LispBridge>(*m_session, Wide(m_hostFolder));
    m_session->SetLispEvaluator(m_bridge.get());
    wxString why;
    m_doc = m_session->Docs().Open(wxString::FromUTF8((m_folder + "/lisp.dxf").c_str()), false, &why);
    ASSERT_NE(m_doc, nullptr) << why;
  }
  void TearDown() override {
    m_session->SetLispEvaluator(nullptr);
    m_bridge.reset();
    m_session.reset();
  }

  // Runs text on the command line; what it printed after the echo.
  wxString Run(const wxString& text) {
    m_session->Log().ClearHistory();
    m_session->Execute(text);
    return m_session->Log().History();
  }
  // The last line an expression printed: its value, or its error.
  wxString Eval(const wxString& expression) {
    wxString out = Run(expression + L"\n");
    out.Trim();
    int nl = out.Find(L'\n', true);
    return nl == wxNOT_FOUND ? out : out.Mid(static_cast<size_t>(nl) + 1);
  }
  std::string Saved() {
    wxString why;
    EXPECT_TRUE(m_doc->Save(&why)) << why;
    return m_folder + "/lisp.dxf";
  }

  std::string m_folder;
  std::string m_hostFolder;
  std::unique_ptr<EditorSession> m_session;
  std::unique_ptr<LispBridge> m_bridge;
  EditorDocument* m_doc = nullptr;
};

// A module command that selects objects and notes how many.
int g_picked = -1;
void Pick() {
  ads_name ss;
  Adesk::Int32 n = -1;
  if (acedSSGet(nullptr, nullptr, nullptr, nullptr, ss) == RTNORM) {
    acedSSLength(ss, &n);
    acedSSFree(ss);
  }
  g_picked = n;
}

struct Case {
  const wchar_t* expr;
  const wchar_t* expected;
};

TEST_F(LispBridgeTest, EntityListsAreEachObjectsOwnFields) {
  Run(L"(defun first (f) (ssname (ssget \"X\" f) 0))\n");
  const Case cases[] = {
      {L"(cdr (assoc 0 (entget (first '((0 . \"LINE\") (8 . \"墙\"))))))", L"\"LINE\""},
      {L"(assoc 10 (entget (first '((0 . \"LINE\") (8 . \"墙\")))))", L"(10 0.0 0.0 0.0)"},
      {L"(assoc 11 (entget (first '((0 . \"LINE\") (8 . \"墙\")))))", L"(11 100.0 0.0 0.0)"},
      {L"(cdr (assoc 410 (entget (first '((0 . \"LINE\") (410 . \"Sheet1\"))))))", L"\"Sheet1\""},
      {L"(cdr (assoc 67 (entget (first '((0 . \"LINE\") (410 . \"Sheet1\"))))))", L"1"},
      {L"(cdr (assoc 1 (entget (first '((0 . \"TEXT\"))))))", L"\"图号\""},
      {L"(cdr (assoc 7 (entget (first '((0 . \"TEXT\"))))))", L"\"HZ\""},
      {L"(cdr (assoc 1 (entget (first '((0 . \"MTEXT\"))))))", L"\"说明\""},
      {L"(assoc 10 (entget (first '((0 . \"LWPOLYLINE\")))))", L"(10 0.0 0.0)"},
      {L"(cdr (assoc 42 (entget (first '((0 . \"LWPOLYLINE\"))))))", L"0.5"},
      {L"(cdr (assoc 90 (entget (first '((0 . \"LWPOLYLINE\"))))))", L"4"},
      {L"(cdr (assoc 40 (entget (first '((0 . \"CIRCLE\"))))))", L"10.0"},
      {L"(cdr (assoc 2 (entget (first '((0 . \"INSERT\"))))))", L"\"TB\""},
      {L"(cdr (assoc 66 (entget (first '((0 . \"INSERT\"))))))", L"1"},
      {L"(cdr (assoc 1 (entget (entnext (first '((0 . \"INSERT\")))))))", L"\"A\""},
      {L"(cdr (assoc 0 (entget (entnext (entnext (entnext (first '((0 . \"INSERT\")))))))))", L"\"SEQEND\""},
      {L"(cdr (assoc 0 (entget (entnext (first '((0 . \"POLYLINE\")))))))", L"\"VERTEX\""},
      {L"(type (cdr (assoc 330 (entget (first '((0 . \"CIRCLE\")))))))", L"ENAME"},
      {L"(type (cdr (assoc 5 (entget (first '((0 . \"CIRCLE\")))))))", L"STR"},
      {L"(setq c (first '((0 . \"CIRCLE\")))) (eq c (handent (cdr (assoc 5 (entget c)))))", L"T"},
      // handent reads a handle as the database does everywhere.
      {L"(setq h (cdr (assoc 5 (entget c)))) (eq c (handent (strcase h t)))", L"T"},
      {L"(eq c (handent (strcat \" \" h \" \")))", L"T"},
      {L"(eq c (handent (strcat \"0000000000000000\" h)))", L"nil"},
      {L"(handent (strcat h \"G\"))", L"nil"},
      {L"(handent \"\")", L"nil"},
      {L"(assoc -3 (entget (first '((0 . \"LINE\") (8 . \"墙\"))) '(\"QOR\")))",
       L"(-3 (\"QOR\" (1000 . \"x\") (1040 . 2.5)))"},
      {L"(assoc -3 (entget (first '((0 . \"LINE\") (8 . \"墙\")))))", L"nil"},
      // Filters: the host's codes and the text (1) and style (7).
      {L"(sslength (ssget \"X\" '((0 . \"LINE\"))))", L"2"},
      {L"(sslength (ssget \"X\" '((8 . \"墙\"))))", L"3"},
      {L"(sslength (ssget \"X\" '((1 . \"图*\"))))", L"1"},
      {L"(sslength (ssget \"X\" '((1 . \"说*\"))))", L"1"},
      {L"(sslength (ssget \"X\" '((7 . \"hz\"))))", L"1"},
      {L"(sslength (ssget \"X\" '((-4 . \"<OR\") (0 . \"CIRCLE\") (0 . \"TEXT\") (-4 . \"OR>\"))))", L"2"},
      {L"(ssget \"X\" '((0 . \"NOTHING\")))", L"nil"},
      {L"(ssget \"X\" '((62 . \"1\")))", L"; error: bad ssget list"},
      {L"(ssget \"Q\")", L"; error: bad ssget mode string"},
      {L"(sslength (ssget \"W\" '(-1 -1) '(101 1)))", L"1"},
      // Asking the user: the answers come from the input after the LISP.
      {L"(sslength (ssget)) W -1,-1 101,1 ", L"1"},
      {L"(sslength (ssget \"P\"))", L"1"},
      {L"(sslength (ssget '((0 . \"CIRCLE\")))) ALL ", L"1"},
      // The last entity that joined: the drawing's entities come last in its file.
      {L"(cdr (assoc 0 (entget (ssname (ssget \"L\") 0))))", L"\"INSERT\""},
      {L"(setq s (ssadd)) (ssadd (first '((0 . \"CIRCLE\"))) s) (sslength s)", L"1"},
      {L"(ssmemb (first '((0 . \"TEXT\"))) s)", L"nil"},
      // Tables.
      {L"(cdr (assoc 62 (tblsearch \"LAYER\" \"墙\")))", L"1"},
      {L"(cdr (assoc 0 (tblsearch \"layer\" \"TEXT\")))", L"\"LAYER\""},
      {L"(tblsearch \"LAYER\" \"NOPE\")", L"nil"},
      {L"(cdr (assoc 2 (tblsearch \"BLOCK\" \"TB\")))", L"\"TB\""},
      {L"(cdr (assoc 0 (entget (cdr (assoc -2 (tblsearch \"BLOCK\" \"TB\"))))))", L"\"LINE\""},
      {L"(cdr (assoc 0 (entget (tblobjname \"STYLE\" \"HZ\"))))", L"\"STYLE\""},
      {L"(progn (setq n 0 r (tblnext \"LAYER\" t)) (while r (setq n (1+ n) r (tblnext \"LAYER\"))) n)", L"6"},
      {L"(defun walk (/ n e) (setq n 0 e (entnext)) (while e (setq n (1+ n) e (entnext e))) n) (walk)", L"15"},
      // The walk sees what joins and leaves the drawing between walks.
      {L"(entmake '((0 . \"POINT\") (10 0 0 0))) (walk)", L"16"},
      {L"(entdel (entnext)) (walk)", L"15"},
      {L"(entnext (entlast))", L"nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
}

TEST_F(LispBridgeTest, EntmodChangesFieldsAndWhatSavesReadsBack) {
  Run(L"(setq l (ssname (ssget \"X\" '((0 . \"LINE\") (8 . \"墙\"))) 0)"
      L"      t (ssname (ssget \"X\" '((0 . \"TEXT\"))) 0)"
      L"      p (ssname (ssget \"X\" '((0 . \"LWPOLYLINE\"))) 0)"
      L"      a (entnext (ssname (ssget \"X\" '((0 . \"INSERT\"))) 0)))\n");
  const Case cases[] = {
      // A whole list from entget, with one group replaced: a layer that
      // does not exist is made.
      {L"(setq d (entget l)) (entmod (subst (cons 8 \"新层\" ) (assoc 8 d) d)) (cdr (assoc 8 (entget l)))",
       L"\"新层\""},
      {L"(cdr (assoc 0 (tblsearch \"LAYER\" \"新层\")))", L"\"LAYER\""},
      // A list of some groups changes those alone.
      {L"(entmod (list (cons -1 l) (cons 62 1) '(11 50.0 5.0 0.0))) (list (cdr (assoc 62 (entget l))) (assoc 11 "
       L"(entget l)) (assoc 10 (entget l)))",
       L"(1 (11 50.0 5.0 0.0) (10 0.0 0.0 0.0))"},
      {L"(setq d (entget t)) (entmod (subst '(1 . \"新图号\") (assoc 1 d) d)) (cdr (assoc 1 (entget t)))",
       L"\"新图号\""},
      {L"(setq d (entget a)) (entmod (subst '(1 . \"B\") (assoc 1 d) d)) (cdr (assoc 1 (entget a)))", L"\"B\""},
      // A vertex taken out of a polyline's list.
      {L"(setq d (entget p)) (entmod (vl-remove (last (vl-remove-if-not '(lambda (g) (= (car g) 10)) d)) d))"
       L"(length (vl-remove-if-not '(lambda (g) (= (car g) 10)) (entget p)))",
       L"3"},
      // Extended data: the application named replaced, the others kept.
      {L"(entmod (list (cons -1 l) '(-3 (\"QOR\" (1000 . \"y\"))))) (assoc -3 (entget l '(\"*\")))",
       L"(-3 (\"QOR\" (1000 . \"y\")))"},
      // What cannot be.
      {L"(entmod (list (cons -1 l) (cons 62 \"red\")))", L"; error: bad DXF group: (62 . \"red\")"},
      {L"(entmod (list (cons -1 l) '(0 . \"CIRCLE\")))", L"; error: bad DXF group: (0 . \"CIRCLE\")"},
      {L"(entmod (list (cons -1 t) '(7 . \"NOSTYLE\")))", L"; error: bad DXF group: (7 . \"NOSTYLE\")"},
      {L"(entmod '((8 . \"0\")))", L"nil"},
      {L"(entmod (list (cons -1 t) 5))", L"; error: bad DXF group: 5"},
      {L"(entmod (list (cons -1 t) '(340 . \"FFFFF\")))", L"; error: bad DXF group: (340 . \"FFFFF\")"},
      // The type and handle stay; the entity is the same one.
      {L"(equal (cdr (assoc 5 (entget l))) (cdr (assoc 5 (entget (handent (cdr (assoc 5 (entget l))))))))", L"T"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  // One reading by ezdxf for all that is checked.
  EXPECT_EQ(qortest::Ezdxf(Saved(),
                           "[sorted(e.dxf.layer for e in d.modelspace().query('LINE')),"
                           " [e.dxf.text for e in d.modelspace().query('TEXT')],"
                           " [tuple(t) for t in d.modelspace().query('LINE')[0].get_xdata('QOR')],"
                           " len(d.modelspace().query('LWPOLYLINE')[0]),"
                           " [a.dxf.text for a in d.modelspace().query('INSERT')[0].attribs],"
                           " len(d.audit().errors)]"),
            "[['新层'], ['新图号'], [(1000, 'y')], 3, ['B', '图名'], 0]");
}

TEST_F(LispBridgeTest, EntmakeMakesEntitiesComplexOnesBlocksAndRecords) {
  const Case cases[] = {
      {L"(entmake '((0 . \"LINE\") (8 . \"NEWL\") (10 0 0 0) (11 5 5 0))) (cdr (assoc 8 (entget (entlast))))",
       L"\"NEWL\""},
      {L"(entmake '((0 . \"CIRCLE\") (10 1.0 2.0 0.0) (40 . 3.0) (62 . 2))) (cdr (assoc 40 (entget (entlast))))",
       L"3.0"},
      {L"(entmake '((0 . \"TEXT\") (1 . \"中文\") (7 . \"HZ\") (10 0 0 0) (40 . 2.5))) (cdr (assoc 1 (entget "
       L"(entlast))))",
       L"\"中文\""},
      {L"(entmake '((0 . \"POLYLINE\") (66 . 1))) (entmake '((0 . \"VERTEX\") (10 0 0 0)))"
       L"(entmake '((0 . \"VERTEX\") (10 7 0 0))) (entmake '((0 . \"SEQEND\")))"
       L"(assoc 10 (entget (entnext (entnext (entlast)))))",
       L"(10 7.0 0.0 0.0)"},
      {L"(entmake '((0 . \"BLOCK\") (2 . \"NEWB\") (70 . 0) (10 0 0 0))) (entmake '((0 . \"CIRCLE\") (10 0 0 0) "
       L"(40 . 1.0))) (entmake '((0 . \"ENDBLK\"))) (cdr (assoc 0 (entget (cdr (assoc -2 (tblsearch \"BLOCK\" "
       L"\"NEWB\"))))))",
       L"\"CIRCLE\""},
      {L"(entmake '((0 . \"INSERT\") (2 . \"NEWB\") (10 50 50 0))) (cdr (assoc 2 (entget (entlast))))", L"\"NEWB\""},
      {L"(entmake '((0 . \"INSERT\") (2 . \"NOBLOCK\") (10 0 0 0)))", L"; error: bad DXF group: (2 . \"NOBLOCK\")"},
      {L"(entmake '((0 . \"LAYER\") (100 . \"AcDbSymbolTableRecord\") (100 . \"AcDbLayerTableRecord\") "
       L"(2 . \"L2\") (70 . 0) (62 . 4) (6 . \"Continuous\"))) (cdr (assoc 62 (tblsearch \"LAYER\" \"L2\")))",
       L"4"},
      {L"(entmake '((0 . \"LAYER\") (2 . \"L2\") (70 . 0)))", L"nil"},
      {L"(entmake '((0 . \"VERTEX\") (10 0 0 0)))", L"; error: bad entmake list: VERTEX without its entity"},
      {L"(entmake '((0 . \"NOSUCHTHING\")))", L"nil"},
      // entdel erases, and brings back.
      {L"(setq e (entlast)) (entdel e) (entget e)", L"nil"},
      {L"(entdel e) (cdr (assoc 0 (entget e)))", L"\"INSERT\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expr), c.expected) << c.expr;
  EXPECT_EQ(qortest::Ezdxf(Saved(),
                           "[[e.dxftype() for e in d.blocks.get('NEWB')],"
                           " len(d.modelspace().query('POLYLINE')[-1].vertices),"
                           " d.layers.get('L2').color,"
                           " [e.dxf.text for e in d.modelspace().query('TEXT') if e.dxf.style == 'HZ'],"
                           " len(d.audit().errors)]"),
            "[['CIRCLE'], 2, 4, ['图号', '中文'], 0]");
}

TEST_F(LispBridgeTest, CommandsFeedTheCommandLineAndResumeWhileOneWaits) {
  // A command left waiting takes the answers of later (command …) calls;
  // what runs between runs while it waits.
  wxString out = Run(L"(progn (command \"SETVAR\") (princ \"between\") (command \"CMDECHO\" 0) (getvar \"CMDECHO\"))\n");
  EXPECT_TRUE(out.Contains(L"between")) << out;
  EXPECT_EQ(Eval(L"(getvar \"CMDECHO\")"), L"0");
  Run(L"(setvar \"CMDECHO\" 1)\n");
  // The same with ZOOM: its option comes from the later call.
  Run(L"ZOOM W 0,0 1,1\n");
  const wxString small = Eval(L"(getvar \"VIEWSIZE\")");
  out = Run(L"(progn (command \"_.ZOOM\") (princ \"while ZOOM waits\") (command \"E\"))\n");
  EXPECT_TRUE(out.Contains(L"while ZOOM waits")) << out;
  EXPECT_NE(Eval(L"(getvar \"VIEWSIZE\")"), small);
  EXPECT_FALSE(m_session->CommandActive());
  // An evaluation that ends with a command waiting: the rest of the input
  // answers it.
  Run(L"(command \"SETVAR\" \"CMDECHO\") 0\n");
  EXPECT_EQ(Eval(L"(getvar \"CMDECHO\")"), L"0");
  Run(L"(setvar \"CMDECHO\" 1)\n");
  // pause takes its answer from the input around the LISP.
  Run(L"(command \"SETVAR\" \"CMDECHO\" pause) 0\n");
  EXPECT_EQ(Eval(L"(getvar \"CMDECHO\")"), L"0");
  // command-s runs its command whole; an unknown command answers nil.
  EXPECT_EQ(Eval(L"(command-s \"SETVAR\" \"CMDECHO\" 1)"), L"T");
  EXPECT_EQ(Eval(L"(command-s \"NOSUCHCOMMAND\")"), L"nil");
  // A selection set answers a selection prompt with all its entities.
  ASSERT_EQ(acedRegCmds->addCommand(L"QTLISP", L"QT_PICK", L"QT_PICK", 0, Pick), Acad::eOk);
  g_picked = -1;
  Run(L"(command \"QT_PICK\" (ssget \"X\" '((8 . \"墙\"))) \"\")\n");
  acedRegCmds->removeCmd(L"QTLISP", L"QT_PICK");
  EXPECT_EQ(g_picked, 3);
}

TEST_F(LispBridgeTest, LispAnswersPromptsAndDefinesCommands) {
  EXPECT_EQ(Eval(L"(setq p (getpoint \"Point: \")) 3,4"), L"(3.0 4.0 0.0)");
  // initget's keywords apply to the next prompt, which reads the input.
  EXPECT_EQ(Eval(L"(progn (initget 1 \"Yes No\") (getkword \"Go? \")) y"), L"\"Yes\"");
  EXPECT_EQ(Eval(L"(progn (initget 6) (getint \"N: \")) -5 0 7"), L"7");
  // An alert never waits: it goes to the command line.
  EXPECT_TRUE(Run(L"(alert \"注意\")\n").Contains(L"[AutoCAD Message] 注意"));
  // An expression at a prompt answers it with its value; nil asks again.
  Run(L"SETVAR CMDECHO (if nil 1) (- 1 1)\n");
  EXPECT_EQ(Eval(L"(getvar \"CMDECHO\")"), L"0");
  Run(L"(setvar \"CMDECHO\" 1)\n");
  // C: commands come after built-in and module commands.
  wxString out = Run(L"(defun c:hello () (princ \"hi from lisp\") (princ)) HELLO\n");
  EXPECT_TRUE(out.Contains(L"hi from lisp")) << out;
  out = Run(L"(defun c:zoom () (princ (strcat \"nev\" \"er\"))) ZOOM E\n");
  EXPECT_FALSE(out.Contains(L"never")) << out;
  out = Run(L"(defun c:twice (/ n) (setq n (getint \"N: \")) (* n 2)) TWICE 21\n");
  EXPECT_TRUE(out.Contains(L"42")) << out;
}

TEST_F(LispBridgeTest, LoadSearchesTheDrawingsFolderThenThePrograms) {
  qortest::WriteFile(m_folder + "/near.lsp", "(setq near 'drawing)");
  qortest::WriteFile(m_hostFolder + "/far.lsp", "(setq far 'host)");
  qortest::WriteFile(m_hostFolder + "/near.lsp", "(setq near 'host)");
  qortest::WriteFile(m_hostFolder + "/prog.fas", "compiled");
  EXPECT_EQ(Eval(L"(load \"near\") (progn near)"), L"DRAWING");
  EXPECT_EQ(Eval(L"(load \"far.lsp\")"), L"HOST");
  EXPECT_EQ(Eval(L"(load \"prog.fas\")"),
            L"; error: compiled LISP (.fas/.vlx) cannot be loaded here: " + Wide(m_hostFolder) + L"/prog.fas");
  EXPECT_EQ(Eval(L"(load \"missing\")"), L"; error: LOAD failed: \"missing\"");
  EXPECT_EQ(Eval(L"(findfile \"far.lsp\")"), L"\"" + Wide(m_hostFolder) + L"/far.lsp\"");
  // A module through the module loader; a file that is none says so.
  EXPECT_EQ(Eval(L"(arxload \"far.lsp\" 'refused)"), L"REFUSED");
  wxString line = Eval(L"(arxload \"far.lsp\")");
  EXPECT_TRUE(line.StartsWith(L"; error: ARXLOAD failed: " + Wide(m_hostFolder) + L"/far.lsp: ")) << line;
  EXPECT_EQ(Eval(L"(arx)"), L"nil");
}

TEST_F(LispBridgeTest, EachDocumentHasItsOwnNamespace) {
  Run(L"(setq mine 1) (defun c:here () (princ \"first\") (princ))\n");
  EditorDocument* second = m_session->Docs().New();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Eval(L"(progn mine)"), L"nil");
  EXPECT_TRUE(Run(L"HERE\n").Contains(L"Unknown command")) << Run(L"HERE\n");
  Run(L"(setq mine 2)\n");
  m_session->Docs().setCurDocument(m_doc);
  EXPECT_EQ(Eval(L"(progn mine)"), L"1");
  // A closed document's namespace goes with it.
  m_session->Docs().Close(second);
  EXPECT_EQ(Eval(L"(progn mine)"), L"1");
}

TEST_F(LispBridgeTest, AnErrorEndsTheRunAndOnlyWhatRanBeforeStays) {
  Run(L"(setq d (entget (ssname (ssget \"X\" '((0 . \"CIRCLE\"))) 0)))\n");
  // One top-level expression is one run: what follows the error in it
  // does not run; the next expression is a run of its own.
  wxString out = Run(L"(progn (entmod (append d '((62 . 3)))) (nosuchfn) (setq after 1)) (setq next 1)\n");
  EXPECT_TRUE(out.Contains(L"; error: no function definition: NOSUCHFN")) << out;
  EXPECT_EQ(Eval(L"(list after next)"), L"(nil 1)");
  EXPECT_EQ(Eval(L"(cdr (assoc 62 (entget (ssname (ssget \"X\" '((0 . \"CIRCLE\"))) 0))))"), L"3");
  // A command the failed run left waiting is cancelled; the command line
  // goes on with the next line.
  out = Run(L"(progn (command \"SETVAR\") (car 1))\nREGEN\n");
  EXPECT_TRUE(out.Contains(L"; error: bad argument type: consp 1")) << out;
  EXPECT_TRUE(out.Contains(L"Regenerating model.")) << out;
  EXPECT_FALSE(m_session->CommandActive());
  // Runaway recursion ends in the stack limit; the session answers on.
  out = Run(L"(defun deep (n) (+ 1 (deep n))) (deep 1)\n");
  EXPECT_TRUE(out.Contains(L"; error: internal stack limit reached (simulated)")) << out;
  EXPECT_EQ(Eval(L"(+ 1 2)"), L"3");
  // Malformed LISP.
  EXPECT_EQ(Eval(L"(setq x \"unclosed)"), L"; error: malformed string on input");
}

}  // namespace
