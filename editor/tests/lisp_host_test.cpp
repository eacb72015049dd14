// LISP in the real draweditor with KVTools2017X.arx loaded, driven through
// automation as the main program drives it: the user command KVT_DZYHML
// loading a Plenar.lsp written as the main program writes it (GBK, CR LF,
// Chinese text) that changes texts through ssget and entmod, purges what
// nothing uses with (command "-PURGE" …) and saves with QSAVE; and bad
// input (malformed LISP, an unknown function, bad arguments, a missing or
// compiled file, runaway recursion), after which the history holds one
// clear line, the host answers the next call and only what ran before the
// error changed the drawing. Drawings are read back with ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "afx/encoding.h"
#include "afx/folders.h"
#include "com/afxdisp.h"
#include "hostsession.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

class LispHostTest : public qortest::HostSessionTest {
 protected:
  void SetUp() override {
    HostSessionTest::SetUp();
    LoadModule(QOR_KVTOOLS_MODULE);
    static const std::string fixtures =
        qortest::MakeFixtures(qortest::SourceDir() + "/editor/tests/make_lisp_fixtures.py");
    m_fixtures = fixtures;
    // A folder with a blank and Chinese in its name, as users have them.
    m_folder = qortest::MakeTempSubdir("lisp host") + "/图纸 1";
    ASSERT_TRUE(std::filesystem::create_directories(m_folder));
    m_drawing = m_folder + "/lisp.dxf";
    qortest::WriteFile(m_drawing, qortest::ReadFile(fixtures + "/lisp.dxf"));
  }
  // Sends a command line; what the history gained.
  std::string Send(COleDispatchDriver& doc, const std::wstring& line) {
    const size_t before = History().size();
    SendCommand(doc, line.c_str());
    return History().substr(before);
  }
  std::string m_fixtures;
  std::string m_folder;
  std::string m_drawing;
};

// The main program's Plenar.lsp: "(defun c:KXPlenar()", a line feed, the
// statement with its CR LF pairs as line feeds, a line feed and ")", written
// as a GBK text file with CR LF line ends.
void WritePlenar(const std::string& path, const std::wstring& statement) {
  std::wstring text = L"(defun c:KXPlenar()\n" + statement + L"\n)";
  std::wstring crlf;
  for (wchar_t c : text) {
    if (c == L'\n') crlf += L'\r';
    crlf += c;
  }
  std::string bytes;
  ASSERT_TRUE(afx::GbkEncode(wxString(crlf), bytes));
  qortest::WriteFile(path, bytes);
}

TEST_F(LispHostTest, UserCommandRunsPlenarLspThatEditsTheDrawingAndSavesIt) {
  const std::string lsp = m_folder + "/Plenar.lsp";
  WritePlenar(lsp,
              L"(setq ss (ssget \"X\" '((0 . \"TEXT,MTEXT\"))) i 0)\r\n"
              L"(repeat (sslength ss)\r\n"
              L"  (setq e (ssname ss i) d (entget e))\r\n"
              L"  (entmod (subst (cons 1 (strcat \"批量-\" (cdr (assoc 1 d)))) (assoc 1 d) d))\r\n"
              L"  (setq i (1+ i)))\r\n"
              L"(command \"-PURGE\" \"_A\" \"*\" \"_N\")\r\n"
              L"(command \"QSAVE\")\r\n"
              L"(princ \"\\n处理完成\")\r\n"
              L"(princ)");
  ASSERT_EQ(qreg::WriteString(HKEY_CURRENT_USER,
                              L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_DZYHML", L"FileName",
                              wxString::FromUTF8(lsp.c_str()).wc_str()),
            ERROR_SUCCESS);
  COleDispatchDriver doc(Open(m_drawing));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  const std::string ran = Send(doc, L"kvt_dzyhml ");
  EXPECT_NE(ran.find("处理完成"), std::string::npos) << ran;
  EXPECT_EQ(ran.find("; error"), std::string::npos) << ran;
  // The main program closes the drawing without saving: what QSAVE wrote
  // is what stays.
  Close(doc);
  EXPECT_EQ(qortest::Ezdxf(m_drawing,
                           "[sorted(e.dxf.text for e in d.modelspace().query('TEXT MTEXT')),"
                           " 'UNUSED' in d.layers, 'SPARE' in d.blocks, '墙' in d.layers, 'TB' in d.blocks,"
                           " len(d.audit().errors)]"),
            "[['批量-图号', '批量-说明'], False, False, True, True, 0]");
}

