// The command line's structure: command words with their prefixes, the
// order in which a word is looked up, LISP handed to an evaluator (at the
// command prompt, at a prompt, as C: commands), (command …) answers with a
// command left waiting between calls, pause, transparent commands, file
// names in quotes and the answers of synchronous calls. The evaluator here
// is a scripted stand-in that runs fixed steps; the interpreter has tests of
// its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "arx/db/db.h"
#include "arx/services/aced.h"
#include "arx/services/acdocman.h"
#include "afx/encoding.h"
#include "session.h"
#include "testsupport/testenv.h"

namespace {

using editor::EditorSession;
using editor::FeedResult;
using editor::InputItem;
using editor::LispContinuation;

std::string FixtureFolder() {
  static const std::string folder = qortest::MakeFixtures(qortest::SourceDir() + "/editor/tests/make_fixtures.py");
  return folder;
}

std::vector<std::wstring> g_marks;
std::vector<int> g_results;

void Mark() {
  ACHAR text[256];
  if (acedGetString(0, L"Mark: ", text, 256) == RTNORM) g_marks.push_back(text);
}

void TwoPoints() {
  ads_point p;
  for (const wchar_t* prompt : {L"First: ", L"Second: "}) {
    int rc = acedGetPoint(nullptr, prompt, p);
    g_results.push_back(rc);
    if (rc != RTNORM) return;
    g_marks.push_back(wxString::Format(L"%g,%g", p[0], p[1]).ToStdWstring());
  }
}

// A stand-in for the LISP evaluator: each expression it knows runs a fixed
// list of steps; (command …) steps feed the command line as the real
// evaluator does, continuing for a waiting command from where it stopped.
class ScriptedLisp final : public editor::LispEvaluator {
 public:
  struct Step {
    enum Kind { Feed, Print, Fail } kind;
    std::deque<InputItem> answers;
    wxString text;
  };
  static Step Feed(std::initializer_list<InputItem> answers) { return Step{Step::Feed, answers, {}}; }
  static Step Print(const wchar_t* text) { return Step{Step::Print, {}, text}; }
  static Step Fail() { return Step{Step::Fail, {}, {}}; }

  explicit ScriptedLisp(EditorSession& s) : m_s(s) {}

  std::map<wxString, std::vector<Step>> programs;
  std::map<wxString, std::optional<InputItem>> values;  // expressions typed at prompts
  std::vector<wxString> commands;                       // C: commands it defines
  std::vector<wxString> ran;                            // what it was asked to run
  std::vector<FeedResult> feeds;

  bool EvaluateAtCommand(const wxString& expression) override {
    ran.push_back(expression);
    return Start(expression);
  }
  std::optional<InputItem> EvaluateAtPrompt(const wxString& expression) override {
    ran.push_back(L"prompt " + expression);
    auto it = values.find(expression);
    return it == values.end() ? std::nullopt : it->second;
  }
  bool HasCommand(const wxString& name) override {
    return std::find(commands.begin(), commands.end(), name) != commands.end();
  }
  bool RunCommand(const wxString& name) override {
    ran.push_back(L"C:" + name);
    return Start(L"C:" + name);
  }
  LispContinuation ContinueForInput() override { return Run(); }

 private:
  bool Start(const wxString& key) {
    auto it = programs.find(key);
    m_steps = it == programs.end() ? std::vector<Step>{} : it->second;
    m_next = 0;
    m_failed = false;
    Run();
    return !m_failed;
  }
  LispContinuation Run() {
    while (m_next < m_steps.size()) {
      const Step step = m_steps[m_next++];
      switch (step.kind) {
        case Step::Print: m_s.PrintLine(step.text); break;
        case Step::Fail:
          m_s.PrintLine(L"; error: scripted");
          m_next = m_steps.size();
          m_failed = true;
          return LispContinuation::Failed;
        case Step::Feed: {
          FeedResult r = m_s.FeedCommand(step.answers);
          feeds.push_back(r);
          if (r == FeedResult::Taken) return LispContinuation::Fed;
          break;
        }
      }
    }
    return LispContinuation::Ended;
  }

