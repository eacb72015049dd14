// The file numbering and the bridge renaming: the name rule, the numerals
// and the recogniser by tables, and whole runs over a temporary folder with
// the windows and message boxes scripted.
#include "mainedit/renamecommands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "afx/filename.h"
#include "maincore/filelistview.h"
#include "mainshell/progress.h"
#include "mainui/uiseams.h"
#include "testsupport/testenv.h"

namespace {

// One row holds the arguments of BuildFileName in call order, then the name it must give.
struct NameCase {
  const wchar_t* nval;
  int digits;
  const wchar_t* old;
  const wchar_t* temp;
  int number, type, pdType;
  const wchar_t* expected;
};

// The rows go from placing the number, through the eight pre-processings with n below, at and
// above the name length, to Chinese text. For {"2", type 2, pdType 1}, 桥梁图.dwg loses two units,
// leaving 图, and the number goes behind: 图1.dwg.
TEST(BuildFileName, Table) {
  const NameCase cases[] = {
      {L"", 3, L"ABC.dwg", L"*-", 1, 0, 0, L"001-ABC.dwg"},
      {L"", 3, L"ABC.dwg", L"*-", 1, 2, 0, L"ABC001-.dwg"},
      {L"", 3, L"ABC.dwg", L"*", 1, 1, 0, L"001.dwg"},
      {L"", 1, L"ABC.dwg", L"*", 1234, 0, 0, L"1234ABC.dwg"},  // never shortened
      {L"", 2, L"ABC.dwg", L"[*]*", 7, 0, 0, L"[07]07ABC.dwg"},
      {L"", 1, L"ABC.dwg", L"N", 7, 0, 0, L"NABC.dwg"},
      {L"", 1, L"ABC.dwg", L"*", 5, 9, 0, L"ABC.dwg"},  // unknown operation: the name part
      {L"", 1, L"ab", L"*", 5, 0, 0, L"5ab"},           // shorter than 4: all extension
      {L"3", 1, L"AB.dwg", L"*", 1, 0, 1, L"1.dwg"},
      {L"1", 1, L"ABC.dwg", L"*", 1, 0, 1, L"1BC.dwg"},
      {L"0", 1, L"ABC.dwg", L"*", 1, 0, 1, L"1ABC.dwg"},  // n below 1: nothing
      {L"x", 1, L"ABC.dwg", L"*", 1, 0, 2, L"1ABC.dwg"},  // no number: n 0
      {L"1", 1, L"ABC.dwg", L"*", 1, 0, 2, L"1AB.dwg"},
      {L"5", 1, L"ABC.dwg", L"*", 1, 0, 2, L"1.dwg"},
      {L"2", 1, L"ABC.dwg", L"*", 1, 0, 3, L"1AB.dwg"},
      {L"3", 1, L"ABC.dwg", L"*", 1, 0, 3, L"1ABC.dwg"},
      {L"2", 1, L"ABC.dwg", L"*", 1, 0, 4, L"1BC.dwg"},
      {L"-", 1, L"A-B-C.dwg", L"*", 1, 0, 5, L"1B-C.dwg"},
      {L"-", 1, L"A-B-C.dwg", L"*", 1, 0, 6, L"1A-B.dwg"},
      {L"-", 1, L"A-B-C.dwg", L"*", 1, 0, 7, L"1A.dwg"},
      {L"-", 1, L"A-B-C.dwg", L"*", 1, 0, 8, L"1C.dwg"},
      {L"#", 1, L"ABC.dwg", L"*", 1, 0, 5, L"1ABC.dwg"},
      {L"#", 1, L"ABC.dwg", L"*", 1, 0, 6, L"1ABC.dwg"},
      {L"#", 1, L"ABC.dwg", L"*", 1, 0, 7, L"1.dwg"},
      {L"#", 1, L"ABC.dwg", L"*", 1, 0, 8, L"1ABC.dwg"},
      {L"1", 1, L"ABC.dwg", L"*", 1, 1, 1, L"1.dwg"},  // replaced: no pre-processing
      {L"1", 1, L"ABC.dwg", L"*", 1, 0, 9, L"1ABC.dwg"},
      // A Chinese character is one unit; one outside the basic plane two.
      {L"2", 1, L"桥梁图.dwg", L"*", 1, 2, 1, L"图1.dwg"},
      {L"2", 1, L"\U0001F600桥.dwg", L"*", 1, 2, 1, L"桥1.dwg"},
      {L"桥", 2, L"左幅桥右幅.dwg", L"*-", 3, 0, 5, L"03-右幅.dwg"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(CEditFileNameDlg::BuildFileName(c.nval, c.digits, c.old, c.temp, c.number, c.type, c.pdType), c.expected)
        << CString(c.old).utf8_string() << " " << CString(c.temp).utf8_string() << " type " << c.type << " pd "
        << c.pdType << " n " << CString(c.nval).utf8_string();
  }
}

// Catches message boxes in a script instead of showing them.
struct WithBoxes : ::testing::Test {
  void SetUp() override { previous = qorui::SetMessageBoxUi(&boxes); }
  // Both hooks outlive a test, so the old box handler comes back and the editor is cleared.
  // Otherwise the next test would run with a lambda whose captured variables are gone.
  void TearDown() override {
    qorui::SetMessageBoxUi(previous);
    SetEditWindowEditor({});
  }
  qorui::CScriptedMessageBoxUi boxes;
  qorui::IMessageBoxUi* previous = nullptr;
};

using FileNameDialog = WithBoxes;

// Each forbidden character must bring up the message and keep the dialog from ending with IDOK.
// The expected text joins message and caption with " / ".
TEST_F(FileNameDialog, RefusesCharactersNoFileNameHolds) {
  CEditFileNameDlg dialog;
  for (const wchar_t* bad : {L"a\\*", L"/", L"*:", L"?", L"\"", L"<", L">", L"|"}) {
    dialog.m_params.m_strTemp = bad;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes.TakeOnlyBox(), "文件名称中含有非法字符，文件名称中不能包括以下字符：\n\\/:?\"<>| / 文件名称错误");
  }
  // "*" is not in the forbidden list, as it marks the place of the number.
  dialog.m_params.m_strTemp = L"(*)";
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(boxes.TakeOnlyBox(), "");
  dialog.m_strFirstName = L"ABC.dwg";
  dialog.m_params.m_strStart = L"10";
  // Length 2 stands for three digits, so start 10 shows as 010.
  dialog.m_params.m_nLen = 2;
  EXPECT_EQ(dialog.GetPreview(), L"(010)ABC.dwg");
  // A start that is no number counts as 0, shown as 000.
  dialog.m_params.m_strStart = L"x";
  EXPECT_EQ(dialog.GetPreview(), L"(000)ABC.dwg");
  EXPECT_EQ(CEditFileNameDlg::GetCaption(), L"增加文件序号（V5.50）");
}

// Covers the places where the spelling changes: 10, 20, 100, the 零 in 105, the spoken 一 in 110,
// and both ends of the range.
TEST(BridgeNumerals, Table) {
  const std::pair<int, const wchar_t*> cases[] = {
      {1, L"一"},        {9, L"九"},          {10, L"十"},         {11, L"十一"},        {19, L"十九"},
      {20, L"二十"},     {23, L"二十三"},     {99, L"九十九"},     {100, L"一百"},       {105, L"一百零五"},
      {110, L"一百一十"}, {115, L"一百一十五"}, {230, L"二百三十"}, {300, L"三百"},      {0, L""},
      {301, L""},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(ChineseNumeral(n), text) << n;
  // The way back. 0 is expected for the short form 一百十, a full-width digit, mixed text, a numeral
  // above 300 and a number too large for int.
  const std::pair<const wchar_t*, int> spans[] = {
      {L"十一", 11}, {L"一百一十", 110}, {L"一百十", 0}, {L"3", 3}, {L"03", 3}, {L"0", 0}, {L"三百零一", 0},
      {L"２", 0},    {L"3a", 0},          {L"", 0},       {L"99999999999", 0}, {L"二百九十九", 299},
  };
  for (const auto& [text, n] : spans) EXPECT_EQ(ParseSpanNumber(text), n) << CString(text).utf8_string();
}

// Pairs of names that share words check the order of the tests: 一般构造预应力 stays 0 although it also
// says 预应力, and 中横梁 changes from 4 to 3 when 预应力 is there.
TEST(BridgeClasses, Table) {
  const std::pair<const wchar_t*, int> cases[] = {
      {L"第1联一般构造图", 0},     {L"第1联一般构造预应力", 0},  {L"第1联预应力钢束", 1},
      {L"第1联普通钢筋", 2},       {L"第1联预应力中横梁", 3},    {L"第1联中横梁钢筋", 4},
      {L"第1联预应力端横梁", 5},   {L"第1联端横梁钢筋", 6},      {L"第1联预应力横梁", -1},
      {L"第1联桥面", -1},          {L"第1联横梁", -1},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(ClassifyBridgeDrawing(name), expected) << CString(name).utf8_string();
}

// The fields after failedPass count only for a name that is recognised. A failing row leaves them
// at their defaults.
struct RecogniseCase {
  const wchar_t* name;
  BOOL autoNum, autoTrim;
  int failedPass;  // -1 recognised
  int span = 0, side = 0;
  const wchar_t* newName = nullptr;
};

// The first four rows run one name through all four settings of the two options, which shows that
// numbering and trimming work apart and together. Later rows vary the side word and the spelling
// of the span, then fail in pass 0, 1 or 3.
TEST(BridgeRecogniser, Table) {
  const RecogniseCase cases[] = {
      {L"某桥左幅第十二联预应力钢束.dwg", FALSE, FALSE, -1, 12, 1, L"某桥左幅第十二联预应力钢束.dwg"},
      {L"某桥左幅第十二联预应力钢束.dwg", TRUE, FALSE, -1, 12, 1, L"某桥左幅第12联预应力钢束.dwg"},
      {L"某桥左幅第十二联预应力钢束.dwg", TRUE, TRUE, -1, 12, 1, L"左幅第12联预应力钢束.dwg"},
      {L"某桥左幅第十二联预应力钢束.dwg", FALSE, TRUE, -1, 12, 1, L"左幅第十二联预应力钢束.dwg"},
      {L"桥第 3 联一般构造.dwg", TRUE, FALSE, -1, 3, 1, L"桥第03联一般构造.dwg"},
      {L"桥右幅第一百零五联一般构造.dwg", TRUE, FALSE, -1, 105, 2, L"桥右幅第105联一般构造.dwg"},
      {L"桥左右幅第2联一般构造.dwg", FALSE, TRUE, -1, 2, 1, L"左右幅第2联一般构造.dwg"},
      {L"桥右幅 第2联一般构造.dwg", FALSE, TRUE, -1, 2, 1, L"第2联一般构造.dwg"},  // no side word
      {L"桥第十一联一般构造.dwg", TRUE, TRUE, -1, 11, 1, L"第11联一般构造.dwg"},
      {L"一般构造.dwg", FALSE, FALSE, 0},
      {L"联第一般构造.dwg", FALSE, FALSE, 1},        // 联 before 第
      {L"第0联一般构造.dwg", FALSE, FALSE, 1},
      {L"第一百十联一般构造.dwg", FALSE, FALSE, 1},
      {L"第甲联一般构造.dwg", FALSE, FALSE, 1},      // neither digits nor a numeral
      {L"第  联一般构造.dwg", FALSE, FALSE, 1},
      {L"第1联预应力横梁.dwg", FALSE, FALSE, 3},
      {L"第1联桥面铺装.dwg", FALSE, FALSE, 3},
  };
  for (const RecogniseCase& c : cases) {
    SCOPED_TRACE(CString(c.name).utf8_string());
    std::vector<CFileNameSortExtendInfo> records{CFileNameSortExtendInfo(CDwgFileInfo(L"/d", c.name), 0)};
    CString reason;
    const int failed = RecogniseBridgeFiles(records, c.autoNum, c.autoTrim, reason);
    if (c.failedPass < 0) {
      ASSERT_EQ(failed, -1) << reason.utf8_string();
      EXPECT_EQ(records[0].m_nSpan, c.span);
      EXPECT_EQ(records[0].m_nSide, c.side);
      EXPECT_EQ(records[0].m_strNewName, c.newName);
      continue;
    }
    // With a single record the failing index can only be 0. The pass shows in the reason text
    // alone.
    EXPECT_EQ(failed, 0);
    // Indexed by pass. The empty third text holds the place of the side pass, which has no
    // failure.
    const wchar_t* lines[] = {L"（无第*联字样）", L"（无联序号）", L"", L"（无法图纸归类）"};
    EXPECT_GE(reason.Find(lines[c.failedPass]), 0) << reason.utf8_string();
  }
}

// Every record is checked by a pass before the next pass starts: the first
// failing pass names its first failing record.
TEST(BridgeRecogniser, PassesRunOneAfterAnother) {
  // The first name would fail in pass 3 for its class, the second in pass 1 for its span and the
  // third in pass 0 for a missing 第. Pass 0 sees all three first, so index 2 is reported.
  std::vector<CFileNameSortExtendInfo> records;
  for (const wchar_t* name : {L"第1联桥面.dwg", L"第甲联一般构造.dwg", L"图.dwg"})
    records.emplace_back(CDwgFileInfo(L"/d", name), static_cast<int>(records.size()));
  CString reason;
  EXPECT_EQ(RecogniseBridgeFiles(records, FALSE, FALSE, reason), 2);
  EXPECT_EQ(reason, L"程序目前只能处理上部结构现浇箱部分，以下文件无法识别（无第*联字样）！");
  // Without the third name pass 0 succeeds, and pass 1 stops at index 1 before the class of index
  // 0 is looked at.
  records.pop_back();
  EXPECT_EQ(RecogniseBridgeFiles(records, FALSE, FALSE, reason), 1);
  EXPECT_EQ(reason, L"程序目前只能处理上部结构现浇箱部分，以下文件无法识别（无联序号）！");
}

// Span 1 on side 1 has one drawing for each class from 0 to 6, given out of order. Names with 左右幅
// or no side word count as side 1 and mix with the 左幅 ones. Side 2 of span 1 follows, and span 2
// comes last.
TEST(BridgeSort, SpanThenSideThenClass) {
  const wchar_t* names[] = {
      L"右幅第1联一般构造.dwg", L"左幅第2联一般构造.dwg", L"左幅第1联端横梁.dwg",        L"第1联预应力端横梁.dwg",
      L"左右幅第1联中横梁.dwg", L"第1联预应力中横梁.dwg", L"左幅第1联普通钢筋.dwg",      L"第1联预应力钢束.dwg",
      L"左幅第1联一般构造.dwg", L"右幅第1联普通钢筋.dwg",
  };
  std::vector<CFileNameSortExtendInfo> records;
  for (const wchar_t* name : names) records.emplace_back(CDwgFileInfo(L"/d", name), static_cast<int>(records.size()));
  CString reason;
  // The sort keys are filled in by the recogniser, so sorting makes sense only after it succeeds.
  ASSERT_EQ(RecogniseBridgeFiles(records, FALSE, FALSE, reason), -1);
  SortBridgeFiles(records);
  std::vector<CString> sorted;
  for (const auto& r : records) sorted.push_back(r.m_strFileName);
  EXPECT_EQ(sorted, (std::vector<CString>{L"左幅第1联一般构造.dwg", L"第1联预应力钢束.dwg", L"左幅第1联普通钢筋.dwg",
                                          L"第1联预应力中横梁.dwg", L"左右幅第1联中横梁.dwg", L"第1联预应力端横梁.dwg",
                                          L"左幅第1联端横梁.dwg", L"右幅第1联一般构造.dwg", L"右幅第1联普通钢筋.dwg",
                                          L"左幅第2联一般构造.dwg"}));
}

// ---------------------------------------------------------------------------
// Runs.

struct Runs : WithBoxes {
  void SetUp() override {
    WithBoxes::SetUp();
    dir = qortest::MakeTempSubdir("runs");
  }
  // A file's content is its first name, so a test can tell after the run which file ended up under
  // which name.
  void Add(const std::string& name, int flag = 0) {
    qortest::WriteFile(dir + "/" + name, name);
    files.Add(CDwgFileInfo(afx::FileNameToText(dir), afx::FileNameToText(name), flag));
  }
  std::vector<std::string> Names() const { return qortest::FolderNames(dir); }
  // Runs any of the commands on the fixture's list and view. The box answers and the editor must
  // be set before the call, because RunBatch asks at once.
  template <class Command>
  BOOL Run(Command& command) {
    command.SetFileList(&files);
    command.SetView(&view);
    return command.RunBatch();
  }
  std::string dir;
  CDwgFileArray files;
  CRecordedFileListView view;
};

// Pre-processing 1 with n = 1 removes one character, and numbers start at 1 with three digits. So
// b.dwg gives 001.dwg, a.dwg gives 002.dwg, and 001c.dwg keeps 01c behind its 003 as 00301c.dwg.
TEST_F(Runs, NumberingRenamesEveryEntry) {
  Add("b.dwg");
  Add("a.dwg", 1);
  Add("001c.dwg");  // the first entry's target, left by this one
  CFileNumberParams chosen;
  chosen.m_strStart = L"1";
  chosen.m_nLen = 2;
  chosen.m_nPDType = 1;
  chosen.m_strNVal = L"1";  // the first character goes
  // The editor takes the place of the user: it sees the dialog as EditParams filled it, changes it
  // and returns the button.
  SetEditWindowEditor([&](CEditWindowRecord& record) {
    auto& dialog = dynamic_cast<CEditFileNameDlg&>(record);
    EXPECT_EQ(dialog.m_strFirstName, L"b.dwg");
    EXPECT_EQ(dialog.m_params.m_strTemp, L"*");  // the profile's default
    dialog.m_params = chosen;
    return IDOK;
  });
  boxes.QueueAnswer(IDYES);
  CAutoCADNrmName command;
  ASSERT_TRUE(Run(command));
  EXPECT_EQ(boxes.TakeOnlyBox(), "确实需要批量修改文件名称，在文件名称中增加序号吗（强烈建议修改前备份）？ / 确认继续");
  EXPECT_EQ(Names(), (std::vector<std::string>{"001.dwg", "002.dwg", "00301c.dwg"}));
  EXPECT_EQ(files[0].m_strName, L"001.dwg");
  EXPECT_EQ(files[1].m_strName, L"002.dwg");
  // The flag is still there, so the run changed only the name in the list entry.
  EXPECT_EQ(files[1].m_nFlag, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(view.State(i), kFileStateDone) << i;
    EXPECT_EQ(view.Result(i), L"文件改名成功") << i;
  }
  // Three renamed entries give one notice to the view, sent after the loop.
  EXPECT_EQ(view.m_nEntriesChanged, 1);
  CFileNumberParams stored;
  // A second command reads the profile back. The defaults "?" and -1 differ from the stored
  // values, so a value that was not saved would show.
  CAutoCADNrmName reader;
  reader.ReadSValue(L"Start", stored.m_strStart, L"?");
  reader.ReadIValue(L"PDType", stored.m_nPDType, -1);
  EXPECT_EQ(stored.m_strStart, L"1");
  EXPECT_EQ(stored.m_nPDType, 1);
}

// All five entries want X.dwg, which is there and not in the list. Three are refused before the
// plan for reasons of their own. Of the other two, b loses to a over the shared target, and a then
// finds it taken.
TEST_F(Runs, NumberingReportsEachRefusal) {
  Add("a.dwg");
  Add("b.dwg");
  Add("c.dwg");
  Add("d.dwg");
  // In the list but not on disk, for the reason 找不到文件.
  files.Add(CDwgFileInfo(afx::FileNameToText(dir), L"gone.dwg"));
  qortest::WriteFile(dir + "/X.dwg", "X");
  // A read-only file counts as in use, just like the open one below.
  ASSERT_EQ(::chmod((dir + "/c.dwg").c_str(), 0444), 0);
  // The descriptor must stay open for the whole run, as the file counts as in use only while it is
  // held.
  const int held = ::open((dir + "/d.dwg").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  SetEditWindowEditor([&](CEditWindowRecord& record) {
    auto& dialog = dynamic_cast<CEditFileNameDlg&>(record);
    dialog.m_params.m_strTemp = L"X";  // no "*": one name for all
    dialog.m_params.m_nType = 1;
    return IDOK;
  });
  boxes.QueueAnswer(IDYES);
  CAutoCADNrmName command;
  ASSERT_TRUE(Run(command));
  ::close(held);
  const wchar_t* expected[] = {L"目标文件存在", L"目标文件存在", L"文件正在使用", L"文件正在使用", L"找不到文件"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(view.State(i), kFileStateFailed) << i;
    EXPECT_EQ(view.Result(i), expected[i]) << i;
  }
  EXPECT_EQ(files[0].m_strName, L"a.dwg");
  EXPECT_EQ(Names(), (std::vector<std::string>{"X.dwg", "a.dwg", "b.dwg", "c.dwg", "d.dwg"}));
  // No name changed, so the view gets no notice.
  EXPECT_EQ(view.m_nEntriesChanged, 0);
}

// Two ways out: No to the question after an accepted dialog, then a cancelled dialog. Only the
// first uses an answer, since a cancelled dialog ends the run before the question.
TEST_F(Runs, NumberingCancelledOrDeclinedChangesNothing) {
  Add("a.dwg");
  boxes.QueueAnswer(IDNO);
  CAutoCADNrmName declined;
  EXPECT_FALSE(Run(declined));
  SetEditWindowEditor([](CEditWindowRecord&) { return IDCANCEL; });
  CAutoCADNrmName cancelled;
  EXPECT_FALSE(Run(cancelled));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.dwg"}));
  int type = -1;
  // The default comes back because EditParams saves only after both steps are accepted.
  cancelled.ReadIValue(L"Type", type, -1);
  EXPECT_EQ(type, -1) << "nothing written to the profile";
}

// Numbers replace the names, so 1.dwg wants 0.dwg and 0.dwg wants 1.dwg. Neither target is free,
// and the renamer must move one file aside first.
TEST_F(Runs, NumberingSwapsThroughAFreeName) {
  Add("1.dwg");
  Add("0.dwg");
  SetEditWindowEditor([&](CEditWindowRecord& record) {
    dynamic_cast<CEditFileNameDlg&>(record).m_params.m_nType = 1;  // "*": 0, 1
    return IDOK;
  });
  boxes.QueueAnswer(IDYES);
  CAutoCADNrmName command;
  ASSERT_TRUE(Run(command));
  EXPECT_EQ(Names(), (std::vector<std::string>{"0.dwg", "1.dwg"}));
  // The folder holds the same two names before and after, so only the content proves that the
  // files changed places.
  EXPECT_EQ(qortest::ReadFile(dir + "/0.dwg"), "1.dwg");
  EXPECT_EQ(files[0].m_strName, L"0.dwg");
  EXPECT_EQ(files[1].m_strName, L"1.dwg");
}

// Esc between steps stops the run, but a ring of renames is one step: the
// swap finishes whole and the entry after it keeps its name.
TEST_F(Runs, EscStopsBetweenStepsNeverInsideARing) {
  Add("1.dwg");
  Add("0.dwg");
  Add("x.dwg");
  CHeadlessProgressWindow* window = nullptr;
  // The factory is shared by all progress windows, so the old one is kept and put back after the
  // run.
  const ProgressWindowFactory previous = SetProgressWindowFactory([&window] {
    auto made = std::make_unique<CHeadlessProgressWindow>();
    // Esc counts as held from position 1 on. The swap runs at position 0, so the cancel can take
    // effect only after it.
    made->m_onPump = [](CHeadlessProgressWindow& w) { w.m_bEscapeDown = w.m_nPos >= 1; };
    window = made.get();
    return made;
  });
  SetEditWindowEditor([&](CEditWindowRecord& record) {
    dynamic_cast<CEditFileNameDlg&>(record).m_params.m_nType = 1;
    return IDOK;
  });
  boxes.QueueAnswer(IDYES);
  CAutoCADNrmName command;
  ASSERT_TRUE(Run(command));
  SetProgressWindowFactory(previous);
  EXPECT_EQ(qortest::ReadFile(dir + "/0.dwg"), "1.dwg");
  EXPECT_EQ(qortest::ReadFile(dir + "/1.dwg"), "0.dwg");
  EXPECT_EQ(files[1].m_strName, L"1.dwg");
  EXPECT_EQ(files[2].m_strName, L"x.dwg");
  // Entry 1 was settled and reported together with entry 0, although the loop did not get to run
  // it by itself.
  EXPECT_EQ(view.State(1), kFileStateDone);
  EXPECT_EQ(view.State(2), kFileStateReset) << "never reached";
  EXPECT_EQ(Names(), (std::vector<std::string>{"0.dwg", "1.dwg", "x.dwg"}));
}

// The spans and sides are 1 right, 2 left and 1 left, so the third entry comes first, then the
// first, then the second. Numbering and trimming then give names such as 右幅第01联一般构造.dwg.
TEST_F(Runs, BridgeSortsAndRenames) {
  Add("桥右幅第一联一般构造.dwg");
  Add("桥左幅第二联一般构造.dwg", 1);
  Add("桥左幅第一联预应力钢束.dwg");
  // This file is not in the list, so no rename can free its name, and the entry that wants it must
  // fail while the other two go on.
  qortest::WriteFile(dir + "/左幅第01联预应力钢束.dwg", "there");  // the target of the entry above
  SetEditWindowEditor([&](CEditWindowRecord& record) {
    auto& dialog = dynamic_cast<CBridgeFileNameEdit&>(record);
    dialog.m_nAutoNum = 1;
    dialog.m_nAutoTrim = 1;
    return IDOK;
  });
  boxes.QueueAnswer(IDYES);
  CAutoCADBridgeFileName command;
  ASSERT_TRUE(Run(command));
  EXPECT_EQ(boxes.TakeOnlyBox(), "本操作无法撤销，确实需要批量修改文件名称吗（强烈建议修改前备份）？ / 确认继续");
  ASSERT_EQ(view.m_moves.size(), 1u);
  // Old positions in their new order.
  EXPECT_EQ(view.m_moves[0], (std::vector<int>{2, 0, 1}));
  // The sorted list, whole entries (flags too).
  EXPECT_EQ(files[0].m_strName, L"桥左幅第一联预应力钢束.dwg");
  EXPECT_EQ(view.Result(0), L"目标文件存在");
  EXPECT_EQ(files[1].m_strName, L"右幅第01联一般构造.dwg");
  EXPECT_EQ(files[2].m_strName, L"左幅第02联一般构造.dwg");
  // The flag was set on the second file added and has moved with it to the last row.
  EXPECT_EQ(files[2].m_nFlag, 1);
  EXPECT_EQ(view.Result(2), L"文件改名成功");
  EXPECT_EQ(Names(), (std::vector<std::string>{"右幅第01联一般构造.dwg", "左幅第01联预应力钢束.dwg",
                                               "左幅第02联一般构造.dwg", "桥左幅第一联预应力钢束.dwg"}));
  // The content shows that the file in the way was not replaced.
  EXPECT_EQ(qortest::ReadFile(dir + "/左幅第01联预应力钢束.dwg"), "there");
}

// Both options stay at their default of 0. The new names then equal the old ones, so the entries
// are refused as needing no rename, which the view shows as a failed state.
TEST_F(Runs, BridgeWithBothOptionsOffOnlySorts) {
  Add("第2联一般构造.dwg");
  Add("第1联一般构造.dwg");
  CAutoCADBridgeFileName command;
  ASSERT_TRUE(Run(command));
  EXPECT_EQ(boxes.TakeOnlyBox(), "") << "no question";
  EXPECT_EQ(files[0].m_strName, L"第1联一般构造.dwg");
  EXPECT_EQ(view.Result(0), L"不需要改名");
  EXPECT_EQ(view.Result(1), L"不需要改名");
  EXPECT_EQ(view.State(1), kFileStateFailed);
}

// The second name has no readable span. Recognition works on copies before the list is written, so
// the order stays as it was and the view hears of no move.
TEST_F(Runs, BridgeRefusesAnUnrecognisedFileBeforeAnything) {
  Add("第2联一般构造.dwg");
  Add("第甲联一般构造.dwg");
  SetEditWindowEditor([&](CEditWindowRecord& record) {
    dynamic_cast<CBridgeFileNameEdit&>(record).m_nAutoNum = 1;
    return IDOK;
  });
  boxes.QueueAnswer(IDYES);
  CAutoCADBridgeFileName command;
  EXPECT_FALSE(Run(command));
  // The confirmation comes first, because the options are settled before the names are looked at.
  // The second box names the file that failed.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].text, L"程序目前只能处理上部结构现浇箱部分，以下文件无法识别（无联序号）！\n" +
                                       afx::FileNameToText(dir) + L"/第甲联一般构造.dwg");
  EXPECT_EQ(boxes.Boxes()[1].caption, L"无法识别");
  EXPECT_EQ(files[0].m_strName, L"第2联一般构造.dwg");
  EXPECT_TRUE(view.m_moves.empty());
}

// No view is set here. The run must end before the sorted entries are written back, or the list
// would change with no view to follow it.
TEST_F(Runs, BridgeWithoutAViewEndsBeforeTheList) {
  Add("第2联一般构造.dwg");
  Add("第1联一般构造.dwg");
  CAutoCADBridgeFileName command;
  command.SetFileList(&files);
  EXPECT_FALSE(command.RunBatch());
  EXPECT_EQ(files[0].m_strName, L"第2联一般构造.dwg");
}

// In use means open through a descriptor, here even the test's own, or not writable. Closing the
// descriptor frees the file again.
TEST(FileInUse, OpenElsewhereOrReadOnly) {
  const std::string dir = qortest::MakeTempSubdir("inuse");
  const std::string path = qortest::WriteFile(dir + "/f", "x");
  EXPECT_FALSE(afx::IsFileInUse(path));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(afx::IsFileInUse(path));
  ::close(fd);
  EXPECT_FALSE(afx::IsFileInUse(path));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_TRUE(afx::IsFileInUse(path));
  // A missing file counts as in use too, which is why CheckListedFile has to test for existence
  // first.
  EXPECT_TRUE(afx::IsFileInUse(dir + "/missing"));
}

}  // namespace
