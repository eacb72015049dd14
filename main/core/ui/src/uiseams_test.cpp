#include "mainui/uiseams.h"

#include <gtest/gtest.h>

namespace {

using namespace qorui;

TEST(MessageBoxSeam, UnansweredBoxesTakeTheirDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBox(L"text", L"caption", c.type), c.answer) << c.type;
  }
}

TEST(MessageBoxSeam, ScriptedAnswersAreTakenInOrderAndEveryBoxIsRecorded) {
  CScriptedMessageBoxUi ui;
  CScopedMessageBoxUi scope(&ui);
  ui.QueueAnswer(IDNO);
  EXPECT_EQ(MessageBox(L"一", L"确认", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(L"二", L"确认", MB_YESNO | MB_DEFBUTTON2), IDNO);  // queue empty: default
  ASSERT_EQ(ui.Boxes().size(), 2u);
  EXPECT_EQ(ui.Boxes()[0].text, CString(L"一"));
  EXPECT_EQ(ui.Boxes()[1].type, MB_YESNO | MB_DEFBUTTON2);
}

TEST(OutputReport, LinesFollowTheCodesAndAClearEmptiesThePane) {
  CRecordedOutputReport rec;
  CScopedOutputReportSink scope(&rec);
  SendOutputReport(kReportText, L"旧的一行");
  SendOutputReport(kReportClear, L"");
  SendOutputReport(kReportText, L"执行命令：测试，启动时间：10:00:00");
  SendOutputReport(kReportFile, L"/d/a.dxf");
  SendOutputReport(kReportResult, L"成功");
  SendOutputReport(kReportExtra, L"附加");
  SendOutputReport(kReportSeparator, L"");
  SendOutputReport(kReportSummary, L"共1个");
  SendOutputReport(kReportEmptyLine, L"");
  EXPECT_EQ(rec.Codes(), (std::vector<int>{2, 0, 2, 4, 5, 8, 3, 6, 1}));
  const CString expected = CString(L"执行命令：测试，启动时间：10:00:00\n执行文件：/d/a.dxf\n执行结果：成功\n附加\n") +
                           CString(L'-', 95) + L"\n执行报告：共1个\n\n";
  EXPECT_EQ(rec.PaneText(), expected);
}

TEST(OutputReport, WithoutASinkReportsGoNowhere) {
  CRecordedOutputReport rec;
  { CScopedOutputReportSink scope(&rec); }
  SendOutputReport(kReportText, L"x");
  EXPECT_TRUE(rec.Reports().empty());
}

}  // namespace
