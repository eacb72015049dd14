// The interpreter on a host of the test's own: tables of expressions and
// what they give (the printed value, or the error text the editor shows),
// then errors and *error*, the depth limit, Esc, commands left waiting,
// prompts, files and load.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "../fuzz/fuzzhost.h"
#include "afx/encoding.h"
#include "afx/filename.h"
#include "lisp/interp.h"
#include "testsupport/testenv.h"

namespace {

using lisp::CommandOutcome;
using lisp::EvalResult;
using lisp::Interpreter;
using lisp::PromptAnswer;
using lisp::PromptKind;
using lisp::Value;

// Widens byte by byte, which is right for ASCII text such as the temporary folders' paths. Names
// with other bytes go through afx::FileNameToText in the tests below.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Stands in for the editor without any real one: calls that carry text, prompts or commands are
// recorded in the public fields, and the answers come from fields a test fills beforehand. A test
// reads the records after Evaluate returns. ThrowingHost and WaitingHost replace just Command.
class TestHost : public lisp::Host {
 public:
  void Print(const std::wstring& text) override { printed += text; }
  // With breakAfter at 50 the fiftieth call answers true and leaves the counter at 0, so one break
  // is given and later evaluations run undisturbed. At 0 no break comes and nothing is counted.
  bool UserBreak() override { return breakAfter > 0 && --breakAfter == 0; }
  bool GetVar(const std::wstring& name, Value& value) override {
    // The search is case-sensitive and the names in vars are upper case, so (getvar "cmdecho")
    // finds its value because the name arrives here folded.
    auto it = vars.find(name);
    if (it == vars.end()) return false;
    value = it->second;
    return true;
  }
  bool SetVar(const std::wstring& name, const Value& value) override {
    // The type is tested first, so that Int() is asked of an integer alone. A value such as 5 is
    // refused, which gives the test of setvar its error message.
    if (name == L"CMDECHO" && (value.type() != lisp::Type::Int || value.Int() < 0 || value.Int() > 1)) return false;
    // An unknown name is refused before the assignment, because vars[name] would otherwise create
    // the variable.
    if (!vars.count(name)) return false;
    vars[name] = value;
    return true;
  }
  std::vector<std::wstring> SearchFolders() override { return folders; }
  void InitGet(int flags, const std::wstring& keywords) override {
    initFlags = flags;
    initKeywords = keywords;
  }
  PromptAnswer Prompt(PromptKind kind, const std::wstring& prompt, const Value&) override {
    prompts.push_back(prompt);
    (void)kind;
    // A test that queues too few answers gets a cancelled prompt, not a hang. The LispEditor test
    // counts on this for its getpoint, which comes when the queue is already empty.
    if (answers.empty()) return PromptAnswer{PromptAnswer::Cancel, Value()};
    PromptAnswer a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  // Writes one line for a call, each argument in brackets, with "S:" in front for command-s. A
  // call without arguments is recorded as an empty line, so it can still be counted. The answer is
  // Done, so no command is left waiting with this host.
  CommandOutcome Command(const std::vector<Value>& args, bool synchronous, int level) override {
    std::wstring line = synchronous ? L"S:" : L"";
    // The arguments are printed as princ does, without quotes, so an empty string shows as [] and
    // the point (1 2.5 0) as [(1 2.5 0)].
    for (const Value& v : args) line += L"[" + Interpreter::ToText(v, false) + L"]";
    commands.push_back(line);
    (void)level;
    return CommandOutcome::Done;
  }

  std::wstring printed;
  int breakAfter = 0;
  // The values a new host starts with. LUPREC is 4, which agrees with the four decimals the table
  // expects from (rtos 2.5).
  std::map<std::wstring, Value> vars{{L"CMDECHO", Value::Int(1)}, {L"LUPREC", Value::Int(4)}};
  std::vector<std::wstring> folders;
  int initFlags = 0;
  std::wstring initKeywords;
  std::vector<PromptAnswer> answers;
  std::vector<std::wstring> prompts;
  std::vector<std::wstring> commands;
};

// The value as prin1 prints it, or "; error: " and the message.
std::wstring Outcome(const EvalResult& r) {
  // The message has no line breaks around it here. What the error handler prints is a separate
  // text, collected in TestHost::printed.
  return r.ok ? Interpreter::ToText(r.value, true) : L"; error: " + r.error;
}

// The expected text is the whole of what Outcome gives, so strings carry their quotes and escapes,
// and errors carry the "; error: " prefix.
struct Case {
  const wchar_t* expr;
  const wchar_t* expected;
};

// Each row gets a host and an interpreter of its own, so a setq or defun in one row can't change
// the result of another. A failed row doesn't stop the rest, and its expression is shown with the
// failure.
void RunTable(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    TestHost host;
    Interpreter in(host);
    EXPECT_EQ(Outcome(in.Evaluate(c.expr)), c.expected) << c.expr;
  }
}

// The text is read, evaluated and printed again, so a row fails if the reader or the printer
// changes. Lists and symbols are quoted because they would otherwise be run as calls or looked up.
// With several expressions the value of the last one counts, and empty text gives nil.
TEST(LispReader, ReadsNumbersStringsSymbolsListsAndComments) {
  // In the strlen row \n, \t, \e and \101 are read as one character apiece, so the length is 4,
  // and \101 is octal for 65. The broken pairs fail at different points: "(1 . )" closes while a
  // tail is still awaited, "(1 . 2 3)" brings a second tail, and "( . 2)" has no element before
  // its dot.
  RunTable({
      {L"12", L"12"},
      {L"-7", L"-7"},
      {L"+5", L"5"},
      {L"2147483647", L"2147483647"},
      // Past 32 bits an integer reads as a real.
      {L"2147483648", L"2.14748e+009"},
      {L"1.5", L"1.5"},
      {L".5", L"0.5"},
      {L"3.", L"3.0"},
      {L"1e3", L"1000.0"},
      {L"-2.5E-3", L"-0.0025"},
      {L"1e400", L"1.#INF"},
      {L"\"a\\\"b\\\\c\"", L"\"a\\\"b\\\\c\""},
      {L"(strlen \"\\n\\t\\e\\101\")", L"4"},
      {L"(ascii \"\\101\")", L"65"},
      {L"(quote abc)", L"ABC"},
      {L"'MiXeD", L"MIXED"},
      {L"'nil", L"nil"},
      {L"'(1 . 2)", L"(1 . 2)"},
      {L"'(1 2 . 3)", L"(1 2 . 3)"},
      {L"'(a (b (c)) \"s\" 1.0)", L"(A (B (C)) \"s\" 1.0)"},
      {L"''x", L"(QUOTE X)"},
      {L"'(a 'b)", L"(A (QUOTE B))"},
      {L"; a comment\n 5 ; another", L"5"},
      {L";| a block\n comment |; 6", L"6"},
      {L"'中文", L"中文"},
      {L"\"中文\"", L"\"中文\""},
      {L"1 2 3", L"3"},
      {L"", L"nil"},
      {L"(+ 1", L"; error: malformed list on input"},
      {L"(+ 1 2))", L"; error: extra right paren on input"},
      {L"\"abc", L"; error: malformed string on input"},
      {L"'(1 . )", L"; error: malformed list on input"},
      {L"'(1 . 2 3)", L"; error: malformed list on input"},
      {L"'( . 2)", L"; error: malformed list on input"},
      {L"'", L"; error: malformed list on input"},
  });
}

// Integers stay integers until a real takes part: (/ 7 2) gives 3 but (/ 7 2.0) gives 3.5, and
// (max 3 1 2.0) gives 3.0 although the largest argument was an integer. Division and fix cut
// toward zero, so -7/2 is -3, and rem keeps the sign of the dividend.
TEST(LispNumbers, IntegersRealsAndTheirPrinting) {
  // Integer sums wrap at 32 bits: 2147483647 + 1 gives -2147483648, and so does -2147483648
  // divided by -1. (boole 6 12 10) is exclusive or, binary 1100 with 1010 giving 0110, which is 6.
  // (/= 1 2 1) is true because neighbours are compared, not all pairs. The messages are matched to
  // the letter, with a colon after numberp and fixnump but none after stringp or consp.
  RunTable({
      {L"(/ 7 2)", L"3"},
      {L"(/ -7 2)", L"-3"},
      {L"(/ 7 2.0)", L"3.5"},
      {L"(/ 1 3.0)", L"0.333333"},
      {L"(+ 1 2 3.0)", L"6.0"},
      {L"(- 5)", L"-5"},
      {L"(-)", L"0"},
      {L"(*)", L"1"},
      {L"(* 2 3 4)", L"24"},
      {L"(+ 2147483647 1)", L"-2147483648"},
      {L"(/ -2147483648 -1)", L"-2147483648"},
      {L"(rem 7 3)", L"1"},
      {L"(rem -7 3)", L"-1"},
      {L"(rem 7.5 2)", L"1.5"},
      {L"(1+ 5)", L"6"},
      {L"(1- 5.5)", L"4.5"},
      {L"(abs -3)", L"3"},
      {L"(min 3 1 2)", L"1"},
      {L"(max 3 1 2.0)", L"3.0"},
      {L"(fix 3.9)", L"3"},
      {L"(fix -3.9)", L"-3"},
      {L"(float 2)", L"2.0"},
      {L"(sqrt 16)", L"4.0"},
      {L"(expt 2 10)", L"1024"},
      {L"(expt 2.0 0.5)", L"1.41421"},
      {L"(expt 2 -1)", L"0"},
      {L"(gcd 12 18)", L"6"},
      {L"(logand 12 10)", L"8"},
      {L"(logior 12 10)", L"14"},
      {L"(lsh 1 4)", L"16"},
      {L"(lsh 16 -4)", L"1"},
      {L"(~ 0)", L"-1"},
      {L"(boole 6 12 10)", L"6"},
      {L"(* 1000.0 1000)", L"1.0e+006"},
      {L"1234567.0", L"1.23457e+006"},
      {L"0.0001", L"0.0001"},
      {L"0.00001", L"1.0e-005"},
      {L"123456.0", L"123456.0"},
      {L"pi", L"3.14159"},
      {L"(atan 1 1)", L"0.785398"},
      {L"(= 1 1.0)", L"T"},
      {L"(= 1 1 2)", L"nil"},
      {L"(/= 1 2 1)", L"T"},
      {L"(< 1 2 3)", L"T"},
      {L"(< 1 3 2)", L"nil"},
      {L"(>= 3 3 2)", L"T"},
      {L"(< \"abc\" \"abd\")", L"T"},
      {L"(= \"a\" \"a\")", L"T"},
      {L"(minusp -1)", L"T"},
      {L"(zerop 0.0)", L"T"},
      {L"(numberp 'a)", L"nil"},
      {L"(/ 1 0)", L"; error: divide by zero"},
      {L"(/ 1.0 0)", L"; error: divide by zero"},
      {L"(rem 1 0)", L"; error: divide by zero"},
      {L"(+ 1 \"2\")", L"; error: bad argument type: numberp: \"2\""},
      {L"(+ 1 nil)", L"; error: bad argument type: numberp: nil"},
      {L"(sqrt -1)", L"; error: function undefined for argument: -1"},
      {L"(log 0)", L"; error: function undefined for argument: 0"},
      {L"(logand 1.5)", L"; error: bad argument type: fixnump: 1.5"},
      {L"(< 1 \"a\")", L"; error: bad argument type: numberp: \"a\""},
      {L"(distance '(0 0) '(3 4))", L"5.0"},
      {L"(polar '(1 1 0) 0 2)", L"(3.0 1.0 0.0)"},
      {L"(angle '(0 0) '(0 1))", L"1.5708"},
      {L"(inters '(0 0) '(2 2) '(0 2) '(2 0))", L"(1.0 1.0)"},
      {L"(inters '(0 0) '(1 1) '(0 2) '(2 4))", L"nil"},
  });
}

// Lengths and positions count characters, not bytes, so "中文abc" has length 5. substr counts from
// 1, whereas vl-string-search and vl-string-position count from 0: "cd" in "abcdcd" is found at 2,
// and at 4 when the search starts at 3.
TEST(LispStrings, JoinCutCaseConvertAndSearch) {
  // The second argument of rtos picks the notation and the third the precision. 17.5 is one foot
  // and 5.5 inches, hence 1'-5.50". In the fractional notations precision 4 allows sixteenths, so
  // 17.5625 ends in 9/16. atof takes the number at the front and ignores what follows, where
  // distof answers nil for "2.5x".
  RunTable({
      {L"(strcat \"ab\" \"中\" \"c\")", L"\"ab中c\""},
      {L"(strcat)", L"\"\""},
      {L"(strlen \"中文abc\")", L"5"},
      {L"(strlen \"ab\" \"cd\")", L"4"},
      {L"(substr \"abcdef\" 2 3)", L"\"bcd\""},
      {L"(substr \"abcdef\" 4)", L"\"def\""},
      {L"(substr \"abc\" 9)", L"\"\""},
      {L"(substr \"abc\" 0)", L"; error: bad argument value: positive 0"},
      {L"(strcase \"aBc\")", L"\"ABC\""},
      {L"(strcase \"aBc\" t)", L"\"abc\""},
      {L"(strcase \"café图\")", L"\"CAFÉ图\""},  // any script, in any process locale
      {L"(strcase \"ДОМ\" t)", L"\"дом\""},
      {L"(rtos 3.14159 2 2)", L"\"3.14\""},
      {L"(rtos 2.5)", L"\"2.5000\""},
      {L"(rtos -0.5 2 3)", L"\"-0.500\""},
      {L"(rtos 1234.5678 1 4)", L"\"1.2346E+03\""},
      {L"(rtos 17.5 3 2)", L"\"1'-5.50\\\"\""},
      {L"(rtos 17.5625 4 4)", L"\"1'-5 9/16\\\"\""},
      {L"(rtos 3.75 5 2)", L"\"3 3/4\""},
      {L"(atof \"3.5abc\")", L"3.5"},
      {L"(atof \"x\")", L"0.0"},
      {L"(atoi \" 42x\")", L"42"},
      {L"(atoi \"3.9\")", L"3"},
      {L"(itoa -12)", L"\"-12\""},
      {L"(distof \" 2.5 \")", L"2.5"},
      {L"(distof \"2.5x\")", L"nil"},
      {L"(ascii \"A\")", L"65"},
      {L"(chr 20013)", L"\"中\""},
      {L"(angtos pi 0 2)", L"\"180.00\""},
      {L"(vl-string-subst \"X\" \"b\" \"abcb\")", L"\"aXcb\""},
      {L"(vl-string-search \"cd\" \"abcdcd\")", L"2"},
      {L"(vl-string-search \"cd\" \"abcdcd\" 3)", L"4"},
      {L"(vl-string-search \"z\" \"abc\")", L"nil"},
      {L"(vl-string-trim \" \" \"  a b  \")", L"\"a b\""},
      {L"(vl-string-left-trim \"0\" \"007\")", L"\"7\""},
      {L"(vl-string-right-trim \".\" \"a..\")", L"\"a\""},
      {L"(vl-string-translate \"ab\" \"xy\" \"abc\")", L"\"xyc\""},
      {L"(vl-string->list \"AB\")", L"(65 66)"},
      {L"(vl-list->string '(72 105))", L"\"Hi\""},
      {L"(vl-string-position 98 \"abcb\")", L"1"},
      {L"(vl-string-position 98 \"abcb\" 0 t)", L"3"},
      {L"(vl-prin1-to-string \"a\")", L"\"\\\"a\\\"\""},
      {L"(vl-princ-to-string '(1 \"a\"))", L"\"(1 a)\""},
      {L"(vl-filename-base \"/a/b/c.lsp\")", L"\"c\""},
      {L"(vl-filename-directory \"c:\\\\a\\\\b.lsp\")", L"\"c:\\\\a\""},
      {L"(vl-filename-extension \"a/b.Lsp\")", L"\".Lsp\""},
      {L"(vl-filename-extension \"a/b\")", L"nil"},
      {L"(read \"(a . 1)\")", L"(A . 1)"},
      {L"(read \"\")", L"nil"},
      {L"(strcat \"a\" 1)", L"; error: bad argument type: stringp 1"},
  });
}

// Covers # for a digit, @ for a letter, a point for neither of these, ? for one character, sets
// with [~ as their opposite, a leading ~ that turns the whole pattern round, commas between
// alternatives and ` before a character meant literally.
TEST(LispStrings, WildcardsMatchAsTheEditorDoes) {
  // The last row is about time as much as the answer. Each star can match the run of a's in many
  // ways and the final c is nowhere in the text, so a matcher that tried all combinations would
  // hardly come to an end.
  RunTable({
      {L"(wcmatch \"ABC\" \"A*\")", L"T"},
      {L"(wcmatch \"abc\" \"A*\")", L"nil"},
      {L"(wcmatch \"A1\" \"A#\")", L"T"},
      {L"(wcmatch \"AB\" \"A#\")", L"nil"},
      {L"(wcmatch \"AB\" \"@@\")", L"T"},
      {L"(wcmatch \"A-\" \"A.\")", L"T"},
      {L"(wcmatch \"A1\" \"A.\")", L"nil"},
      {L"(wcmatch \"ABC\" \"?B?\")", L"T"},
      {L"(wcmatch \"B\" \"[ABC]\")", L"T"},
      {L"(wcmatch \"D\" \"[~ABC]\")", L"T"},
      {L"(wcmatch \"M\" \"[A-Z]\")", L"T"},
      {L"(wcmatch \"X\" \"A*,X\")", L"T"},
      {L"(wcmatch \"ABC\" \"~A*\")", L"nil"},
      {L"(wcmatch \"A*\" \"A`*\")", L"T"},
      {L"(wcmatch \"图框1\" \"图框#\")", L"T"},
      {L"(wcmatch \"\" \"*\")", L"T"},
      {L"(wcmatch \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\" \"*a*a*a*a*a*a*a*a*a*a*c\")", L"nil"},
  });
}

// Results are compared as printed text, so the rows can tell a proper list from a dotted one:
// (vl-list* 1 2 '(3)) ends in a list and gives (1 2 3), while (vl-list* 1 2) gives (1 . 2). length
// refuses a dotted list with an error, but vl-list-length answers nil.
TEST(LispLists, BuildTakeApartSearchAndSort) {
  // vl-sort keeps duplicates. vl-sort-i gives positions from 0: in (3 1 2) the 1 is at 1, the 2 at
  // 2 and the 3 at 0, hence (1 2 0). The sort whose test always answers t has no consistent order,
  // yet it must end and keep all nine elements. mapcar stops with the shorter list, so just 1+10
  // and 2+20 are formed.
  RunTable({
      {L"(car '(1 2))", L"1"},
      {L"(cdr '(1 2))", L"(2)"},
      {L"(car nil)", L"nil"},
      {L"(cadr '(1 2 3))", L"2"},
      {L"(caddr '(1 2 3))", L"3"},
      {L"(cdddr '(1 2 3 4))", L"(4)"},
      {L"(caar '((1) 2))", L"1"},
      {L"(cadar '((1 2) 3))", L"2"},
      {L"(car 5)", L"; error: bad argument type: consp 5"},
      {L"(cons 1 2)", L"(1 . 2)"},
      {L"(cons 1 '(2))", L"(1 2)"},
      {L"(list 1 \"a\" 'b)", L"(1 \"a\" B)"},
      {L"(append '(1) '(2 3) nil '(4))", L"(1 2 3 4)"},
      {L"(append '(1) 2)", L"; error: bad argument type: listp 2"},
      {L"(reverse '(1 2 3))", L"(3 2 1)"},
      {L"(length '(1 2 3))", L"3"},
      {L"(length '(1 . 2))", L"; error: bad list: (1 . 2)"},
      {L"(nth 1 '(a b c))", L"B"},
      {L"(nth 5 '(a b c))", L"nil"},
      {L"(last '(1 2 3))", L"3"},
      {L"(member 2 '(1 2 3))", L"(2 3)"},
      {L"(member \"b\" '(\"a\" \"b\"))", L"(\"b\")"},
      {L"(assoc 8 '((0 . \"LINE\") (8 . \"0\")))", L"(8 . \"0\")"},
      {L"(assoc \"b\" '((\"a\" 1) (\"b\" 2)))", L"(\"b\" 2)"},
      {L"(subst '(8 . \"1\") '(8 . \"0\") '((0 . \"LINE\") (8 . \"0\")))", L"((0 . \"LINE\") (8 . \"1\"))"},
      {L"(vl-position 'c '(a b c))", L"2"},
      {L"(vl-remove 2 '(1 2 3 2))", L"(1 3)"},
      {L"(vl-list* 1 2 '(3))", L"(1 2 3)"},
      {L"(vl-list* 1 2)", L"(1 . 2)"},
      {L"(vl-list-length '(1 . 2))", L"nil"},
      {L"(vl-sort '(3 1 2 3) '<)", L"(1 2 3 3)"},
      {L"(vl-sort '(\"b\" \"a\" \"c\") '>)", L"(\"c\" \"b\" \"a\")"},
      {L"(vl-sort '((2 . a) (1 . b)) (function (lambda (x y) (< (car x) (car y)))))", L"((1 . B) (2 . A))"},
      {L"(vl-sort-i '(3 1 2) '<)", L"(1 2 0)"},
      {L"(vl-sort '(1 2 3 4 5 6 7 8 9) (lambda (a b) t))", L"(9 8 7 6 5 4 3 2 1)"},
      {L"(mapcar '1+ '(1 2 3))", L"(2 3 4)"},
      {L"(mapcar '+ '(1 2 3) '(10 20))", L"(11 22)"},
      {L"(mapcar (function (lambda (x) (* x x))) '(1 2 3))", L"(1 4 9)"},
      {L"(mapcar '(lambda (x) (* x 2)) '(1 2))", L"(2 4)"},
      {L"(apply '+ '(1 2 3))", L"6"},
      {L"(apply (quote max) (list 1 5 2))", L"5"},
      {L"(vl-remove-if 'minusp '(1 -2 3))", L"(1 3)"},
      {L"(vl-remove-if-not 'minusp '(1 -2 3))", L"(-2)"},
      {L"(vl-member-if 'minusp '(1 -2 3))", L"(-2 3)"},
      {L"(vl-some '= '(1 2) '(3 2))", L"T"},
      {L"(vl-every 'numberp '(1 2 a))", L"nil"},
      {L"(vl-every 'numberp nil)", L"T"},
      {L"(acad_strlsort '(\"b\" \"a\"))", L"(\"a\" \"b\")"},
      {L"(equal '(1 (2 \"a\")) '(1 (2 \"a\")))", L"T"},
      {L"(equal 1.0 1.05 0.1)", L"T"},
      {L"(equal 1 1.0)", L"T"},
      {L"(eq '(1) '(1))", L"nil"},
      {L"(eq 'a 'A)", L"T"},
      {L"(type '(1))", L"LIST"},
      {L"(type 1)", L"INT"},
      {L"(type \"s\")", L"STR"},
      {L"(type 'car)", L"SYM"},
      {L"(type car)", L"SUBR"},
      {L"(type nil)", L"nil"},
      {L"(atom '(1))", L"nil"},
      {L"(listp nil)", L"T"},
      {L"(vl-consp nil)", L"nil"},
  });
}

// Variables have dynamic scope: in the (f 9) row g has no x of its own and sees the 9 bound by its
// caller, not the global 1. foreach likewise gives its variable the old value back, so x is OUTER
// after the loop.
TEST(LispControl, FunctionsLoopsAndConditions) {
  // In the while row setq assigns its pairs in order, so s takes i before i grows, and the sum is
  // 0+1+2+3+4 = 10. The row for c:hello expects empty text, because "hi" goes to the host and the
  // value is the symbol of (princ), which prints as nothing. and and or answer T, not the last
  // value. Caught errors become a value whose message lacks the "; error: " prefix.
  RunTable({
      {L"(defun f (x) (* x 2)) (f 21)", L"42"},
      {L"(defun f (x / y) (setq y (* x 3)) y) (f 2)", L"6"},
      // Locals and arguments are bound while the function runs, then the
      // outer values come back.
      {L"(setq y 1) (defun f (x / y) (setq y 5)) (f 0) y", L"1"},
      {L"(setq x 1) (defun g () x) (defun f (x) (g)) (f 9)", L"9"},
      {L"(defun f ()) (f)", L"nil"},
      {L"(defun f (a b) a) (f 1)", L"; error: too few arguments"},
      {L"(defun f (a) a) (f 1 2)", L"; error: too many arguments"},
      {L"(defun fact (n) (if (< n 2) 1 (* n (fact (1- n))))) (fact 10)", L"3628800"},
      {L"(defun c:hello () (princ \"hi\") (princ)) (c:hello)", L""},
      {L"(defun foo (x) x)", L"FOO"},
      {L"((lambda (x y) (+ x y)) 1 2)", L"3"},
      {L"(setq a 1 b (+ a 1))", L"2"},
      {L"(setq a)", L"; error: too few arguments"},
      {L"(setq 1 2)", L"; error: bad argument type: symbolp 1"},
      {L"(set 'q 5) q", L"5"},
      {L"(if t 1 2)", L"1"},
      {L"(if nil 1)", L"nil"},
      {L"(if)", L"; error: too few arguments"},
      {L"(if t 1 2 3)", L"; error: too many arguments"},
      {L"(cond ((= 1 2) 'a) ((= 1 1) 'b 'c) (t 'd))", L"C"},
      {L"(cond ((+ 1 2)))", L"3"},
      {L"(cond (nil 1))", L"nil"},
      {L"(setq i 0 s 0) (while (< i 5) (setq s (+ s i) i (1+ i))) s", L"10"},
      {L"(while nil 1)", L"nil"},
      {L"(setq n 0) (repeat 4 (setq n (+ n 2)))", L"8"},
      {L"(repeat 0 1)", L"nil"},
      {L"(repeat 1.5 1)", L"; error: bad argument type: fixnump: 1.5"},
      {L"(setq s 0) (foreach x '(1 2 3) (setq s (+ s x)))", L"6"},
      {L"(setq x 'outer) (foreach x '(1 2) x) x", L"OUTER"},
      {L"(foreach x 5 x)", L"; error: bad argument type: listp 5"},
      {L"(progn 1 2 3)", L"3"},
      {L"(progn)", L"nil"},
      {L"(and 1 2)", L"T"},
      {L"(and 1 nil 2)", L"nil"},
      {L"(and)", L"T"},
      {L"(or nil 2)", L"T"},
      {L"(or)", L"nil"},
      {L"(eval '(+ 1 2))", L"3"},
      {L"(eval 'pi)", L"3.14159"},
      {L"(boundp 'zzz)", L"nil"},
      {L"(setq zzz 1) (boundp 'zzz)", L"T"},
      {L"(vl-symbol-name 'abc)", L"\"ABC\""},
      {L"(foo)", L"; error: no function definition: FOO"},
      {L"(1 2)", L"; error: bad function: 1"},
      {L"(\"f\")", L"; error: bad function: \"f\""},
      {L"((car '(1)))", L"; error: bad function: 1"},
      {L"(exit)", L"; error: quit / exit abort"},
      {L"(setq l (vl-catch-all-apply '/ '(1 0))) (vl-catch-all-error-p l)", L"T"},
      {L"(vl-catch-all-error-message (vl-catch-all-apply '/ '(1 0)))", L"\"divide by zero\""},
      {L"(vl-catch-all-apply '+ '(1 2))", L"3"},
      {L"(vl-catch-all-error-message (vl-catch-all-apply 'nofunc nil))", L"\"no function definition: NOFUNC\""},
      {L"(vl-catch-all-error-message (vl-catch-all-apply '(lambda () (car 1)) nil))",
       L"\"bad argument type: consp 1\""},
      {L"(type (vl-catch-all-apply 'exit nil))", L"VL-CATCH-ALL-APPLY-ERROR"},
  });
}

// ---- errors, *error*, limits --------------------------------------------------------------------------

TEST(LispErrors, TheDefaultHandlerPrintsTheEditorsLine) {
  TestHost host;
  Interpreter in(host);
  // Three expressions in one text: the second fails, so the third must not run. If it did, the
  // check of a below would find 2.
  EvalResult r = in.Evaluate(L"(setq a 1) (undefined-fn) (setq a 2)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, L"no function definition: UNDEFINED-FN");
  // The handler's line has a line break on both sides and the "; error: " prefix, whereas r.error
  // holds the bare message.
  EXPECT_EQ(host.printed, L"\n; error: no function definition: UNDEFINED-FN\n");
  // Only what ran before the error changed.
  EXPECT_EQ(Outcome(in.Evaluate(L"a")), L"1");
  // The namespace goes on.
  EXPECT_EQ(Outcome(in.Evaluate(L"(+ a 1)")), L"2");
}

TEST(LispErrors, ErrorHandlerRunsWithTheLocalsOfTheFunctionsThatFailed) {
  TestHost host;
  Interpreter in(host);
  // *error* is a local of c:run, so the inner defun sets that local. The handler must run before
  // the bindings are undone, or it would find neither itself nor old as LOCAL. seen isn't among
  // the locals, so it is still there after the function has ended and tells what the handler saw.
  EvalResult r = in.Evaluate(
      L"(setq old 'global)"
      L"(defun c:run (/ *error* old)"
      L"  (setq old 'local)"
      L"  (defun *error* (msg) (setq seen (list msg old)) (princ \"cleaned\"))"
      L"  (/ 1 0))"
      L"(c:run)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Outcome(in.Evaluate(L"seen")), L"(\"divide by zero\" LOCAL)");
  EXPECT_EQ(host.printed, L"cleaned");  // the user's handler replaces the default line
  EXPECT_EQ(Outcome(in.Evaluate(L"old")), L"GLOBAL");
  // The local handler went away with the call, and as none was defined globally the name is nil
  // again.
  EXPECT_EQ(Outcome(in.Evaluate(L"*error*")), L"nil");
}

TEST(LispErrors, AnErrorInsideTheHandlerIsReportedAsSuch) {
  TestHost host;
  Interpreter in(host);
  // This handler is global and stays for the next evaluation. It fails by itself with (car 1),
  // whatever message it gets.
  in.Evaluate(L"(defun *error* (m) (car 1))");
  EvalResult r = in.Evaluate(L"(/ 1 0)");
  EXPECT_FALSE(r.ok);
  // The two messages stand together with nothing between them, and the original "divide by zero"
  // isn't printed.
  EXPECT_EQ(host.printed,
            L"\n; error: An error has occurred inside the *error* functionbad argument type: consp 1\n");
}

TEST(LispErrors, RunawayRecursionAndNestingEndWithTheStackLimit) {
  TestHost host;
  Interpreter in(host);
  // The handler must still be able to run after the limit was hit, which the value of caught
  // proves.
  in.Evaluate(L"(defun *error* (m) (setq caught m))");
  EvalResult r = in.Evaluate(L"(defun f (n) (+ 1 (f (1+ n)))) (f 0)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, L"internal stack limit reached (simulated)");
  EXPECT_EQ(Outcome(in.Evaluate(L"caught")), L"\"internal stack limit reached (simulated)\"");
  // Deep data nesting reads, prints and goes away without recursion.
  std::wstring deep(200000, L'(');
  deep += std::wstring(200000, L')');
  // The innermost pair of parentheses is nil, and each pair around it makes a list of one element,
  // so the length of the outermost list is 1.
  EXPECT_EQ(Outcome(in.Evaluate(L"(setq d (read \"" + deep + L"\")) (length d)")), L"1");
  EXPECT_EQ(Outcome(in.Evaluate(L"(setq l nil) (repeat 300000 (setq l (list l))) (equal l l)")), L"T");
  // 300000 opening parentheses, the three letters of nil and 300000 closing ones make 600003
  // characters.
  EXPECT_EQ(Interpreter::ToText(in.GetGlobal(L"L"), true).size(), 600003u);
  // Deeply nested code hits the limit, not the machine's stack.
  std::wstring code;
  // The same kind of nesting, but as calls: the reader takes it, and the evaluation is what runs
  // into the limit.
  for (int i = 0; i < 100000; ++i) code += L"(+ 1 ";
  code += L"0" + std::wstring(100000, L')');
  EXPECT_EQ(Outcome(in.Evaluate(code)), L"; error: internal stack limit reached (simulated)");
  // Recursion that stays within the limit works.
  EXPECT_EQ(Outcome(in.Evaluate(L"(defun down (n) (if (= n 0) 0 (+ 1 (down (1- n))))) (down 5000)")), L"5000");
}

TEST(LispErrors, EscEndsALoopAndCannotBeCaught) {
  TestHost host;
  Interpreter in(host);
  // The fiftieth time the interpreter asks for a break it gets one. Without it the loop below
  // would have no end.
  host.breakAfter = 50;
  // vl-catch-all-apply turns ordinary errors into values, as the LispControl table shows. The
  // break has to pass through it and end the whole evaluation.
  EvalResult r = in.Evaluate(L"(setq n 0) (vl-catch-all-apply '(lambda () (while t (setq n (1+ n)))) nil)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, L"Function cancelled");
  EXPECT_EQ(host.printed, L"\n; error: Function cancelled\n");
  // More than 100 rounds in 50 questions means that the host is asked less often than once per
  // round. The counter is at 0 by now, so this evaluation isn't broken off.
  EXPECT_EQ(Outcome(in.Evaluate(L"(> n 100)")), L"T");
}

// The checks that functions make on their arguments. An error shows the offending value as prin1
// would, and symbols appear folded, so 'a is reported as A. nil isn't accepted as an entity name,
// and an integer is neither a selection set nor a stream.
TEST(LispErrors, ArgumentCountsAndTypesOfBuiltins) {
  RunTable({
      {L"(car)", L"; error: too few arguments"},
      {L"(car '(1) '(2))", L"; error: too many arguments"},
      {L"(strlen 5)", L"; error: bad argument type: stringp 5"},
      {L"(nth 'a '(1))", L"; error: bad argument type: fixnump: A"},
      {L"(boundp 1)", L"; error: bad argument type: symbolp 1"},
      {L"(mapcar 'car 5)", L"; error: bad argument type: listp 5"},
      {L"(apply 'nofn nil)", L"; error: no function definition: NOFN"},
      {L"(defun f (1) 1)", L"; error: bad argument type: symbolp 1"},
      {L"(entget nil)", L"; error: bad argument type: lentityp nil"},
      {L"(sslength 1)", L"; error: bad argument type: lselsetp 1"},
      {L"(close 1)", L"; error: bad argument type: streamp 1"},
  });
}

// A host whose command line fails with an exception of its own.
class ThrowingHost : public TestHost {
 public:
  // A std::runtime_error is no LISP error, so it must neither reach *error* as a message nor be
  // turned into a failed EvalResult.
  CommandOutcome Command(const std::vector<Value>&, bool, int) override { throw std::runtime_error("host failed"); }
};

TEST(LispErrors, AnExceptionOfTheHostGoesOnUpAndLeavesTheNamespaceWhole) {
  ThrowingHost host;
  Interpreter in(host);
  // y is 0 globally and 1 as the local of f when the command throws. The list (0 3) below shows
  // that the global value is back and that the interpreter can still be used.
  EXPECT_THROW(in.Evaluate(L"(setq y 0) (defun f (x / y) (setq y 1) (command \"X\")) (f 1)"), std::runtime_error);
  // The binding of the function that was running is undone; the next
  // evaluation runs.
  EXPECT_EQ(Outcome(in.Evaluate(L"(list y (+ 1 2))")), L"(0 3)");
}

// ---- printing -------------------------------------------------------------------------------------------

TEST(LispPrint, PrincPrin1PrintAndPrompt) {
  TestHost host;
  Interpreter in(host);
  // princ returns its argument, and Outcome prints that with prin1, so the line break shows as \n
  // here. What the host received is the raw break, checked in host.printed below.
  EXPECT_EQ(Outcome(in.Evaluate(L"(princ \"a\\nb\")")), L"\"a\\nb\"");
  EXPECT_EQ(Outcome(in.Evaluate(L"(prin1 \"q\")")), L"\"q\"");
  EXPECT_EQ(Outcome(in.Evaluate(L"(print 1.5)")), L"1.5");
  in.Evaluate(L"(prompt \"中文\") (terpri) (princ '(1 \"s\"))");
  // The pieces in order: princ gives a, a break and b; prin1 gives "q" with quotes; print puts a
  // break before 1.5 and a space after it; then come the prompt, the break of terpri and the list
  // without quotes.
  EXPECT_EQ(host.printed, L"a\nb\"q\"\n1.5 中文\n(1 s)");
  // (princ) answers a symbol that prints as nothing.
  EXPECT_EQ(Outcome(in.Evaluate(L"(princ)")), L"");
}

// ---- the editor through the host -------------------------------------------------------------------------

TEST(LispEditor, VariablesPromptsAndCommandsGoToTheHost) {
  TestHost host;
  Interpreter in(host);
  EXPECT_EQ(Outcome(in.Evaluate(L"(getvar \"cmdecho\")")), L"1");
  EXPECT_EQ(Outcome(in.Evaluate(L"(getvar \"nosuch\")")), L"nil");
  EXPECT_EQ(Outcome(in.Evaluate(L"(setvar \"CMDECHO\" 0)")), L"0");
  // TestHost accepts 0 and 1 for CMDECHO. The message repeats the name as the program spelled it,
  // not folded.
  EXPECT_EQ(Outcome(in.Evaluate(L"(setvar \"cmdecho\" 5)")),
            L"; error: AutoCAD variable setting rejected: \"cmdecho\" 5");
  // One answer is used up per prompt, in the order of the calls: getint takes 7, getreal gets None
  // and gives nil, and getkword gets the string.
  host.answers = {PromptAnswer{PromptAnswer::Ok, Value::Int(7)}, PromptAnswer{PromptAnswer::None, Value()},
                  PromptAnswer{PromptAnswer::Keyword, lisp::MakeStr(L"Yes")}};
  EXPECT_EQ(Outcome(in.Evaluate(L"(initget 7 \"Yes No\") (list (getint \"N: \") (getreal) (getkword \"?\"))")),
            L"(7 nil \"Yes\")");
  // initget reaches the host as its flags and its keywords, the latter in one string just as
  // written.
  EXPECT_EQ(host.initFlags, 7);
  EXPECT_EQ(host.initKeywords, L"Yes No");
  // getreal was called without a prompt, and the host then sees an empty text.
  EXPECT_EQ(host.prompts, (std::vector<std::wstring>{L"N: ", L"", L"?"}));
  // A cancelled prompt ends the evaluation.
  EXPECT_EQ(Outcome(in.Evaluate(L"(getpoint \"P: \") (setq after 1)")), L"; error: Function cancelled");
  // after was never set: the answers are used up, so the getpoint was cancelled and the setq
  // behind it didn't run.
  EXPECT_EQ(Outcome(in.Evaluate(L"after")), L"nil");
  in.Evaluate(L"(command \"_.LINE\" '(0 0) '(1 2.5 0) \"\") (command-s \"ZOOM\" \"E\") (command)");
  EXPECT_EQ(host.commands, (std::vector<std::wstring>{L"[_.LINE][(0 0)][(1 2.5 0)][]", L"S:[ZOOM][E]", L""}));
  // A list is accepted as a point, as in the LINE call above, but this one holds a symbol and is
  // refused.
  EXPECT_EQ(Outcome(in.Evaluate(L"(command \"X\" '(1 a))")), L"; error: bad argument type: stringp (1 A)");
  // The value is a single backslash. prin1 doubles it and the C++ literal doubles it once more.
  EXPECT_EQ(Outcome(in.Evaluate(L"pause")), L"\"\\\\\"");
}

// A host whose commands wait for more answers, as the editor's do: the
// command "TWO" takes two answers; while it waits the evaluation goes on.
class WaitingHost : public TestHost {
 public:
  // The interpreter is built with the host, so this pointer is filled in afterwards. It must be
  // set before a command is started, as Command resumes the interpreter through it.
  Interpreter* in = nullptr;
  std::vector<std::wstring> taken;
  std::vector<std::wstring> outcomes;
  bool waiting = false;
  std::vector<Value> pending;

  // The call that starts a command stays in its loop until two answers are taken. While it has
  // none, it lets the rest of the LISP program run through ResumeForInput, and a command call met
  // there enters this method again, inside the first one. That inner call just adds its arguments
  // to pending and returns Fed, after which the outer loop goes on.
  CommandOutcome Command(const std::vector<Value>& args, bool synchronous, int level) override {
    if (waiting) {
      pending.insert(pending.end(), args.begin(), args.end());
      return CommandOutcome::Fed;
    }
    (void)synchronous;
    // The first argument is the command's name and is no answer, so a call that starts a command
    // must have at least one argument.
    pending.assign(args.begin() + 1, args.end());
    waiting = true;
    for (int k = 0; k < 2; ++k) {
      // Tested again after each resume, because a (command) without arguments is also Fed but
      // leaves pending empty.
      while (pending.empty()) {
        lisp::ResumeOutcome r = in->ResumeForInput(level);
        outcomes.push_back(r == lisp::ResumeOutcome::Fed ? L"fed" : r == lisp::ResumeOutcome::Finished ? L"finished" : L"other");
        // Any outcome but Fed means that no more answers will come from this evaluation. waiting
        // is cleared, or the next command would be taken for input to this one.
        if (r != lisp::ResumeOutcome::Fed) {
          waiting = false;
          return CommandOutcome::Cancelled;
        }
      }
      taken.push_back(Interpreter::ToText(pending.front(), false));
      pending.erase(pending.begin());
    }
    waiting = false;
    return CommandOutcome::Done;
  }
};

TEST(LispEditor, ACommandLeftWaitingTakesTheAnswersOfLaterCommandCalls) {
  WaitingHost host;
  Interpreter in(host);
  host.in = &in;
  // The program goes on while the command waits: a is added before "1" is given, b before "2", and
  // c after the command is done. cons puts the newest in front, hence (C B A).
  EvalResult r = in.Evaluate(L"(setq log nil) (command \"TWO\") (setq log (cons 'a log)) (command \"1\")"
                             L"(setq log (cons 'b log)) (command \"2\") (setq log (cons 'c log)) log");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Interpreter::ToText(r.value, true), L"(C B A)");
  EXPECT_EQ(host.taken, (std::vector<std::wstring>{L"1", L"2"}));
  // Two resumes, one for each answer. Neither ran to the end of the program, since the call that
  // feeds the command stops it.
  EXPECT_EQ(host.outcomes, (std::vector<std::wstring>{L"fed", L"fed"}));
  // Inside a function and a loop, too.
  host.taken.clear();
  host.outcomes.clear();
  // Here the program is left and entered again in the middle of a repeat inside a function, so the
  // loop count and the local i have to survive. itoa turns i into "1" and then "2".
  r = in.Evaluate(L"(defun c:go (/ i) (command \"TWO\") (setq i 0) (repeat 2 (command (itoa (setq i (1+ i))))) 'done)"
                  L"(c:go)");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Interpreter::ToText(r.value, true), L"DONE");
  EXPECT_EQ(host.taken, (std::vector<std::wstring>{L"1", L"2"}));
  // An evaluation that ends while the command waits: the command then
  // reads on from elsewhere (here: nothing, so it is cancelled).
  host.taken.clear();
  host.outcomes.clear();
  // "x" comes with the command and is taken at once. The second answer is missing, so the host
  // resumes, the setq runs and the program ends: the outcome is finished and the command is
  // cancelled, while the evaluation still succeeds with 3.
  r = in.Evaluate(L"(command \"TWO\" \"x\") (setq z 3)");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Interpreter::ToText(r.value, true), L"3");
  EXPECT_EQ(host.taken, (std::vector<std::wstring>{L"x"}));
  EXPECT_EQ(host.outcomes, (std::vector<std::wstring>{L"finished"}));
  // An error while the command waits ends the evaluation once.
  host.printed.clear();
  r = in.Evaluate(L"(command \"TWO\") (car 1) (setq never 1)");
  EXPECT_FALSE(r.ok);
  // The error arises inside the resume, that is, within the host's own Command. The exact text
  // shows that the message isn't printed a second time when the outer call returns.
  EXPECT_EQ(host.printed, L"\n; error: bad argument type: consp 1\n");
  EXPECT_EQ(Outcome(in.Evaluate(L"never")), L"nil");
}

// ---- files ---------------------------------------------------------------------------------------------

TEST(LispFiles, OpenWriteReadAndCloseInGbk) {
  const std::string dir = qortest::MakeTempSubdir("lispfiles");
  TestHost host;
  // The names in the programs below have no folder, so the files are made and found in the first
  // of these folders.
  host.folders = {Wide(dir)};
  Interpreter in(host);
  EvalResult r = in.Evaluate(
      L"(setq f (open \"out.txt\" \"w\")) (write-line \"第一行\" f) (princ \"a\" f) (write-char 66 f) (close f)"
      L"(setq f (open \"out.txt\" \"r\")) (setq l1 (read-line f) l2 (read-line f) l3 (read-line f)) (close f)"
      L"(list l1 l2 l3)");
  ASSERT_TRUE(r.ok) << r.error;
  // write-line ends its line, but princ and write-char don't, so "a" and the character 66, B, form
  // the second line. The third read-line is at the end of the file and gives nil.
  EXPECT_EQ(Interpreter::ToText(r.value, true), L"(\"第一行\" \"aB\" nil)");
  // On disk: GBK with CR LF.
  EXPECT_EQ(qortest::ReadFile(dir + "/out.txt"), "\xB5\xDA\xD2\xBB\xD0\xD0\r\naB");
  // Opening a missing file for reading isn't an error, so a program can test for nil.
  EXPECT_EQ(Outcome(in.Evaluate(L"(open \"missing.txt\" \"r\")")), L"nil");
  EXPECT_EQ(Outcome(in.Evaluate(L"(findfile \"out.txt\")")), L"\"" + Wide(dir) + L"/out.txt\"");
  EXPECT_EQ(Outcome(in.Evaluate(L"(findfile \"nothere.txt\")")), L"nil");
  // Folders, not files nor what is missing, by the name as given or found.
  EXPECT_EQ(Outcome(in.Evaluate(L"(vl-file-directory-p \"" + Wide(dir) + L"\")")), L"T");
  EXPECT_EQ(Outcome(in.Evaluate(L"(vl-file-directory-p (findfile \"out.txt\"))")), L"nil");
  EXPECT_EQ(Outcome(in.Evaluate(L"(vl-file-directory-p \"" + Wide(dir) + L"/nothere\")")), L"nil");
  // A file opened by an evaluation that fails is closed.
  r = in.Evaluate(L"(setq g (open \"g.txt\" \"w\")) (write-line \"x\" g) (car 1)");
  EXPECT_FALSE(r.ok);
  // g still holds the file object after the failed evaluation, but as a closed file it is no
  // longer accepted as a stream.
  EXPECT_EQ(Outcome(in.Evaluate(L"(write-line \"y\" g)")), L"; error: bad argument type: streamp #<file \"" +
                                                               Wide(dir) + L"/g.txt\">");
  // The line written before the error is on disk, so closing the file didn't lose it.
  EXPECT_EQ(qortest::ReadFile(dir + "/g.txt"), "x\r\n");
}

// A folder and a file whose names are GBK bytes (copied from Windows): the
// file functions reach them by the names' own bytes, and the names they list
// open again.
TEST(LispFiles, NamesThatAreNotUtf8AreListedOpenedAndDeleted) {
  const std::string top = qortest::MakeTempSubdir("lispgbknames");
  const std::string folderName = "\xCD\xBC\xD6\xBD";  // 图纸
  const std::string fileName = "\xB5\xD8\xCD\xBC.lsp";  // 地图.lsp
  const std::string dir = top + "/" + folderName;
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  qortest::WriteFile(dir + "/" + fileName, "(setq loaded 'gbkname)");
  // The expected texts are made with the same conversion the interpreter's host uses for its
  // folder, so the rows check that listed names lead back to the file and not how they look.
  const std::wstring dirText = afx::FileNameToText(dir);
  const std::wstring fileText = afx::FileNameToText(fileName);
  TestHost host;
  host.folders = {dirText};  // the drawing's folder, as the host gives it
  Interpreter in(host);
  // Unlike the rows of RunTable these share one interpreter and one folder, and their order
  // matters. The second row sets n, which later rows find, load, read and finally delete. After
  // both deletions the last listing has nothing left but the two dot entries.
  const std::vector<std::pair<std::wstring, std::wstring>> cases = {
      {L"(vl-directory-files \"" + Wide(top) + L"\" nil -1)", L"(\".\" \"..\" \"" + afx::FileNameToText(folderName) + L"\")"},
      {L"(setq n (car (vl-directory-files \"" + dirText + L"\" \"*.lsp\" 1)))", L"\"" + fileText + L"\""},
      {L"(findfile n)", L"\"" + dirText + L"/" + fileText + L"\""},
      {L"(load n)", L"GBKNAME"},
      {L"(setq f (open n \"r\")) (setq l (read-line f)) (close f) l", L"\"(setq loaded 'gbkname)\""},
      {L"(setq f (open \"new.txt\" \"w\")) (write-line \"x\" f) (close f) (findfile \"new.txt\")",
       L"\"" + dirText + L"/new.txt\""},
      {L"(vl-file-directory-p \"" + dirText + L"\")", L"T"},
      {L"(vl-file-delete n)", L"T"},
      {L"(vl-file-delete \"new.txt\")", L"T"},
      {L"(vl-directory-files \"" + dirText + L"\")", L"(\".\" \"..\")"},
  };
  for (const auto& [expr, expected] : cases) EXPECT_EQ(Outcome(in.Evaluate(expr)), expected) << expr;
}

TEST(LispFiles, LoadSearchesTheFoldersAndReadsGbkOrUtf8) {
  const std::string dir = qortest::MakeTempSubdir("lispload");
  const std::string other = qortest::MakeTempSubdir("lispload2");
  // GBK with CR LF, as the main program writes its command file.
  qortest::WriteFile(other + "/gbk.lsp", "(defun c:KXPlenar()\r\n(setq s \"\xD6\xD0\xCE\xC4\")\r\n)");
  // The three bytes in front are the UTF-8 byte order mark. It must not become part of the first
  // expression.
  qortest::WriteFile(dir + "/utf.lsp", "\xEF\xBB\xBF(setq u \"中\") 'loaded");
  // The second expression lacks its last parenthesis, so the text ends inside an open list. The
  // first one is complete and can run.
  qortest::WriteFile(dir + "/bad.lsp", "(setq partial 1)\n(setq broken (+ 1 2)\n");
  qortest::WriteFile(dir + "/code.fas", "binary");
  qortest::WriteFile(dir + "/garbled.lsp", "(setq g 1)\n(princ \"\xFF\xFF\")\n");
  TestHost host;
  // gbk.lsp is in the second folder alone, so the search has to go on past the first.
  host.folders = {Wide(dir), Wide(other)};
  Interpreter in(host);
  // The name is given without .lsp, and the value of load is that of the file's last expression,
  // here the name that defun returns.
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"gbk\")")), L"C:KXPLENAR");
  EXPECT_TRUE(in.IsFunction(L"C:KXPLENAR"));
  // The string was stored as GBK bytes, so this also shows that the file was decoded correctly
  // before it was read.
  EXPECT_EQ(Outcome(in.Call(L"C:KXPLENAR")), L"\"中文\"");
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"utf.lsp\")")), L"LOADED");
  EXPECT_EQ(Outcome(in.Load(Wide(dir) + L"/utf.lsp")), L"LOADED");
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"none\")")), L"; error: LOAD failed: \"none\"");
  // The second argument of load takes the place of the error when the file isn't found.
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"none\" 'fallback)")), L"FALLBACK");
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"code.fas\")")),
            L"; error: compiled LISP (.fas/.vlx) cannot be loaded here: " + Wide(dir) + L"/code.fas");
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"bad\")")), L"; error: malformed list on input");
  // A file that is neither UTF-8 nor GBK runs not at all.
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"garbled\")")),
            L"; error: LOAD failed: " + Wide(dir) + L"/garbled.lsp: line 2: byte 9 is not valid GBK");
  // The first line is good by itself, but the text is decoded as a whole before anything runs. The
  // unclosed list in bad.lsp differs: it is noticed while reading, after the earlier expression
  // has run.
  EXPECT_EQ(Outcome(in.Evaluate(L"g")), L"nil");
  // What ran before the broken expression stays.
  EXPECT_EQ(Outcome(in.Evaluate(L"(list partial broken)")), L"(1 nil)");
}