  EditorSession& m_s;
  std::vector<Step> m_steps;
  size_t m_next = 0;
  bool m_failed = false;
};

InputItem T(const wchar_t* text) { return InputItem::MakeText(text); }

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_session = std::make_unique<EditorSession>(EditorSession::Options{});
    wxString why;
    m_doc = m_session->Docs().Open(wxString::FromUTF8((FixtureFolder() + "/frames.dxf").c_str()), false, &why);
    ASSERT_NE(m_doc, nullptr) << why;
    ASSERT_EQ(acedRegCmds->addCommand(L"QTESTS", L"QT_MARK", L"QT_MARKLOCAL", 0, Mark), Acad::eOk);
    ASSERT_EQ(acedRegCmds->addCommand(L"QTESTS", L"QT_TWOPOINTS", L"QT_TWOPOINTS", 0, TwoPoints), Acad::eOk);
    m_lisp = std::make_unique<ScriptedLisp>(*m_session);
    m_session->SetLispEvaluator(m_lisp.get());
    g_marks.clear();
    g_results.clear();
  }
  void TearDown() override {
    acedRegCmds->removeGroup(L"QTESTS");
    m_session->SetLispEvaluator(nullptr);
    m_session.reset();
  }
  wxString History() { return m_session->Log().History(); }
  std::vector<std::wstring> Marks() const { return g_marks; }

  std::unique_ptr<EditorSession> m_session;
  std::unique_ptr<ScriptedLisp> m_lisp;
  editor::EditorDocument* m_doc = nullptr;
};

TEST_F(CommandLineTest, CommandWordsTakeAnyPrefixes) {
  const struct {
    const wchar_t* typed;
    bool runs;
  } cases[] = {
      {L"QT_MARK", true},        {L"_QT_MARK", true},   {L"._QT_MARK", true},   {L"_.QT_MARK", true},
      {L"'QT_MARK", true},       {L"'_.qt_mark", true}, {L"QT_MARKLOCAL", true}, {L"_QT_MARKLOCAL", false},
      {L"QT_MAR", false},        {L"__QT_MARK", true},
  };
  for (const auto& c : cases) {
    g_marks.clear();
    m_session->Execute(wxString(c.typed) + L" x ");
    EXPECT_EQ(Marks() == std::vector<std::wstring>{L"x"}, c.runs) << c.typed << "\n" << History();
  }
  // The global name of a built-in command with every prefix.
  for (const wchar_t* typed : {L"_.ZOOM", L"._zoom", L"'_ZOOM", L"'.ZOOM"}) {
    m_doc->CurrentView().height = 1;
    m_session->Execute(wxString(typed) + L" E ");
    EXPECT_GT(m_doc->CurrentView().height, 100) << typed;
  }
}

TEST_F(CommandLineTest, LispCommandsComeAfterBuiltInAndModuleCommands) {
  m_lisp->commands = {L"ZOOM", L"QT_MARK", L"KXPLENAR"};
  m_lisp->programs[L"C:KXPLENAR"] = {ScriptedLisp::Print(L"in KXPlenar")};
  m_session->Execute(L"zoom E QT_MARK a kxplenar _KXPLENAR ._KXPLENAR ");
  EXPECT_EQ(m_lisp->ran, (std::vector<wxString>{L"C:KXPLENAR", L"C:KXPLENAR"}));
  EXPECT_EQ(Marks(), (std::vector<std::wstring>{L"a"}));
  // "." asks for a built-in command: a LISP one is not looked at.
  EXPECT_TRUE(History().Contains(L"Unknown command \"._KXPLENAR\".")) << History();
}

TEST_F(CommandLineTest, ExpressionsGoToTheEvaluatorAtTheCommandAndAtPrompts) {
  m_lisp->values[L"(strcat \"a\" \"b\")"] = T(L"ab");
  m_lisp->values[L"(setq x nil)"] = std::nullopt;
  // At the command prompt the evaluator prints; at a prompt the value is
  // the answer, and nil asks again.
  m_session->Execute(L"(princ 1) QT_MARK (strcat \"a\" \"b\") QT_MARK (setq x nil) then ");
  EXPECT_EQ(m_lisp->ran,
            (std::vector<wxString>{L"(princ 1)", L"prompt (strcat \"a\" \"b\")", L"prompt (setq x nil)"}));
  EXPECT_EQ(Marks(), (std::vector<std::wstring>{L"ab", L"then"}));
}

