#include "maincore/autocadcombase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "afx/filename.h"
#include "fakeacadsupport.h"
#include "maincore/autocadinfo.h"
#include "maincore/messagefilter.h"
#include "maincore/systemvariable.h"
#include "maincore/watchdog.h"
#include "mainshell/progress.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/commandcontrol.h"
#include "testsupport/testenv.h"

namespace {

using qorui::CRecordedOutputReport;

// Flag 0 starts a new group; flag 1 attaches the entry to the group before it.
CDwgFileInfo Entry(const std::string& path, int flag = 0) { return CDwgFileInfo::FromFullPath(CString(path), flag); }

// The flags 0, 1, 1, 0, 1 form the groups {0, 1, 2} and {3, 4}. FindFileGroup returns how many
// entries follow the group's first one, not the index of the last: entry 3 gives 1, not 4. An
// index inside a group or outside the list gives -1.
TEST(BatchBase, FileGroups) {
  CDwgFileArray files;
  for (int flag : {0, 1, 1, 0, 1}) files.Add(CDwgFileInfo(L"/d", L"x.dwg", flag));
  CAutoCADComBase cmd;
  cmd.SetFileList(&files);
  EXPECT_EQ(cmd.FindFileGroup(0), 2);
  EXPECT_EQ(cmd.FindFileGroup(1), -1);
  EXPECT_EQ(cmd.FindFileGroup(3), 1);
  EXPECT_EQ(cmd.FindFileGroup(4), -1);
  EXPECT_EQ(cmd.FindFileGroup(5), -1);
  EXPECT_EQ(cmd.FindFileGroup(-1), -1);
  files[0].m_nFlag = 1;  // entry 0 always starts a group
  EXPECT_EQ(cmd.FindFileGroup(0), 2);
  // The command reads the caller's array, so a flag changed after SetFileList counts at once.
  // Entry 4 now starts its own group, which leaves entry 3 alone with 0 followers.
  files[4].m_nFlag = 0;
  EXPECT_EQ(cmd.FindFileGroup(3), 0);
}

TEST(BatchBase, FoldersAndFlags) {
  CString temp;
  EXPECT_TRUE(CAutoCADComBase::GetTempFolder(temp));
  EXPECT_TRUE(temp.EndsWith(L"/"));

  const std::string dir = qortest::MakeTempSubdir("out");
  EXPECT_TRUE(CAutoCADComBase::EnsureFolder(CString(dir) + L"/"));
  EXPECT_TRUE(CAutoCADComBase::EnsureFolder(CString(dir) + L"/new"));  // one level
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/new"));
  EXPECT_FALSE(CAutoCADComBase::EnsureFolder(CString(dir) + L"/a/b"));  // two levels: no

  // CommandWorking is written also when the product key does not exist yet.
  EXPECT_TRUE(CAutoCADComBase::SetCommandWorking());
  EXPECT_EQ(CAutoCADComBase::GetCommandWorking(), 1);
}

// What already stands at the path decides: a folder or a link to one is
// taken, anything else is refused, nothing is made one level down. A name
// that is not UTF-8 (copied from Windows) is found and made by its bytes.
TEST(BatchBase, EnsureFolderTakesWhatStandsAtThePath) {
  namespace fs = std::filesystem;
  const std::string dir = qortest::MakeTempSubdir("ensure");
  fs::create_directory(dir + "/folder");
  fs::create_directory_symlink(dir + "/folder", dir + "/link-to-folder");
  std::ofstream(dir + "/file") << "x";
  fs::create_symlink(dir + "/file", dir + "/link-to-file");
  fs::create_symlink(dir + "/gone", dir + "/dangling");
  // These two bytes are not valid UTF-8: 0xD6 opens a two-byte sequence, but 0xD0 is not a
  // continuation byte.
  fs::create_directory(dir + "/\xD6\xD0");
  struct Case {
    std::string name;
    bool taken;
    // Checked separately from the return value, so that a call reporting success without a folder
    // behind it fails the test.
    bool folderAfter;
  };
  const Case cases[] = {
      {"folder", true, true},
      {"link-to-folder/", true, true},
      {"file", false, false},
      {"link-to-file", false, false},
      {"dangling", false, false},
      {"new", true, true},
      {"\xD6\xD0", true, true},
      {"\xCE\xC4/", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // FileNameToText carries the raw name bytes into text that EnsureFolder can turn back into the
    // same bytes. The check below uses the bytes directly, so a lossy round trip would show up as
    // a folder under another name.
    const CString path(afx::FileNameToText(dir + "/" + c.name));
    EXPECT_EQ(CAutoCADComBase::EnsureFolder(path), c.taken ? TRUE : FALSE);
    std::error_code ec;
    EXPECT_EQ(fs::is_directory(dir + "/" + c.name, ec), c.folderAfter);
  }
  // Refusal must also leave things as they were: the file is not replaced, and the dangling link
  // is not followed to create its target.
  EXPECT_TRUE(fs::is_regular_file(dir + "/file"));
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling"));
  EXPECT_FALSE(fs::exists(dir + "/gone"));
}

TEST(BatchBase, AutoSaveDirOfAnyLength) {
  const CString key = L"Software\\Autodesk\\AutoCAD\\R21.0\\ACAD-F001:804\\Profiles\\<<未命名配置>>\\General";
  CAutoCADComBase::SetAutoCADProfileValue(key, L"/tmp/x");  // the key is not created
  HKEY h = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h), ERROR_SUCCESS);

