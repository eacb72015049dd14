// The dictionary Gantrel fills, walked through its steps without windows as
// the command line does: the start, the install folder, the steps' choices
// and what a pass after Back leaves.
#include <gtest/gtest.h>

#include <map>

#include "appwiz/appwizrun.h"
#include "appwiz/dllstep.h"
#include "gantrelres.h"
#include "pluginwizard.h"
#include "registry/winreg.h"
#include "settings/productkey.h"

namespace {

// Converts explicitly to UTF-8 so that Chinese text compares equal to the narrow literals below.
std::string Utf8(const CString& s) { return s.ToStdString(wxConvUTF8); }

// The wizard is one global object, so the tests in this program share it and its dictionary.
CCustomAppWiz& Wizard() {
  CCustomAppWiz* wizard = GetCustomAppWiz();
  EXPECT_NE(wizard, nullptr) << "the library registers its wizard when it loads";
  return *wizard;
}

// The macros of the dictionary, as "NAME=value".
std::map<std::string, std::string> Macros() {
  std::map<std::string, std::string> macros;
  for (const auto& [name, value] : Wizard().m_Dictionary) macros[Utf8(name)] = Utf8(value);
  return macros;
}

// The marker tells a macro that is absent from one that is present but empty, such as LOCATION
// without an install folder.
std::string Macro(const char* name) {
  CString value;
  return Wizard().m_Dictionary.Lookup(CString(name), value) ? Utf8(value) : "(none)";
}

void SetLocation(const wchar_t* folder) {
  ASSERT_EQ(qreg::WriteString(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", folder), ERROR_SUCCESS);
}

// Next from the page shown, with the control values for the step it leads to.
void Answer(CAppWizRun& run, const appwiz::CControlValues& values) {
  ASSERT_NE(run.CurrentStep(), nullptr);
  // Overwrites only the ids given; other controls keep their values. The caller still has to call
  // Next.
  for (const auto& [id, value] : values) run.CurrentStep()->ControlValues()[id] = value;
}

// Relies on a registry without a Location value, so a folder written by SetLocation elsewhere must
// not be visible here.
TEST(GantrelDictionary, TheStartWithoutAnInstallFolder) {
  CAppWizRun run(Wizard(), nullptr);
  EXPECT_EQ(GetNumberOfSteps(), 2);
  const std::map<std::string, std::string> expected = {
      {"PROJTYPE_DLL", "1"}, {"LOCATION", ""},    {"LOCATIONEX", ""},   {"SOFTNAME", "未命名工程"},
      {"SOFTNAME_C", "未命名工程"}, {"CMDCOUNT", "1"}, {"CMDINDEX0", "F"}};
  // Comparing whole maps also catches a macro that should not be there, which lookups by name
  // would miss.
  EXPECT_EQ(Macros(), expected);
}

// The last case mixes both characters: four backslashes and two quotes each gain a backslash, so
// 13 characters become 19.
TEST(GantrelDictionary, TheInstallFolderForQuotedStrings) {
  const struct {
    const wchar_t* location;
    const char* escaped;
  } cases[] = {
      {L"C:\\A\\B", "C:\\\\A\\\\B"},
      {L"/opt/qor/bin", "/opt/qor/bin"},
      {L"/opt/a\"b/bin", "/opt/a\\\"b/bin"},
      {L"/home/用户/批量 处理/bin", "/home/用户/批量 处理/bin"},
      {L"\\\\server\\\"x\"\\", "\\\\\\\\server\\\\\\\"x\\\"\\\\"},
  };
  for (const auto& c : cases) {
    // Has to come before the run is made, because the macros are checked without taking a step.
    SetLocation(c.location);
    CAppWizRun run(Wizard(), nullptr);
    EXPECT_EQ(Macro("LOCATION"), Utf8(c.location));
    EXPECT_EQ(Macro("LOCATIONEX"), c.escaped) << Utf8(c.location);
  }
}

// For a-b_2, Root raises just the first letter, safe_root turns the hyphen into an underscore, and
// APP_CLASS wraps that safe form, capitalised, between C and App.
TEST(GantrelDictionary, TheFrameworksMacrosOfTheProject) {
  const struct {
    const wchar_t* name;
    const char* upper;
    const char* all;
    const char* safe;
    const char* app;
  } cases[] = {
      {L"myPlug", "MyPlug", "MYPLUG", "myPlug", "CMyPlugApp"},
      {L"a-b_2", "A-b_2", "A-B_2", "a_b_2", "CA_b_2App"},
  };
  for (const auto& c : cases) {
    CAppWizRun run(Wizard(), nullptr);
    run.SetProject(c.name, L"/tmp/some/where/");
    // Leaving the project page is what leads to the DLL step, whose template id is checked at the
    // end.
    ASSERT_TRUE(run.Next());
    EXPECT_EQ(Macro("root"), Utf8(c.name));
    EXPECT_EQ(Macro("Root"), c.upper);
    EXPECT_EQ(Macro("ROOT"), c.all);
    EXPECT_EQ(Macro("safe_root"), c.safe);
    EXPECT_EQ(Macro("APP_CLASS"), c.app);
    EXPECT_EQ(Macro("APP_BASE_CLASS"), "");
    EXPECT_EQ(Macro("FULL_DIR_PATH"), "/tmp/some/where/");
    ASSERT_NE(run.CurrentStep(), nullptr);
    EXPECT_EQ(run.CurrentStep()->GetTemplateId(), static_cast<UINT>(IDD_DLLPROJOPTIONS));
  }
}

TEST(GantrelDictionary, StepsSetAndABackPassRemoves) {
  CAppWizRun run(Wizard(), nullptr);
  run.SetProject(L"demo", L"/tmp/demo");
  ASSERT_TRUE(run.Next());  // the DLL step, with its defaults
  ASSERT_TRUE(run.Next());  // the plug-in step
  ASSERT_EQ(run.CurrentStep()->GetTemplateId(), static_cast<UINT>(IDD_PLUGINWIZARD_STEP));
  EXPECT_EQ(Macro("VERBOSE"), "1");
  EXPECT_EQ(Macro("EXTDLL"), "(none)");
  // Its defaults, as the step shows them.
  EXPECT_EQ(Utf8(run.CurrentStep()->ControlValues()[IDC_SOFTNAME]), "My");
  // The value is a list position, so 1 stands for two commands.
  EXPECT_EQ(Utf8(run.CurrentStep()->ControlValues()[IDC_CMDCOUNT]), "1");
  // Position 2 asks for three commands. The name carries a quote, a backslash and a comment end;
  // of these the escaped form changes the first two and leaves the comment end alone.
  Answer(run, {{IDC_SOFTNAME, L"批量\"工具\\*/"}, {IDC_CMDCOUNT, L"2"}, {IDC_HASMENUTIP, L"1"}, {IDC_HASCMDMSG, L"1"}});
  ASSERT_TRUE(run.Next());
  EXPECT_EQ(run.CurrentPage(), CAppWizRun::Page::Confirm);
  EXPECT_EQ(Macro("SOFTNAME"), "批量\"工具\\*/");
  EXPECT_EQ(Macro("SOFTNAME_C"), "批量\\\"工具\\\\*/");
  EXPECT_EQ(Macro("CMDCOUNT"), "3");
  for (const char* index : {"CMDINDEX0", "CMDINDEX1", "CMDINDEX2"}) EXPECT_EQ(Macro(index), "F") << index;
  EXPECT_EQ(Macro("CMDINDEX3"), "(none)");
  EXPECT_EQ(Macro("HASMENUTIP"), "HAS");
  EXPECT_EQ(Macro("HASCMDMSG"), "HAS");
  EXPECT_EQ(Macro("HASMENUENABLE"), "(none)");

  // Back to the step, one command and one box unticked; then back to the
  // DLL step for an extension library without comments.
  ASSERT_TRUE(run.Back());
  // These answers are given just before going back, so they count only if the step keeps its
  // control values while other pages are shown. IDC_HASCMDMSG is not mentioned and must stay
  // ticked, which the HASCMDMSG check at the end confirms.
  Answer(run, {{IDC_CMDCOUNT, L"0"}, {IDC_HASMENUTIP, L"0"}});
  ASSERT_TRUE(run.Back());
  ASSERT_EQ(run.CurrentStep()->GetTemplateId(), static_cast<UINT>(IDD_DLLPROJOPTIONS));
  // The value 1 here picks the extension library, seen later as EXTDLL being set.
  Answer(run, {{IDC_DLL_REGULAR, L"1"}, {IDC_DLL_COMMENTS, L"0"}});
  // And back to the project page for another name.
  ASSERT_TRUE(run.Back());
  EXPECT_EQ(run.CurrentPage(), CAppWizRun::Page::Project);
  // The new name has to replace the name macros of the first pass, while the answers given on the
  // steps survive.
  run.SetProject(L"other", L"/tmp/other");
  ASSERT_TRUE(run.Next());
  EXPECT_EQ(Macro("root"), "other");
  EXPECT_EQ(Macro("APP_CLASS"), "COtherApp");
  ASSERT_TRUE(run.Next());
  ASSERT_TRUE(run.Next());
  EXPECT_EQ(Macro("CMDCOUNT"), "1");
  EXPECT_EQ(Macro("CMDINDEX0"), "F");
  // Set in the first pass with three commands and the tip box ticked; the second dismissal must
  // take them out, not merely leave them unused.
  for (const char* gone : {"CMDINDEX1", "CMDINDEX2", "HASMENUTIP"}) EXPECT_EQ(Macro(gone), "(none)") << gone;
  EXPECT_EQ(Macro("HASCMDMSG"), "HAS");
  EXPECT_EQ(Macro("EXTDLL"), "1");
  EXPECT_EQ(Macro("VERBOSE"), "(none)");
  EXPECT_EQ(Macro("AUTOMATION"), "(none)");
  EXPECT_EQ(Macro("SOCKETS"), "(none)");
}

// Checks the rule twice, by calling CheckSoftName directly and by walking to the step, so that the
// step is known to apply it.
TEST(GantrelDictionary, ABadPluginNameStaysOnTheStep) {
  const struct {
    const wchar_t* name;
    const char* why;
  } cases[] = {{L"", "软件名称不能为空"}, {L"a\tb", "软件名称不能包含控制字符"}, {L"a\nb", "软件名称不能包含控制字符"},
               {L"x\x7f", "软件名称不能包含控制字符"}, {L"工具 \"A\" \\ */ ok", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(CheckSoftName(c.name)), c.why) << Utf8(c.name);
    CAppWizRun run(Wizard(), nullptr);
    run.SetProject(L"demo", L"/tmp/demo");
    ASSERT_TRUE(run.Next());
    ASSERT_TRUE(run.Next());
    Answer(run, {{IDC_SOFTNAME, c.name}});
    // An empty message marks a good name, so Next must succeed exactly then and lead to the
    // confirm page.
    EXPECT_EQ(run.Next(), *c.why == '\0');
    EXPECT_EQ(run.CurrentPage(), *c.why ? CAppWizRun::Page::Step : CAppWizRun::Page::Confirm);
  }
}

// Good names start with a Latin letter and go on with letters, digits, underscores or hyphens. The
// function and the run's first Next must agree on each case.
TEST(GantrelDictionary, ProjectNames) {
  const struct {
    const wchar_t* name;
    bool good;
  } cases[] = {{L"a", true},       {L"My_Plug-2", true}, {L"", false},   {L"2plug", false}, {L"_x", false},
               {L"-x", false},     {L"my plug", false},  {L"a/b", false}, {L"a.b", false},  {L"图框", false},
               {L"a\"b", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(CheckProjectName(c.name).IsEmpty(), c.good) << Utf8(c.name);
    CAppWizRun run(Wizard(), nullptr);
    run.SetProject(c.name, L"/tmp/x");
    EXPECT_EQ(run.Next(), c.good) << Utf8(c.name);
  }
}

}  // namespace