TEST_F(CommandLineTest, AWaitingCommandTakesItsAnswersFromLaterCommandCalls) {
  using S = ScriptedLisp;
  const struct {
    const char* name;
    std::vector<S::Step> steps;
    const wchar_t* after;  // text after the expression
    std::vector<int> results;
    std::vector<std::wstring> marks;
  } cases[] = {
      // Started by one call, answered by two later ones; LISP runs between.
      {"later calls",
       {S::Feed({T(L"_.QT_TWOPOINTS")}), S::Print(L"between"), S::Feed({T(L"1,2")}), S::Feed({T(L"3,4")})},
       L"",
       {RTNORM, RTNORM},
       {L"1,2", L"3,4"}},
      // One call ends the waiting command and starts the next.
      {"answers and a command",
       {S::Feed({T(L"QT_TWOPOINTS"), T(L"1,2")}), S::Feed({T(L"3,4"), T(L"QT_MARK"), T(L"m")})},
       L"",
       {RTNORM, RTNORM},
       {L"1,2", L"3,4", L"m"}},
      // The run ends with the command waiting: the rest of the input
      // answers it, then runs as commands.
      {"rest of the input",
       {S::Feed({T(L"QT_TWOPOINTS"), T(L"1,2")})},
       L"5,6 QT_MARK z ",
       {RTNORM, RTNORM},
       {L"1,2", L"5,6", L"z"}},
      // pause: this answer comes from the input around the LISP.
      {"pause",
       {S::Feed({T(L"QT_TWOPOINTS"), InputItem::MakePause(), T(L"3,4")})},
       L"7,8 QT_MARK y ",
       {RTNORM, RTNORM},
       {L"7,8", L"3,4", L"y"}},
      // An error ends the run and cancels the waiting command; the rest
      // of the input runs as commands.
      {"error",
       {S::Feed({T(L"QT_TWOPOINTS"), T(L"1,2")}), S::Fail(), S::Feed({T(L"3,4")})},
       L"QT_MARK w ",
       {RTNORM, RTCAN},
       {L"1,2", L"w"}},
      // A cancel answer cancels the waiting command.
      {"cancel",
       {S::Feed({T(L"QT_TWOPOINTS")}), S::Feed({InputItem::MakeCancel()}), S::Feed({T(L"QT_MARK"), T(L"v")})},
       L"",
       {RTCAN},
       {L"v"}},
  };
  for (const auto& c : cases) {
    g_marks.clear();
    g_results.clear();
    m_lisp->programs[L"(run)"] = c.steps;
    m_session->Execute(wxString(L"(run) ") + c.after);
    EXPECT_EQ(g_results, c.results) << c.name << "\n" << History();
    EXPECT_EQ(Marks(), c.marks) << c.name << "\n" << History();
    EXPECT_FALSE(m_session->CommandActive()) << c.name;
  }
  // LISP ran while the command waited: its line stands after the prompt.
  wxString h = History();
  EXPECT_LT(h.Find(L"First: "), h.Find(L"between")) << h;
}

void FailingCall() {
  g_results.push_back(acedCommandS(RTSTR, L"FAILS", RTNONE));
  g_results.push_back(acedCommandS(RTSTR, L"QT_MARK", RTSTR, L"ok", RTNONE));
  g_results.push_back(acedCommandS(RTSTR, L"NOSUCH", RTSTR, L"QT_MARK", RTSTR, L"no", RTNONE));
  g_results.push_back(acedCommandS(RTSTR, L"QT_TWOPOINTS", RTSTR, L"1,1", RTNONE));
}