  // Writing an unrelated value creates the key, which is what the next SetAutoCADProfileValue call
  // needs in order to store anything.
  ASSERT_EQ(qreg::WriteString(HKEY_CURRENT_USER, key, L"Other", L"x"), ERROR_SUCCESS);
  // 3 characters plus 600 make 603 UTF-16 units, so the stored value must be 1206 bytes. A
  // fixed-size buffer on the way would cut it short.
  const CString longValue = CString(L"/保存") + CString(L'长', 600);
  CAutoCADComBase::SetAutoCADProfileValue(key, longValue);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &h), ERROR_SUCCESS);
  DWORD type = 0;
  std::string data;
  ASSERT_EQ(qreg::QueryValue(h, L"AutoSaveDir", type, data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(data.size(), static_cast<size_t>(2 * longValue.Utf16Length()));  // no terminating zero
  EXPECT_EQ(qreg::DecodeRegSz(data), longValue);
  // An empty text removes the value instead of storing an empty string, hence ERROR_FILE_NOT_FOUND
  // below. The key handle opened earlier stays valid and sees the removal.
  CAutoCADComBase::SetAutoCADProfileValue(key, L"");
  EXPECT_EQ(qreg::QueryValue(h, L"AutoSaveDir", type, data), ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
}

TEST(BatchBase, DxfFilesAreRefusedByCommandsThatSave) {
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi boxScope(&boxes);
  CRecordedOutputReport rec;
  qorui::CScopedOutputReportSink scope(&rec);
  CDwgFileArray files;
  // The mixed-case extension checks that DXF files are recognised regardless of case.
  files.Add(CDwgFileInfo(L"/d", L"a.DxF"));
  CAutoCADComBase cmd;
  cmd.SetFileList(&files);
  EXPECT_TRUE(cmd.HasDxfFiles());
  // The first argument says whether the command saves drawings. The refusal shows one message box
  // and comes before anything reaches the report, so neither the clear nor the start line is
  // recorded.
  EXPECT_FALSE(cmd.StartCommand(TRUE, L"批量替换文本"));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_TRUE(boxes.Boxes()[0].text.StartsWith(L"批量替换文本 不支持DXF文件"));
  EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"格式不支持"));
  EXPECT_TRUE(rec.Reports().empty());

  // ClearOutput decides whether code 0, the clear, precedes code 2, the start line. With it set to
  // 0 further down, only code 2 is left.
  CSystemVariable().SetIValue(L"ClearOutput", 1);
  EXPECT_TRUE(cmd.StartCommand(FALSE, L"批量打印"));
  EXPECT_EQ(rec.Codes(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(rec.Reports()[1].text.StartsWith(L"执行命令：批量打印，启动时间："));
  CSystemVariable().SetIValue(L"ClearOutput", 0);
  rec.Clear();
  EXPECT_TRUE(cmd.StartCommand(FALSE, L"批量打印"));
  EXPECT_EQ(rec.Codes(), (std::vector<int>{2}));
}

// Runs against a running stand-in editor with the plug-in "loaded".
struct RunTest : ::testing::Test {
  void SetUp() override {
    dir = qortest::MakeTempSubdir("run");
    fakeacad::Install(dir + "/editor");
    plugIn = qortest::WriteFile(dir + "/KVTools2017X.arx", "module");
    pid = fakeacad::Launch(fakeacad::BinaryPath());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(CGetAutoCADVerInfo::GetRunningRelease(fakeacad::Clsid(), &app), 15);
    app.InvokeHelper(acad::kAppLoadArx, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, CString(plugIn));
    filter.m_bStarting = FALSE;
    filter.Register();
    previousReports = qorui::SetOutputReportSink(&reports);
    fakeacad::ClearLog();
    // Command entries are stored outside this object, so ones left by an earlier test would be
    // sent to the drawings here. Type 0 switches an entry off whatever its name holds.
    CCommandControl control;
    for (int n = 1; n <= 5; ++n) {
      control.SetPCmdType(n, 0);
      control.SetLCmdType(n, 0);
    }
    // The expected code lists of the run tests begin with 0 because of this setting.
    CSystemVariable().SetIValue(L"ClearOutput", 1);
  }
  // The sink is put back first because the reports member dies with the fixture. The dispatch
  // pointer is released while the editor process still runs.
  void TearDown() override {
    qorui::SetOutputReportSink(previousReports);
    filter.Revoke();
    app.ReleaseDispatch();
    fakeacad::Kill(pid);
    g_nRunStage = 0;
  }
  std::string Drawing(const std::string& name, const std::string& content = "0\nSECTION\n") {
    return qortest::WriteFile(dir + "/" + name, content);
  }
  // The test command over files, shown in the view, attached to the editor.
  bool AttachTestCommand(CAutoCADComBase& cmd, CDwgFileArray& files) {
    // The profile name matches the command FakeTestStep sends, so both sides exchange Input and
    // Result through the same profile.
    cmd.SetProfileName(L"KVT_FAKETEST");
    cmd.SetFileList(&files);
    cmd.SetView(&view);
    return cmd.AttachApplication(&app);
  }
  static CBatchRunSettings TestCommandSettings() {
    CBatchRunSettings settings;
    settings.m_strTitle = L"测试命令";
    // The test drawings are DXF files, and a run declared as saving refuses such lists. A step can
    // still have a single drawing saved through its own flags.
    settings.m_bSavesDrawings = FALSE;
    return settings;
  }

  std::string dir;
  std::string plugIn;
  pid_t pid = -1;
  COleDispatchDriver app;
  COleMessageFilterExtend filter;
  CRecordedOutputReport reports;
  // The sink that was active before SetUp, handed back in TearDown.
  qorui::IOutputReportSink* previousReports = nullptr;
  CRecordedFileListView view;
};

// The test command: the per-file input into the profile, the command line,
// the result back, saving every drawing whose name has "save" in it.
void FakeTestStep(CAutoCADComBase& cmd, CBatchDrawing& d) {
  cmd.SaveSValue(L"Input", CString(L"第") + CString(std::to_string(d.m_nIndex)) + L"个");
  CAutoCADComBase::SendCommand(*d.m_pDocument, L"KVT_FAKETEST ");
  cmd.ReadSValue(L"Result", d.m_strResult, L"");
  // The search covers the whole path, so a test folder with "save" in its name would make every
  // drawing count as one to save.
  d.m_bSave = d.m_strPath.Find(L"save") >= 0;
}

TEST_F(RunTest, SkeletonOverAListWithMissingAndUnreadableDrawings) {
  CCommandControl control;
  // Entry 1 has a name but type 0, so it must not be sent. Entry 2 is trimmed before sending, and
  // entry 3 is blank after trimming and sends nothing.
  control.SetPCmdType(1, 0);
  control.SetPCmdName(1, L"NOTSENT");
  control.SetPCmdType(2, 1);
  control.SetPCmdName(2, L"  ZOOM E  ");
  control.SetPCmdType(3, 1);
  control.SetPCmdName(3, L"   ");
  control.SetPCmdType(4, 2);
  control.SetPCmdName(4, L"(setq a 1)");
  // A script entry naming an existing script runs it by SCRIPT; one naming
  // no such file is sent as it stands.
  const std::string script = qortest::WriteFile(dir + "/pre post.scr", "REGEN\n");
  control.SetPCmdType(5, 2);
  control.SetPCmdName(5, L"no such.scr");
  control.SetLCmdType(1, 1);
  control.SetLCmdName(1, L"REGEN");
  control.SetLCmdType(2, 2);
  // The surrounding blanks are trimmed before the file is looked up. Its name contains a space, so
  // the path has to reach SCRIPT in quotes.
  control.SetLCmdName(2, CString(L" ") + CString(script) + L" ");

  const std::string kept = Drawing("kept.dxf");
  const std::string saved = Drawing("save 图纸.dxf");
  Drawing("broken.dxf", "BROKEN\n");
  CDwgFileArray files;
  files.Add(Entry(kept));
  files.Add(Entry(dir + "/missing.dxf", 1));
  files.Add(Entry(dir + "/broken.dxf"));
  files.Add(Entry(saved));

  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  CBatchRunSettings settings = TestCommandSettings();
  // The run returns true although two of the four drawings fail; failures show in the rows and the
  // summary.
  ASSERT_TRUE(cmd.RunBatchFiles(settings, [&cmd](CBatchDrawing& d) { FakeTestStep(cmd, d); }));

  EXPECT_EQ(view.State(0), kFileStateDone);
  EXPECT_EQ(view.Result(0), CString(L"第0个|kept.dxf"));
  EXPECT_EQ(view.State(1), kFileStateFailed);
  EXPECT_EQ(view.Result(1), CString(L"找不到文件"));
  EXPECT_EQ(view.State(2), kFileStateFailed);
  EXPECT_EQ(view.Result(2), CString(L"打不开文件"));
  EXPECT_EQ(view.State(3), kFileStateDone);
  EXPECT_EQ(view.Result(3), CString(L"第3个|save 图纸.dxf"));
  EXPECT_EQ(view.Messages().front().state, kFileStateReset);

  // Report: clear, start, then per file; the missing and unreadable files
  // have no result line.
  EXPECT_EQ(reports.Codes(), (std::vector<int>{0, 2, 4, 5, 3, 4, 4, 4, 5, 3, 6, 3, 1}));
  // The codes split into 0, 2 for the start, then 4, 5, 3 for kept.dxf, 4 for missing.dxf, 4 for
  // broken.dxf, 4, 5, 3 for the saved drawing, and 6, 3, 1 for the end. Index 3 is therefore the
  // first result line and index 10 the summary.
  EXPECT_EQ(reports.Reports()[3].text, CString(L"第0个|kept.dxf"));
  EXPECT_TRUE(reports.Reports()[10].text.StartsWith(L"共有文件4个，处理成功2个，处理失败2个，结束时间："));
  EXPECT_EQ(cmd.m_strSummary, CString(L"共有文件4个，处理成功2个，处理失败2个"));

  // The saved drawing has the commands in their order; the other is as it was.
  EXPECT_EQ(qortest::ReadFile(saved), "0\nSECTION\nCMD ZOOM E \nCMD (setq a 1) \nCMD no such.scr \nCMD KVT_FAKETEST \nCMD REGEN \n"
                                      "CMD SCRIPT \"" + script + "\" \n");
  EXPECT_EQ(qortest::ReadFile(kept), "0\nSECTION\n");
  EXPECT_EQ(fakeacad::CountLog("SendCommand NOTSENT"), 0);
  // The digit after Close is the save flag: 0 discards changes and 1 keeps them.
  EXPECT_EQ(fakeacad::CountLog("Close 0 " + kept), 1);
  EXPECT_EQ(fakeacad::CountLog("Close 1 " + saved), 1);
  EXPECT_EQ(g_nRunStage, 0);
  DWORD opened = 0;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kRunStatusKey, L"FileOpened", opened), ERROR_SUCCESS);
  EXPECT_EQ(opened, 1u);
}

