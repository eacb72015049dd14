#include <gtest/gtest.h>

#include <thread>

#include "arx/services/aced.h"
#include "arx/services/adslib.h"

namespace {

struct WildCase {
  const wchar_t* text;
  const wchar_t* pattern;
  bool ignoreCase;
  bool match;
};

TEST(ArxWildcard, MatchesAsTheEditorDoes) {
  const WildCase cases[] = {
      {L"WALL-1", L"WALL*", false, true},
      {L"wall-1", L"WALL*", false, false},
      {L"wall-1", L"WALL*", true, true},
      {L"LINE", L"LINE,ARC", false, true},
      {L"ARC", L"LINE,ARC", false, true},
      {L"CIRCLE", L"LINE,ARC", false, false},
      {L"A1", L"@#", false, true},
      {L"AB", L"@#", false, false},
      {L"A-", L"@.", false, true},
      {L"A1", L"A?", false, true},
      {L"A", L"A?", false, false},
      {L"B", L"[ABC]", false, true},
      {L"D", L"[ABC]", false, false},
      {L"D", L"[~ABC]", false, true},
      {L"m", L"[A-Z]", true, true},
      {L"m", L"[A-Z]", false, false},
      {L"CAFÉ-1", L"café*", true, true},  // without case in any script, whatever the process locale
      {L"CAFÉ-1", L"café*", false, false},
      {L"д", L"[А-Я]", true, true},
      {L"FRAME", L"~FRAME", false, false},
      {L"TEXT", L"~FRAME", false, true},
      {L"A*B", L"A`*B", false, true},
      {L"AxB", L"A`*B", false, false},
      {L"A,B", L"A`,B", false, true},
      {L"", L"*", false, true},
      {L"图框1", L"图框#", false, true},
      {L"Layout10", L"*1*", false, true},
  };
  for (const WildCase& c : cases) {
    EXPECT_EQ(qarx::WildcardMatch(c.text, c.pattern, c.ignoreCase), c.match)
        << wxString(c.text) << " ~ " << wxString(c.pattern);
  }
  EXPECT_EQ(acutWcMatch(L"WALL", L"W*"), RTNORM);
  EXPECT_EQ(acutWcMatch(L"WALL", L"X*"), RTERROR);
}

TEST(ArxResultBuffers, FilterListsBuildWithGroupCodeZeroAndEndAtRtnone) {
  resbuf* list = acutBuildList(RTDXF0, L"LINE", 8, L"WALL*", -4, L">", 90, 3, 62, 1, RTNONE);
  ASSERT_NE(list, nullptr);
  const resbuf* rb = list;
  ASSERT_EQ(rb->restype, 0);
  EXPECT_STREQ(rb->resval.rstring, L"LINE");
  rb = rb->rbnext;
  ASSERT_EQ(rb->restype, 8);
  EXPECT_STREQ(rb->resval.rstring, L"WALL*");
  rb = rb->rbnext;
  ASSERT_EQ(rb->restype, -4);
  EXPECT_STREQ(rb->resval.rstring, L">");
  rb = rb->rbnext;
  ASSERT_EQ(rb->restype, 90);
  EXPECT_EQ(rb->resval.rlong, 3);
  rb = rb->rbnext;
  ASSERT_EQ(rb->restype, 62);
  EXPECT_EQ(rb->resval.rint, 1);
  EXPECT_EQ(rb->rbnext, nullptr);
  EXPECT_EQ(acutRelRb(list), RTNORM);
}

TEST(ArxMessageBox, TheDefaultButtonIsTheAnswer) {
  struct Case {
    unsigned type;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
  };
  for (const Case& c : cases) EXPECT_EQ(qarxDefaultMessageBoxAnswer(c.type), c.answer) << c.type;
  // Without a host nothing is shown and the default is answered.
  EXPECT_EQ(acedMessageBox(L"text", L"caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(acedGetAcadFrame(), nullptr);
  resbuf rb{};
  EXPECT_EQ(acedGetVar(L"CMDECHO", &rb), RTERROR);
}

}  // namespace

// A step keeps what it says on the command line (and still says it); an
// outer record keeps what an inner one keeps, and a record of another
// thread keeps nothing of this one's.
TEST(ArxCommandLineRecord, KeepsTheLastLineSaidWhileItLives) {
  testing::internal::CaptureStdout();
  qarx::CommandLineRecord outer;
  {
    qarx::CommandLineRecord inner;
    EXPECT_EQ(inner.LastLine(), wxString());
    acutPrintf(L"first\n");
    acutPrintf(L"  %s failed\n\n", L"Step");
    EXPECT_EQ(inner.LastLine(), wxString(L"Step failed"));
    acutPrintf(L"information\nsaid last  ");
    EXPECT_EQ(inner.LastLine(), wxString(L"said last"));
  }
  qarx::CommandLineRecord mine;
  wxString other;
  std::thread([&] {
    qarx::CommandLineRecord elsewhere;
    acutPrintf(L"from another thread\n");
    other = elsewhere.LastLine();
  }).join();
  EXPECT_EQ(other, wxString(L"from another thread"));
  EXPECT_EQ(mine.LastLine(), wxString());
  EXPECT_EQ(outer.LastLine(), wxString(L"said last"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("first\n  Step failed\n\ninformation\nsaid last  "),
            std::string::npos);
}
