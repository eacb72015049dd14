// The main window as plenar builds it, driven as a user drives it, without
// a drawing editor: start-up without a host, the ribbon's commands, the
// list commands, list and workspace files, the output pane, closing and
// the next start.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/radiobut.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "afx/folders.h"
#include "fakeacadsupport.h"
#include "maincore/systemvariable.h"
#include "mainedit/renamecommands.h"
#include "maingui/platformdlgs.h"
#include "mainshell/producttexts.h"
#include "mainwindowtest.h"
#include "mainwnd/batchcommands.h"
#include "mainwnd/commandids.h"
#include "mainwnd/dialogs.h"
#include "mainwnd/panes.h"
#include "mainwnd/ribbon.h"
#include "mainwnd/seamwindows.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

extern char** environ;

namespace {

using namespace mwtest;
using guitest::RunModal;

// A batch command that only records that it ran (for the guards).
CString g_ran;
CString RecordRun(CPlenar2010View&) {
  g_ran = L"ran";
  return L"共有文件0个";
}

std::string Utf8(const CString& s) { return s.ToUtf8String(); }

// The start-up with default options and no editor: 启动说明 asks; going on
// starts without a platform.
TEST_F(MainWindowTest, NoHostDefaultOptionsAskAndGoOnWithoutAPlatform) {
  SetOption(L"EnableStartPlatform", 0);
  const int started = RunModal([this] { return Start(); },
                               {[](wxDialog* d) {
                                  EXPECT_TRUE(d->GetTitle().StartsWith(L"启动说明"));
                                  guitest::Click(guitest::Find(d, 1162));
                                  guitest::Click(guitest::Find(d, wxID_OK));
                                }});
  ASSERT_TRUE(started);
  EXPECT_EQ(m_app->m_choice.m_nPlatformMode, -1);
  EXPECT_TRUE(m_boxes.shown.empty()) << "no plug-in check without an editor";
  const std::vector<CString> lines = OutputLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], CString(product::kContactLine));
  EXPECT_TRUE(lines[1].EndsWith(L"（当前启动：未知）......")) << Utf8(lines[1]);
  EXPECT_EQ(lines[2], CString(L'-', 95));
  EXPECT_EQ(Frame()->GetTitle(), wxString(L"QOR批量处理系统5.50 - [未命名]"));
  EXPECT_EQ(Frame()->GetCaptionText(), CString(L"第一步：请先添加图形文件，或打开以前保存的文件名称列表"));

  // A built batch command meets the attachment guard; F7 finds nothing.
  OverrideBatchCommand(cmd::ID_FMENU_PURGE, L"清理图形文件", RecordRun);
  g_ran.Empty();
  ClickRibbon(cmd::ID_FMENU_PURGE);
  ASSERT_TRUE(RunUntil([this] { return !m_boxes.shown.empty(); }));
  EXPECT_TRUE(m_boxes.shown[0].text.StartsWith(L"没有任何可以工作的AutoCAD平台，批量处理工作无法继续"));
  EXPECT_EQ(m_boxes.shown[0].caption, CString(L"无法继续"));
  EXPECT_TRUE(g_ran.IsEmpty());
  guitest::Click(View()->GetMainWindow());
  ASSERT_TRUE(RunUntil([this] { return View()->HasFocus() || View()->GetMainWindow()->HasFocus(); }, 3000));
  guitest::PressKey(WXK_F7);
  ASSERT_TRUE(RunUntil([this] { return m_boxes.shown.size() == 2; }));
  EXPECT_EQ(m_boxes.shown[1].text, CString(L"没有找到可用的AutoCAD平台（2000～2025），请先启动AutoCAD然后再进行本操作！"));
  EXPECT_EQ(m_boxes.shown[1].caption, CString(L"没有平台"));
}

TEST_F(MainWindowTest, NoHostQuitAtTheNoPlatformDialogEndsTheStart) {
  SetOption(L"EnableStartPlatform", 0);
  const int started = RunModal([this] { return Start(); }, {[](wxDialog* d) { guitest::Click(guitest::Find(d, wxID_OK)); }});
  EXPECT_FALSE(started);
  EXPECT_EQ(Frame(), nullptr);
}

TEST_F(MainWindowTest, NoHostFirstRunOptionsStartNothingSilently) {
  FirstRunOptions();
  ASSERT_TRUE(Start());
  EXPECT_EQ(m_app->m_choice.m_nPlatformMode, 0);
  EXPECT_EQ(m_app->m_choice.m_nAutoCADIndex, 14);
  EXPECT_FALSE(View()->Connection().m_bAttached);
  EXPECT_TRUE(m_boxes.shown.empty());
  EXPECT_TRUE(OutputLines()[1].EndsWith(L"（当前启动：未知）......"));
  EXPECT_EQ(Frame()->GetStatusText(kPaneRelease), CString(L"AutoCAD版本：2017"));
}