// A drawing copied from Windows keeps its GBK name bytes: it is found,
// opened and saved under that name, not reported missing.
TEST_F(RunTest, ADrawingWhoseNameIsNotUtf8IsFoundAndSaved) {
  const std::string saved = Drawing("save \xD6\xD0\xCE\xC4.dxf");
  CDwgFileArray files;
  // Entry() is not used here because it converts the path without FileNameToText, which the
  // non-UTF-8 name bytes need.
  files.Add(CDwgFileInfo::FromFullPath(CString(afx::FileNameToText(saved))));

  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  CBatchRunSettings settings = TestCommandSettings();
  ASSERT_TRUE(cmd.RunBatchFiles(settings, [&cmd](CBatchDrawing& d) { FakeTestStep(cmd, d); }));

  EXPECT_EQ(view.State(0), kFileStateDone);
  EXPECT_EQ(qortest::ReadFile(saved), "0\nSECTION\nCMD KVT_FAKETEST \n");
}

TEST_F(RunTest, AFailingCallEndsOnlyItsDrawing) {
  CDwgFileArray files;
  for (const char* name : {"a.dxf", "fail.dxf", "c.dxf"}) files.Add(Entry(Drawing(name)));
  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  CBatchRunSettings settings = TestCommandSettings();
  ASSERT_TRUE(cmd.RunBatchFiles(settings, [&cmd](CBatchDrawing& d) {
    if (d.m_strPath.EndsWith(L"fail.dxf")) CAutoCADComBase::SendCommand(*d.m_pDocument, L"FAKE_FAIL ");
    FakeTestStep(cmd, d);
  }));
  EXPECT_EQ(view.State(0), kFileStateDone);
  EXPECT_EQ(view.State(1), kFileStateFailed);
  // The error text takes the place of the command's result in the row.
  EXPECT_EQ(view.Result(1), CString(L"调用AutoCAD失败：命令执行失败"));
  EXPECT_EQ(view.State(2), kFileStateDone);
  EXPECT_EQ(fakeacad::CountLog("Close 0 " + dir + "/fail.dxf"), 1);  // closed although it failed
  // A drawing that opened but failed still gets a full 4, 5, 3 block, unlike a missing or
  // unreadable one, which gets only the 4.
  EXPECT_EQ(reports.Codes(), (std::vector<int>{0, 2, 4, 5, 3, 4, 5, 3, 4, 5, 3, 6, 3, 1}));
  EXPECT_EQ(g_nRunStage, 0);
}

