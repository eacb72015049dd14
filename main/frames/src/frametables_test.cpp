// The ready-made contents: every symbol text expands with CStringReplace
// as its description says, the thirty expressions are the rows of the
// table, the help texts of the three pages, and the formula help file.
#include "mainframes/frametables.h"

#include <gtest/gtest.h>

#include "formula/stringreplace.h"
#include "mainui/shellopen.h"
#include "registry/winreg.h"

namespace {

TEST(FrameTables, EveryCommonContentExpands) {
  // The 3rd frame of the run, the 2nd of a drawing of 5, file "A 甲 乙",
  // the old text "旧".
  struct Want {
    const wchar_t* output;
  } wants[15] = {{L"3"}, {L"8"}, {L"（3）"}, {L"3/100"}, {L"03/100"}, {L"2"}, {L"2/5"}, {L"（2）"}, {L"二"},
                 {L"5"}, {L"旧"}, {L"旧（二）"}, {L"A 甲 乙（二）"}, {L"3"}, {L"乙"}};
  for (size_t i = 0; i < 15; ++i) {
    CStringReplace r;
    r.m_strTemplate = kCommonContents[i].code;
    r.m_strF = L"A 甲 乙";
    r.m_strS = L"旧";
    r.m_nRI = 3;
    r.m_nII = 2;
    r.m_nIC = 5;
    // As the symbol mode sets them: Arabic numbers, no padding.
    r.m_nDefaultIndexStyle = 1;
    r.m_nDefaultStyleParam = 0;
    ASSERT_TRUE(r.DoReplace()) << i;
    EXPECT_EQ(r.m_strOutput, CString(wants[i].output)) << i << " " << CString(kCommonContents[i].code).utf8_string();
  }
}

TEST(FrameTables, ExpressionsAndHelpTexts) {
  EXPECT_EQ(CString(kCommonExpressions[0].expression), CString(L"\"abc\""));
  EXPECT_EQ(CString(kCommonExpressions[29].name), CString(L"图号修改3"));
  EXPECT_EQ(CString(kCommonExpressions[29].expression), CString(L"replace2(OldString(),\"-\",\"-\",\"A\")"));
  for (const CCommonExpression& e : kCommonExpressions) EXPECT_FALSE(CString(e.explanation).IsEmpty());

  const CString symbol = ControlCharHelpText(ControlCharHelpPage::kSymbol);
  const CString attribute = ControlCharHelpText(ControlCharHelpPage::kAttribute);
  const CString combination = ControlCharHelpText(ControlCharHelpPage::kCombination);
  const CString title = CString(L' ', 19) + L"控制字符说明" + CString(L' ', 21) + L"\n";
  EXPECT_TRUE(symbol.StartsWith(title + CString(L'*', 66) + L"\n字符串控制字符：\n"));
  EXPECT_TRUE(attribute.StartsWith(title + CString(L'*', 52) + L"\n字符串控制字符：\n"));
  EXPECT_TRUE(attribute.EndsWith(L"\nl=2：实数时表示2位小数，整数时表示2位数例如03\n"));
  EXPECT_EQ(combination, attribute + L"\n");
  int lines = 0;
  for (wchar_t c : attribute) lines += c == L'\n';
  EXPECT_EQ(lines, 29);
  EXPECT_NE(attribute.Find(CString(L"\n") + CString(L'*', 66) + L"\n字符串控制参数：例如{nl=2;F}\n"), -1);
}

TEST(FrameTables, TheFormulaHelpOpensFromTheInstallFolder) {
  qorui::CRecordedShellOpen shell;
  qorui::CScopedShellOpenUi scoped(&shell);
  ASSERT_EQ(qreg::WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QOR工作室\\QOR批量处理系统", L"Location", L"/opt/qor/bin"),
            ERROR_SUCCESS);
  OpenFormulaHelp();
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, CString(L"/opt/qor/bin/calhelp.html"));
}

}  // namespace
