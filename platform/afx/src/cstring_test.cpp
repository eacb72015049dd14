#include "afx/cstring.h"

#include <gtest/gtest.h>

#include "afx/crt.h"

namespace {

TEST(CString, SlicesClampLikeMfc) {
  const CString s(L"图框信息ABC");
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_EQ(s.Left(2), CString(L"图框"));
  EXPECT_EQ(s.Left(100), s);
  EXPECT_EQ(s.Left(-1), CString());
  EXPECT_EQ(s.Right(3), CString(L"ABC"));
  EXPECT_EQ(s.Mid(4), CString(L"ABC"));
  EXPECT_EQ(s.Mid(2, 2), CString(L"信息"));
  EXPECT_EQ(s.Mid(6, 10), CString(L"C"));
  EXPECT_EQ(s.Mid(9), CString());
  EXPECT_EQ(s.Mid(-3, 2), CString(L"图框"));
}

TEST(CString, SearchAnswersMinusOneWhenAbsent) {
  const CString s(L"a\\b\\c.dwg");
  EXPECT_EQ(s.Find(L'\\'), 1);
  EXPECT_EQ(s.Find(L'\\', 2), 3);
  EXPECT_EQ(s.Find(L"c.d"), 4);
  EXPECT_EQ(s.Find(L"zz"), -1);
  EXPECT_EQ(s.Find(L'a', 50), -1);
  EXPECT_EQ(s.ReverseFind(L'\\'), 3);
  EXPECT_EQ(s.ReverseFind(L'/'), -1);
  EXPECT_EQ(s.FindOneOf(L".\\"), 1);
}

TEST(CString, EditingMembersReturnWhatMfcReturns) {
  CString s(L"  x-y-z  ");
  s.Trim();
  EXPECT_EQ(s, CString(L"x-y-z"));
  EXPECT_EQ(s.Replace(L"-", L"--"), 2);
  EXPECT_EQ(s, CString(L"x--y--z"));
  EXPECT_EQ(s.Remove(L'-'), 4);
  EXPECT_EQ(s.Insert(1, L"ab"), 5);
  EXPECT_EQ(s, CString(L"xabyz"));
  EXPECT_EQ(s.Delete(1, 2), 3);
  EXPECT_EQ(s, CString(L"xyz"));
  CString t(L"00120");
  t.TrimLeft(L'0');
  EXPECT_EQ(t, CString(L"120"));
  t.TrimRight(L"0");
  EXPECT_EQ(t, CString(L"12"));
}

TEST(CString, CaseMappingCoversMoreThanAscii) {
  CString s(L"aÄéσ图");
  s.MakeUpper();
  EXPECT_EQ(s, CString(L"AÄÉΣ图"));
  EXPECT_EQ(CString(L"ÄBC").CompareNoCase(L"äbc"), 0);
  EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
}

TEST(CString, FormatTakesCStringsForPercentS) {
  CString name(L"图框"), s;
  s.Format(L"%s-%d-%.2f", name, 7, 5.5);
  EXPECT_EQ(s, CString(L"图框-7-5.50"));
}

TEST(CString, TokenizeWalksFieldsAndEndsWithMinusOne) {
  const CString s(L"a,,b;c");
  int pos = 0;
  CStringArray out;
  for (CString t = s.Tokenize(L",;", pos); pos != -1; t = s.Tokenize(L",;", pos)) out.Add(t);
  ASSERT_EQ(out.GetSize(), 3);
  EXPECT_EQ(out[2], CString(L"c"));
}

TEST(CString, Utf16UnitsAndUtf8Conversions) {
  const CString s(L"A\U0001F600图");
  EXPECT_EQ(s.GetLength(), 3);
  EXPECT_EQ(s.Utf16Length(), 4);
  EXPECT_EQ(CString::FromUtf16(s.ToUtf16()), s);
  EXPECT_EQ(CString("图框.dwg"), CString(L"图框.dwg"));
  EXPECT_EQ(CString(L"图").ToUtf8String(), "\xE5\x9B\xBE");
}

TEST(Crt, WtofReadsTheLeadingNumberInTheCLocale) {
  struct Case {
    const wchar_t* text;
    double value;
    size_t consumed;
  } cases[] = {
      {L"3.5", 3.5, 3}, {L"  -2e3x", -2000, 6}, {L"abc", 0, 0}, {L"", 0, 0}, {L"1,5", 1, 1}, {L".5", 0.5, 2},
  };
  for (const Case& c : cases) {
    size_t consumed = 99;
    EXPECT_EQ(WtofEx(c.text, &consumed), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  EXPECT_EQ(_wtoi(L" 42abc"), 42);
  EXPECT_EQ(_wtoi(L"99999999999"), 2147483647);
}

}  // namespace