TEST_F(MainWindowTest, EveryRibbonCommandIsThereAndUnbuiltOnesSaySoBeforeAnyGuard) {
  FirstRunOptions();
  ASSERT_TRUE(Start());
  for (const CRibbonCategory& category : RibbonLayout()) {
    for (const CRibbonPanel& panel : category.m_panels) {
      for (const CRibbonButton& button : panel.m_buttons) {
        wxRibbonButtonBar* bar = RibbonButtons(button.m_nId);
        ASSERT_NE(bar, nullptr) << button.m_nId;
        EXPECT_EQ(bar->GetItemById(button.m_nId) != nullptr, true);
      }
    }
  }
  // Every batch command of the ribbon is built.
  for (const CRibbonCategory& category : RibbonLayout()) {
    for (const CRibbonPanel& panel : category.m_panels) {
      for (const CRibbonButton& button : panel.m_buttons) {
        const CBatchCommandEntry* entry = FindBatchCommand(button.m_nId);
        if (entry) {
          EXPECT_TRUE(entry->m_run != nullptr) << button.m_nId;
        }
      }
    }
  }
  // The empty list and the missing editor would stop a built command; one
  // without its class says it is not provided first, with its label.
  OverrideBatchCommand(cmd::ID_FMENU_TEXT, L"修改单行文本", nullptr);
  m_boxes.shown.clear();
  Frame()->OnCommand(cmd::ID_FMENU_TEXT);
  ASSERT_EQ(m_boxes.shown.size(), 1u);
  EXPECT_EQ(m_boxes.shown[0].text, CString(L"命令文本修改尚未提供，没有执行任何操作。"));
  // One click through the pointer as well.
  m_boxes.shown.clear();
  ClickRibbon(cmd::ID_FMENU_TEXT);
  ASSERT_TRUE(RunUntil([this] { return !m_boxes.shown.empty(); }));
  EXPECT_EQ(m_boxes.shown[0].text, CString(L"命令文本修改尚未提供，没有执行任何操作。"));
}

TEST_F(MainWindowTest, StylesAreSavedAndTheCaptionBarToggles) {
  ASSERT_TRUE(Start());
  for (int id : {216, 219, 205, 212}) {
    Frame()->OnCommand(id);
    DWORD look = 0;
    ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, kFrameworkProfileKey, L"ApplicationLook", look), ERROR_SUCCESS);
    EXPECT_EQ(look, static_cast<DWORD>(id));
    EXPECT_EQ(m_app->m_nAppLook, id);
  }
  EXPECT_TRUE(Frame()->IsCaptionBarShown());
  Frame()->OnCommand(cmd::ID_VIEW_CAPTION_BAR);
  EXPECT_FALSE(Frame()->IsCaptionBarShown());
  Frame()->OnCommand(cmd::ID_VIEW_CAPTION_BAR);
  EXPECT_TRUE(Frame()->IsCaptionBarShown());
}

// ---------------------------------------------------------------------------
// The list, its files and the workspace as a user builds them.

class ListTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    FirstRunOptions();
    files = m_dir + "/图纸";
    std::filesystem::create_directories(files + "/子目录/深层");
    for (const char* name : {"/A-01.dxf", "/B-02.dxf", "/temp-03.dxf", "/子目录/C-04.dwg", "/子目录/深层/D-05.dxf",
                             "/readme.txt"}) {
      qortest::WriteFile(files + name, "0\nEOF\n");
    }
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const CDwgFileInfo& e : View()->m_rows.m_files) rows.push_back(Utf8(e.GetDisplayName()));
    return rows;
  }
  std::string files;
};