TEST_F(RunTest, AnEditorThatDiesEndsTheRunAndTheRowsSayWhy) {
  CDwgFileArray files;
  for (const char* name : {"a.dxf", "die.dxf", "c.dxf", "d.dxf"}) files.Add(Entry(Drawing(name)));
  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  CBatchRunSettings settings = TestCommandSettings();
  // Losing the editor still counts as a completed run: the return value is true, and the reason is
  // found in the rows and the summary.
  ASSERT_TRUE(cmd.RunBatchFiles(settings, [&cmd](CBatchDrawing& d) {
    if (d.m_strPath.EndsWith(L"die.dxf")) CAutoCADComBase::SendCommand(*d.m_pDocument, L"FAKE_DIE ");
    FakeTestStep(cmd, d);
  }));
  EXPECT_EQ(view.State(0), kFileStateDone);
  EXPECT_EQ(view.State(1), kFileStateFailed);
  EXPECT_TRUE(view.Result(1).StartsWith(L"调用AutoCAD失败：")) << view.Result(1);
  for (int row : {2, 3}) {
    EXPECT_EQ(view.State(row), kFileStateFailed);
    EXPECT_EQ(view.Result(row), CString(L"AutoCAD已经退出或没有响应，批量处理中止"));
  }
  // Only a.dxf and die.dxf have a 4, 5, 3 block. The two drawings after them get a failed row in
  // the view but no report line.
  EXPECT_EQ(reports.Codes(), (std::vector<int>{0, 2, 4, 5, 3, 4, 5, 3, 6, 3, 1}));
  EXPECT_TRUE(cmd.m_strSummary.EndsWith(L"；AutoCAD已经退出或没有响应，批量处理中止"));
  EXPECT_FALSE(cmd.IsApplicationAlive());
  EXPECT_EQ(g_nRunStage, 0);
}