// entmod of a multi-line attribute's text (group 1) changes the text the
// CAD program shows, its embedded multi-line text, with its own; entget
// answers the new text. Read back with ezdxf after the save.
TEST_F(LispHostTest, EntmodOfAMultiLineAttributesTextChangesTheTextItShows) {
  const std::string drawing = m_folder + "/multiline.dxf";
  qortest::WriteFile(drawing, qortest::ReadFile(m_fixtures + "/multiline.dxf"));
  COleDispatchDriver doc(Open(drawing));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  const std::string ran =
      Send(doc, L"(progn (setq a (entnext (ssname (ssget \"X\" '((0 . \"INSERT\"))) 0)) d (entget a))"
                L" (entmod (subst (cons 1 \"改后\\\\P两行\") (assoc 1 d) d))"
                L" (princ (strcat \"\\n=\" (cdr (assoc 2 d)) \"=\" (cdr (assoc 1 (entget a))) \"=\")) (princ)) ");
  EXPECT_NE(ran.find("=说明=改后\\P两行="), std::string::npos) << ran;
  EXPECT_EQ(ran.find("; error"), std::string::npos) << ran;
  Close(doc, true);
  EXPECT_EQ(qortest::Ezdxf(drawing,
                           "[(a.dxf.text, a.virtual_mtext_entity().text) for r in d.modelspace().query('INSERT')"
                           " for a in r.attribs if a.has_embedded_mtext_entity]"),
            "[('改后\\\\P两行', '改后\\\\P两行')]");
}

TEST_F(LispHostTest, BadInputGivesOneClearLineAndTheHostAnswersOn) {
  qortest::WriteFile(m_folder + "/compiled.fas", "not LISP");
  COleDispatchDriver doc(Open(m_drawing));
  ASSERT_NE(doc.m_lpDispatch, nullptr);
  const struct {
    const wchar_t* line;
    const char* error;
  } cases[] = {
      // What ran before the error in the expression stays, the rest not.
      {L"(progn (setq c (ssname (ssget \"X\" '((0 . \"CIRCLE\"))) 0))"
       L" (entmod (list (cons -1 c) '(62 . 5))) (nosuchfn 1) (entmod (list (cons -1 c) '(40 . 99.0)))) ",
       "; error: no function definition: NOSUCHFN"},
      {L"(setq x (+ 1 2) ", "; error: malformed list on input"},
      {L"(strcat \"a\" 1) ", "; error: bad argument type: stringp 1"},
      {L"(load \"missing.lsp\") ", "; error: LOAD failed: \"missing.lsp\""},
      {L"(load \"compiled.fas\") ", "; error: compiled LISP (.fas/.vlx) cannot be loaded here: "},
      {L"(defun runaway (n) (runaway (1+ n))) (runaway 0) ", "; error: internal stack limit reached (simulated)"},
      {L"(entmod (list (cons -1 (entlast)) '(62 . \"red\"))) ", "; error: bad DXF group: (62 . \"red\")"},
  };
  for (const auto& c : cases) {
    const std::string ran = Send(doc, c.line);
    EXPECT_NE(ran.find(c.error), std::string::npos) << ran;
    // The host answers the next call.
    const std::string next = Send(doc, L"(+ 40 2) ");
    EXPECT_NE(next.find("] 42\n"), std::string::npos) << next;
  }
  Close(doc, true);
  EXPECT_EQ(qortest::Ezdxf(m_drawing,
                           "[(e.dxf.color, e.dxf.radius) for e in d.modelspace().query('CIRCLE')]"),
            "[(5, 10.0)]");
}

}  // namespace
