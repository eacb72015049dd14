// The sheets of the block, attribute, reference, entity and style edits and
// the user-defined commands' dialog as a user drives them: the controls
// each click or choice enables, shows or hides (one table of steps per
// sheet), the checks of OK that keep their own page open, the conditions
// shown by name and handed back as codes, and the command list's 添加,
// 编辑, 复制, 删除 and 执行.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/propdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

#include "afx/filename.h"
#include "afx/folders.h"
#include "guitest.h"
#include "maingui/acicontrols.h"
#include "maingui/propertysheet.h"
#include "maineditgui/objectsheets.h"
#include "mainui/shellopen.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"

namespace {

using namespace guitest;

// One step on a sheet: on its page, the clicks and the choice the user
// makes, then what must be enabled, disabled, shown, hidden, editable or
// read-only, and a label's text.
struct CStep {
  int page;
  std::vector<int> clicks = {};
  std::pair<int, int> choose = {0, 0};  // a choice's id and entry; id 0: none
  std::vector<int> enabled = {}, disabled = {}, shown = {}, hidden = {}, editable = {}, readOnly = {};
  std::pair<int, const wchar_t*> label = {0, nullptr};
};

void RunSteps(wxDialog* sheet, const std::vector<CStep>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const CStep& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    wxWindow* page = ShowPage(sheet, s.page);
    auto item = [&](int id) {
      wxWindow* w = page->FindWindow(id);
      EXPECT_NE(w, nullptr) << id;
      return w;
    };
    for (int id : s.clicks) Click(item(id));
    if (s.choose.first) Choose(page, s.choose.first, s.choose.second);
    for (int id : s.enabled) EXPECT_TRUE(item(id) && item(id)->IsEnabled()) << id << " disabled";
    for (int id : s.disabled) EXPECT_TRUE(item(id) && !item(id)->IsEnabled()) << id << " enabled";
    for (int id : s.shown) EXPECT_TRUE(item(id) && item(id)->IsShown()) << id << " hidden";
    for (int id : s.hidden) EXPECT_TRUE(item(id) && !item(id)->IsShown()) << id << " shown";
    for (int id : s.editable) EXPECT_TRUE(dynamic_cast<wxTextCtrl*>(item(id))->IsEditable()) << id;
    for (int id : s.readOnly) EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(item(id))->IsEditable()) << id;
    if (s.label.first) {
      EXPECT_EQ(item(s.label.first)->GetLabel(), wxString(s.label.second));
    }
  }
}

wxString TextOf(wxWindow* root, int id) { return FindAs<wxTextCtrl>(root, id)->GetValue(); }

int ActivePage(wxDialog* sheet) {
  return dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl()->GetSelection();
}

// The steps, then what else the test does on the sheet, then OK.
template <typename Params, typename Show>
int RunSheet(CEditSheet<Params>& sheet, Show show, const std::vector<CStep>& steps,
             const std::function<void(wxDialog*)>& then = {}) {
  return RunModal([&] { return show(sheet, nullptr); }, {[&](wxDialog* d) {
    RunSteps(d, steps);
    if (then) then(d);
    Click(Find(d, wxID_OK));
  }});
}