TEST_F(RunTest, EscHeldStopsTheRunBeforeTheNextDrawing) {
  CDwgFileArray files;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) files.Add(Entry(Drawing(name)));
  // The run owns the window; this raw pointer is for use inside the step, while the run is going
  // on.
  CHeadlessProgressWindow* window = nullptr;
  ProgressWindowFactory previous = SetProgressWindowFactory([&window] {
    auto w = std::make_unique<CHeadlessProgressWindow>();
    window = w.get();
    return w;
  });
  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  CBatchRunSettings settings = TestCommandSettings();
  // Replaces the standard summary text. One finished drawing and a set cancel flag give
  // "处理1个，取消1".
  settings.m_makeSummary = [](const CBatchRunTally& t) {
    return CString(wxString::Format(L"处理%d个，取消%d", t.m_nDone, t.m_bCancelled));
  };
  int processed = 0;
  CString caption;
  ASSERT_TRUE(cmd.RunBatchFiles(settings, [&](CBatchDrawing& d) {
    FakeTestStep(cmd, d);
    // Copied during the step because the window may be gone once RunBatchFiles returns.
    caption = window->m_strCaption;
    // Esc goes down while the first drawing is in work. That drawing is still finished, and the
    // stop takes effect before the second, whose row stays at reset.
    if (++processed == 1) window->m_bEscapeDown = TRUE;
  }));
  // The factory captures a local variable by reference, so it must not stay installed after this
  // test.
  SetProgressWindowFactory(previous);
  EXPECT_EQ(processed, 1);
  EXPECT_EQ(view.State(1), kFileStateReset);
  EXPECT_EQ(cmd.m_strSummary, CString(L"处理1个，取消1"));
  // Without a progress caption of its own, the window shows the title with the version appended.
  EXPECT_EQ(caption, CString(L"测试命令（V5.50）"));
}