TEST_F(ListTest, AddingByFilesFolderPasteAndDrop) {
  ASSERT_TRUE(Start());
  // 添加文件: two files chosen at once.
  m_files.QueuePath(CString(files + "/B-02.dxf\n" + files + "/A-01.dxf"));
  ClickRibbon(cmd::ID_LIST_ADDFILE);
  ASSERT_TRUE(RunUntil([this] { return View()->m_rows.GetCount() == 2; }));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"B-02.dxf", "A-01.dxf"}));
  EXPECT_EQ(m_files.Requests().back().title, CString(L"添加图形文件（V5.50）"));
  EXPECT_EQ(Frame()->GetStatusText(kPaneFileCount), CString(L"文件个数：2"));
  EXPECT_EQ(Frame()->GetCaptionText(), CString(L"第二步：图形文件已经添加，可以执行“批量处理”面板下的批处理命令"));
  EXPECT_TRUE(View()->m_bModified);

  // 添加目录 with its sub-folders and a filter rule: the summary counts.
  CSystemVariable().SetSValue(L"FiltrateRegulation", L"1&0&TEMP|");
  m_files.QueuePath(CString(files));
  m_boxes.Queue(IDYES);  // sub-folders
  m_boxes.Queue(IDOK);   // summary
  m_boxes.Queue(IDNO);   // the duplicates are not added twice
  View()->OnCommand(cmd::ID_LIST_ADDFOLDER);
  ASSERT_EQ(m_boxes.Captions(), (std::vector<std::string>{"是否需要包含子文件夹", "文件汇总", "确认重复添加"}));
  EXPECT_EQ(m_boxes.shown[1].text,
            CString(L"目标文件夹共有文件 5 个，系统筛选设置自动过滤掉 1 个文件，筛选后有效文件共 4 个！"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"B-02.dxf", "A-01.dxf", "C-04.dwg", "D-05.dxf"}));

  // A paste of a file from the desktop's clipboard; the clipboard is
  // emptied after it.
  m_boxes.shown.clear();
  const std::string pasted = qortest::WriteFile(m_dir + "/粘贴.dxf", "0\nEOF\n");
  ASSERT_TRUE(wxTheClipboard->Open());
  auto* data = new wxFileDataObject;
  data->AddFile(wxString::FromUTF8(pasted));
  wxTheClipboard->SetData(data);
  wxTheClipboard->Close();
  ClickRibbon(cmd::ID_LIST_PASTE);
  ASSERT_TRUE(RunUntil([this] { return View()->m_rows.GetCount() == 5; }));
  EXPECT_EQ(Rows().back(), "粘贴.dxf");
  ASSERT_TRUE(wxTheClipboard->Open());
  EXPECT_FALSE(wxTheClipboard->IsSupported(wxDF_FILENAME));
  wxTheClipboard->Close();

  // A dropped list file adds its drawings as main drawings, no summary.
  const std::string list = qortest::WriteFile(m_dir + "/拖入.kwp", Gbk("1*图纸/A-01.dxf\r\n0*粘贴2.dxf\r\n"));
  m_boxes.shown.clear();
  m_boxes.Queue(IDYES);  // A-01 twice: yes
  View()->AddDroppedFiles({CString(list)});
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"确认重复添加"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"B-02.dxf", "A-01.dxf", "C-04.dwg", "D-05.dxf", "粘贴.dxf", "A-01.dxf",
                                              "粘贴2.dxf"}));
  EXPECT_EQ(View()->m_rows.m_files[5].m_nFlag, 0);

  // Drops and pastes can be forbidden.
  SetOption(L"EnablePastFile", 0);
  ASSERT_TRUE(wxTheClipboard->Open());
  data = new wxFileDataObject;
  data->AddFile(wxString::FromUTF8(pasted));
  wxTheClipboard->SetData(data);
  wxTheClipboard->Close();
  m_boxes.shown.clear();
  View()->OnCommand(cmd::ID_LIST_PASTE);
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"禁止粘贴"}));
  ASSERT_TRUE(wxTheClipboard->Open());
  EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_FILENAME)) << "a refused paste leaves the clipboard";
  wxTheClipboard->Close();
  EXPECT_EQ(View()->m_rows.GetCount(), 7);
}

TEST_F(ListTest, PositionsRemovalMovesFlagsAndRename) {
  ASSERT_TRUE(Start());
  std::vector<CString> five;
  for (const char* n : {"1.dxf", "2.dxf", "3.dxf", "4.dxf", "5.dxf"}) five.push_back(CString(files + "/" + n));
  ASSERT_TRUE(View()->AddFiles(five));
  // Nothing selected: after the last row.
  ASSERT_TRUE(View()->AddFiles({CString(files + "/6.dxf"), CString(files + "/7.dxf")}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1.dxf", "2.dxf", "3.dxf", "4.dxf", "5.dxf", "6.dxf", "7.dxf"}));
  // One row selected: before it; the selection stays with its entry.
  View()->SelectRows({1}, true);
  ASSERT_TRUE(View()->AddFiles({CString(files + "/8.dxf")}));
  EXPECT_EQ(Rows()[1], "8.dxf");
  EXPECT_EQ(View()->GetSelectedRows(), (std::vector<int>{2}));
  // The last row alone: the answer decides.
  View()->SelectRows({7}, true);
  m_boxes.Queue(IDYES);
  ASSERT_TRUE(View()->AddFiles({CString(files + "/9.dxf")}));
  EXPECT_EQ(Rows().back(), "9.dxf");
  EXPECT_EQ(m_boxes.Captions().back(), "选择插入位置");

  // Keys: Ctrl+A selects all, Ctrl+M inverts, Delete asks and removes.
  View()->GetMainWindow()->SetFocus();
  guitest::Settle();
  View()->SelectRows({0, 1}, true);
  EXPECT_TRUE(View()->OnKey('M', true));
  EXPECT_EQ(View()->CountSelected(), 7);
  EXPECT_EQ(Frame()->GetStatusText(kPaneSelected), CString(L"当前选择：7"));
  EXPECT_TRUE(View()->OnKey('A', true));
  EXPECT_EQ(View()->CountSelected(), 9);
  View()->SelectRows({3, 5}, true);
  m_boxes.shown.clear();
  View()->OnCommand(cmd::ID_LIST_MOVEUP);
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"文件选择不连续"}));
  View()->SelectRows({3, 4}, true);
  EXPECT_TRUE(View()->OnKey(WXK_UP, true));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1.dxf", "8.dxf", "3.dxf", "4.dxf", "2.dxf", "5.dxf", "6.dxf", "7.dxf",
                                              "9.dxf"}));
  EXPECT_EQ(View()->GetSelectedRows(), (std::vector<int>{2, 3}));
  View()->SelectRows({0}, true);
  m_boxes.shown.clear();
  View()->OnCommand(cmd::ID_LIST_MOVEUP);  // at the top: nothing, no message
  EXPECT_TRUE(m_boxes.shown.empty());
  m_boxes.Queue(IDYES);
  EXPECT_TRUE(View()->OnKey(WXK_DELETE, false));
  EXPECT_EQ(Rows().front(), "8.dxf");
  EXPECT_EQ(m_boxes.Captions().back(), "确认删除");

  // Subordinate and main drawings.
  View()->SelectRows({1, 2}, true);
  m_boxes.Queue(IDYES);
  View()->OnCommand(cmd::ID_LIST_MAKESUB);
  EXPECT_EQ(Rows()[1], "    3.dxf");
  EXPECT_EQ(View()->GetItemText(1, 0), wxString("    3.dxf"));
  View()->SelectRows({1}, true);
  m_boxes.Queue(IDYES);
  View()->OnCommand(cmd::ID_LIST_MAKEMAIN);
  EXPECT_EQ(Rows()[1], "3.dxf");

  // Renaming a file on disk marks the list changed.
  const std::string real = qortest::WriteFile(files + "/a.b.dxf", "0\nEOF\n");
  View()->NewList();
  ASSERT_TRUE(View()->AddFiles({CString(real)}));
  View()->m_bModified = FALSE;
  View()->SelectRows({0}, true);
  RunModal([this] { View()->OnCommand(cmd::ID_LIST_RENAME); return 0; },
           {[](wxDialog* d) {
             auto* edit = guitest::FindAs<wxTextCtrl>(d, 1366);
             EXPECT_EQ(edit->GetValue(), wxString("a.b"));
             edit->SetValue("c");
             guitest::Click(guitest::Find(d, wxID_OK));
           }});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"c.dxf"}));
  EXPECT_TRUE(std::filesystem::exists(files + "/c.dxf"));
  EXPECT_FALSE(std::filesystem::exists(real));
  EXPECT_TRUE(View()->m_bModified);
  // A name another file has: refused, nothing moves.
  qortest::WriteFile(files + "/d.dxf", "x");
  m_boxes.shown.clear();
  RunModal([this] { View()->OnCommand(cmd::ID_LIST_RENAME); return 0; },
           {[](wxDialog* d) {
             guitest::FindAs<wxTextCtrl>(d, 1366)->SetValue("d");
             guitest::Click(guitest::Find(d, wxID_OK));
           }});
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"改名失败"}));
  EXPECT_EQ(qortest::ReadFile(files + "/d.dxf"), "x");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"c.dxf"}));
}

