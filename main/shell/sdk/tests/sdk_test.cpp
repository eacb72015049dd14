// libPlenar.so as a plug-in library sees it: a library built from the
// staged SDK folder alone is loaded into a host with a real list of
// drawings, and asks through the SDK.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include <cstring>
#include <memory>
#include <sstream>

#include "fakeacadsupport.h"
#include "plenarsdkhost.h"
#include "testsupport/testenv.h"

namespace {

// wxWidgets for the test process (run under its own X server).
class CWxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "main_sdk_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);
    ASSERT_TRUE(wxEntryStart(argc, argv));
  }
  void TearDown() override { wxEntryCleanup(); }
};
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new CWxEnvironment);

// The library's entry points.
struct Client {
  void* handle = nullptr;
  int (*fileCount)() = nullptr;
  int (*fileName)(int, char**) = nullptr;
  int (*selectedCount)() = nullptr;
  int (*selectedName)(int, char**) = nullptr;
  double (*version)() = nullptr;
  double (*autocadVersion)() = nullptr;
  int (*location)(char**) = nullptr;
  void (*copyString)(const char*, char**) = nullptr;
  void* (*mainWnd)() = nullptr;
  void* (*app)() = nullptr;
  void* (*menu)() = nullptr;
  void* (*list)() = nullptr;
  bool (*alwaysNull)() = nullptr;
  void (*freeBuffer)(char*) = nullptr;
  void (*params)(char**) = nullptr;

  template <typename F>
  void Load(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    ASSERT_NE(f, nullptr) << name;
  }
  void Open() {
    handle = dlopen(QOR_SDK_CLIENT, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    Load(fileCount, "ClientFileCount");
    Load(fileName, "ClientFileName");
    Load(selectedCount, "ClientSelectedCount");
    Load(selectedName, "ClientSelectedName");
    Load(version, "ClientVersion");
    Load(autocadVersion, "ClientAutoCADVersion");
    Load(location, "ClientLocation");
    Load(copyString, "ClientCopyString");
    Load(mainWnd, "ClientMainWnd");
    Load(app, "ClientApp");
    Load(menu, "ClientMenu");
    Load(list, "ClientList");
    Load(alwaysNull, "ClientAlwaysNull");
    Load(freeBuffer, "ClientFree");
    Load(params, "ClientParams");
  }
  ~Client() {
    if (handle) dlclose(handle);
  }
  // The text of a buffer the program handed out (new[]), given back to the
  // library, which deletes it as it was made.
  std::string Take(char* buffer) {
    std::string text = buffer ? buffer : "(null)";
    if (buffer) freeBuffer(buffer);
    return text;
  }
};

class CHost : public IPlenarSdkHost {
 public:
  wxFrame* GetMainWnd() override { return frame; }
  wxApp* GetWinApp() override { return wxTheApp; }
  wxListCtrl* GetMainList() override { return list; }
  int GetAutoCADIndex() override { return index; }
  wxFrame* frame = nullptr;
  wxListCtrl* list = nullptr;
  int index = 0;
};

class Sdk : public ::testing::Test {
 protected:
  void SetUp() override {
    client.Open();
    frame = new wxFrame(nullptr, wxID_ANY, L"QOR批量处理系统");
    auto* menus = new wxMenuBar;
    menus->Append(new wxMenu, L"文件");
    frame->SetMenuBar(menus);
    list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    list->AppendColumn(L"文件名称");
    list->AppendColumn(L"文件路径");
    for (int row = 0; row < 10; ++row) {
      list->InsertItem(row, wxString::Format(L"第%d张.dwg", row));
      list->SetItem(row, 1, row == 9 ? wxString(L"/") : wxString(L"/home/用户/图纸"));
    }
    host.frame = frame;
    host.list = list;
  }
  void TearDown() override {
    SetPlenarSdkHost(nullptr);
    frame->Destroy();
  }

