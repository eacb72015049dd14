// The control panel's dialog as a user meets it: the commands of the
// built-in list and of fixture plug-ins, a click that shows a description,
// a double-click that runs a command or opens a sheet.
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/propdlg.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>

#include "afx/filename.h"
#include "guitest.h"
#include "mainui/uiseams.h"
#include "qorpanel/panelwindows.h"
#include "testsupport/testenv.h"

namespace {

namespace fs = std::filesystem;

// The fixture plug-in of a kind (see fixtureplugin.cpp).
std::string Fixture(int kind) { return std::string(QOR_FIXTURE_PLUGIN_DIR) + "/PanelFixture" + std::to_string(kind) + ".so"; }

std::vector<CString> Labels(wxListCtrl* list) {
  std::vector<CString> labels;
  for (long i = 0; i < list->GetItemCount(); ++i) labels.emplace_back(list->GetItemText(i));
  return labels;
}

std::vector<CString> Texts(std::initializer_list<const wchar_t*> items) {
  std::vector<CString> v;
  for (const wchar_t* s : items) v.emplace_back(s);
  return v;
}

struct PanelCase {
  const char* what;
  int tool;    // kind copied as QORToolPanel.so (0: none)
  int select;  // kind copied as QORSelectPanel.so
  std::vector<CString> labels;
  size_t libraries;
};

TEST(PanelPlugins, LoadingByTheContract) {
  const PanelCase cases[] = {
      {"no plug-ins", 0, 0, Texts({L"官方网站", L"致谢名单", L"系统信息"}), 0},
      {"two commands", 1, 0, Texts({L"二号", L"一号", L"官方网站", L"致谢名单", L"系统信息"}), 1},
      {"no QCPL_GetExportVersion", 2, 0, Texts({L"官方网站", L"致谢名单", L"系统信息"}), 0},
      {"a count of 0 stays loaded", 3, 0, Texts({L"官方网站", L"致谢名单", L"系统信息"}), 1},
      {"a refused index is skipped", 4, 0, Texts({L"三号", L"一号", L"官方网站", L"致谢名单", L"系统信息"}), 1},
      {"no icon", 5, 0, Texts({L"一号", L"官方网站", L"致谢名单", L"系统信息"}), 1},
      {"both: the second's first", 1, 4,
       Texts({L"三号", L"一号", L"二号", L"一号", L"官方网站", L"致谢名单", L"系统信息"}), 2},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = qortest::MakeTempSubdir("panel");
    if (c.tool) fs::copy_file(Fixture(c.tool), folder + "/QORToolPanel.so");
    if (c.select) fs::copy_file(Fixture(c.select), folder + "/QORSelectPanel.so");
    {
      auto* dlg = new CQORControlPanelDlg(CString(afx::FileNameToText(folder)));
      dlg->OnInitDialog();
      EXPECT_EQ(Labels(dlg->GetList()), c.labels);
      EXPECT_EQ(dlg->LibraryCount(), c.libraries);
      EXPECT_EQ(dlg->GetTitle(), L"QOR软件配置中心（V2.00）");
      // Every item has its picture (a plug-in's null icon too).
      for (long i = 0; i < dlg->GetList()->GetItemCount(); ++i) {
        wxListItem item;
        item.SetId(i);
        item.SetMask(wxLIST_MASK_IMAGE);
        ASSERT_TRUE(dlg->GetList()->GetItem(item));
        EXPECT_GE(item.GetImage(), 0);
      }
      delete dlg;  // the libraries go last, after what they lent
    }
  }
}

TEST(PanelPlugins, OnlyThePanelsOwnFolder) {
  // A library of the right name in the working folder and on the library
  // path is not the panel's.
  const std::string planted = qortest::MakeTempSubdir("planted");
  fs::copy_file(Fixture(1), planted + "/QORToolPanel.so");
  const fs::path before = fs::current_path();
  fs::current_path(planted);
  setenv("LD_LIBRARY_PATH", planted.c_str(), 1);
  CQORControlPanelDlg dlg(CString(afx::FileNameToText(qortest::MakeTempSubdir("own"))));
  dlg.OnInitDialog();
  fs::current_path(before);
  EXPECT_EQ(dlg.LibraryCount(), 0u);
  EXPECT_EQ(dlg.GetList()->GetItemCount(), 3);
}

// The centre of the list item that shows the label.
wxPoint ItemCentre(wxListCtrl* list, const wxString& label) {
  const long item = list->FindItem(-1, label);
  wxRect rect;
  EXPECT_TRUE(list->GetItemRect(item, rect, wxLIST_RECT_ICON)) << label;
  return rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2);
}

// Records the modal windows that open and closes each at once.
class CModalRecorder : public wxModalDialogHook {
 public:
  CModalRecorder() { Register(); }
  ~CModalRecorder() override { Unregister(); }
  std::vector<wxString> titles;
  std::vector<int> pages;

