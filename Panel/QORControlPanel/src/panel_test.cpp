/*
 * Checks the text and registry helpers behind the panel: version, language and account texts, the
 * list of installed products, and the scan for CAD platforms. The pure text functions are run from
 * tables of input and expected output, while those that ask the machine are mostly checked just
 * for a non-empty answer. The registry tests first write keys through Put into a chosen 32-bit or
 * 64-bit view and then read them back with the code under test. The platform scan runs while
 * CAsWow64 makes the process count as a 32-bit one, since the two views differ only then.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "afx/filename.h"
#include "qorpanel/platformscan.h"
#include "qorpanel/sysinfo.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

// The patch number appears twice, as the third part and as the build. A release without a suffix
// leaves two spaces before "Build", and one without a patch number counts it as 0; text that
// doesn't start with two numbers gives an empty string.
TEST(SystemInfo, VersionTexts) {
  const struct {
    const char* release;
    const wchar_t* text;
  } kernels[] = {
      {"6.1.0-18-amd64", L"6.1.0 18-amd64 Build 0"},
      {"5.15.153.1-microsoft-standard-WSL2", L"5.15.153 1-microsoft-standard-WSL2 Build 153"},
      {"6.8.12", L"6.8.12  Build 12"},
      {"4.19", L"4.19.0  Build 0"},
      {"unknown", L""},
  };
  for (const auto& k : kernels) EXPECT_EQ(KernelVersionText(k.release), k.text) << k.release;
  // Quotes around the value are dropped, an unquoted value is taken as it is, and without a
  // PRETTY_NAME line the name is built from system name and release.
  EXPECT_EQ(OsReleaseName("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Linux", "6.1.0"),
            L"Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(OsReleaseName("PRETTY_NAME=Alpine\n", "Linux", "6.1.0"), L"Alpine");
  EXPECT_EQ(OsReleaseName("NAME=x\n", "Linux", "6.1.0"), L"Linux 6.1.0");
  EXPECT_EQ(OsReleaseName("", "", ""), L"");
  // These values come from the running machine, so only their presence can be checked.
  CString version;
  EXPECT_FALSE(GetWindowsVersionName(version).IsEmpty());
  EXPECT_FALSE(version.IsEmpty());
}

// The id is shown as bare hexadecimal, except 0x804, which gets a name. Encoding and modifier
// don't matter, and a locale outside the table gives 0.
TEST(SystemInfo, LanguageTable) {
  const struct {
    const char* locale;
    unsigned id;
    const wchar_t* text;
  } cases[] = {{"zh_CN.UTF-8", 0x804, L"简体中文"}, {"zh_CN.GBK", 0x804, L"简体中文"}, {"zh_TW.UTF-8", 0x404, L"404"},
               {"en_US.UTF-8", 0x409, L"409"},     {"en_GB", 0x809, L"809"},          {"de_DE@euro", 0x407, L"407"},
               {"ja_JP.eucJP", 0x411, L"411"},      {"C", 0, L"0"},                     {"POSIX", 0, L"0"},
               {"xx_YY.UTF-8", 0, L"0"},            {"", 0, L"0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id) << c.locale;
    EXPECT_EQ(LanguageText(LanguageIdOfLocale(c.locale)), c.text) << c.locale;
  }
  // An empty LC_ALL counts as unset, so LC_MESSAGES decides, ahead of LANG.
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "zh_CN.UTF-8", 1);
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(GetDefaultLanguageId(), 0x804u);
}

TEST(SystemInfo, AdministratorsAreRootAndTheAdminGroups) {
  BOOL flag = TRUE;
  IsUserAdministrator(L"root", flag);
  EXPECT_TRUE(flag);
  // A system account of no admin group, and an account that does not exist.
  for (const wchar_t* account : {L"nobody", L"no-such-account-here"}) {
    // Set to TRUE before the call, so the check fails if the function returns without writing the
    // flag.
    flag = TRUE;
    IsUserAdministrator(account, flag);
    EXPECT_FALSE(flag) << account;
  }
  // Names longer than 15 characters come whole.
  EXPECT_FALSE(GetComputerNameText().IsEmpty());
  EXPECT_FALSE(GetLoginNameText().IsEmpty());
}

// ASSERT_EQ needs a void function and leaves only Put when it fails; the calling test records the
// failure but goes on.
void Put(const CString& key, const wchar_t* name, const CString& value, REGSAM view) {
  ASSERT_EQ(qreg::WriteString(HKEY_LOCAL_MACHINE, key, name, value, view), ERROR_SUCCESS) << key;
}

// A folder name of 300 bytes and more in UTF-8.
CString LongChineseFolder() {
  // 5 characters and 40 times 7 Chinese ones make 285 characters, or 5 + 840 = 845 bytes in UTF-8.
  CString folder = L"/opt/";
  for (int i = 0; i < 40; ++i) folder += L"很长的中文目录";
  return folder;
}

TEST(InstalledProducts, TreeRowsFromThe64BitView) {
  EXPECT_TRUE(ReadInstalledProducts().empty());
  const CString root = L"Software\\QOR工作室\\";
  // 3 + 30 × 6 = 183 characters, within the 255 that Windows allows for a key name.
  CString longName = L"QOR";
  for (int i = 0; i < 30; ++i) longName += L"超长产品名称";
  Put(root + L"QOR批量处理系统", L"Version", L"5.50", KEY_WOW64_64KEY);
  Put(root + L"QOR批量处理系统", L"Location", LongChineseFolder(), KEY_WOW64_64KEY);
  Put(root + L"QOR批量处理系统", L"Time", L"2026-12-24 10:00:00", KEY_WOW64_64KEY);
  // Has neither Location nor Time, to show what the rows say when a value is missing.
  Put(root + longName, L"Version", L"1.0", KEY_WOW64_64KEY);
  // Only in the 32-bit view: not listed.
  Put(root + L"只在32位", L"Version", L"1.0", KEY_WOW64_32KEY);
  const std::vector<CInstalledProduct> products = ReadInstalledProducts();
  ASSERT_EQ(products.size(), 2u);
  // The test doesn't depend on the order in which the registry lists subkeys; it tells the two
  // products apart by name.
  const CInstalledProduct& batch = products[0].name == longName ? products[1] : products[0];
  const CInstalledProduct& other = products[0].name == longName ? products[0] : products[1];
  EXPECT_EQ(batch.name, L"QOR批量处理系统");
  EXPECT_EQ(batch.versionRow, L"软件版本：5.50");
  EXPECT_EQ(batch.locationRow, L"安装路径：" + LongChineseFolder());
  EXPECT_EQ(batch.timeRow, L"安装时间：2026-12-24 10:00:00");
  EXPECT_EQ(other.name, longName);
  EXPECT_EQ(other.locationRow, L"安装路径：");
  EXPECT_EQ(other.timeRow, L"安装时间：<未记录>");
}

// The panel's situation: a 32-bit program on a 64-bit system.
class CAsWow64 {
 public:
  CAsWow64() { SetProcessBitness(ProcessBitness::Wow64Process32); }
  // Puts back the 64-bit mode for the tests that follow; an earlier mode isn't remembered.
  ~CAsWow64() { SetProcessBitness(ProcessBitness::Native64); }
};

TEST(PlatformScan, RowsOfEveryPlatformInBothViews) {
  // Lasts until the test ends, so the later ScanCadPlatforms(FALSE) also reads the 32-bit view and
  // finds its two rows, AutoCAD and HaoChenC.
  CAsWow64 wow64;
  EXPECT_TRUE(IsWow64());
  const std::string bin = qortest::MakeTempSubdir("acad");
  // The content need not be an image: PlatformIconFile only asks whether the file can be read.
  qortest::WriteFile(bin + "/acad.png", "png");
  const CString acad = L"Software\\Autodesk\\AutoCAD\\R21.0\\ACAD-0001:804";
  // The same product in both views must give two rows, one marked 64 and one marked 32.
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    Put(acad, L"AcadLocation", CString(afx::FileNameToText(bin)), view);
    Put(acad, L"ProductName", L"AutoCAD 2017", view);
    Put(acad, L"Release", L"21.0", view);
    Put(acad, L"Language", L"简体中文", view);
  }
  // Without "Language": no row.
  const CString broken = L"Software\\Autodesk\\AutoCAD\\R22.0\\ACAD-1001:804";
  Put(broken, L"AcadLocation", L"/opt/x", KEY_WOW64_64KEY);
  Put(broken, L"ProductName", L"AutoCAD 2018", KEY_WOW64_64KEY);
  Put(broken, L"Release", L"22.0", KEY_WOW64_64KEY);
  // No Core.Version here, so the version must come from the table of known builds.
  Put(L"Software\\ZWSoft\\ZWCAD\\2015\\zh-CN", L"Location", LongChineseFolder(), KEY_WOW64_64KEY);
  Put(L"Software\\ZWSoft\\ZWCAD\\2012 SP2\\en-US", L"Location", L"/opt/zw", KEY_WOW64_64KEY);
  // A stored Core.Version wins over the known build for 2012.
  Put(L"Software\\ZWSoft\\ZWCAD\\2012 SP2", L"Core.Version", L"12.5", KEY_WOW64_64KEY);
  // The trailing slash stays in the folder column but must not be doubled in the program's path.
  Put(L"Software\\HaoChenC\\CAD2020", L"Location", L"/opt/hc/", KEY_WOW64_32KEY);
  Put(L"Software\\HaoChenC\\CAD2020", L"ProductName", L"浩辰CAD 2020", KEY_WOW64_32KEY);
  Put(L"Software\\HaoChenC\\CAD2020", L"FullVersion", L"20.0.1", KEY_WOW64_32KEY);
  const CString gstar = L"Software\\Gstarsoft\\GstarCAD\\V2015\\zh-CN";
  Put(gstar, L"Location", L"/opt/gs", KEY_WOW64_64KEY);
  Put(gstar, L"ProductName", L"GstarCAD 2015", KEY_WOW64_64KEY);
  // Present but empty: the row is kept and the known build fills in. A missing Version would drop
  // the row.
  Put(gstar, L"Version", L"", KEY_WOW64_64KEY);

  const CPlatformRows rows = ScanCadPlatforms(TRUE);
  std::vector<std::vector<CString>> got;
  for (const CPlatformRow& r : rows) got.push_back({r.name, r.bits, r.version, r.language, r.folder, r.key, r.executable});
  const CString acadBin = CString(afx::FileNameToText(bin));
  // Rows come by view first, 64 before 32, then by maker. ZWCAD 2012 SP2 precedes 2015 although it
  // was written later.
  const std::vector<std::vector<CString>> expected = {
      {L"AutoCAD 2017", L"64", L"21.0", L"简体中文", acadBin, L"Autodesk\\AutoCAD\\R21.0\\ACAD-0001:804", acadBin + L"/acad.exe"},
      {L"ZWCAD 2012 SP2", L"64", L"12.5", L"en-US", L"/opt/zw", L"ZWSOFT\\ZWCAD\\2012 SP2\\en-US", L"/opt/zw/zwcad.exe"},
      {L"ZWCAD 2015", L"64", L"15.0.2015.1116", L"zh-CN", LongChineseFolder(), L"ZWSOFT\\ZWCAD\\2015\\zh-CN",
       LongChineseFolder() + L"/zwcad.exe"},
      {L"GstarCAD 2015", L"64", L"15.2.0.1", L"简体中文", L"/opt/gs", L"Gstarsoft\\GstarCAD\\V2015\\zh-CN", L"/opt/gs/gcad.exe"},
      {L"AutoCAD 2017", L"32", L"21.0", L"简体中文", acadBin, L"Autodesk\\AutoCAD\\R21.0\\ACAD-0001:804", acadBin + L"/acad.exe"},
      {L"浩辰CAD 2020", L"32", L"20.0.1", L"简体中文", L"/opt/hc/", L"HaoChenC\\CAD2020", L"/opt/hc/icad.exe"},
  };
  EXPECT_EQ(got, expected);
  // Not under WOW64: the one view of the process.
  EXPECT_EQ(ScanCadPlatforms(FALSE).size(), 2u);

  // The first row's folder holds acad.png beside the program name; the second row's has no such
  // picture, which gives an empty path.
  EXPECT_EQ(PlatformIconFile(rows[0].executable), acadBin + L"/acad.png");
  EXPECT_EQ(PlatformIconFile(rows[1].executable), L"");
}

// In "2012-2015" two years match and the later check wins. An unknown ZWCAD year gives an empty
// text, whereas GstarCAD falls back to a fixed build.
TEST(PlatformScan, KnownBuilds) {
  const struct {
    const wchar_t* key;
    const wchar_t* version;
  } zw[] = {{L"2012", L"12.11.29.8448"}, {L"ZWCAD 2014 SP1", L"14.0.3.1237"}, {L"2015", L"15.0.2015.1116"},
            {L"2012-2015", L"15.0.2015.1116"}, {L"2016", L""}};
  for (const auto& c : zw) EXPECT_EQ(ZwcadKnownBuild(c.key), c.version) << c.key;
  EXPECT_EQ(GstarcadKnownBuild(L"GstarCAD 2015"), L"15.2.0.1");
  EXPECT_EQ(GstarcadKnownBuild(L"GstarCAD 2013"), L"13.1.2.0");
}

}  // namespace