// The hooks in their places: the entry's hook before BeginFile (missing
// files too), the close hook before the row, the hook after the loop; a
// drawing that ends the run; the read-only row; the save before the close;
// the progress caption apart from the title.
TEST_F(RunTest, HooksReadOnlyRowSaveBeforeCloseAndTheEndOfARun) {
  CDwgFileArray files;
  files.Add(Entry(Drawing("save a.dxf")));
  files.Add(Entry(dir + "/missing.dxf"));
  files.Add(Entry(Drawing("readonly.dxf")));
  files.Add(Entry(Drawing("first.dxf")));
  files.Add(Entry(Drawing("end.dxf")));
  files.Add(Entry(Drawing("never.dxf")));
  CHeadlessProgressWindow* window = nullptr;
  ProgressWindowFactory previous = SetProgressWindowFactory([&window] {
    auto w = std::make_unique<CHeadlessProgressWindow>();
    window = w.get();
    return w;
  });
  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  CBatchRunSettings settings = TestCommandSettings();
  settings.m_strProgressCaption = L"处理图框信息";
  std::vector<std::string> events;
  auto name = [](const CString& path) { return path.Mid(path.ReverseFind(L'/') + 1).ToUtf8String(); };
  // The count of view messages shows when the hook runs. It is 1 after the initial reset and grows
  // by 3 per drawing: 1, 4, 7, 10, 13. A hook called after the drawing's first message would see a
  // higher number.
  settings.m_beforeFile = [&](int i, const CString& path) {
    events.push_back("before " + std::to_string(i) + " " + name(path) + " rows " + std::to_string(view.Messages().size()));
  };
  // The added "+" turns up in the row, which proves that the row is written after this hook. The
  // missing drawing was never opened, so it has no closed event.
  settings.m_afterClose = [&](CBatchDrawing& d) {
    events.push_back("closed " + name(d.m_strPath));
    d.m_strResult += L"+";
  };
  settings.m_afterLoop = [&] { events.push_back("after loop"); };
  CString caption;
  ASSERT_TRUE(cmd.RunBatchFiles(settings, [&](CBatchDrawing& d) {
    caption = window->m_strCaption;
    FakeTestStep(cmd, d);
    // TestReadOnly itself marks the drawing as failed and replaces the result text, so the step
    // only has to return.
    if (CAutoCADComBase::TestReadOnly(d)) return;
    d.m_bSaveBeforeClose = d.m_strPath.EndsWith(L"first.dxf");
    // The drawing that asks for the end is still closed and given its row, and the after-loop hook
    // still runs. Only the entries behind it are left out.
    d.m_bEndRun = d.m_strPath.EndsWith(L"end.dxf");
  }));
  SetProgressWindowFactory(previous);
  EXPECT_EQ(caption, CString(L"处理图框信息"));
  EXPECT_EQ(events, (std::vector<std::string>{"before 0 save a.dxf rows 1", "closed save a.dxf",
                                              "before 1 missing.dxf rows 4", "before 2 readonly.dxf rows 7",
                                              "closed readonly.dxf", "before 3 first.dxf rows 10", "closed first.dxf",
                                              "before 4 end.dxf rows 13", "closed end.dxf", "after loop"}));
  EXPECT_EQ(view.Result(2), CString(L"文件无法保存，请检查文件是否打开或只读+"));
  EXPECT_EQ(view.State(2), kFileStateFailed);
  EXPECT_EQ(view.Result(0), CString(L"第0个|save a.dxf+"));
  EXPECT_EQ(view.State(5), kFileStateReset);
  EXPECT_EQ(fakeacad::CountLog("Close 0 " + dir + "/readonly.dxf"), 1);
  // Saved by Save, then closed without saving.
  EXPECT_EQ(fakeacad::CountLog("Save " + dir + "/first.dxf"), 1);
  EXPECT_EQ(fakeacad::CountLog("Close 0 " + dir + "/first.dxf"), 1);
  // The name has no "save" in it, so the drawing is closed with flag 0 and this content can only
  // come from the separate Save call.
  EXPECT_EQ(qortest::ReadFile(dir + "/first.dxf"), "0\nSECTION\nCMD KVT_FAKETEST \n");
  EXPECT_EQ(fakeacad::CountLog("never.dxf"), 0);
}