// The two renaming commands through their ribbon ids: no editor needed, the
// empty list refused, the list sorted and renamed on disk, rows and entries
// following.
TEST_F(ListTest, RenamingCommandsRunWithoutTheEditor) {
  ASSERT_TRUE(Start());
  for (int id : {cmd::ID_LIST_NUMBER, cmd::ID_LIST_BRIDGE}) {
    m_boxes.shown.clear();
    Frame()->OnCommand(id);
    ASSERT_EQ(m_boxes.shown.size(), 1u) << id;
    EXPECT_EQ(m_boxes.shown[0].text, CString(L"当前文件列表为空，不能继续执行操作。"));
    EXPECT_EQ(m_boxes.shown[0].caption, CString(L"无法继续"));
  }
  for (const char* name : {"/桥第2联一般构造.dxf", "/桥第1联一般构造.dxf"}) qortest::WriteFile(files + name, name);
  ASSERT_TRUE(View()->AddFiles({CString(files + "/桥第2联一般构造.dxf"), CString(files + "/桥第1联一般构造.dxf")}));
  const EditWindowEditor previous = SetEditWindowEditor([](CEditWindowRecord& record) {
    if (auto* bridge = dynamic_cast<CBridgeFileNameEdit*>(&record)) bridge->m_nAutoNum = 1;
    if (auto* numbering = dynamic_cast<CEditFileNameDlg*>(&record)) numbering->m_params.m_strTemp = L"*-";
    return IDOK;
  });
  m_boxes.shown.clear();
  m_boxes.Queue(IDYES);
  Frame()->OnCommand(cmd::ID_LIST_BRIDGE);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"桥第01联一般构造.dxf", "桥第02联一般构造.dxf"}));
  EXPECT_EQ(View()->m_rows.m_results, (std::vector<CString>{L"文件改名成功", L"文件改名成功"}));
  EXPECT_EQ(qortest::ReadFile(files + "/桥第01联一般构造.dxf"), "/桥第1联一般构造.dxf");
  m_boxes.Queue(IDYES);
  Frame()->OnCommand(cmd::ID_LIST_NUMBER);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0-桥第01联一般构造.dxf", "1-桥第02联一般构造.dxf"}));
  EXPECT_EQ(qortest::ReadFile(files + "/1-桥第02联一般构造.dxf"), "/桥第2联一般构造.dxf");
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"确认继续", "确认继续"}));
  SetEditWindowEditor(previous);
}

