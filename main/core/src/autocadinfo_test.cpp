#include "maincore/autocadinfo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "afx/filename.h"
#include "fakeacadsupport.h"
#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

const CString kLocalServer = L"CLSID\\{1365A45F-0C8F-4806-A26A-6B22AD37EC66}\\LocalServer32";

// Installations as the editors' installers leave them: a product key with
// "AcadLocation" under the release key, in one registry view.
void AddProduct(const wchar_t* release, const wchar_t* product, const CString& location, REGSAM view) {
  HKEY key = nullptr;
  const CString path = CString(L"Software\\Autodesk\\AutoCAD\\") + release + L"\\" + product;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string data = qreg::EncodeRegSz(location);
  RegSetValueExW(key, L"AcadLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(data.size()));
  RegCloseKey(key);
}

std::string MakeExe(const std::string& dir) {
  std::filesystem::create_directories(dir);
  return qortest::WriteFile(dir + "/acad.exe", "#!/bin/sh\n");
}

void ClearAutoCADKeys() {
  // Each test builds its own installations: drop the whole tree of both views.
  for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    std::function<void(HKEY, const CString&)> drop = [&](HKEY root, const CString& path) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS | view, &key) != ERROR_SUCCESS) return;
      wchar_t name[256];
      for (;;) {
        DWORD size = 256;
        if (RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        drop(root, path + L"\\" + name);
      }
      RegCloseKey(key);
      RegDeleteKeyExW(root, path, view, 0);
    };
    drop(HKEY_LOCAL_MACHINE, L"Software\\Autodesk\\AutoCAD");
  }
}

struct AutoCADScan : ::testing::Test {
  void SetUp() override {
    SetProcessBitness(ProcessBitness::Wow64Process32);
    ClearAutoCADKeys();
    dir = qortest::MakeTempSubdir("acad");
  }
  void TearDown() override { SetProcessBitness(ProcessBitness::Native64); }
  std::string dir;
};

TEST_F(AutoCADScan, NothingInstalled) {
  const CGetAutoCADVerInfo info;
  EXPECT_EQ(info.m_arrRelease.GetSize(), 0);
  EXPECT_FALSE(info.IsInstalledR21_0());
  EXPECT_EQ(info.GetLocationR25_0(), CString());
  EXPECT_EQ(CGetAutoCADVerInfo::GetPlugInFileName(14), CString(L"KVTools2017N.arx"));
}