// A drawing the step gave up: its row says why, the post-commands skip it,
// it is closed unsaved (also when the step asked for a save) and the report
// has no result line for it; the next drawing runs as usual.
TEST_F(RunTest, AGivenUpDrawingHasNoPostCommandsNoSaveAndNoReportLine) {
  CCommandControl control;
  // A post-command is needed here to show that it is skipped for the first drawing and sent for
  // the second.
  control.SetLCmdType(1, 1);
  control.SetLCmdName(1, L"REGEN");
  const std::string given = Drawing("save given up.dxf");
  const std::string next = Drawing("save next.dxf");
  CDwgFileArray files;
  files.Add(Entry(given));
  files.Add(Entry(next));
  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  ASSERT_TRUE(cmd.RunBatchFiles(TestCommandSettings(), [&cmd](CBatchDrawing& d) {
    // Runs first on purpose: the name contains "save", so the save flag is already set when the
    // drawing is given up, and giving up has to win over it.
    FakeTestStep(cmd, d);
    if (d.m_strPath.Find(L"given up") < 0) return;
    d.m_bSucceeded = FALSE;
    d.m_strResult = L"签名文件无法打开";
    d.m_bGivenUp = TRUE;
  }));
  EXPECT_EQ(view.State(0), kFileStateFailed);
  EXPECT_EQ(view.Result(0), CString(L"签名文件无法打开"));
  EXPECT_EQ(view.State(1), kFileStateDone);
  EXPECT_EQ(qortest::ReadFile(given), "0\nSECTION\n");
  EXPECT_EQ(qortest::ReadFile(next), "0\nSECTION\nCMD KVT_FAKETEST \nCMD REGEN \n");
  EXPECT_EQ(fakeacad::CountLog("Close 0 " + given), 1);
  // One REGEN for two drawings: the one given up gets none.
  EXPECT_EQ(fakeacad::CountLog("SendCommand REGEN"), 1);
  // Clear, start; the first drawing its file line alone, the next its file
  // and result lines; the summary.
  EXPECT_EQ(reports.Codes(), (std::vector<int>{0, 2, 4, 4, 5, 3, 6, 3, 1}));
  for (const auto& report : reports.Reports()) EXPECT_EQ(report.text.Find(L"签名文件无法打开"), -1) << report.text;
}

// A command that saves refuses DXF lists unless the test switch is on,
// which holds while its object lives.
TEST_F(RunTest, DxfListsOfCommandsThatSaveOnlyWithTheTestSwitch) {
  CDwgFileArray files;
  files.Add(Entry(Drawing("save a.dxf")));
  CAutoCADComBase cmd;
  ASSERT_TRUE(AttachTestCommand(cmd, files));
  qorui::CScriptedMessageBoxUi boxes;
  qorui::IMessageBoxUi* previousBoxes = qorui::SetMessageBoxUi(&boxes);
  CBatchRunSettings settings = TestCommandSettings();
  settings.m_bSavesDrawings = TRUE;
  auto step = [&cmd](CBatchDrawing& d) { FakeTestStep(cmd, d); };
  EXPECT_FALSE(cmd.RunBatchFiles(settings, step));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"格式不支持"));
  {
    const CAutoCADComBase::CScopedDxfTestSwitch dxf;
    {
      // When the inner switch ends, the outer one must stay in force, so ending a switch may not
      // simply turn the permission off.
      const CAutoCADComBase::CScopedDxfTestSwitch nested;
    }
    EXPECT_TRUE(cmd.RunBatchFiles(settings, step));
  }
  EXPECT_FALSE(cmd.RunBatchFiles(settings, step));
  // One box for each of the two refused runs; the run under the switch adds none.
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  qorui::SetMessageBoxUi(previousBoxes);
}