TEST_F(ListTest, SortByHeadingsAndTheDialogsFindAndSort) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(View()->AddFiles({L"/p/b/x.dxf", L"/p/a/Y.dxf", L"/p/c/w.dxf"}));
  View()->m_rows.m_results = {L"共12张", L"3.5", L"成功"};
  // The name heading twice: ascending, then descending; the arrow follows.
  wxWindow* header = nullptr;
  for (wxWindow* child : View()->GetChildren())
    if (child != View()->GetMainWindow()) header = child;
  ASSERT_NE(header, nullptr);
  // Each click a little further right, so that two clicks in a row are
  // two clicks and not a double click.
  int offset = 0;
  auto clickHeading = [&](int column) {
    int x = 0;
    for (int i = 0; i < column; ++i) x += View()->GetColumnWidth(i);
    offset = (offset + 20) % 60;
    guitest::ClickAt(header, wxPoint(x + 20 + offset, header->GetSize().y / 2));
  };
  clickHeading(0);
  ASSERT_TRUE(RunUntil([this] { return View()->m_nSortColumn == 0; }));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"w.dxf", "x.dxf", "Y.dxf"}));
  EXPECT_EQ(View()->GetSortIndicator(), 0);
  EXPECT_TRUE(View()->IsAscendingSortIndicator());
  clickHeading(0);
  ASSERT_TRUE(RunUntil([this] { return View()->m_bSortDescending; }));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Y.dxf", "x.dxf", "w.dxf"}));
  clickHeading(1);
  ASSERT_TRUE(RunUntil([this] { return View()->m_nSortColumn == 1; }));
  EXPECT_FALSE(View()->m_bSortDescending);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Y.dxf", "x.dxf", "w.dxf"}));
  // The results travel with their rows; the numeric heading.
  clickHeading(2);
  ASSERT_TRUE(RunUntil([this] { return View()->m_nSortColumn == 2; }));
  EXPECT_EQ(View()->m_rows.m_results, (std::vector<CString>{L"成功", L"共12张", L"3.5"}));

  // The sort dialog: by state, descending; no arrow for that key.
  RunModal([this] { View()->OnCommand(cmd::ID_LIST_SORT); return 0; },
           {[](wxDialog* d) {
             auto* type = guitest::FindAs<wxChoice>(d, dlgid::kSortType);
             EXPECT_EQ(type->GetSelection(), 0);
             type->SetSelection(2);
             wxCommandEvent changed(wxEVT_CHOICE, dlgid::kSortType);
             type->GetEventHandler()->ProcessEvent(changed);
             EXPECT_EQ(guitest::FindAs<wxStaticText>(d, dlgid::kSortNote)->GetLabel().Strip(wxString::both),
                       wxString(L"结果信息按文本方式排序，结果信息相同时顺序不变。"));
             guitest::Click(guitest::Find(d, dlgid::kSortDescending));
             guitest::Click(guitest::Find(d, wxID_OK));
           }});
  EXPECT_EQ(View()->m_settings.m_nSortFileType, 2);
  EXPECT_EQ(View()->m_settings.m_nSortFileDes, 1);
  EXPECT_EQ(View()->m_nSortColumn, -1);
  EXPECT_EQ(View()->GetSortIndicator(), -1);
  EXPECT_EQ(View()->m_rows.m_results, (std::vector<CString>{L"成功", L"共12张", L"3.5"}));

  // The find dialog: OK needs a condition; folder ends with "A" in any case.
  View()->SelectRows({}, true);
  RunModal([this] { View()->OnCommand(cmd::ID_LIST_FIND); return 0; },
           {[](wxDialog* d) {
             guitest::Click(guitest::Find(d, dlgid::kFindHasName));
             EXPECT_FALSE(guitest::Find(d, wxID_OK)->IsEnabled());
             guitest::Click(guitest::Find(d, dlgid::kFindHasPath));
             EXPECT_TRUE(guitest::Find(d, wxID_OK)->IsEnabled());
             guitest::FindAs<wxChoice>(d, dlgid::kFindPathType)->SetSelection(1);
             guitest::FindAs<wxTextCtrl>(d, dlgid::kFindPath)->SetValue("  A ");
             guitest::Click(guitest::Find(d, wxID_OK));
           }});
  EXPECT_EQ(View()->m_settings.m_find.m_strPath, CString(L"A"));
  ASSERT_EQ(View()->GetSelectedRows().size(), 1u);
  EXPECT_EQ(View()->m_rows.m_files[View()->GetSelectedRows()[0]].m_strFolder, CString(L"/p/a"));
}

