// The drawing-edit commands with windows, as a user meets them: from their
// ribbon buttons with the real drawing editor and plug-in. 批量清理 opens
// "批量清理文件", the user gives up every kind but 块 and confirms, the
// drawing is purged and its row shows both sizes; 文件预览保存 runs without a
// window; 运行指定命令 opens its dialog, the command given there runs in every
// drawing. The other six edits each open their sheet or dialog from their
// button, the user sets one control there and confirms, and the drawing
// shows the change.
#include <wx/bookctrl.h>
#include <wx/propdlg.h>
#include <wx/textctrl.h>

#include "editcommandtest.h"
#include "mainedit/usercommands.h"
#include "mainui/shellopen.h"
#include "mainwnd/commandids.h"
#include "testsupport/testenv.h"

namespace mwtest {
namespace {

const CString kProfiles = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\";
const CString kPurgeProfile = kProfiles + L"KVT_QLTXWJ";

// A command's values as a run before left them in its profile.
struct CPreset {
  const wchar_t* name;
  int number = 0;
  const wchar_t* text = nullptr;
};
void WriteProfile(const wchar_t* profile, std::initializer_list<CPreset> values) {
  for (const CPreset& v : values) {
    if (v.text) qreg::WriteString(HKEY_CURRENT_USER, kProfiles + profile, v.name, v.text);
    else qreg::WriteDword(HKEY_CURRENT_USER, kProfiles + profile, v.name, static_cast<DWORD>(v.number));
  }
}

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// A control of a sheet's page, the page brought up first (ids repeat
// between pages).
wxWindow* ShowPageItem(wxDialog* sheet, int page, int id) {
  wxWindow* item = guitest::ShowPage(sheet, page)->FindWindow(id);
  EXPECT_NE(item, nullptr) << id;
  return item;
}

using EditCommandsWithHost = EditCommandTest;

TEST_F(EditCommandsWithHost, PurgeFromItsButtonWithOneKind) {
  StartWithHost({"purge.dxf"});
  std::string caption;
  int pages = 0;
  bool passesEnabledAfterGivingUp = false;
  guitest::RunModal(
      [&] {
        ClickRibbon(cmd::ID_FMENU_PURGE);
        EXPECT_TRUE(RunUntil([&] { return HasOutputLine(L"执行清理的文件有"); }, 120000));
        return 0;
      },
      {[&](wxDialog* sheet) {
        caption = Utf8(sheet->GetTitle());
        pages = static_cast<int>(dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->GetPageCount());
        guitest::Click(guitest::Find(sheet, 1308));  // 全弃
        guitest::Click(guitest::Find(sheet, 1019));  // 块
        passesEnabledAfterGivingUp = guitest::Find(sheet, 1073)->IsEnabled();
        guitest::Click(guitest::Find(sheet, wxID_OK));
      }});
  EXPECT_EQ(caption, "批量清理文件（V5.50）");
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(passesEnabledAfterGivingUp);
  EXPECT_NE(Result(0).Find(L"KB->"), -1) << Utf8(Result(0));
  DWORD block = 0, layer = 1;
  qreg::ReadDword(HKEY_CURRENT_USER, kPurgeProfile, L"HasBlock", block);
  qreg::ReadDword(HKEY_CURRENT_USER, kPurgeProfile, L"HasLayer", layer);
  EXPECT_EQ(block, 1u);
  EXPECT_EQ(layer, 0u);
  // Only the unused blocks went.
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/purge.dxf", "['LOOSE' in d.blocks, 'UNUSED' in d.layers]"), "[False, True]");
}

TEST_F(EditCommandsWithHost, PreviewSaveAndRunCommandFromTheirButtons) {
  StartWithHost({"plain.dxf"});
  ClickRibbon(cmd::ID_FMENU_VIEW);
  EXPECT_TRUE(RunUntil([&] { return HasOutputLine(L"成功执行的文件有1个"); }, 120000));
  EXPECT_EQ(Result(0), CString(L"文件成功处理"));

  // Loading was on from a run before; the user turns it off.
  qreg::WriteDword(HKEY_CURRENT_USER, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_YXZDML", L"LoadFile", 1);
  std::string caption;
  bool loadEnabled = true;
  guitest::RunModal(
      [&] {
        ClickRibbon(cmd::ID_FMENU_RUNCMD);
        EXPECT_TRUE(RunUntil([&] { return HasOutputLine(L"批量运行结果未知"); }, 120000));
        return 0;
      },
      {[&](wxDialog* dialog) {
        caption = Utf8(dialog->GetTitle());
        guitest::FindAs<wxTextCtrl>(dialog, 1007)->SetValue(L"(princ \"QOR-RUNCMD\")");
        guitest::Click(guitest::Find(dialog, 1004));  // nothing to load after all
        loadEnabled = guitest::Find(dialog, 1006)->IsEnabled();
        guitest::Click(guitest::Find(dialog, wxID_OK));
      }});
  EXPECT_EQ(caption, "批量运行命令（V5.50）");
  EXPECT_FALSE(loadEnabled);
  EXPECT_EQ(Result(0), CString(L"运行效果未知（未保存）"));
  EXPECT_NE(qortest::HostHistory().find("QOR-RUNCMD"), std::string::npos);
}

// 提取属性 from its button: the sheet opens with what a run before left,
// the user takes named blocks instead of anonymous ones and confirms; the
// plug-in lists the attributes and the finished table is handed to the
// desktop (its folder one of the test's own).
TEST_F(EditCommandsWithHost, AttributeTableFromItsButton) {
  StartWithHost({"edit.dxf"});
  const std::string tables = qortest::MakeTempSubdir("tables");
  setenv("QOR_TABLE_DIR", tables.c_str(), 1);
  qorui::CRecordedShellOpen opened;
  const qorui::CScopedShellOpenUi openSeam(&opened);
  WriteProfile(L"KVT_TQTKSX", {{L"BlkClass", 0}, {L"BlkFilter", 1}, {L"BlkOperate", 1}, {L"BlockName", 0, L"TB"}});
  std::string caption;
  guitest::RunModal(
      [&] {
        ClickRibbon(cmd::ID_FMENU_ATTR);
        EXPECT_TRUE(RunUntil([&] { return HasOutputLine(L"执行提取图块属性的文件有1个"); }, 120000));
        return 0;
      },
      {[&](wxDialog* sheet) {
        caption = Utf8(sheet->GetTitle());
        guitest::Click(ShowPageItem(sheet, 0, 1391));  // 有名块
        guitest::Click(guitest::Find(sheet, wxID_OK));
      }});
  EXPECT_EQ(caption, "提取图块属性（V5.50）");
  DWORD blockClass = 0;
  qreg::ReadDword(HKEY_CURRENT_USER, kProfiles + L"KVT_TQTKSX", L"BlkClass", blockClass);
  EXPECT_EQ(blockClass, 1u);
  ASSERT_EQ(opened.Requests().size(), 1u);
  const std::string table = opened.Requests()[0].target.utf8_string();
  EXPECT_EQ(table.rfind(tables + "/", 0), 0u) << table;
  EXPECT_NE(qortest::RunOrFail("/usr/bin/python3 -c " +
                               qortest::ShellQuoted("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                    "print(sorted({str(c.value) for r in ws.iter_rows() for c in r if c.value}))") +
                               " " + qortest::ShellQuoted(table))
                .find("'12.5mm'"),
            std::string::npos);
}

// Each button once, in a row on one host: the window it opens, one control
// the user sets there, OK, and the drawing changed as that control says.
TEST_F(EditCommandsWithHost, EveryEditFromItsButtonTakesWhatTheUserSet) {
  StartWithHost({"edit.dxf", "xref.dxf"});
  const std::string parts = m_dir + "/parts.dxf";
  struct CRun {
    int id;
    const char* caption;
    std::vector<std::function<void(wxDialog*)>> scripts;
    const wchar_t* summary;
  };
  // The sheets' pages by their position; OK confirms the whole sheet.
  auto clickOn = [](int page, int id) {
    return [page, id](wxDialog* sheet) {
      guitest::Click(ShowPageItem(sheet, page, id));
      guitest::Click(guitest::Find(sheet, wxID_OK));
    };
  };
  WriteProfile(L"KVT_PLXGSX", {{L"BlockType", 3}, {L"BlockOperator", 1}, {L"BlockName", 0, L"TB"}, {L"AtrType", 3},
                               {L"HasMark", 1}, {L"MarkOperator", 1}, {L"AtrMark", 0, L"AREA"},
                               {L"AtrValueOperator", 0}, {L"NewValue", 0, L"面积"}});
  WriteProfile(L"KVT_XGWBYS", {{L"HasStyleName", 1}, {L"StyleNameOperate", 1}, {L"StyleNameValue", 0, L"H35"},
                               {L"HasTextHeigh", 0}, {L"EditStyleFont", 0}, {L"NewStyleFont", 0, L"simplex.shx"}});
  WriteProfile(L"KVT_XGSTSX", {{L"HasLayer", 1}, {L"LayerOperator", 1}, {L"Layer", 0, L"WALL"}, {L"HasBlock", 0},
                               {L"EntityOperator", 1}, {L"EditColor", 0}, {L"NewColor", 3}});
  WriteProfile(L"KVT_WBCZGL", {{L"XrefType", 1}, {L"XrefDo", 0}});
  WriteProfile(L"KVT_PLTHTK", {{L"NameOperate", 1}, {L"FindName", 0, L"OUTER"}, {L"FileName", 0, CString(parts).wc_str()},
                               {L"BlockName", 0, L"PLAIN"}, {L"AttribOperator", 0}, {L"NotReplace", 1}});
  const CRun runs[] = {
      {cmd::ID_FMENU_MATR, "批量修改属性（V5.50）", {clickOn(2, 1235)}, L"执行批量修改属性操作的文件有1个，共修改属性2次"},
      {cmd::ID_FMENU_STYLE, "修改文本样式（V5.50）", {clickOn(1, 1280)}, L"执行样式修改的文件有1个，共完成1次修改"},
      {cmd::ID_FMENU_ENT, "修改实体属性（V5.50）", {clickOn(1, 1087)}, L"执行实体修改的文件有1个，共完成1次修改"},
      // All references (the profile said by name) lose their folders.
      {cmd::ID_FMENU_XREFMAN, "外部参照管理（V5.50）", {clickOn(0, 1032)}, L"执行外部参照操作的文件有1个，共完成3次操作"},
      {cmd::ID_FMENU_BLOCK, "批量替换图块（V5.50）", {clickOn(0, 1163)}, L"执行批量替换图块的文件有1个，共完成1次操作"},
      // A command added to the empty list is chosen, and 执行 runs it.
      {cmd::ID_FMENU_DEFCMD, "批量运行命令（V5.50）",
       {[](wxDialog* d) {
          guitest::Click(guitest::Find(d, 3));  // 添加
          guitest::Click(guitest::Find(d, wxID_OK));
        },
        [](wxDialog* sheet) {
          guitest::FindAs<wxTextCtrl>(sheet, 1002)->SetValue(L"标记");
          guitest::FindAs<wxTextCtrl>(guitest::ShowPage(sheet, 1), 1004)->SetValue(L"(princ \"QOR-DEFCMD\")");
          guitest::Click(guitest::Find(sheet, wxID_OK));
        }},
       L"批量运行结果未知"},
  };
  for (const CRun& run : runs) {
    SCOPED_TRACE(run.caption);
    std::string caption;
    auto scripts = run.scripts;
    auto first = scripts[0];
    scripts[0] = [&caption, first](wxDialog* d) {
      caption = Utf8(d->GetTitle());
      first(d);
    };
    guitest::RunModal(
        [&] {
          ClickRibbon(run.id);
          EXPECT_TRUE(RunUntil([&] { return HasOutputLine(run.summary); }, 120000));
          return 0;
        },
        scripts);
    EXPECT_EQ(caption, run.caption);
  }
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/edit.dxf",
                           "[[a.dxf.text for r in d.modelspace().query('INSERT') if r.dxf.name == 'TB' for a in r.attribs "
                           "if a.dxf.tag == 'AREA'], d.styles.get('H35').dxf.font.lower(), "
                           "[t.dxf.color for t in d.modelspace().query('TEXT') if t.dxf.layer == 'WALL'], "
                           "len(d.blocks.get('OUTER').query('CIRCLE'))]"),
            "[['面积', '面积'], 'simplex.shx', [3], 1]");
  EXPECT_EQ(qortest::Ezdxf(m_dir + "/xref.dxf", "sorted(b.block.dxf.xref_path for b in d.blocks if b.block.is_xref)"),
            "['Part.dwg', 'part.DWG', 'part.dwg', 'xpart.dxf']");
  EXPECT_NE(qortest::HostHistory().find("QOR-DEFCMD"), std::string::npos);
}

}  // namespace
}  // namespace mwtest
