// The pages of the list modes, the catalogues and the signatures as a user
// drives them: the item lists (add with and without a selection, rename,
// delete, a box unticked and exported), the item sheets (the processing
// mode followed by the text pages, the other side's text dropped), 高级设置
// refusing a letter, the signature layer check; OK hands back every value.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/propdlg.h>
#include <wx/textctrl.h>

#include <functional>
#include <map>

#include "guitest.h"
#include "maingui/propertysheet.h"
#include "mainframes/catalogue.h"
#include "mainframes/framepages.h"
#include "mainframesgui/framewindows.h"
#include "mainui/uiseams.h"
#include "testsupport/testenv.h"

namespace {

using namespace guitest;


// Expected texts are written as narrow literals, so control text is compared as UTF-8 bytes,
// Chinese captions included.
std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// SetSelection changes the row without sending the selection event a user's click would, so
// nothing that follows may depend on a handler of that event.
void Select(wxCheckListBox* list, int row) {
  list->SetSelection(row);
  Settle();
}

// Puts tick, name and order into one comparison: a ticked A above an unticked B gives "[x] A", "[
// ] B". An empty list gives an empty vector.
std::vector<std::string> Rows(wxCheckListBox* list) {
  std::vector<std::string> rows;
  for (unsigned i = 0; i < list->GetCount(); ++i)
    rows.push_back((list->IsChecked(i) ? "[x] " : "[ ] ") + Utf8(list->GetString(i)));
  return rows;
}

// The text's X inside no area: OK asks no question about 区域居中.
void MoveOutOfTheArea(wxDialog* item) {
  ShowPage(item, 1);
  TypeInto(Find(item, 209), "20");
}

struct ListWindows : ::testing::Test {
  void SetUp() override { dir = qortest::MakeTempSubdir("framewin"); }
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scopedBoxes{&boxes};
  qorui::CScriptedFileDialogUi files;
  qorui::CScopedFileDialogUi scopedFiles{&files};
  std::string dir;
};

// The first script drives the sheet; the other three serve the dialogs it opens, in the order they
// appear: name, item, rename. A further Click that opens a dialog needs its script inserted at the
// matching place.
TEST_F(ListWindows, CombinationListAddRenameDeleteAndExport) {
  CFrameMultParams p;
  for (const wchar_t* name : {L"A", L"B"}) p.m_aItems.Add(CSTFrameInfo::NewItem(name));
  // B differs from a new item in its tick and its symbol text, so the item added later shows what
  // is copied from the selected row: the text is, the cleared tick is not.
  p.m_aItems[1].m_nInfoCheck = 0;
  p.m_aItems[1].m_text.m_strFrameInfo = L"{ri}";
  CFrameSheet sheet;
  sheet.m_strCaption = L"多个";
  // The exported file is read back at the end with this same id, version and caption, so change
  // them in both places.
  sheet.m_nParamSetId = 1015;
  sheet.m_nParamSetVersion = 2;
  sheet.m_pMult = &p;
  const CString exported(dir + "/mult.cfg");
  bool textFlagsFollowed = false;
  const int result = RunModal(
      [&] { return EditFrameSheetWindow(sheet); },
      {[&](wxDialog* d) {
         ShowPage(d, 1);
         auto* list = FindAs<wxCheckListBox>(d, 1364);
         EXPECT_EQ(Rows(list), (std::vector<std::string>{"[x] A", "[ ] B"}));
         // Add with row 1 selected: the name dialog, then the item sheet.
         Select(list, 1);
         // The click returns only after the name dialog and the item sheet have closed, so the
         // rows can be checked on the next line.
         Click(Find(d, 1365));
         EXPECT_EQ(Rows(list), (std::vector<std::string>{"[x] A", "[ ] B", "[x] C"}));
         // The new item goes to the end of the list, not after the selected row, and the selection
         // stays where it was.
         EXPECT_EQ(list->GetSelection(), 1);
         // Rename row 0 to another's name (refused), then to its own.
         Select(list, 0);
         // The rename dialog gets C first, which the item just added has taken, and then A.
         // Accepting A shows that the duplicate check leaves out the row being renamed.
         Click(Find(d, 1368));
         EXPECT_EQ(Rows(list)[0], "[x] A");
         // Untick row 0 and export without closing the sheet.
         list->Check(0, false);
         // Check sends no event when called from code, so the export can know of the cleared tick
         // only from the control itself. The path is queued first because the file dialog asks for
         // it during the click.
         files.QueuePath(exported);
         Click(Find(d, CUIPropertySheet::kExportId));
         // Delete row 1.
         Select(list, 1);
         // The answer must be waiting before the click, since the delete question comes up inside
         // it.
         boxes.QueueAnswer(IDYES);
         Click(Find(d, 1367));
         EXPECT_EQ(Rows(list), (std::vector<std::string>{"[ ] A", "[x] C"}));
         // No neighbour is selected after a delete, so a second delete would need a new selection
         // first.
         EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
         Click(Find(d, wxID_OK));
       },
       [&](wxDialog* name) {
         // B is already in the list: the name is refused with a message box and the dialog stays
         // open for another try.
         TypeInto(Find(name, 1366), "B");
         Click(Find(name, wxID_OK));
         EXPECT_TRUE(name->IsShown());
         TypeInto(Find(name, 1366), "C");
         Click(Find(name, wxID_OK));
       },
       [&](wxDialog* item) {
         EXPECT_EQ(Utf8(item->GetTitle()), "增加处理信息（C）");
         // The copy of 乙: its symbol text; modify chosen, the text page
         // follows at once.
         EXPECT_EQ(Utf8(FindAs<wxTextCtrl>(item, 1368)->GetValue()), "{ri}");
         // The formula side chosen: the symbol text is dropped on OK.
         Click(Find(item, 1369));
         TypeInto(Find(item, 203), "PageIndex()");
         Choose(item, 212, 2);
         MoveOutOfTheArea(item);
         // Read while the item sheet is still open, since the control can't be asked after OK.
         textFlagsFollowed = Find(item, 223)->IsEnabled();
         Click(Find(item, wxID_OK));
       },
       [&](wxDialog* rename) {
         TypeInto(Find(rename, 1366), "C");
         Click(Find(rename, wxID_OK));
         EXPECT_TRUE(rename->IsShown());
         TypeInto(Find(rename, 1366), "A");
         Click(Find(rename, wxID_OK));
       }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(textFlagsFollowed);
  // A question about the area would make a fourth box, which is why the item's text was moved
  // before OK.
  EXPECT_EQ(boxes.Boxes().size(), 3u);  // two refused names, the delete question
  ASSERT_EQ(p.m_aItems.GetSize(), 2);
  EXPECT_EQ(p.m_aItems[0].m_strInfoName, CString(L"A"));
  EXPECT_EQ(p.m_aItems[0].m_nInfoCheck, 0);
  EXPECT_EQ(p.m_aItems[1].m_strInfoName, CString(L"C"));
  EXPECT_EQ(p.m_aItems[1].m_nInfoCheck, 1);
  EXPECT_EQ(p.m_aItems[1].m_text.m_nTextType, 2);
  // Class 1 goes with the formula side: the one text field now holds the formula, and the copied
  // {ri} is gone.
  EXPECT_EQ(p.m_aItems[1].m_nInfoClass, 1);
  EXPECT_EQ(p.m_aItems[1].m_text.m_strFrameInfo, CString(L"PageIndex()"));

  // The export of the open sheet: A unticked, three items.
  CFrameMultParams back;
  // The import runs through pages built on an empty parameter set, without a window, so the file's
  // content ends up in back.
  CFrameSheet backSheet;
  backSheet.m_pMult = &back;
  auto pages = MakeFrameSheetPages(backSheet);
  CSettingsFileTransfer reader(ParamsPagesOf(pages), 1015, 2, L"多个");
  ASSERT_EQ(reader.ImportFile(exported), CSettingsFileTransfer::kDone);
  // The export came before the delete and before OK, so the file holds A, B and C, while p ended
  // with two items.
  ASSERT_EQ(back.m_aItems.GetSize(), 3);
  EXPECT_EQ(back.m_aItems[0].m_nInfoCheck, 0);
  EXPECT_EQ(back.m_aItems[2].m_strInfoName, CString(L"C"));
}

// Starts from one unticked item so that a change made by double click can be seen to keep the
// tick, the place and the number of items.
TEST_F(ListWindows, AttributeItemsKindSwitchAndDoubleClick) {
  CFrameAttrParams p;
  CSTFrameInfo2 th = CSTFrameInfo2::NewItem();
  th.m_strInfoMark = L"TH";
  th.m_nInfoCheck = 0;
  p.m_aItems.Add(th);
  CFrameSheet sheet;
  sheet.m_pAttr = &p;
  sheet.m_nParamSetId = 1017;
  sheet.m_nBlockOnly = 1;
  bool processingLocked = false, onlyBlocks = false;
  const int result = RunModal(
      [&] { return EditFrameSheetWindow(sheet); },
      {[&](wxDialog* d) {
         // With m_nBlockOnly set, 1024 is the one of these three choices left enabled.
         onlyBlocks = Find(d, 1024)->IsEnabled() && !Find(d, 1053)->IsEnabled() && !Find(d, 1025)->IsEnabled();
         ShowPage(d, 1);
         auto* list = FindAs<wxCheckListBox>(d, 1364);
         // A double click changes row 0: it keeps its box and its place.
         wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, 1364);
         dclick.SetInt(0);
         dclick.SetEventObject(list);
         list->ProcessWindowEvent(dclick);
         Settle();
         EXPECT_EQ(Rows(list), (std::vector<std::string>{"[ ] TM"}));
         EXPECT_EQ(list->GetSelection(), 0);
         Click(Find(d, wxID_OK));
       },
       [&](wxDialog* item) {
         EXPECT_EQ(Utf8(item->GetTitle()), "修改处理信息");
         // For an attribute item the processing mode is fixed: the choice is disabled and stays on
         // its first entry.
         processingLocked = !Find(item, 212)->IsEnabled() && FindAs<wxChoice>(item, 212)->GetSelection() == 0;
         TypeInto(Find(item, 1377), "TM");
         TypeInto(Find(item, 1368), "{ri}");
         Click(Find(item, 1369));  // 公式表达式: the symbol text is dropped
         EXPECT_FALSE(Find(item, 1368)->IsEnabled());
         EXPECT_TRUE(Find(item, 203)->IsEnabled());
         Click(Find(item, wxID_OK));
       }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(onlyBlocks);
  EXPECT_TRUE(processingLocked);
  ASSERT_EQ(p.m_aItems.GetSize(), 1);
  EXPECT_EQ(p.m_aItems[0].m_strInfoMark, CString(L"TM"));
  EXPECT_EQ(p.m_aItems[0].m_nInfoClass, 1);
  // The formula box was left empty, and OK accepts that. The {ri} typed on the symbol side must
  // not be stored in its place.
  EXPECT_EQ(p.m_aItems[0].m_strFrameInfo, CString(L""));
  EXPECT_EQ(p.m_aItems[0].m_nInfoCheck, 0);

}

// Values pass through two dialogs: the advanced dialog hands them to the page, which shows them as
// text, and the sheet's OK writes them to p.
TEST_F(ListWindows, AttributeCatalogueAdvancedRefusesALetter) {
  CCatalogParams p(true);
  CFrameSheet sheet;
  sheet.m_pCatalog = &p;
  sheet.m_nParamSetId = 1018;
  bool boxShown = false, tagHidden = false;
  std::string boxText;
  const int result = RunModal(
      [&] { return EditFrameSheetWindow(sheet); },
      {[&](wxDialog* d) {
         ShowPage(d, 1);
         EXPECT_FALSE(Find(d, 1380)->IsEnabled());  // no extra field
         Click(Find(d, 1105));
         // Choosing text mode in the advanced dialog swaps the controls on the page: the box text
         // appears and 1379 is hidden.
         boxShown = Find(d, 1118)->IsShown();
         tagHidden = !Find(d, 1379)->IsShown();
         boxText = Utf8(FindAs<wxTextCtrl>(d, 1118)->GetValue());
         Click(Find(d, wxID_OK));
       },
       [&](wxDialog* advanced) {
         EXPECT_FALSE(Find(advanced, 1109)->IsEnabled());
         Click(Find(advanced, 1106));  // 文本模式 enables the box
         EXPECT_TRUE(Find(advanced, 1109)->IsEnabled());
         TypeInto(Find(advanced, 1109), "abc");
         Click(Find(advanced, wxID_OK));
         EXPECT_TRUE(advanced->IsShown());
         EXPECT_EQ(boxes.TakeOnlyBox(), "请输入一个数字！ / QOR批量处理系统");
         // One corner value is left untouched and shows as 0, which gives （-5，0）-（50，10）. The -5
         // also shows that a negative number is accepted.
         TypeInto(Find(advanced, 1109), "-5");
         TypeInto(Find(advanced, 1110), "50");
         TypeInto(Find(advanced, 1114), "10");
         Click(Find(advanced, wxID_OK));
       }});
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(boxShown);
  EXPECT_TRUE(tagHidden);
  EXPECT_EQ(boxText, "（-5，0）-（50，10）");
  EXPECT_EQ(p.m_nNameType, 1);
  // The array order differs from the displayed order: the text reads -5, 0, 50, 10, while -5, 50
  // and 10 sit at entries 0, 1 and 3.
  EXPECT_EQ(p.m_dBox[1][0], -5);
  EXPECT_EQ(p.m_dBox[1][1], 50);
  EXPECT_EQ(p.m_dBox[1][3], 10);
  // No script types this value, so the default has to come through OK unchanged.
  EXPECT_EQ(p.m_strSX[1], CString(L"TM"));
}

TEST_F(ListWindows, SignatureLayerCheckAndEveryValueOnOk) {
  CMarkParams p;
  CFrameSheet sheet;
  sheet.m_pMark = &p;
  sheet.m_nParamSetId = 1007;
  const CString signature(dir + "/设计.dwg");
  // The content is a single x, not a drawing, so choosing the file and pressing OK must work
  // without parsing it.
  qortest::WriteFile(signature.ToUtf8String(), "x");
  const int result = RunModal(
      [&] { return EditFrameSheetWindow(sheet); },
      {[&](wxDialog* d) {
        ShowPage(d, 1);
        Choose(d, 1600, 3);
        TypeInto(Find(d, 1612), "45");
        ShowPage(d, 2);
        files.QueuePath(signature);
        Click(Find(d, 1631));
        ShowPage(d, 3);
        Click(Find(d, 1650));
        EXPECT_TRUE(Find(d, 1652)->IsEnabled());
        // Blanks alone count as an empty layer name once the layer box is ticked, so OK is refused
        // and the sheet stays open.
        TypeInto(Find(d, 1652), "  ");
        Click(Find(d, wxID_OK));
        EXPECT_TRUE(d->IsShown());
        EXPECT_EQ(boxes.TakeOnlyBox(), "图层名称不能为空，请重新输入或不指定图层名称 / 图层错误");
        // The spaces around the name are typed on purpose: the stored value is expected to be
        // trimmed to SIGN.
        TypeInto(Find(d, 1652), " SIGN ");
        ShowPage(d, 4);
        Click(Find(d, 1669));
        EXPECT_TRUE(Find(d, 1671)->IsEnabled());
        TypeInto(Find(d, 1671), "0.1");
        Click(Find(d, wxID_OK));
      }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(p.m_nPosType, 3);
  EXPECT_EQ(p.m_strA[CMarkParams::kS], CString(L"45"));
  EXPECT_EQ(p.m_strSignFile[CMarkParams::kS], signature);
  // The title of the file dialog names the signature being chosen, here 设计, which belongs to entry
  // kS.
  EXPECT_EQ(files.Requests().at(0).title, CString(L"选择签名图形文件（设计）"));
  EXPECT_EQ(p.m_nHasMarkLayer, 1);
  EXPECT_EQ(p.m_strMarkLayer, CString(L"SIGN"));
  EXPECT_EQ(p.m_nHasStretch, 1);
  EXPECT_EQ(p.m_strStretchValue, CString(L"0.1"));
}

// Each command's sheet in its window: Cancel writes nothing, OK every one of
// its values (PlotArea too, which no page shows). The space box of the frame
// selection is turned over on every sheet and a value of the command's own
// pages typed; the two lists get items added with no row selected, which are
// new items, not copies of the row before.
TEST_F(ListWindows, EveryCommandWritesEveryValueOnOkAndNoneOnCancel) {
  // The commands reach their windows through a global hook, which is set back to null after the
  // loop so that later tests don't inherit it.
  InstallFrameWindows();
  using Script = std::function<void(wxDialog*)>;
  struct Case {
    const char* section;
    std::function<int()> edit;  // a fresh command's EditParams
    Script ownPage;                // on the sheet, after the space box
    std::vector<Script> dialogs;   // the dialogs the own page opens
    // The total depends on how many items the scripts add: two combination items of 30 values each
    // give 23 + 1 + 2 * 30 = 84, one attribute item gives 23 + 1 + 6 = 30.
    size_t count;                  // the frame selection's 23 and the command's own
    std::map<std::string, std::string> some;
  };
  // Filled by the scripts through references. Each case runs twice, so what is checked after the
  // loop comes from the second run, the one closed with OK.
  std::vector<std::string> multRows, attrRows;
  // Starts as a text no control shows, so a script that never ran can't pass for an empty symbol
  // text.
  std::string secondSymbolText = "unset";
  const Case cases[] = {
      {"KVT_DGTFXX", [] { return CAutoCADComMultFrame().EditParams(); },
       [&](wxDialog* d) {
         ShowPage(d, 1);
         auto* list = FindAs<wxCheckListBox>(d, 1364);
         Click(Find(d, 1365));
         // The first add must leave no row selected; otherwise the second would copy N1 and its
         // {ri}.
         EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
         Click(Find(d, 1365));
         multRows = Rows(list);
       },
       {[](wxDialog* name) {
          TypeInto(Find(name, 1366), "N1");
          Click(Find(name, wxID_OK));
        },
        [](wxDialog* item) {
          EXPECT_EQ(Utf8(item->GetTitle()), "增加处理信息（N1）");
          TypeInto(Find(item, 1368), "{ri}");
          MoveOutOfTheArea(item);
          Click(Find(item, wxID_OK));
        },
        [](wxDialog* name) {
          TypeInto(Find(name, 1366), "N2");
          Click(Find(name, wxID_OK));
        },
        [&](wxDialog* item) {
          secondSymbolText = Utf8(FindAs<wxTextCtrl>(item, 1368)->GetValue());
          MoveOutOfTheArea(item);
          Click(Find(item, wxID_OK));
        }},
       23 + 1 + 2 * 30,
       {{"FrameInfoCount", "REG_DWORD 0x2"}, {"InfoName0", "REG_SZ N1"}, {"InfoName1", "REG_SZ N2"},
        {"FrameInfo0", "REG_SZ {ri}"}, {"FrameInfo1", "REG_SZ "}, {"InfoCheck1", "REG_DWORD 0x1"}}},
      {"KVT_SXTFXX", [] { return CAutoCADComAttrFrame().EditParams(); },
       [&](wxDialog* d) {
         ShowPage(d, 1);
         // Attribute items have no name dialog: this button opens the item sheet directly, so one
         // script is enough.
         Click(Find(d, 1374));
         attrRows = Rows(FindAs<wxCheckListBox>(d, 1364));
       },
       {[](wxDialog* item) {
         EXPECT_EQ(Utf8(item->GetTitle()), "增加处理信息");
         TypeInto(Find(item, 1377), "TH");
         Click(Find(item, wxID_OK));
       }},
       23 + 1 + 6,
       {{"FrameInfoCount", "REG_DWORD 0x1"}, {"InfoMark0", "REG_SZ TH"}, {"InfoCheck0", "REG_DWORD 0x1"}}},
      {"KVT_TQTZML", [] { return CAutoCADComCatalog().EditParams(); },
       [](wxDialog* d) {
         ShowPage(d, 1);
         TypeInto(Find(d, 1000), "-40");
       },
       {}, 23 + 12 + 1 + 6, {{"SX1", "REG_SZ -40"}, {"Index", "REG_SZ 1"}}},
      {"KVT_SXTZML", [] { return CAutoCADComAttrCatalog().EditParams(); },
       [](wxDialog* d) { ShowPage(d, 1); }, {}, 23 + 3 + 3 + 6 + 12, {{"SX2", "REG_SZ TM"}}},
      {"KVT_PLCLQM", [] { return CAutoCADComMark().EditParams(); },
       [](wxDialog* d) {
         ShowPage(d, 1);
         TypeInto(Find(d, 1612), "45");
       },
       {}, 60, {{"SA", "REG_SZ 45"}, {"MarkColor", "REG_DWORD 0x7"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    // The trailing backslash keeps a section from matching another whose name merely begins the
    // same way.
    const std::string prefix = std::string(c.section) + "\\";
    auto values = [&prefix] {
      std::map<std::string, std::string> mine;
      for (const auto& [name, value] : QorregDump())
        if (name.rfind(prefix, 0) == 0) mine[name.substr(prefix.size())] = value;
      return mine;
    };
    bool paperBefore = false;
    auto sheet = [&](int closeWith) {
      // closeWith is captured by value because the returned script runs after this call has ended.
      // The other captures refer to variables that live for the whole loop pass.
      return [&, closeWith](wxDialog* d) {
        auto* paper = FindAs<wxCheckBox>(d, 1021);
        // Read before the click, so the expected HasPaper is the opposite of whatever the sheet
        // opened with, not a fixed value.
        paperBefore = paper->GetValue();
        Click(paper);
        c.ownPage(d);
        Click(Find(d, closeWith));
      };
    };
    std::vector<Script> cancelled = {sheet(wxID_CANCEL)};
    // The own page opens its dialogs before the sheet is closed, so the cancelled run needs the
    // same scripts as the confirmed one.
    cancelled.insert(cancelled.end(), c.dialogs.begin(), c.dialogs.end());
    EXPECT_FALSE(RunModal(c.edit, cancelled));
    // Cancel has to be tried first: once OK has written the section, it could no longer be
    // expected to be empty.
    EXPECT_TRUE(values().empty());
    std::vector<Script> confirmed = {sheet(wxID_OK)};
    confirmed.insert(confirmed.end(), c.dialogs.begin(), c.dialogs.end());
    EXPECT_TRUE(RunModal(c.edit, confirmed));
    const auto written = values();
    // The count catches a value that is missing or written in excess, which the few samples below
    // would not show.
    EXPECT_EQ(written.size(), c.count);
    EXPECT_EQ(written.at("PlotArea"), "REG_DWORD 0x3");
    EXPECT_EQ(written.at("HasPaper"), paperBefore ? "REG_DWORD 0x0" : "REG_DWORD 0x1");
    for (const auto& [name, value] : c.some) EXPECT_EQ(written.at(name), value) << name;
  }
  SetFrameCmdUi(nullptr);
  EXPECT_EQ(multRows, (std::vector<std::string>{"[x] N1", "[x] N2"}));
  EXPECT_EQ(secondSymbolText, "");
  EXPECT_EQ(attrRows, (std::vector<std::string>{"[x] TH"}));
}

}  // namespace