TEST_F(ListTest, ListFilesResultsWorkspaceCloseAndTheNextStart) {
  SetOption(L"AbsolutePath", 0);  // relative paths
  SetOption(L"QuitSave", 3);
  SetOption(L"CloseAutoCAD", 1);
  SetOption(L"OpenListOperator", 0);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(View()->AddFiles({CString(files + "/A-01.dxf"), CString(files + "/子目录/C-04.dwg")}));
  View()->m_rows.m_results = {L"成功", L"失败"};

  // Save: a new list asks for its name; relative lines in GBK with CR LF.
  const std::string list = files + "/列表.kwp";
  m_files.QueuePath(CString(list));
  Frame()->OnCommand(cmd::ID_FILE_SAVE_AS);
  ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(list); }));
  EXPECT_EQ(PythonReadGbk(list), "0*A-01.dxf\r\n0*子目录/C-04.dwg\r\n");
  EXPECT_EQ(Frame()->GetTitle(), wxString::FromUTF8("QOR批量处理系统5.50 - [" + list + "]"));
  ASSERT_EQ(Frame()->m_wndWorkSpace->Model().m_items.size(), 1u);
  EXPECT_EQ(Frame()->m_wndWorkSpace->Model().m_items[0].m_strTitle, CString(L"列表"));
  EXPECT_FALSE(View()->m_bModified);

  // The result file in its three layouts.
  const std::string out = m_dir + "/结果.txt";
  const char* expected[] = {"成功\r\n失败\r\n", "A-01.dxf\t成功\r\nC-04.dwg\t失败\r\n", nullptr};
  const std::string third = files + "/A-01.dxf\t成功\r\n" + files + "/子目录/C-04.dwg\t失败\r\n";
  for (int layout = 0; layout < 3; ++layout) {
    RunModal([this] { View()->OnCommand(cmd::ID_LIST_OUTPUTINFO); return 0; },
             {[&](wxDialog* d) {
               guitest::Click(guitest::Find(d, dlgid::kInfoLayout0 + layout));
               guitest::FindAs<wxTextCtrl>(d, dlgid::kInfoFile)->SetValue(wxString::FromUTF8(out));
               guitest::Click(guitest::Find(d, wxID_OK));
             }});
    EXPECT_EQ(PythonReadGbk(out), expected[layout] ? std::string(expected[layout]) : third) << layout;
  }
  m_boxes.shown.clear();
  RunModal([this] { View()->OnCommand(cmd::ID_LIST_OUTPUTINFO); return 0; },
           {[](wxDialog* d) {
             guitest::Click(guitest::Find(d, wxID_OK));  // no file: the message, the dialog stays
             guitest::Click(guitest::Find(d, wxID_CANCEL));
           }});
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"没有选择文件"}));

  // An unreadable list is not opened: the list, its name and the
  // workspace stay, and the file is not overwritten later.
  const std::string bad = qortest::WriteFile(files + "/坏.kwp", "0*/a.dxf\r\n\x81\r\n");
  m_boxes.shown.clear();
  EXPECT_FALSE(View()->OpenList(CString(bad)));
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"打开列表"}));
  EXPECT_EQ(View()->m_strListFile, CString(list));
  EXPECT_EQ(View()->m_rows.GetCount(), 2);
  EXPECT_EQ(Frame()->m_wndWorkSpace->Model().m_items.size(), 1u);
  EXPECT_EQ(qortest::ReadFile(bad), "0*/a.dxf\r\n\x81\r\n");

  // The workspace saved; a changed list at close goes to LastList.
  const std::string workspace = m_dir + "/工作区.kww";
  m_files.QueuePath(CString(workspace));
  Frame()->m_wndWorkSpace->OnPaneCommand(cmd::ID_WORKSPACE_SAVE);
  EXPECT_EQ(PythonReadGbk(workspace), list + "\r\n");
  ASSERT_TRUE(View()->AddFiles({CString(files + "/B-02.dxf")}));
  ASSERT_TRUE(Close());
  const std::string lastList = afx::GetTempFolder().ToUtf8String() + "LastList.kwp";
  // LastList holds the changed list, in the same path form.
  const std::string last = PythonReadGbk(lastList);
  EXPECT_NE(last.find("A-01.dxf\r\n"), std::string::npos) << last;
  EXPECT_NE(last.find("子目录/C-04.dwg\r\n"), std::string::npos) << last;
  EXPECT_TRUE(last.size() > 10 && last.substr(last.size() - 10) == "B-02.dxf\r\n") << last;
  EXPECT_EQ(last.find("0*/"), std::string::npos) << "relative lines: " << last;
  EXPECT_EQ(PythonReadGbk(list), "0*A-01.dxf\r\n0*子目录/C-04.dwg\r\n") << "the list file itself is unchanged";
  CSystemVariable options;
  EXPECT_EQ(options.GetWorkFile(), CString(workspace));
  EXPECT_EQ(options.GetWindowStatus(), 1);
  CString recent;
  qreg::ReadString(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\OpenFileList", L"00", recent);
  EXPECT_EQ(recent, CString(list));
  DWORD relative = 9;
  qreg::ReadDword(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\SystemParam", L"Relative", relative);
  EXPECT_EQ(relative, 1u);
  m_app->ExitInstance();
  m_app.reset();

  // The next start opens the workspace and its first list.
  ASSERT_TRUE(Start());
  EXPECT_EQ(Frame()->m_wndWorkSpace->Model().m_strRootTitle, CString(L"工作区"));
  EXPECT_EQ(View()->m_strListFile, CString(list));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A-01.dxf", "C-04.dwg"}));
  ASSERT_EQ(Frame()->m_wndWorkSpace->Model().m_items.size(), 1u);
  EXPECT_TRUE(Frame()->m_wndWorkSpace->Model().m_items[0].m_bOpen);
}

TEST_F(ListTest, AbsoluteListsAndTheCloseQuestions) {
  SetOption(L"AbsolutePath", 1);
  SetOption(L"AskQuit", 1);
  SetOption(L"QuitSave", 2);
  ASSERT_TRUE(Start());
  ASSERT_TRUE(View()->AddFiles({CString(files + "/A-01.dxf")}));
  // AskQuit 1 with files: the question; No keeps the program.
  m_boxes.Queue(IDNO);
  EXPECT_FALSE(Close());
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"确认退出"}));
  // Yes, then the list's question: Yes saves it (absolute lines).
  const std::string list = files + "/abs.kwp";
  m_files.QueuePath(CString(list));
  m_boxes.Queue(IDYES);
  m_boxes.Queue(IDYES);
  ASSERT_TRUE(Close());
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"确认退出", "确认退出", "确认保存"}));
  EXPECT_EQ(PythonReadGbk(list), "0*" + files + "/A-01.dxf\r\n");
}