  Client client;
  CHost host;
  wxFrame* frame = nullptr;
  wxListCtrl* list = nullptr;
};

TEST_F(Sdk, NothingBeforeTheProgramIsThere) {
  EXPECT_EQ(client.mainWnd(), nullptr);
  EXPECT_EQ(client.app(), nullptr);
  EXPECT_EQ(client.menu(), nullptr);
  EXPECT_EQ(client.list(), nullptr);
  EXPECT_EQ(client.fileCount(), 0);
  EXPECT_EQ(client.selectedCount(), 0);
  char* untouched = reinterpret_cast<char*>(0x1);
  EXPECT_EQ(client.fileName(0, &untouched), 0);
  EXPECT_EQ(client.selectedName(0, &untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<char*>(0x1));
  EXPECT_TRUE(client.alwaysNull());
  EXPECT_EQ(client.version(), 5.5);
}

TEST_F(Sdk, ListRowsAndSelection) {
  SetPlenarSdkHost(&host);
  EXPECT_EQ(client.mainWnd(), frame);
  EXPECT_EQ(client.app(), wxTheApp);
  EXPECT_EQ(client.menu(), frame->GetMenuBar());
  EXPECT_EQ(client.list(), list);
  EXPECT_EQ(client.fileCount(), 10);
  char* out = nullptr;
  ASSERT_EQ(client.fileName(3, &out), 1);
  EXPECT_EQ(client.Take(out), "/home/用户/图纸/第3张.dwg");
  ASSERT_EQ(client.fileName(9, &out), 1);
  EXPECT_EQ(client.Take(out), "/第9张.dwg");  // one "/" after the root
  // Rows outside the list: 0, the buffer untouched.
  for (int row : {-1, 10, 1000}) {
    char* untouched = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(client.fileName(row, &untouched), 0) << row;
    EXPECT_EQ(untouched, reinterpret_cast<char*>(0x1));
  }
  // Rows 2, 5 and 7 selected: position 0 is the one nearest the end.
  for (long row : {2, 5, 7}) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(client.selectedCount(), 3);
  const char* expected[] = {"/home/用户/图纸/第7张.dwg", "/home/用户/图纸/第5张.dwg", "/home/用户/图纸/第2张.dwg"};
  for (int position = 0; position < 3; ++position) {
    ASSERT_EQ(client.selectedName(position, &out), 1);
    EXPECT_EQ(client.Take(out), expected[position]);
  }
  char* untouched = reinterpret_cast<char*>(0x1);
  EXPECT_EQ(client.selectedName(3, &untouched), 0);
  EXPECT_EQ(client.selectedName(-1, &untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<char*>(0x1));
  // The host frees a buffer itself just as well.
  ASSERT_EQ(client.fileName(0, &out), 1);
  delete[] out;
}

TEST_F(Sdk, ReleaseVersionAndLocation) {
  SetPlenarSdkHost(&host);
  const std::string dir = qortest::MakeTempSubdir("acad2017");
  fakeacad::Install(dir, L"R21.0", L"AutoCAD.Application.21");
  struct Case {
    int index;
    double version;
    bool installed;
  } cases[] = {{0, 15.0, false}, {1, 16.0, false}, {3, 16.2, false}, {14, 21.0, true}, {22, 25.0, false}, {99, 15.0, false}};
  for (const Case& c : cases) {
    host.index = c.index;
    EXPECT_EQ(client.autocadVersion(), c.version) << c.index;
    char* out = nullptr;
    EXPECT_EQ(client.location(&out), 1);
    const std::string location = client.Take(out);
    if (c.installed) EXPECT_NE(location.find(dir), std::string::npos) << location;
    else EXPECT_EQ(location, "") << c.index;
  }
}

TEST_F(Sdk, CopyStringAndTheLibrarysValues) {
  char* out = nullptr;
  client.copyString("图框A", &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::strlen(out), 7u);  // two characters of three bytes, one of one
  EXPECT_EQ(client.Take(out), "图框A");
  client.copyString("", &out);
  EXPECT_EQ(client.Take(out), "");
  client.params(&out);
  EXPECT_EQ(client.Take(out),
            "save=1;saveS=1;saveD=1;readI=1:5;missing=0:7;minus=1:-1;text=1:42;readS=1:图纸目录;readD=1:2.500000;"
            "assigned=1:5;");
  // Directly in the parent key of the command profiles.
  std::string dump;
  qortest::RunCommand(qortest::ShellQuoted(qortest::StageDir() + "/bin/qorreg") +
                          " query 'HKCU\\SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf'",
                      &dump);
  EXPECT_NE(dump.find("Count    REG_DWORD    0x5"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Scale    REG_SZ    2.5"), std::string::npos) << dump;
  EXPECT_NE(dump.find("标题    REG_SZ    图纸目录"), std::string::npos) << dump;
}

TEST(SdkLibrary, ExportsOnlyItsInterface) {
  std::string symbols;
  ASSERT_EQ(qortest::RunCommand("nm -D --defined-only -C " + qortest::ShellQuoted(QOR_SDK_LIBRARY), &symbols), 0);
  std::istringstream lines(symbols);
  std::string line;
  int interface = 0;
  while (std::getline(lines, line)) {
    if (line.find("CKVTGlobeFunction") != std::string::npos || line.find("CParamReadAndSave") != std::string::npos ||
        line.find("SetPlenarSdkHost") != std::string::npos) {
      ++interface;
      continue;
    }
    // Nothing else of ours (strings, registry, settings) shows.
    EXPECT_EQ(line.find("CString"), std::string::npos) << line;
    EXPECT_EQ(line.find("CQORRegedit"), std::string::npos) << line;
    EXPECT_EQ(line.find("CGetAutoCADVerInfo"), std::string::npos) << line;
  }
  EXPECT_GE(interface, 20);
}

}  // namespace