TEST_F(CommandLineTest, SynchronousCallsAnswerRejectedAndCancelled) {
  ASSERT_EQ(acedRegCmds->addCommand(L"QTESTS", L"QT_FAILINGCALL", L"QT_FAILINGCALL", 0, FailingCall), Acad::eOk);
  m_lisp->commands = {L"FAILS"};
  m_lisp->programs[L"C:FAILS"] = {ScriptedLisp::Fail()};
  unsigned long failedBefore = m_session->FailedLines();
  m_session->Execute(L"QT_FAILINGCALL ");
  // A failed command, a done one, an unknown one (whose "answers" do not
  // run as commands), a cancelled one.
  // (QT_TWOPOINTS notes its two prompts' answers before the call's.)
  EXPECT_EQ(g_results, (std::vector<int>{RTREJ, RTNORM, RTREJ, RTNORM, RTCAN, RTCAN}));
  EXPECT_EQ(Marks(), (std::vector<std::wstring>{L"ok", L"1,1"}));
  // The module command itself decides what its caller sees.
  EXPECT_EQ(m_session->FailedLines(), failedBefore);
  m_session->Execute(L"FAILS NOSUCH QT_TWOPOINTS 1,1 QT_MARK x ");
  EXPECT_EQ(m_session->FailedLines(), failedBefore + 3);
}

TEST_F(CommandLineTest, TransparentCommandsRunInsideAPrompt) {
  m_doc->CurrentView().height = 1;
  m_session->Execute(L"QT_TWOPOINTS 1,2 'ZOOM E 3,4 ");
  EXPECT_EQ(g_results, (std::vector<int>{RTNORM, RTNORM}));
  EXPECT_EQ(Marks(), (std::vector<std::wstring>{L"1,2", L"3,4"}));
  EXPECT_GT(m_doc->CurrentView().height, 100);
  EXPECT_TRUE(History().Contains(L"Resuming QT_TWOPOINTS command.")) << History();
}

TEST_F(CommandLineTest, FileNamePromptsTakeQuotedNamesWithBlanks) {
  const std::string folder = qortest::MakeTempSubdir("quoted");
  m_session->Docs().New();
  m_session->Execute(wxString::FromUTF8(("QSAVE \"" + folder + "/a b c.dxf\" QT_MARK after ").c_str()));
  EXPECT_FALSE(qortest::ReadFile(folder + "/a b c.dxf").empty()) << History();
  EXPECT_EQ(Marks(), (std::vector<std::wstring>{L"after"}));
  // The same name as one argument of a synchronous call, quoted or not.
  m_session->Docs().New();
  resbuf* args = acutBuildList(RTSTR, L"QSAVE", RTSTR, wxString::FromUTF8(("\"" + folder + "/d e.dxf\"").c_str()).wc_str(),
                               RTNONE);
  EXPECT_EQ(m_session->CommandS(args), RTNORM);
  acutRelRb(args);
  EXPECT_FALSE(qortest::ReadFile(folder + "/d e.dxf").empty()) << History();
}

// ------------------------------------------------------------ scripts

// A window stand-in whose Esc is pressed at the n-th look.
class EscAt final : public editor::EditorUi {
 public:
  explicit EscAt(int n) : m_n(n) {}
  bool IsVisible() const override { return false; }
  void SetVisible(bool) override {}
  void TitleChanged(const wxString&) override {}
  void IconsChanged(const std::string&, const std::string&) override {}
  void ProgressChanged(const wxString&, int, int, int, bool) override {}
  void DocumentsChanged() override {}
  bool WaitForUserInput(const wxString&) override { return false; }
  bool TakeUserBreak() override { return ++m_looks == m_n; }
  void ShowDragEntity(AcDbEntity*) override {}

 private:
  int m_n;
  int m_looks = 0;
};

std::string Gbk(const wchar_t* text) {
  std::string bytes;
  afx::GbkEncode(text, bytes);
  return bytes;
}