TEST_F(ListTest, OutputPaneLinesPathsAndCopy) {
  ASSERT_TRUE(Start());
  COutputList* out = Frame()->m_wndOutput->List();
  const std::string drawing = files + "/A-01.dxf";
  qorui::SendOutputReport(qorui::kReportFile, CString(drawing));
  qorui::SendOutputReport(qorui::kReportResult, L"成功");
  qorui::SendOutputReport(qorui::kReportSeparator, L"ignored");
  qorui::SendOutputReport(7, L"原样");
  const std::vector<CString> lines = OutputLines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], CString(L"执行文件：") + CString(drawing));
  EXPECT_EQ(lines[4], CString(L"执行结果：成功"));
  EXPECT_EQ(lines[5], CString(L'-', 95));
  EXPECT_EQ(lines[6], CString(L"原样"));
  CString path;
  out->SetSelection(3);
  ASSERT_TRUE(out->GetSelectedPath(path));
  EXPECT_EQ(path, CString(drawing));
  out->SetSelection(4);  // two lines selected: no path
  EXPECT_FALSE(out->GetSelectedPath(path));
  EXPECT_EQ(out->CopyText(), CString(L"执行文件：") + CString(drawing) + L"\n执行结果：成功");
  // The selection mode changes at the next start.
  m_boxes.shown.clear();
  out->OnListCommand(cmd::ID_OUTPUT_SELECTMODE);
  EXPECT_EQ(m_boxes.shown.at(0).text, CString(L"设置单选模式在重启QOR批量处理系统后生效！"));
  EXPECT_EQ(CSystemVariable().GetOutputWndSingleSelect(), 1);
  EXPECT_TRUE(out->IsMultiple());
  out->OnListCommand(cmd::ID_OUTPUT_CLEAR);
  EXPECT_EQ(out->GetCount(), 0u);
  qorui::SendOutputReport(qorui::kReportText, L"x");
  qorui::SendOutputReport(qorui::kReportClear, L"");
  EXPECT_EQ(out->GetCount(), 0u);
}

TEST_F(MainWindowTest, TipOfTheDayAndSplash) {
  FirstRunOptions();
  SetOption(L"StartupTip", 1);
  SetOption(L"TipIndex", 2);
  CSplashWnd::EnableSplashScreen(TRUE);
  const int started = RunModal(
      [&] { return Start(); },
      {[&](wxDialog* d) {
        EXPECT_EQ(d->GetTitle(), wxString(L"日积月累"));
        // The splash goes by its timer (a press meanwhile would only hide it).
        EXPECT_TRUE(guitest::WaitFor([] { return CSplashWnd::Current() == nullptr; }, 5000));
        auto* tip = guitest::FindAs<wxStaticText>(d, dlgid::kTipText);
        EXPECT_TRUE(tip->GetLabel().Contains(L"把文件夹或图形文件")) << tip->GetLabel();
        guitest::Click(guitest::Find(d, dlgid::kTipNext));
        EXPECT_TRUE(tip->GetLabel().Contains(L"双击列表中的一行")) << tip->GetLabel();
        guitest::Click(guitest::Find(d, dlgid::kTipStartup));
        guitest::Click(guitest::Find(d, wxID_OK));
      }});
  ASSERT_TRUE(started);
  // A key while the splash is up only hides it.
  CSplashWnd::ShowSplashScreen(Frame());
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DELETE;
  key.SetEventObject(View());
  View()->SelectRows({}, true);
  m_boxes.shown.clear();
  View()->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(m_boxes.shown.empty()) << "the key did not reach the list";
  View()->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(m_boxes.Captions(), (std::vector<std::string>{"没有选择文件"}));
  CSystemVariable options;
  EXPECT_EQ(options.GetStartupTip(), 0);
  EXPECT_EQ(options.GetTipIndex(), 4);
}

