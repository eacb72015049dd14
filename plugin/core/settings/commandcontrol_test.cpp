#include "settings/commandcontrol.h"

#include <functional>

#include "settings/multthreadregedit.h"
#include "settings/productkey.h"
#include "settings/settings_testsupport.h"

namespace {

using settingstest::Dword;
using settingstest::RawValue;
using settingstest::SetRaw;
using settingstest::Utf16;

constexpr const wchar_t* kControlKey = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\ControlParam";

#ifdef QOR_MAIN_BUILD
constexpr int kBuildDefault = 2;  // FrameSame and LayerNotify2
#else
constexpr int kBuildDefault = 0;
#endif

class QOR_BUILD_SUITE(CommandControl) : public settingstest::SettingsTest {};

struct IntOption {
  const wchar_t* name;
  int def;
  int (CCommandControl::*get)() const;
  BOOL (CCommandControl::*set)(int);
};

const IntOption kIntOptions[] = {
#ifdef QOR_PLUGIN_BUILD
    {L"AutoResetLayout", 0, &CCommandControl::GetAutoResetLayout, &CCommandControl::SetAutoResetLayout},
#else
    {L"PlotVerType", 1, &CCommandControl::GetPlotVerType, &CCommandControl::SetPlotVerType},
#endif
    {L"CmdDebug", 0, &CCommandControl::GetCmdDebug, &CCommandControl::SetCmdDebug},
    {L"FrameAutoFit", 0, &CCommandControl::GetFrameAutoFit, &CCommandControl::SetFrameAutoFit},
    {L"FrameFitByHeight", 0, &CCommandControl::GetFrameFitByHeight, &CCommandControl::SetFrameFitByHeight},
    {L"FrameCheck", 0, &CCommandControl::GetFrameCheck, &CCommandControl::SetFrameCheck},
    {L"FrameSame", kBuildDefault, &CCommandControl::GetFrameSame, &CCommandControl::SetFrameSame},
    {L"FrameSortAuto", 0, &CCommandControl::GetFrameSortAuto, &CCommandControl::SetFrameSortAuto},
    {L"FrameSortA", 2, &CCommandControl::GetFrameSortA, &CCommandControl::SetFrameSortA},
    {L"FrameSortE", 2, &CCommandControl::GetFrameSortE, &CCommandControl::SetFrameSortE},
    {L"LayerNotify1", 1, &CCommandControl::GetLayerNotify1, &CCommandControl::SetLayerNotify1},
    {L"LayerNotify2", kBuildDefault, &CCommandControl::GetLayerNotify2, &CCommandControl::SetLayerNotify2},
    {L"LayoutSort", 1, &CCommandControl::GetLayoutSort, &CCommandControl::SetLayoutSort},
    {L"PlotLog", 1, &CCommandControl::GetPlotLog, &CCommandControl::SetPlotLog},
};

struct TextOption {
  const wchar_t* name;
  const wchar_t* def;
  std::function<CString(const CCommandControl&)> get;
  std::function<BOOL(CCommandControl&, const CString&)> set;
};

#define QOR_TEXT_OPTION(Name, def)                                                                                  \
  TextOption {                                                                                                     \
    L## #Name, def, [](const CCommandControl& c) { return c.Get##Name(); },                                         \
        [](CCommandControl& c, const CString& v) { return c.Set##Name(v); }                                         \
  }

const TextOption kTextOptions[] = {
    QOR_TEXT_OPTION(StandardWidth, L"420"),
    QOR_TEXT_OPTION(StandardHeight, L"297"),
    QOR_TEXT_OPTION(FrameCheckAbsolutely, L"1"),
    QOR_TEXT_OPTION(FrameCheckRelative, L"1"),
    QOR_TEXT_OPTION(FrameSameAbsolutely, L"1"),
    QOR_TEXT_OPTION(FrameSameRelative, L"0.01"),
    QOR_TEXT_OPTION(FrameSortAbsolutelyA, L"5.0"),
    QOR_TEXT_OPTION(FrameSortRelativeA, L"0.01"),
    QOR_TEXT_OPTION(FrameSortAbsolutelyE, L"10.0"),
    QOR_TEXT_OPTION(FrameSortRelativeE, L"0.01"),
    TextOption{L"LineFile1", L"acad.lin", [](const CCommandControl& c) { return c.GetLineFile(1); },
               [](CCommandControl& c, const CString& v) { return c.SetLineFile(1, v); }},
    TextOption{L"LineFile2", L"acadiso.lin", [](const CCommandControl& c) { return c.GetLineFile(2); },
               [](CCommandControl& c, const CString& v) { return c.SetLineFile(2, v); }},
};

TEST_F(QOR_BUILD_SUITE(CommandControl), FreshProfileGivesTheDefaultsOfThisBuild) {
  const CCommandControl control;
  EXPECT_EQ(control.GetKeyPath(), kControlKey);
  for (const auto& o : kIntOptions) EXPECT_EQ((control.*o.get)(), o.def) << CString(o.name).ToUtf8String();
  for (const auto& o : kTextOptions) EXPECT_EQ(o.get(control), o.def) << CString(o.name).ToUtf8String();
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(control.GetPCmdType(n), 0);
    EXPECT_EQ(control.GetLCmdType(n), 0);
    EXPECT_TRUE(control.GetPCmdName(n).IsEmpty());
    EXPECT_TRUE(control.GetLCmdName(n).IsEmpty());
  }
  EXPECT_EQ(control.GetStandardFitValue(), 420.0);
  // Reading writes nothing.
  EXPECT_FALSE(CQORRegeditBase::KeyExists(HKEY_CURRENT_USER, kControlKey));
}

TEST_F(QOR_BUILD_SUITE(CommandControl), StoredValuesUnderTheirNames) {
  CCommandControl control;
  int next = 3;
  for (const auto& o : kIntOptions) {
    SCOPED_TRACE(CString(o.name).ToUtf8String());
    ASSERT_TRUE((control.*o.set)(next));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, kControlKey, o.name, type, bytes));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(bytes, Dword(static_cast<std::uint32_t>(next)));
    EXPECT_EQ((CCommandControl().*o.get)(), next);
    // A negative value reads as the default.
    SetRaw(HKEY_CURRENT_USER, kControlKey, o.name, REG_DWORD, Dword(0xFFFFFFFFu));
    EXPECT_EQ((CCommandControl().*o.get)(), o.def);
    ++next;
  }
  for (const auto& o : kTextOptions) {
    SCOPED_TRACE(CString(o.name).ToUtf8String());
    const CString value = CString(L"值 ") + o.name;
    ASSERT_TRUE(o.set(control, value));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, kControlKey, o.name, type, bytes));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(bytes, qreg::EncodeRegSz(value, false));
    EXPECT_EQ(o.get(CCommandControl()), value);
  }
  for (int n = 1; n <= 5; ++n) {
    ASSERT_TRUE(control.SetPCmdName(n, wxString::Format(L"pre %d", n)));
    ASSERT_TRUE(control.SetPCmdType(n, n % 3));
    ASSERT_TRUE(control.SetLCmdName(n, wxString::Format(L"post %d", n)));
    ASSERT_TRUE(control.SetLCmdType(n, 2));
  }
  DWORD type = 0;
  std::string bytes;
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, kControlKey, L"PCmd3Name", type, bytes));
  EXPECT_EQ(bytes, Utf16("pre 3"));
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, kControlKey, L"LCmd5Type", type, bytes));
  EXPECT_EQ(bytes, Dword(2));
  const CCommandControl reader;
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(reader.GetPCmdName(n), wxString::Format(L"pre %d", n));
    EXPECT_EQ(reader.GetPCmdType(n), n % 3);
    EXPECT_EQ(reader.GetLCmdName(n), wxString::Format(L"post %d", n));
    EXPECT_EQ(reader.GetLCmdType(n), 2);
  }
}