TEST_F(CommandLineTest, ScriptsAreReadAsTypedInEitherEncoding) {
  const std::string dir = qortest::MakeTempSubdir("scripts");
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::wstring> marks;
    std::vector<int> results;
  } cases[] = {
      {"utf8", "; comment\nQT_MARK \xE5\x9B\xBE\xE5\x8F\xB7\nQT_TWOPOINTS 1,2\n\nQT_MARK end\n",
       {L"图号", L"1,2", L"end"}, {RTNORM, RTNONE}},
      {"bom", "\xEF\xBB\xBF;x\r\nQT_MARK \xE5\x9B\xBE\r\n", {L"图"}, {}},
      {"gbk", Gbk(L";注释\r\nQT_MARK 图号\r\nQT_MARK 二\r\n"), {L"图号", L"二"}, {}},
      // A failing line does not stop the script.
      {"failing", "NOSUCH\nQT_MARK ok\n", {L"ok"}, {}},
      // A nested SCRIPT replaces the one that runs.
      {"nested", "QT_MARK a1\nSCRIPT " + dir + "/inner\nQT_MARK a2\n", {L"a1", L"b1"}, {}},
  };
  qortest::WriteFile(dir + "/inner.scr", "QT_MARK b1\n");
  for (const auto& c : cases) {
    g_marks.clear();
    g_results.clear();
    qortest::WriteFile(dir + "/" + c.name + ".scr", c.bytes);
    // The script runs within the call, before the rest of its text.
    m_session->Execute(wxString::FromUTF8(("SCRIPT " + dir + "/" + c.name + " QT_MARK after ").c_str()));
    std::vector<std::wstring> marks = c.marks;
    marks.push_back(L"after");
    EXPECT_EQ(Marks(), marks) << c.name << "\n" << History();
    EXPECT_EQ(g_results, c.results) << c.name;
  }
}

TEST_F(CommandLineTest, EscStopsAScriptAndAMissingOneFails) {
  const std::string dir = qortest::MakeTempSubdir("scripts");
  qortest::WriteFile(dir + "/s.scr", "QT_MARK 1\nQT_MARK 2\nQT_MARK 3\n");
  EscAt esc(2);
  m_session->SetUi(&esc);
  m_session->Execute(wxString::FromUTF8(("SCRIPT \"" + dir + "/s.scr\" QT_MARK after ").c_str()));
  m_session->SetUi(nullptr);
  EXPECT_EQ(Marks(), (std::vector<std::wstring>{L"1", L"after"})) << History();
  // A LISP line of a script: a command it leaves waiting takes the next line.
  g_marks.clear();
  m_lisp->programs[L"(run)"] = {ScriptedLisp::Feed({T(L"QT_TWOPOINTS"), T(L"1,2")})};
  qortest::WriteFile(dir + "/lisp.scr", "(run)\n3,4\n");
  m_session->Execute(wxString::FromUTF8(("SCRIPT " + dir + "/lisp ").c_str()));
  EXPECT_EQ(Marks(), (std::vector<std::wstring>{L"1,2", L"3,4"})) << History();
  resbuf* args = acutBuildList(RTSTR, L"SCRIPT", RTSTR, wxString::FromUTF8((dir + "/missing").c_str()).wc_str(), RTNONE);
  EXPECT_EQ(m_session->CommandS(args), RTREJ);
  acutRelRb(args);
  EXPECT_TRUE(History().Contains(L"Script file not found: ")) << History();
}