TEST_F(RunTest, CountingAGroupAndThePlotQueries) {
  CDwgFileArray files;
  files.Add(Entry(Drawing("main.dxf", "PAGESETUP A3横向\nPAGESETUP 默认\n")));
  files.Add(Entry(dir + "/gone.dxf", 1));
  files.Add(Entry(Drawing("sub.dxf"), 1));
  CAutoCADComBase cmd;
  cmd.SetProfileName(L"KVT_FAKECOUNT");
  cmd.SetFileList(&files);
  ASSERT_TRUE(cmd.AttachApplication(&app));
  int layouts = -1;
  // FindFileGroup(0) gives 2, so entries 0 to 2 are counted. The missing gone.dxf is passed over,
  // and the totals come from the two drawings that exist, as the two SendCommand entries confirm.
  // No view is set, so counting has to work without one.
  EXPECT_EQ(cmd.CountGroupFrames(0, cmd.FindFileGroup(0), L"KVT_FAKECOUNT", layouts), 4);
  EXPECT_EQ(layouts, 2);
  EXPECT_EQ(fakeacad::CountLog("SendCommand KVT_FAKECOUNT "), 2);

  CStringArray setups;
  EXPECT_TRUE(cmd.GetPageSetupNames(files[0].GetFullPath(), setups));
  ASSERT_EQ(setups.GetSize(), 2);
  EXPECT_EQ(setups[0], CString(L"A3横向"));
  EXPECT_EQ(fakeacad::CountLog("Open " + dir + "/main.dxf 1"), 1);  // read-only
  EXPECT_FALSE(cmd.GetPageSetupNames(CString(dir) + L"/gone.dxf", setups));

  CStringArray devices, styles, canonical, displayed;
  // Starts the Add count from zero, so that the checks below see only the drawings made for the
  // plot queries.
  fakeacad::ClearLog();
  EXPECT_TRUE(cmd.GetPlotDeviceNames(devices));  // no drawing open: a new one is made
  EXPECT_EQ(fakeacad::CountLog("Add"), 1);
  ASSERT_EQ(devices.GetSize(), 2);
  EXPECT_EQ(devices[0], CString(L"DWG To PDF.pc3"));
  EXPECT_TRUE(cmd.GetPlotStyleTableNames(styles));
  EXPECT_EQ(styles.GetSize(), 2);
  EXPECT_EQ(fakeacad::CountLog("Add"), 1);  // the new drawing stays open and serves again
  // The two arrays run in parallel: the same index holds the canonical and the displayed name of
  // one paper size. A caller that needs only the displayed names passes nullptr for the first
  // array, as below.
  EXPECT_TRUE(cmd.GetMediaNames(L"DWG To PDF.pc3", &canonical, displayed));
  ASSERT_EQ(canonical.GetSize(), 2);
  EXPECT_EQ(canonical[0], CString(L"ISO_A4_(210.00_x_297.00_MM)"));
  EXPECT_EQ(displayed[0], CString(L"ISO A4 (210.00 x 297.00 毫米)"));
  CStringArray onlyDisplayed;
  EXPECT_TRUE(cmd.GetMediaNames(L"PublishToWeb PNG.pc3", nullptr, onlyDisplayed));
  ASSERT_EQ(onlyDisplayed.GetSize(), 1);
}

TEST(BatchBase, VariantToStringArrayAppends) {
  CStringArray names;
  names.Add(L"kept");
  // The lower bound is 1, so a conversion that assumed indexes from 0 would miss the last element.
  SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 1, 2);
  for (LONG i = 1; i <= 2; ++i) {
    BSTR text = SysAllocString(i == 1 ? L"甲" : L"乙");
    SafeArrayPutElement(psa, &i, text);
    // SafeArrayPutElement stores its own copy of the string, so the local one must be freed.
    SysFreeString(text);
  }
  COleVariant value;
  value.vt = VT_ARRAY | VT_BSTR;
  // From here the variant owns the array and frees it in its destructor; destroying psa here as
  // well would free it twice.
  value.parray = psa;
  // The return value is the size of the whole list, 1 kept name plus 2 appended, not the number
  // added.
  EXPECT_EQ(CAutoCADComBase::VariantToStringArray(names, value), 3);
  EXPECT_EQ(names[2], CString(L"乙"));
  // A variant that holds no array adds nothing, so the size stays at 3.
  EXPECT_EQ(CAutoCADComBase::VariantToStringArray(names, COleVariant(5L)), 3);
}

}  // namespace