TEST(LispFiles, FileFunctionsCanBeSwitchedOff) {
  TestHost host;
  Interpreter::Options options;
  // Must be set before the interpreter is built, since the options are handed to its constructor.
  options.fileFunctions = false;
  Interpreter in(host, options);
  EXPECT_EQ(Outcome(in.Evaluate(L"(open \"/etc/passwd\" \"r\")")), L"; error: file functions are not available here");
  // load doesn't say that it is switched off: it fails with the message used for a missing file.
  EXPECT_EQ(Outcome(in.Evaluate(L"(load \"/etc/passwd\")")), L"; error: LOAD failed: \"/etc/passwd\"");
}

// ---- what the fuzz target found ------------------------------------------------------------------

TEST(LispFuzzFindings, EachEvaluatesOrEndsWithAMessage) {
  // Inputs kept from fuzzing, one per file. Each is run through the fuzz target's own
  // EvaluateOnce, so a new file in this folder is tested without a change here.
  const std::string dir = qortest::SourceDir() + "/platform/lisp/fuzz/regressions";
  std::string list;
  ASSERT_EQ(qortest::RunCommand("ls " + qortest::ShellQuoted(dir), &list), 0);
  int files = 0;
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = list.find('\n', at);
    // For a last name without a line break end is npos, and substr then takes what is left. at is
    // set to the size, which ends the loop.
    const std::string name = list.substr(at, end - at);
    at = end == std::string::npos ? list.size() : end + 1;
    if (name.empty()) continue;
    CString text;
    // The inputs must be valid UTF-8. One that isn't ends the test here, with the file's name in
    // the message.
    ASSERT_TRUE(afx::Utf8Decode(qortest::ReadFile(dir + "/" + name), text)) << name;
    EXPECT_TRUE(lispfuzz::EvaluateOnce(text.ToStdWstring())) << name;
    ++files;
  }
  // Without this an empty folder would pass without having tested anything.
  EXPECT_GT(files, 0);
}

}  // namespace