TEST_F(QOR_BUILD_SUITE(CommandControl), EdgeCases) {
  // A stored FrameSortA of -1 reads as 2.
  SetRaw(HKEY_CURRENT_USER, kControlKey, L"FrameSortA", REG_DWORD, Dword(0xFFFFFFFFu));
  EXPECT_EQ(CCommandControl().GetFrameSortA(), 2);

  // The fit value follows FrameFitByHeight; with no stored heights: 297.
  CCommandControl control;
  ASSERT_TRUE(control.SetFrameFitByHeight(1));
  EXPECT_EQ(control.GetStandardFitValue(), 297.0);
  ASSERT_TRUE(control.SetStandardWidth(L"594"));
  ASSERT_TRUE(control.SetStandardHeight(L"841.5 mm"));
  EXPECT_EQ(control.GetStandardFitValue(), 841.5);
  ASSERT_TRUE(control.SetFrameFitByHeight(0));
  EXPECT_EQ(control.GetStandardFitValue(), 594.0);
  EXPECT_EQ(control.GetStandardWidthValue(), 594.0);
  EXPECT_EQ(control.GetStandardHeightValue(), 841.5);

  // Every number but 1 names the second linetype file.
  ASSERT_TRUE(control.SetLineFile(1, L"first.lin"));
  ASSERT_TRUE(control.SetLineFile(7, L"second.lin"));
  for (int n : {2, 3, 0, -1}) EXPECT_EQ(control.GetLineFile(n), L"second.lin") << n;
  EXPECT_EQ(control.GetLineFile(1), L"first.lin");

  // A text option stored as a number is no text: the default.
  SetRaw(HKEY_CURRENT_USER, kControlKey, L"FrameSameRelative", REG_DWORD, Dword(5));
  EXPECT_EQ(CCommandControl().GetFrameSameRelative(), L"0.01");
}