TEST_F(AutoCADScan, BothViewsAllLocationFormsSortedAndCheckedForTheExecutable) {
  const std::string a = dir + "/a", b = dir + "/b", c = dir + "/c";
  MakeExe(a);
  MakeExe(b);
  qortest::WriteFile((std::filesystem::create_directories(c), c + "/ACAD.EXE"), "#!/bin/sh\n");
  AddProduct(L"R21.0", L"ACAD-2002:804", CString(b) + L"/", KEY_WOW64_64KEY);           // folder with "/"
  AddProduct(L"R21.0", L"ACAD-1001:804", CString(a), KEY_WOW64_32KEY);                  // folder
  AddProduct(L"R17.2", L"ACAD-7001:409", CString(c) + L"/ACAD.EXE", KEY_WOW64_64KEY);    // the executable, any case
  AddProduct(L"R18.0", L"ACAD-8001:409", CString(dir) + L"/nothing-here", KEY_WOW64_64KEY);  // no acad.exe
  const CGetAutoCADVerInfo info;
  ASSERT_EQ(info.m_arrRelease.GetSize(), 3);
  EXPECT_EQ(info.m_arrRelease[0], CString(L"R17.2"));
  EXPECT_EQ(info.m_arrAcadPath[0], CString(c) + L"/ACAD.EXE");
  EXPECT_EQ(info.m_arrBitness[0], 64);
  EXPECT_EQ(info.m_arrProduct[1], CString(L"ACAD-1001:804"));
  EXPECT_EQ(info.m_arrBitness[1], 32);
  EXPECT_EQ(info.m_arrAcadPath[1], CString(a) + L"/acad.exe");
  EXPECT_EQ(info.m_arrAcadPath[2], CString(b) + L"/acad.exe");
  // The product that sorts first answers for its release.
  EXPECT_TRUE(info.IsInstalled(L"R21.0"));
  EXPECT_FALSE(info.IsInstalled(L"r21.0"));
  EXPECT_FALSE(info.Is64Bit(L"R21.0"));
  EXPECT_EQ(info.GetLocationR21_0(), CString(a) + L"/acad.exe");
  EXPECT_TRUE(info.Is64BitByIndex(6));
  EXPECT_FALSE(info.IsInstalledR18_0());
  EXPECT_EQ(CGetAutoCADVerInfo::GetPlugInFileName(14), CString(L"KVTools2017N.arx"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetPlugInFileName(6), CString(L"KVTools2007X.arx"));
}

TEST_F(AutoCADScan, AnInstallationInAFolderNamedInGbkIsFound) {
  // Copied from Windows: the folder's name is GBK, not UTF-8.
  const std::string folder = dir + "/\xD6\xD0\xCE\xC4";
  MakeExe(folder);
  AddProduct(L"R21.0", L"ACAD-1001:804", CString(afx::FileNameToText(folder)), KEY_WOW64_64KEY);
  const CGetAutoCADVerInfo info;
  ASSERT_TRUE(info.IsInstalledR21_0());
  EXPECT_EQ(afx::FileNameToBytes(info.GetLocationR21_0()), folder + "/acad.exe");
}

TEST_F(AutoCADScan, TheRegisteredHostIsFoundAs64Bit) {
  fakeacad::Install(dir + "/editor");
  const CGetAutoCADVerInfo info;
  EXPECT_TRUE(info.IsInstalledR21_0());
  EXPECT_TRUE(info.Is64Bit(L"R21.0"));
  EXPECT_EQ(info.GetLocationR21_0(), CString(dir) + L"/editor/acad.exe");
  EXPECT_EQ(CGetAutoCADVerInfo::GetPlugInFileName(14), CString(L"KVTools2017X.arx"));
  // Rows without an X form, and outside the table.
  EXPECT_EQ(CGetAutoCADVerInfo::GetPlugInFileName(0), CString(L"KVTools2000N.arx"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetPlugInFileName(23), CString());
  // A 64-bit process sees only its own view: the same product, tagged 32.
  SetProcessBitness(ProcessBitness::Native64);
  const CGetAutoCADVerInfo native;
  EXPECT_TRUE(native.IsInstalledR21_0());
  EXPECT_FALSE(native.Is64Bit(L"R21.0"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetPlugInFileName(14), CString(L"KVTools2017N.arx"));
}

TEST(AutoCADReleases, TableLookups) {
  EXPECT_EQ(CGetAutoCADVerInfo::GetProductName(0), CString(L"AutoCAD2002"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetProductName(14), CString(L"AutoCAD2017"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetProductName(23), CString(L"E23"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetProductName(-1), CString(L"E-1"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetProgID(22), CString(L"AutoCAD.Application.25.0"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetProgID(23), CString());
  EXPECT_EQ(CGetAutoCADVerInfo::GetLoadingName(0), CString(L"AutoCAD2000/2002"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetLoadingName(14), CString(L"AutoCAD2017"));
  EXPECT_EQ(CGetAutoCADVerInfo::GetReleaseKey(22), CString(L"R25.0"));
}

TEST(AutoCADReleases, RunningReleaseByVersionText) {
  struct Case {
    const char* version;
    int release;
  } cases[] = {{"21.0s (LMS Tech)", 15}, {"  15.0", 1}, {"25.0.1", 23}, {"26.0s", 0}, {"21", 0}};
  fakeacad::Install(qortest::MakeTempSubdir("run") + "/editor");
  COleDispatchDriver none;
  EXPECT_EQ(CGetAutoCADVerInfo::GetRunningRelease(fakeacad::Clsid(), &none), 0);  // nothing runs
  for (const Case& c : cases) {
    setenv("FAKEACAD_VERSION", c.version, 1);
    const pid_t pid = fakeacad::Launch(fakeacad::BinaryPath());
    ASSERT_GT(pid, 0);
    COleDispatchDriver driver;
    EXPECT_EQ(CGetAutoCADVerInfo::GetRunningRelease(fakeacad::Clsid(), &driver), c.release) << c.version;
    // The driver stays attached, also to a release the table does not know.
    EXPECT_NE(driver.m_lpDispatch, nullptr);
    EXPECT_EQ(CGetAutoCADVerInfo::GetRunningRelease(fakeacad::Clsid(), nullptr), c.release);
    driver.ReleaseDispatch();
    fakeacad::Kill(pid);
    fakeacad::WaitUntilGone();
  }
  unsetenv("FAKEACAD_VERSION");
}

TEST(SetCurrentAutoCAD, RedirectsTheStartCommandAndPutsBackExactlyWhatWasThere) {
  struct Case {
    const wchar_t* location;
    const wchar_t* command;
  } forms[] = {
      {L"/opt/acad 2017/acad.exe", L"/opt/acad 2017/acad.exe /Automation"},
      {L"/opt/acad2017/", L"/opt/acad2017/acad.exe /Automation"},
      {L"/opt/acad2017", L"/opt/acad2017/acad.exe /Automation"},
  };
  for (const Case& c : forms) EXPECT_EQ(CSetCurrentAutoCAD::GetStartCommand(c.location), CString(c.command));

  for (const wchar_t* before : {L"/old/acad.exe /Automation", L""}) {
    ASSERT_EQ(qreg::WriteString(HKEY_CLASSES_ROOT, kLocalServer, L"", before), ERROR_SUCCESS);
    {
      CSetCurrentAutoCAD redirect(L"/new/place");
      EXPECT_EQ(redirect.m_strOldServer, CString(before));
      CString now;
      qreg::ReadString(HKEY_CLASSES_ROOT, kLocalServer, L"", now);
      EXPECT_EQ(now, CString(L"/new/place/acad.exe /Automation"));
    }
    CString after;
    qreg::ReadString(HKEY_CLASSES_ROOT, kLocalServer, L"", after);
    EXPECT_EQ(after, CString(before));
  }
  // A location of nine characters is ignored; ten are used.
  ASSERT_EQ(qreg::WriteString(HKEY_CLASSES_ROOT, kLocalServer, L"", L"keep"), ERROR_SUCCESS);
  {
    CSetCurrentAutoCAD shortOne(L"/123/5678");
    CString now;
    qreg::ReadString(HKEY_CLASSES_ROOT, kLocalServer, L"", now);
    EXPECT_EQ(now, CString(L"keep"));
    CSetCurrentAutoCAD tenOne(L"/123/56789");
    qreg::ReadString(HKEY_CLASSES_ROOT, kLocalServer, L"", now);
    EXPECT_EQ(now, CString(L"/123/56789/acad.exe /Automation"));
  }
}

TEST(SetCurrentAutoCAD, NoRegistrationNoChange) {
  RegDeleteKeyW(HKEY_CLASSES_ROOT, kLocalServer);
  {
    CSetCurrentAutoCAD redirect(L"/new/place/acad.exe");
    EXPECT_EQ(redirect.m_strOldServer, CString());
  }
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, kLocalServer, 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