// The program as a process: PR and PA rewrite a list (flags and Chinese
// names kept) without a window; a second plenar is refused while one runs.
TEST_F(MainWindowTest, ListConversionAndASecondProgramRefused) {
  const std::string plenar = qortest::StageDir() + "/bin/plenar";
  std::filesystem::create_directories(m_dir + "/图纸");
  const std::string list = m_dir + "/图纸/列表.kwp";
  qortest::WriteFile(list, Gbk("1*" + m_dir + "/图纸/一号.dwg\r\n0*" + m_dir + "/其他/二号.dxf\r\n2*子目录/三号.dwg\r\n"));
  std::string out;
  ASSERT_EQ(qortest::RunCommand(
                "env -u DISPLAY " + qortest::ShellQuoted(plenar) + " " + qortest::ShellQuoted(list) + " PR 2>&1", &out),
            0)
      << out;
  EXPECT_EQ(PythonReadGbk(list), "1*一号.dwg\r\n0*../其他/二号.dxf\r\n2*子目录/三号.dwg\r\n");
  ASSERT_EQ(qortest::RunCommand(
                "env -u DISPLAY " + qortest::ShellQuoted(plenar) + " " + qortest::ShellQuoted(list) + " pa 2>&1", &out),
            0)
      << out;
  EXPECT_EQ(PythonReadGbk(list), "1*" + m_dir + "/图纸/一号.dwg\r\n0*" + m_dir + "/其他/二号.dxf\r\n2*" + m_dir +
                                     "/图纸/子目录/三号.dwg\r\n");
  // A list whose own name is GBK (copied from Windows), not UTF-8 (名单: no
  // run of its bytes happens to be UTF-8). What plenar says names it with
  // those bytes as \xNN: the question it asks and answers itself without a
  // window, and why a list it cannot read is left alone.
  const std::string gbkList = qortest::WriteFile(m_dir + "/图纸/\xC3\xFB\xB5\xA5.kwp", qortest::ReadFile(list));
  const std::string shown = m_dir + "/图纸/\\xC3\\xFB\\xB5\\xA5";
  ASSERT_EQ(
      qortest::RunCommand(
          "env -u DISPLAY " + qortest::ShellQuoted(plenar) + " " + qortest::ShellQuoted(gbkList) + " PR 2>&1", &out),
      0)
      << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
  EXPECT_NE(out.find("转换为相对路径吗？\n" + shown + ".kwp\n"), std::string::npos) << out;
  EXPECT_EQ(PythonReadGbk(gbkList), "1*一号.dwg\r\n0*../其他/二号.dxf\r\n2*子目录/三号.dwg\r\n");
  const std::string missing = m_dir + "/图纸/\xC3\xFB\xB5\xA5-2.kwp";
  EXPECT_EQ(
      qortest::RunCommand(
          "env -u DISPLAY " + qortest::ShellQuoted(plenar) + " " + qortest::ShellQuoted(missing) + " PR 2>&1", &out),
      1)
      << out;
  EXPECT_NE(out.find("plenar: " + shown + "-2.kwp: "), std::string::npos) << out;

  // A plenar that runs (on this test's display, options of a first run,
  // no editor: it starts nothing and shows its window) holds the lock in
  // its runtime folder, found by the folder's bytes when it is named in GBK
  // (copied from Windows). The toolkit puts a lock whose folder it is not
  // given in the home folder: the test's own here.
  const std::string home = m_dir + "/home";
  std::filesystem::create_directories(home);
  for (const std::string& runtime : {afx::GetRuntimeFolder(), m_dir + "/\xD4\xCB\xD0\xD0"}) {
    const std::string lock = runtime + "/{QOR_APP_PNR_EXE}";
    const std::string homeVar = "HOME=" + home;
    const std::string runtimeVar = "QOR_RUNTIME_DIR=" + runtime;
    const char* argv[] = {"env", homeVar.c_str(), runtimeVar.c_str(), plenar.c_str(), nullptr};
    pid_t first = -1;
    ASSERT_EQ(posix_spawn(&first, "/usr/bin/env", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    EXPECT_TRUE(guitest::WaitFor(
        [&] { return std::filesystem::exists(lock) || std::filesystem::exists(home + "/{QOR_APP_PNR_EXE}"); }, 20000));
    EXPECT_TRUE(std::filesystem::exists(lock)) << runtime;
    const std::string env = "env -u DISPLAY " + qortest::ShellQuoted(homeVar) + " " + qortest::ShellQuoted(runtimeVar) + " ";
    EXPECT_EQ(qortest::RunCommand(env + qortest::ShellQuoted(plenar) + " 2>&1", &out), 1);
    EXPECT_NE(out.find("只允许一个进程工作"), std::string::npos) << out;
    // A conversion is no second program.
    EXPECT_EQ(qortest::RunCommand(env + qortest::ShellQuoted(plenar) + " " + qortest::ShellQuoted(list) + " PR 2>&1", &out),
              0)
        << out;
    kill(first, SIGTERM);
    int status = 0;
    waitpid(first, &status, 0);
  }
}

// A host that is busy while the program starts it: 服务器忙 comes up with
// the start hint and its countdown, and retries by itself until the host
// answers; the program then starts attached.
TEST_F(MainWindowTest, ABusyHostAtStartShowsTheRetryWindowThatRetriesByItself) {
  fakeacad::Install(m_dir + "/editor");
  SetOption(L"CompatOfAcad", 0);
  SetOption(L"TryAgain", 1);
  setenv("FAKEACAD_BUSYSTART", "2500", 1);
  std::vector<std::string> hints;
  wxTimer watch;
  watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      if (!w->IsShown() || Utf8(w->GetLabel()) != "服务器忙") continue;
      if (wxWindow* hint = w->FindWindow(seamid::kRetryHint)) {
        std::string text = Utf8(hint->GetLabel());
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        if (std::find(hints.begin(), hints.end(), text) == hints.end()) hints.push_back(text);
      }
    }
  });
  watch.Start(50);
  const BOOL started = Start();
  watch.Stop();
  unsetenv("FAKEACAD_BUSYSTART");
  ASSERT_TRUE(started);
  EXPECT_TRUE(View()->Connection().m_bAttached);
  ASSERT_FALSE(hints.empty());
  EXPECT_NE(hints.front().find("启动异常或较慢"), std::string::npos) << hints.front();
  Stop();
  EXPECT_TRUE(fakeacad::WaitUntilGone());
}

}  // namespace