TEST_F(QOR_BUILD_SUITE(CommandControl), ProgressValues) {
  const CString key = CMultThreadRegedit::GetKeyPath();
  EXPECT_EQ(key, L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\MultThread");
  EXPECT_EQ(key, CString(kQorProductKey) + L"\\MultThread");
  EXPECT_EQ(CMultThreadRegedit::GetFileIndex(), 0);
  EXPECT_EQ(CMultThreadRegedit::GetPageIndex(), 0);
  EXPECT_TRUE(CMultThreadRegedit::SetFileIndex(4));
  EXPECT_TRUE(CMultThreadRegedit::SetDoStatic(1));
  EXPECT_TRUE(CMultThreadRegedit::SetPageCount(12));
  EXPECT_TRUE(CMultThreadRegedit::SetPageIndex(3));
  EXPECT_EQ(CMultThreadRegedit::GetFileIndex(), 4);
  EXPECT_EQ(CMultThreadRegedit::GetDoStatic(), 1);
  EXPECT_EQ(CMultThreadRegedit::GetPageCount(), 12);
  EXPECT_EQ(CMultThreadRegedit::GetPageIndex(), 3);
  DWORD type = 0;
  std::string bytes;
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, key, L"PageCount", type, bytes));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(bytes, Dword(12));

  int i = 9;
  EXPECT_FALSE(CMultThreadRegedit::ReadIValue(L"missing", i, 5));
  EXPECT_EQ(i, 5);
  double d = 9;
  EXPECT_FALSE(CMultThreadRegedit::ReadDValue(L"missing", d, 1.5));
  EXPECT_EQ(d, 1.5);
  CString s = L"x";
  EXPECT_FALSE(CMultThreadRegedit::ReadSValue(L"missing", s, L"def"));
  EXPECT_EQ(s, L"def");
  EXPECT_TRUE(CMultThreadRegedit::WriteDValue(L"ratio", 0.25));
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, key, L"ratio", type, bytes));
  EXPECT_EQ(bytes, Utf16("0.25"));
  EXPECT_TRUE(CMultThreadRegedit::ReadDValue(L"ratio", d, 0));
  EXPECT_EQ(d, 0.25);
  EXPECT_TRUE(CMultThreadRegedit::WriteIValue(L"count", -3));
  EXPECT_TRUE(CMultThreadRegedit::ReadIValue(L"count", i, 0));
  EXPECT_EQ(i, -3);  // no sign rule here
  EXPECT_TRUE(CMultThreadRegedit::WriteSValue(L"name", L"图纸"));
  EXPECT_TRUE(CMultThreadRegedit::ReadSValue(L"name", s, L""));
  EXPECT_EQ(s, L"图纸");
}

#ifdef QOR_MAIN_BUILD
// The real thing: the main program's build here, the plug-in's build in
// another process (a 64-bit one), one store.
std::string Probe(const std::string& args) {
  std::string out;
  const int status = qortest::RunCommand(std::string(QOR_SETTINGS_PLUGIN_PROBE) + " " + args, &out);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST_F(QOR_BUILD_SUITE(CommandControl), MainAndPluginBuildsShareTheirValues) {
  // What the main program writes, the plug-in reads.
  CCommandControl control;
  ASSERT_TRUE(control.SetFrameSame(1));
  ASSERT_TRUE(control.SetStandardWidth(L"1189"));
  ASSERT_TRUE(control.SetPCmdName(1, L"zoom e"));
  const CString location = L"/opt/QOR批量处理系统";
  ASSERT_TRUE(CQORRegeditBase::WriteKeyVal(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", kRegText, &location, 1));
  EXPECT_EQ(Probe("control"), "FrameSame=1 LayerNotify2=0 StandardWidth=1189 PCmd1Name=zoom e\n");
  EXPECT_EQ(Probe("read-location"), "Location=/opt/QOR批量处理系统\n");

  // What the plug-in writes, the main program reads, per user and per
  // machine; the defaults of the builds still differ.
  Probe("write-location /srv/qor");
  Probe("write-control LayerNotify1 0");
  CString read;
  ASSERT_TRUE(CQORRegeditBase::ReadKeyVal(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", kRegText, &read));
  EXPECT_EQ(read, L"/srv/qor");
  EXPECT_EQ(CCommandControl().GetLayerNotify1(), 0);
  EXPECT_EQ(CCommandControl().GetLayerNotify2(), 2);
  // This 32-bit process's plain view of HKLM\SOFTWARE does not have it.
  EXPECT_EQ(qreg::ReadString(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", read), ERROR_FILE_NOT_FOUND);
}
#endif

}  // namespace