TEST(ObjectSheets, AttributePagesEnableByTheirChoices) {
  qorui::CRecordedShellOpen shell;
  qorui::CScopedShellOpenUi scoped(&shell);
  ASSERT_EQ(qreg::WriteString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QOR工作室\\QOR批量处理系统", L"Location", L"/opt/qor/bin"),
            ERROR_SUCCESS);
  CEditSheet<CAttribModifyParams> sheet(1024, 1, CString(L"批量修改属性"), CAttribModifyParams());
  const int result = RunSheet(sheet, AttribModifySheetWindow, {
      {0, {}, {}, {}, {1212, 1031, 1205, 1214, 1216, 1032, 1213, 1033, 1215}},
      {0, {1204}, {}, {1212, 1031, 1205}, {1214, 1216}},
      {0, {1209}, {}, {1214, 1216}, {1032, 1213, 1033, 1215}},
      {0, {1214}, {}, {1032, 1213}, {1033, 1215}},
      {0, {1216}, {}, {1033, 1215}},
      {0, {1207}, {}, {}, {1214, 1216, 1032, 1213, 1033, 1215}},
      {0, {1211}, {}, {1214, 1032, 1033}},
      {1, {}, {}, {}, {1218, 1219, 1220, 1031, 1221, 1222, 1223, 1224}},
      {1, {1121, 1124}, {}, {1219, 1221}, {1218, 1220, 1031}},
      {2, {}, {}, {}, {1233, 1221, 1225, 1223, 1226, 1224, 1229, 1228, 1031, 1232, 1231}},
      {2, {1222}, {}, {1225, 1223, 1226, 1224}, {1221, 1228, 1231}},
      {2, {1227}, {}, {1229, 1228, 1031}, {1223, 1231}},
      {2, {1230}, {}, {1232, 1231}, {1228}},
      {2, {1235}, {}, {1233, 1221}, {1231}},
  }, [](wxDialog* d) { Click(ShowPage(d, 2)->FindWindow(1234)); });  // 表达式帮助
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(shell.Requests().size(), 1u);
  EXPECT_EQ(shell.Requests()[0].target, CString(L"/opt/qor/bin/calhelp.html"));
  const CAttribModifyParams& p = sheet.m_params;
  EXPECT_EQ(p.m_nBlockType, 3);
  EXPECT_EQ(p.m_nAtrType, 5);
  EXPECT_EQ(p.m_nHasMark, 1);
  EXPECT_EQ(p.m_nHasValue, 1);
  EXPECT_EQ(p.m_nEditColor, 1);
  EXPECT_EQ(p.m_nEditHeight, 1);
  EXPECT_EQ(p.m_nAtrValueOperator, 1);
}