// The console form: draweditor --headless --script FILE drawing …
TEST(ScriptProgram, RunsTheScriptOnEachDrawingAndAnswersFailures) {
  const std::string dir = qortest::MakeTempSubdir("scriptrun");
  const std::string fixture = qortest::ReadFile(FixtureFolder() + "/frames.dxf");
  const std::string a = qortest::WriteFile(dir + "/a b.dxf", fixture);
  const std::string b = qortest::WriteFile(dir + "/c.dxf", fixture);
  qortest::WriteFile(dir + "/good.scr", "; saves a changed scale\nSETVAR PDSIZE 3\nQSAVE\n");
  qortest::WriteFile(dir + "/bad.scr", "NOSUCH\nSETVAR PDSIZE 5\nQSAVE\n");
  const std::string program = QOR_DRAWEDITOR;
  // The script and the drawings, each a word of its own.
  const auto run = [&](const std::vector<std::string>& args, std::string* output) {
    std::string command = qortest::ShellQuoted(program) + " --headless --script";
    for (const std::string& arg : args) command += " " + qortest::ShellQuoted(arg);
    return qortest::RunCommand(command, output);
  };
  const struct {
    std::vector<std::string> args;
    int status;
    const char* scale;  // of "a b.dxf" afterwards
  } cases[] = {
      {{dir + "/good.scr", a, b}, 0, "3.0"},
      {{dir + "/bad", a}, 1, "5.0"},
      {{dir + "/missing.scr", a}, 1, "5.0"},
      {{dir + "/good.scr", dir + "/missing.dxf"}, 1, "5.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::string output;
    EXPECT_EQ(run(c.args, &output), c.status) << output;
    EXPECT_EQ(qortest::Ezdxf(a, "d.header[chr(36) + 'PDSIZE']"), c.scale);
  }
  EXPECT_EQ(qortest::Ezdxf(b, "d.header[chr(36) + 'PDSIZE']"), "3.0");

  // Names that are not UTF-8 (GBK names copied from Windows) name their
  // files, script and drawings alike, and are shown with those bytes as
  // \xNN.
  const std::string gbk = qortest::WriteFile(dir + "/\xB9\xA4.dxf", fixture);
  qortest::WriteFile(dir + "/\xD6\xD0.scr", "SETVAR PDSIZE 4\nQSAVE\n");
  std::string output;
  EXPECT_EQ(run({dir + "/\xD6\xD0", gbk, dir + "/\xCE\xC4.dxf"}, &output), 1) << output;
  EXPECT_EQ(qortest::Ezdxf(gbk, "d.header[chr(36) + 'PDSIZE']"), "4.0") << output;
  EXPECT_NE(output.find(dir + "/\\xCE\\xC4.dxf: No such file or directory\n"), std::string::npos) << output;
}

// Every failed step of a script is a failed run (status 1), whatever the
// command that failed; the reason is on the command line.
TEST(ScriptProgram, EachFailedStepFailsTheRun) {
  const std::string dir = qortest::MakeTempSubdir("scriptfail");
  const std::string drawing = qortest::WriteFile(dir + "/frames.dxf", qortest::ReadFile(FixtureFolder() + "/frames.dxf"));
  // -PLOT to a file of that name, the rest of the answers as a user gives them.
  const auto plotTo = [](const std::string& file) {
    return "-PLOT\nN\n\n\nDWG To PDF.pc3\nY\n" + file + "\nN\nY\n";
  };
  const struct {
    const char* what;
    std::string script;
    int status;
    std::vector<std::string> said;
  } cases[] = {
      {"a plot that works", plotTo(dir + "/out.pdf"), 0, {"Plot written to"}},
      {"a missing folder", plotTo(dir + "/missing/out.pdf"), 1, {"Nothing was plotted."}},
      {"a name holding /", plotTo(dir + "/a/b.pdf"), 1, {"Nothing was plotted."}},
      {"a folder that is a file", plotTo(drawing + "/out.pdf"), 1, {"Not a directory", "Nothing was plotted."}},
      {"a name too long", plotTo(dir + "/" + std::string(300, 'x') + ".pdf"), 1,
       {"File name too long", "Nothing was plotted."}},
      {"a page setup that is not there", "-PLOT\nN\n\nNOSUCH\n", 1, {"Page setup \"NOSUCH\" not found."}},
      {"a layout that is not there", "-PLOT\nN\nNOSUCH\n", 1, {"Layout \"NOSUCH\" not found."}},
      {"an unknown command", "NOSUCH\n", 1, {"Unknown command \"NOSUCH\"."}},
      {"an unknown variable", "SETVAR NOSUCHVAR\n", 1, {"Unknown variable name \"NOSUCHVAR\"."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = qortest::WriteFile(dir + "/step.scr", c.script);
    std::string output;
    EXPECT_EQ(qortest::RunCommand(qortest::ShellQuoted(QOR_DRAWEDITOR) + " --headless --script " +
                                      qortest::ShellQuoted(script) + " " + qortest::ShellQuoted(drawing),
                                  &output),
              c.status)
        << output;
    for (const std::string& line : c.said) EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  }
  EXPECT_EQ(qortest::RegularFileNames(dir).size(), 3u);  // the drawing, the script, out.pdf
}

// An endless LISP loop on a script line is cancelled when the line's time
// runs out; that line fails, and the host goes on with the next lines and
// drawings.
TEST(ScriptProgram, EndlessLispEndsWhenItsTimeRunsOut) {
  const std::string dir = qortest::MakeTempSubdir("endless");
  const std::string fixture = qortest::ReadFile(FixtureFolder() + "/frames.dxf");
  const std::string a = qortest::WriteFile(dir + "/a.dxf", fixture);
  const std::string b = qortest::WriteFile(dir + "/b.dxf", fixture);
  const std::string script = qortest::WriteFile(
      dir + "/loop.scr", "(while t)\n(while t (command \"ZOOM\" \"E\"))\n(princ \"after the loops\")\n");
  std::string output;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(qortest::RunCommand(qortest::ShellQuoted(QOR_DRAWEDITOR) + " --headless --script " +
                                    qortest::ShellQuoted(script) + " --lisp-timeout 0.5 " + qortest::ShellQuoted(a) +
                                    " " + qortest::ShellQuoted(b),
                                &output),
            1)
      << output;
  // Two loops on each of two drawings, each cancelled after half a second.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  size_t cancelled = 0;
  for (size_t at = output.find("; error: Function cancelled"); at != std::string::npos;
       at = output.find("; error: Function cancelled", at + 1))
    ++cancelled;
  EXPECT_EQ(cancelled, 4u) << output;
  // The line after the loops ran on each drawing.
  size_t after = 0;
  for (size_t at = output.find("Command: (princ"); at != std::string::npos; at = output.find("Command: (princ", at + 1))
    ++after;
  EXPECT_EQ(after, 2u) << output;
  // A time limit that is no number of seconds is refused.
  EXPECT_EQ(qortest::RunCommand(qortest::ShellQuoted(QOR_DRAWEDITOR) + " --headless --script " +
                                    qortest::ShellQuoted(script) + " --lisp-timeout soon " + qortest::ShellQuoted(a),
                                &output),
            2)
      << output;
}

// A host told to end (SIGTERM) while a LISP loop runs ends it and quits as
// when asked to, instead of running on for ever.
TEST(ScriptProgram, SigtermEndsAHostInAnEndlessLoop) {
  const std::string dir = qortest::MakeTempSubdir("sigterm");
  const std::string drawing = qortest::WriteFile(dir + "/a.dxf", qortest::ReadFile(FixtureFolder() + "/frames.dxf"));
  const std::string script = qortest::WriteFile(dir + "/loop.scr", "(princ \"looping\")(while t)\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    execl(QOR_DRAWEDITOR, QOR_DRAWEDITOR, "--headless", "--script", script.c_str(), drawing.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // What the host says, up to the loop's start; then the signal; then the rest.
  std::string said;
  char buffer[4096];
  bool signalled = false;
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
    if (!signalled && said.find("Command: (while t)") != std::string::npos) {
      signalled = true;
      kill(host, SIGTERM);
    }
  }
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(host, &status, 0), host);
  EXPECT_TRUE(signalled) << said;
  EXPECT_TRUE(WIFEXITED(status)) << said;
  EXPECT_NE(said.find("; error: Function cancelled"), std::string::npos) << said;
}

// A save past the file size limit (ulimit -f) is a failed step with its
// reason, the drawing's old file kept whole; the host is not killed by
// SIGXFSZ (status 153), and neither is a host whose parent ignored it.
TEST(ScriptProgram, ASavePastTheFileSizeLimitFailsCleanly) {
  const std::string dir = qortest::MakeTempSubdir("fsizelimit");
  const std::string fixture = qortest::ReadFile(FixtureFolder() + "/frames.dxf");
  ASSERT_GT(fixture.size(), 8192u);
  const std::string drawing = qortest::WriteFile(dir + "/drawing.dxf", fixture);
  const std::string script = qortest::WriteFile(dir + "/save.scr", "SETVAR PDSIZE 7\nQSAVE\n");
  std::string output;
  // 8 blocks of 512 bytes: the log and a few lines, not the drawing.
  const int status = qortest::RunCommand("ulimit -f 8; exec " + qortest::ShellQuoted(QOR_DRAWEDITOR) +
                                             " --headless --script " + qortest::ShellQuoted(script) + " " +
                                             qortest::ShellQuoted(drawing),
                                         &output);
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find(std::strerror(EFBIG)), std::string::npos) << output;
  EXPECT_EQ(qortest::ReadFile(drawing), fixture);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_TRUE(entry.path().filename() == "drawing.dxf" || entry.path().filename() == "save.scr") << entry.path();
}

}  // namespace