 protected:
  int Enter(wxDialog* dialog) override {
    titles.push_back(dialog->GetTitle());
    if (auto* sheet = dynamic_cast<wxPropertySheetDialog*>(dialog)) pages.push_back(static_cast<int>(sheet->GetBookCtrl()->GetPageCount()));
    dialog->CallAfter([dialog] { dialog->EndModal(wxID_CANCEL); });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

TEST(PanelWindow, ClickShowsTheDescriptionDoubleClickRuns) {
  const std::string folder = qortest::MakeTempSubdir("panel");
  fs::copy_file(Fixture(1), folder + "/QORToolPanel.so");
  const std::string log = qortest::MakeTempSubdir("log") + "/runs.txt";
  setenv("QOR_FIXTURE_PLUGIN_LOG", log.c_str(), 1);
  auto* dlg = new CQORControlPanelDlg(CString(afx::FileNameToText(folder)));
  dlg->OnInitDialog();
  dlg->Show();
  ASSERT_TRUE(guitest::WaitUntilDrawn(dlg->GetList()));
  wxListCtrl* list = dlg->GetList();

  guitest::ClickAt(list, ItemCentre(list, L"二号"));
  ASSERT_TRUE(guitest::WaitFor([&] { return dlg->GetDescription().Find(L"二号的说明") != -1; })) << dlg->GetDescription();
  guitest::ClickAt(list, ItemCentre(list, L"系统信息"));
  ASSERT_TRUE(guitest::WaitFor([&] { return dlg->GetDescription().Find(L"显示当前计算机的操作系统环境设置") != -1; }));

  // A double-click on a plug-in's command runs it with its index.
  wxUIActionSimulator sim;
  guitest::MoveTo(list, ItemCentre(list, L"二号"));
  sim.MouseDblClick();
  ASSERT_TRUE(guitest::WaitFor([&] { return qortest::ReadFile(log) == "kind1 1\n"; })) << qortest::ReadFile(log);

  // On "系统信息": the system-information sheet with its five pages.
  {
    CModalRecorder recorder;
    guitest::MoveTo(list, ItemCentre(list, L"系统信息"));
    sim.MouseDblClick();
    ASSERT_TRUE(guitest::WaitFor([&] { return !recorder.titles.empty(); }));
    EXPECT_EQ(recorder.titles[0], L"系统信息（V2.00）");
    EXPECT_EQ(recorder.pages, std::vector<int>{5});
  }
  // A click on empty space clears the description.
  const wxSize size = list->GetClientSize();
  guitest::ClickAt(list, wxPoint(size.x - 5, size.y - 5));
  ASSERT_TRUE(guitest::WaitFor([&] { return dlg->GetDescription().IsEmpty(); })) << dlg->GetDescription();
  dlg->Destroy();
  guitest::Settle();
}

TEST(PanelWindow, AboutFromTheContextMenuItem) {
  CQORControlPanelDlg dlg(CString(afx::FileNameToText(qortest::MakeTempSubdir("panel"))));
  dlg.OnInitDialog();
  CModalRecorder recorder;
  dlg.OnSysCommand(CQORControlPanelDlg::kAboutId);
  ASSERT_EQ(recorder.titles.size(), 1u);
  EXPECT_EQ(recorder.titles[0], L"关于 QORControlPanel");
  dlg.OnSysCommand(1234);
  EXPECT_EQ(recorder.titles.size(), 1u);
}

TEST(PanelWindow, BuiltinCommandsByTheContract) {
  CString name, description;
  const wxIcon* icon = nullptr;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(GetBuiltinCommandName(i, &name, &description, &icon)) << i;
  EXPECT_EQ(name, L"官方网站");
  EXPECT_FALSE(GetBuiltinCommandName(3, &name, &description, &icon));
  EXPECT_FALSE(GetBuiltinCommandName(-1, &name, &description, &icon));
  EXPECT_EQ(ExecuteBuiltinCommand(3, nullptr), 0);
  CModalRecorder recorder;
  EXPECT_EQ(ExecuteBuiltinCommand(1, nullptr), 1);
  ASSERT_EQ(recorder.titles.size(), 1u);
  EXPECT_EQ(recorder.titles[0], L"致谢名单（V2.00）");
  EXPECT_EQ(recorder.pages, std::vector<int>{2});
  // No web site set in this build: said, nothing opened.
  if (GetWebsiteUrl().IsEmpty()) {
    qorui::CScriptedMessageBoxUi boxes;
    qorui::CScopedMessageBoxUi scoped(&boxes);
    EXPECT_EQ(ExecuteBuiltinCommand(2, nullptr), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"本软件没有设置官方网站地址。");
  }
}

}  // namespace
