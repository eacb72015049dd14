// The template language: substitution, conditions as deep as they go, and
// every error with the template's name and line.
#include <gtest/gtest.h>

#include "appwiz/expander.h"

namespace {

// The expected texts are plain char strings, so results are compared, and printed on failure, as
// UTF-8.
std::string Utf8(const CString& s) { return s.ToStdString(wxConvUTF8); }

// C, D and NOPE are left out, and the cases use them as names that are not set; adding one would
// change their results. EMPTY is present without a value, and root and Root differ only in case,
// so lookup has to tell them apart.
CMapStringToString Dictionary() {
  CMapStringToString d;
  d[L"root"] = L"demo";
  d[L"Root"] = L"Demo";
  d[L"EMPTY"] = L"";
  d[L"A"] = L"1";
  d[L"B"] = L"1";
  d[L"名称"] = L"图框";
  return d;
}

struct Case {
  const char* what;
  const wchar_t* text;
  const char* expected;
};

TEST(Expander, SubstitutesAndKeepsOrDropsLines) {
  // In "elif taken" C is not set, A takes the branch, and B is dropped although it is set too. In
  // "nested in a dropped branch" the inner $$IF(A) holds but lies in a dropped branch, so neither
  // it nor its $$ELSE gives a line.
  const Case cases[] = {
      {"plain text", L"int x;\n", "int x;\n"},
      {"macros in a line", L"$$root$$.cpp and $$Root$$\n", "demo.cpp and Demo\n"},
      {"an empty value is set", L"[$$EMPTY$$]\n$$IF(EMPTY)\nset\n$$ENDIF\n", "[]\nset\n"},
      {"a name in Chinese", L"$$名称$$\n", "图框\n"},
      {"no final line break", L"$$root$$", "demo"},
      {"if set", L"$$IF(A)\nyes\n$$ENDIF\n", "yes\n"},
      {"if not set", L"$$IF(C)\nyes\n$$ENDIF\nafter\n", "after\n"},
      {"negation", L"$$IF(!C)\nno C\n$$ENDIF\n$$IF(!A)\nno A\n$$ENDIF\n", "no C\n"},
      {"or", L"$$IF(C || B)\none\n$$ENDIF\n$$IF(C||D)\nnone\n$$ENDIF\n$$IF(C || !D)\nnot D\n$$ENDIF\n",
       "one\nnot D\n"},
      {"elif taken", L"$$IF(C)\nc\n$$ELIF(A)\na\n$$ELIF(B)\nb\n$$ELSE\nelse\n$$ENDIF\n", "a\n"},
      {"else", L"$$IF(C)\nc\n$$ELIF(D)\nd\n$$ELSE\nelse\n$$ENDIF\n", "else\n"},
      {"nested in a kept branch", L"$$IF(A)\n$$IF(C)\nc\n$$ELSE\nnot c\n$$ENDIF\n$$ENDIF\n", "not c\n"},
      {"nested in a dropped branch",
       L"$$IF(C)\n$$IF(A)\na\n$$ELSE\nelse\n$$ENDIF\n$$ELIF(B)\n$$IF(!C)\nb and not c\n$$ENDIF\n$$ENDIF\n",
       "b and not c\n"},
      {"unknown macros in dropped lines", L"$$IF(C)\n$$NOPE$$\n$$ENDIF\nok\n", "ok\n"},
      {"comment lines and comments after text", L"$$// about this file\nint x; $$// why\ny\n", "int x; \ny\n"},
      {"a comment inside a dropped branch", L"$$IF(C)\n$$// c\n$$ENDIF\n", ""},
      {"blanks after a directive", L"$$IF(A)  \nx\n$$ENDIF\t\n", "x\n"},
  };
  for (const Case& c : cases) {
    CString out, error;
    // EXPECT and not ASSERT, so one failing case does not hide those after it; the case's name
    // tells which it was.
    EXPECT_TRUE(ExpandTemplate(L"t.txt", c.text, Dictionary(), out, error)) << c.what << ": " << Utf8(error);
    EXPECT_EQ(Utf8(out), c.expected) << c.what;
  }
}

TEST(Expander, ErrorsNameTheTemplateAndTheLine) {
  const struct {
    const char* what;
    const wchar_t* text;
    const char* message;
  } cases[] = {
      {"unknown macro", L"one\n$$root$$ $$NOPE$$\n", "模板 t.cpp 第 2 行：未知的宏 $$NOPE$$"},
      {"unclosed $$", L"a\nb\nx $$root\n", "模板 t.cpp 第 3 行：$$ 没有结束：$$root"},
      {"if without endif", L"a\n$$IF(A)\nb\n", "模板 t.cpp 第 2 行：$$IF 没有对应的 $$ENDIF"},
      {"inner if without endif", L"$$IF(A)\n$$IF(B)\n$$ENDIF\n", "模板 t.cpp 第 1 行：$$IF 没有对应的 $$ENDIF"},
      {"endif without if", L"a\n$$ENDIF\n", "模板 t.cpp 第 2 行：$$ENDIF 没有对应的 $$IF"},
      {"else without if", L"$$ELSE\n", "模板 t.cpp 第 1 行：$$ELSE 没有对应的 $$IF"},
      {"elif without if", L"x\n$$ELIF(A)\n", "模板 t.cpp 第 2 行：$$ELIF 没有对应的 $$IF"},
      {"elif after else", L"$$IF(A)\n$$ELSE\n$$ELIF(B)\n$$ENDIF\n", "模板 t.cpp 第 3 行：$$ELSE 之后不能再有 $$ELIF"},
      {"two elses", L"$$IF(A)\n$$ELSE\n$$ELSE\n$$ENDIF\n", "模板 t.cpp 第 3 行：一个 $$IF 只能有一个 $$ELSE"},
      {"empty condition", L"$$IF()\n$$ENDIF\n", "模板 t.cpp 第 1 行：读不懂的条件："},
      {"half an or", L"$$IF(A ||)\n$$ENDIF\n", "模板 t.cpp 第 1 行：读不懂的条件：A ||"},
      {"no parenthesis", L"$$IF(A\n$$ENDIF\n", "模板 t.cpp 第 1 行：$$IF 的条件应写在一对括号中：(A"},
      {"text after endif", L"$$IF(A)\n$$ENDIF x\n", "模板 t.cpp 第 2 行：指令后不能有其他文字：$$ENDIF x"},
      {"unclosed in a dropped branch still counts", L"$$IF(C)\n$$IF(A)\n$$ENDIF\n",
       "模板 t.cpp 第 1 行：$$IF 没有对应的 $$ENDIF"},
  };
  for (const auto& c : cases) {
    // Filled beforehand to show that a failure leaves the output untouched, even where earlier
    // lines, such as "one" in the first case, were already expanded.
    CString out = L"before", error;
    EXPECT_FALSE(ExpandTemplate(L"t.cpp", c.text, Dictionary(), out, error)) << c.what;
    // Compares the start of the message, so more text may follow the expected part; a shorter
    // message still fails.
    EXPECT_EQ(Utf8(error).substr(0, std::string(c.message).size()), c.message) << c.what << ": " << Utf8(error);
    EXPECT_EQ(Utf8(out), "before") << c.what;
  }
}

}  // namespace