TEST(ObjectSheets, ReferencePagesEnableByTheirChoices) {
  CEditSheet<CXrefParams> sheet(1010, 2, CString(L"外部参照管理"), CXrefParams());
  sheet.m_params.m_strNewFile = L"/drawings/base.dwg";
  sheet.m_params.m_strXrefFile = L"base";
  const int result = RunSheet(sheet, XrefSheetWindow, {
      {0, {}, {}, {}, {1034, 1035, 1038, 1037, 1047, 1043, 1044}},
      {0, {1033}, {}, {1034, 1035}, {1038, 1037}},
      {0, {1036}, {}, {1038, 1037}, {1034, 1035}},
      {0, {}, {1046, 2}, {1047, 1043, 1044}, {}, {}, {}, {}, {1043}},
      {0, {}, {1046, 4}, {1047, 1043}, {1044}, {}, {}, {1043}},
      {0, {}, {1046, 8}, {}, {1047, 1043, 1044}},
      {0, {}, {1046, 3}, {1044}, {}, {}, {}, {}, {1043}},
      {1, {}, {}, {}, {1330, 1331, 1316, 1319, 1332, 1324, 1323, 1334, 1336, 1337, 1338}},
      {1, {1315}, {}, {1330, 1331, 1316, 1317, 1318, 1319, 1320, 1321}, {1324, 1337}},
      {1, {1322}, {}, {1332, 1333, 1323, 1324, 1326, 1328}, {1337}},
      {1, {1329}, {}, {1334, 1335, 1336, 1337, 1338, 1339}},
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(sheet.m_params.m_nXrefType, 2);
  EXPECT_EQ(sheet.m_params.m_nXrefDo, 3);
  EXPECT_EQ(sheet.m_params.m_ref.m_nMoveXref, 1);
  EXPECT_EQ(sheet.m_params.m_ref.m_nScaleXref, 1);
  EXPECT_EQ(sheet.m_params.m_ref.m_nRoateXref, 1);
}

TEST(ObjectSheets, BlockReplacementShowsTheModeAndItsSourceOnlyWhenReplacing) {
  CBlockReplaceParams params;
  params.m_strFindName = L"OUTER";
  params.m_nNameOperate = 27;  // 包含
  CEditSheet<CBlockReplaceParams> sheet(1011, 2, CString(L"批量替换图块"), params);
  qorui::CScriptedFileDialogUi files;
  qorui::CScopedFileDialogUi scopedFiles(&files);
  files.QueuePath(L"/drawings/parts.dwg");
  wxString referenceTab, chosenFile;
  int shownCondition = -1;
  const int result = RunModal([&] { return BlockReplaceSheetWindow(sheet); }, {[&](wxDialog* d) {
    Click(Find(d, 1051));  // 选择
    chosenFile = TextOf(d, 1053);
    FindAs<wxTextCtrl>(d, 1050)->SetValue(L"PLAIN");
    RunSteps(d, {
        {0, {}, {}, {1053, 1050, 1051, 1341, 1342, 1340}},
        {0, {}, {1052, 2}, {}, {}, {}, {}, {}, {}, {1054, L"查找：不考虑块属性条件，只按名称查找\n替换：删除原块属性，按默认值添加新块属性"}},
        {0, {1164}, {}, {}, {1053, 1050, 1051, 1341, 1342, 1340}},
    });
    shownCondition = FindAs<wxChoice>(ShowPage(d, 0), 1048)->GetSelection();
    referenceTab = dynamic_cast<wxPropertySheetDialog*>(d)->GetBookCtrl()->GetPageText(1);
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(referenceTab, wxString(L"块引用"));
  EXPECT_EQ(chosenFile, wxString(L"/drawings/parts.dwg"));
  ASSERT_EQ(files.Requests().size(), 1u);
  EXPECT_EQ(files.Requests()[0].filter, CString(L"AutoCAD图形文件(*.dwg)|*.dwg||"));
  EXPECT_EQ(files.Requests()[0].title, CString(L"新块来源文件"));
  EXPECT_EQ(sheet.m_params.m_strFileName, CString(L"/drawings/parts.dwg"));
  EXPECT_EQ(shownCondition, 6);
  EXPECT_EQ(sheet.m_params.m_nNameOperate, 27);
  EXPECT_EQ(sheet.m_params.m_nAttribOperator, 2);
  EXPECT_EQ(sheet.m_params.m_nNotReplace, 1);
}

TEST(ObjectSheets, EntityAndStyleRangesTakeTheValuesPlace) {
  CEditSheet<CEntityParams> entity(1021, 2, CString(L"修改实体属性"), CEntityParams());
  EXPECT_EQ(RunSheet(entity, EntitySheetWindow, {
      {0, {}, {}, {}, {1066, 1072, 1067, 1078, 1068, 1075, 1069, 1079, 1071, 1082}, {1078, 1079, 1082},
       {1073, 1074, 1076, 1077, 1080, 1081}},
      {0, {1063}, {}, {1067, 1078}, {1066}},
      {0, {}, {1067, 7}, {1073, 1074}, {}, {1073, 1074}, {1078}},
      {0, {1070}, {1071, 14}, {1071, 1080, 1081}, {}, {1080, 1081}, {1082}},
      {0, {}, {1067, 6}, {}, {}, {1078}, {1073, 1074}},
      {1, {}, {}, {}, {1086, 1087, 1088, 1089, 1090, 1091, 1092, 1093, 1094, 1095}},
      {1, {1084}, {}, {1086, 1087, 1088, 1089, 1090}, {1091, 1092, 1093, 1094, 1095}},
      {1, {1086, 1089}, {}, {1091, 1094}, {1092, 1093, 1095}},
      {1, {1085}, {}, {}, {1086, 1091, 1094}},
  }), IDOK);
  EXPECT_EQ(entity.m_params.m_nHasColor, 1);
  EXPECT_EQ(entity.m_params.m_nColorOperate, 10);     // 绝对值等于
  EXPECT_EQ(entity.m_params.m_nFactorOperator, 18);   // 开开区间外
  EXPECT_EQ(entity.m_params.m_nEntityOperator, 2);
  EXPECT_EQ(entity.m_params.m_nEditLayer, 1);

  CStyleParams style;
  style.m_nTextObliqueOperate = 11;  // 闭闭区间, as a settings file holds it
  style.m_nHasTextHeigh = 0;
  style.m_nEditStyleFont = 0;
  CEditSheet<CStyleParams> sheet(1013, 1, CString(L"修改文本样式"), style);
  EXPECT_EQ(RunSheet(sheet, StyleSheetWindow, {
      {0, {}, {}, {}, {1277, 1276, 1283, 1285, 1291, 1292, 1290}, {1285, 1292, 1290}, {1284, 1282, 1293}},
      {0, {1267}, {}, {1277, 1276}, {1278, 1294}},
      {0, {1271}, {1283, 7}, {1283, 1284, 1282}, {}, {1284, 1282}, {1285}},
      {0, {1281}, {}, {1291, 1292, 1290}, {}, {1292, 1290}, {1293}},
      {1, {}, {}, {}, {1283, 1291, 1284, 1285, 1286}},
      {1, {1280, 1294}, {}, {1283, 1286}, {1291, 1284, 1285}},
  }), IDOK);
  EXPECT_EQ(sheet.m_params.m_nHasTextHeigh, 1);
  EXPECT_EQ(sheet.m_params.m_nTextHeighOperate, 11);
  EXPECT_EQ(sheet.m_params.m_nTextObliqueOperate, 11);
  EXPECT_EQ(sheet.m_params.m_nEditStyleFont, 1);
}

// OK with a value a page refuses: its message, and the sheet stays open on
// that page; Cancel then hands nothing back.
TEST(ObjectSheets, ARefusedValueKeepsItsOwnPage) {
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scoped(&boxes);
  struct CCase {
    const char* name;
    std::function<int(std::function<void(wxDialog*)>)> run;
    int page;
    const char* message;
  };
  // Each case's sheet and what it is given.
  auto attrib = [](std::function<void(CAttribModifyParams&)> change) {
    return [change](std::function<void(wxDialog*)> script) {
      CAttribModifyParams p;
      change(p);
      CEditSheet<CAttribModifyParams> sheet(1024, 1, CString(L"批量修改属性"), p);
      return RunModal([&] { return AttribModifySheetWindow(sheet); }, {script});
    };
  };
  auto xref = [](std::function<void(CXrefParams&)> change) {
    return [change](std::function<void(wxDialog*)> script) {
      CXrefParams p;
      change(p);
      CEditSheet<CXrefParams> sheet(1010, 2, CString(L"外部参照管理"), p);
      return RunModal([&] { return XrefSheetWindow(sheet); }, {script});
    };
  };
  auto block = [](std::function<void(CBlockReplaceParams&)> change) {
    return [change](std::function<void(wxDialog*)> script) {
      CBlockReplaceParams p;
      change(p);
      CEditSheet<CBlockReplaceParams> sheet(1011, 2, CString(L"批量替换图块"), p);
      return RunModal([&] { return BlockReplaceSheetWindow(sheet); }, {script});
    };
  };
  auto style = [](std::function<void(CStyleParams&)> change) {
    return [change](std::function<void(wxDialog*)> script) {
      CStyleParams p;
      change(p);
      CEditSheet<CStyleParams> sheet(1013, 1, CString(L"修改文本样式"), p);
      return RunModal([&] { return StyleSheetWindow(sheet); }, {script});
    };
  };
  const CCase cases[] = {
      {"blank new layer", attrib([](CAttribModifyParams& p) { p.m_nEditLayer = 1, p.m_strNewLayer = L"  "; }), 1,
       "新图层名称不能为空，请重新输入 / 图名错误"},
      {"negative factor", attrib([](CAttribModifyParams& p) { p.m_nEditFactor = 1, p.m_dNewFactor = -0.5; }), 1,
       "新宽高比不能小于0，请重新输入 / 宽高比错误"},
      {"replacement without its new text",
       attrib([](CAttribModifyParams& p) { p.m_nAtrValueOperator = 2, p.m_strNewText1 = L"A"; }), 2,
       "属性值替换中替换文本为空，请重新输入 / 不能为空"},
      {"blank reference name", xref([](CXrefParams& p) { p.m_nXrefType = 1, p.m_strXrefName = L" "; }), 0,
       "外部引用名称不能为空，请输入外部引用名称！ / 引用名称错误"},
      {"user path left empty", xref([](CXrefParams& p) { p.m_nXrefDo = 4; }), 0,
       "目标外部引用文件名称不能为空，请输入文件名称！ / 文件名称错误"},
      {"zero Y scale", xref([](CXrefParams& p) { p.m_ref.m_nScaleXref = 1, p.m_ref.m_strScaleY = L"0"; }), 1,
       "缩放比例值必须大于0，请检查后重新输入！ / 缩放比例错误"},
      {"source file too short",
       block([](CBlockReplaceParams& p) { p.m_strFindName = L"OUTER", p.m_strFileName = L"a.d", p.m_strBlockName = L"B"; }),
       0, "没有选择新块来源文件，请选择该图形文件！ / 没有文件"},
      {"oblique beyond 85", style([](CStyleParams& p) { p.m_nEditTextOblique = 1, p.m_strNewTextOblique = L"-90"; }), 1,
       "文本倾斜必须介于-85°～+85°之间，请修改文本倾斜或取消该项 / 文本倾斜错误"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Clear();
    std::string shown;
    int stayedOn = -1;
    const int result = c.run([&](wxDialog* d) {
      Click(Find(d, wxID_OK));
      EXPECT_TRUE(WaitFor([&] { return !boxes.Boxes().empty(); }));
      shown = boxes.TakeOnlyBox();
      stayedOn = d->IsShown() ? ActivePage(d) : -1;
      Click(Find(d, wxID_CANCEL));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shown, c.message);
    EXPECT_EQ(stayedOn, c.page);
  }
}

// A settings file read while the sheet is open refreshes the pages as if
// the user had clicked: the condition shown by its name again, the enabled
// rows, the colour; an export with a refused scale writes nothing.
TEST(ObjectSheets, SettingsFilesRefreshTheOpenSheet) {
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scopedBoxes(&boxes);
  qorui::CScriptedFileDialogUi files;
  qorui::CScopedFileDialogUi scopedFiles(&files);
  const CString path = CString(afx::GetTempFolder()) + L"objectsheets-attrib.cfg";
  CAttribModifyParams written;
  written.m_nAtrType = 3;
  written.m_nHasMark = 1;
  written.m_nMarkOperator = 21;  // 左边等于
  written.m_nEditColor = 1;
  written.m_nNewColorIndex = 3;
  written.m_nAtrValueOperator = 3;
  written.m_strNewVFormula = L"a*2";
  CEditSheet<CAttribModifyParams> first(1024, 1, CString(L"批量修改属性"), written);
  files.QueuePath(path);
  RunModal([&] { return AttribModifySheetWindow(first); }, {[&](wxDialog* d) {
    Click(Find(d, CUIPropertySheet::kExportId));
    Click(Find(d, wxID_CANCEL));
  }});
  ASSERT_TRUE(afx::Exists(path));

  CEditSheet<CAttribModifyParams> second(1024, 1, CString(L"批量修改属性"), CAttribModifyParams());
  files.QueuePath(path);
  int shownCondition = -1, colour = -1;
  bool tagRow = false, colourOn = false, formulaOn = false;
  const int result = RunModal([&] { return AttribModifySheetWindow(second); }, {[&](wxDialog* d) {
    Click(Find(d, CUIPropertySheet::kImportId));
    wxWindow* page = ShowPage(d, 0);
    shownCondition = dynamic_cast<wxChoice*>(page->FindWindow(1032))->GetSelection();
    tagRow = page->FindWindow(1032)->IsEnabled() && page->FindWindow(1213)->IsEnabled();
    page = ShowPage(d, 1);
    colourOn = page->FindWindow(1219)->IsEnabled();
    colour = dynamic_cast<CHeadColorCmb*>(page->FindWindow(1219))->GetColorIndex();
    formulaOn = ShowPage(d, 2)->FindWindow(1228)->IsEnabled();
    Click(Find(d, wxID_OK));
  }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shownCondition, 8);
  EXPECT_TRUE(tagRow);
  EXPECT_TRUE(colourOn);
  EXPECT_EQ(colour, 3);
  EXPECT_TRUE(formulaOn);
  EXPECT_EQ(second.m_params.m_nMarkOperator, 21);
  EXPECT_EQ(second.m_params.m_nAtrValueOperator, 3);

  CXrefParams scaled;
  scaled.m_ref.m_nScaleXref = 1;
  scaled.m_ref.m_strScaleY = L"0";
  CEditSheet<CXrefParams> xref(1010, 2, CString(L"外部参照管理"), scaled);
  const CString refused = CString(afx::GetTempFolder()) + L"objectsheets-xref.cfg";
  files.QueuePath(refused);
  int shownPage = -1;
  RunModal([&] { return XrefSheetWindow(xref); }, {[&](wxDialog* d) {
    Click(Find(d, CUIPropertySheet::kExportId));
    shownPage = ActivePage(d);
    Click(Find(d, wxID_CANCEL));
  }});
  EXPECT_EQ(boxes.TakeOnlyBox(), "缩放比例值必须大于0，请检查后重新输入！ / 缩放比例错误");
  EXPECT_EQ(shownPage, 1);
  EXPECT_FALSE(afx::Exists(refused));
}

// ------------------------------------------------------------ 用户定制命令

void SelectEntry(wxDialog* d, int entry) {
  auto* list = FindAs<wxListBox>(d, 1000);
  list->SetSelection(entry);
  wxCommandEvent event(wxEVT_LISTBOX, 1000);
  event.SetEventObject(list);
  event.SetInt(entry);
  list->GetEventHandler()->ProcessEvent(event);
  Settle();
}

std::string ReadBytes(const CString& path) {
  std::ifstream in(afx::FileNameToBytes(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(DefindCommandWindow, TheListIsEditedAndExecuteWritesTheChosenStatement) {
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scoped(&boxes);
  CDefindCommandDlg dialog;
  dialog.m_list = {{L"缩放", L"缩放全图", L"(command \"ZOOM\" \"E\")"}, {L"清理", L"清理图层", L"(princ)"}};
  dialog.m_strLispFile = CString(afx::GetTempFolder()) + L"objectsheets-Plenar.lsp";
  std::remove(afx::FileNameToBytes(dialog.m_strLispFile).c_str());
  bool nothingChosen = false, stayedWithoutChoice = false, emptyNameStayed = false, nameFixed = false;
  wxString copyName, descriptionShown, question;
  const int result = RunModal(
      [&] { return DefindCommandWindow(dialog); },
      {[&](wxDialog* d) {
         nothingChosen = FindAs<wxListBox>(d, 1000)->GetSelection() == wxNOT_FOUND && TextOf(d, 1001).empty();
         Click(Find(d, wxID_OK));  // 执行 without a choice
         stayedWithoutChoice = d->IsShown();
         Click(Find(d, 3));  // 添加
         SelectEntry(d, 0);
         Click(Find(d, 4));  // 编辑
         Click(Find(d, 6));  // 复制
         SelectEntry(d, 1);
         boxes.QueueAnswer(IDYES);
         Click(Find(d, 5));  // 删除 清理
         if (!boxes.Boxes().empty()) question = wxString(boxes.Boxes()[0].text);
         SelectEntry(d, 1);  // the new command, second now
         descriptionShown = TextOf(d, 1001);
         Click(Find(d, wxID_OK));
       },
       [&](wxDialog* sheet) {
         Click(Find(sheet, wxID_OK));  // a command needs its name
         emptyNameStayed = sheet->IsShown();
         FindAs<wxTextCtrl>(sheet, 1002)->SetValue(L"标记");
         FindAs<wxTextCtrl>(sheet, 1003)->SetValue(L"写两行");
         FindAs<wxTextCtrl>(ShowPage(sheet, 1), 1004)->SetValue(L"(princ \"A\")\n(princ \"B\")");
         Click(Find(sheet, wxID_OK));
       },
       [&](wxDialog* sheet) {
         nameFixed = !FindAs<wxTextCtrl>(sheet, 1002)->IsEditable();
         FindAs<wxTextCtrl>(sheet, 1003)->SetValue(L"缩放到全部范围");
         Click(Find(sheet, wxID_OK));
       },
       [&](wxDialog* sheet) {
         copyName = TextOf(sheet, 1002);
         Click(Find(sheet, wxID_OK));
       }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(nothingChosen);
  EXPECT_TRUE(stayedWithoutChoice);
  EXPECT_TRUE(emptyNameStayed);
  EXPECT_TRUE(nameFixed);
  EXPECT_EQ(copyName, wxString(L"缩放（副本）"));
  EXPECT_EQ(question, wxString(L"删除的资料将无法恢复，确实需要删除“清理”吗？"));
  EXPECT_EQ(descriptionShown, wxString(L"写两行"));
  ASSERT_EQ(dialog.m_list.size(), 3u);
  EXPECT_EQ(dialog.m_list[0].m_strName, CString(L"缩放"));
  EXPECT_EQ(dialog.m_list[0].m_strDescription, CString(L"缩放到全部范围"));
  EXPECT_EQ(dialog.m_list[1].m_strStatement, CString(L"(princ \"A\")\r\n(princ \"B\")"));
  EXPECT_EQ(dialog.m_list[2].m_strName, CString(L"缩放（副本）"));
  EXPECT_EQ(dialog.m_nSelected, 1);
  EXPECT_EQ(ReadBytes(dialog.m_strLispFile), "(defun c:KXPlenar()\r\n(princ \"A\")\r\n(princ \"B\")\r\n)");
}

// 关闭 hands the list back as edited (it is kept), but nothing is written.
TEST(DefindCommandWindow, CloseKeepsTheListAndWritesNothing) {
  CDefindCommandDlg dialog;
  dialog.m_list = {{L"缩放", L"", L"(princ)"}};
  dialog.m_strLispFile = CString(afx::GetTempFolder()) + L"objectsheets-closed.lsp";
  std::remove(afx::FileNameToBytes(dialog.m_strLispFile).c_str());
  const int result = RunModal([&] { return DefindCommandWindow(dialog); },
                              {[&](wxDialog* d) {
                                 SelectEntry(d, 0);
                                 Click(Find(d, 6));  // 复制
                                 Click(Find(d, wxID_CANCEL));
                               },
                               [&](wxDialog* sheet) { Click(Find(sheet, wxID_OK)); }});
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(dialog.m_list.size(), 2u);
  EXPECT_EQ(dialog.m_list[1].m_strName, CString(L"缩放（副本）"));
  EXPECT_FALSE(afx::Exists(dialog.m_strLispFile));
}

}  // namespace
