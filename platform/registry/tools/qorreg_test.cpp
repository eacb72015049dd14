// qorreg run as a user runs it, against this test's store.
#include <gtest/gtest.h>

#include <string>

#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
};

ToolRun Qorreg(const std::string& args, const std::string& input = "</dev/null") {
  ToolRun r;
  r.status = qortest::RunCommand(std::string(QOR_QORREG) + " " + args + " " + input, &r.out);
  return r;
}

bool Has(const ToolRun& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

TEST(Qorreg, AddQueryDeleteRoundTrip) {
  ToolRun r;
  EXPECT_EQ(Qorreg(R"(add 'HKCU\Software\QorregTest\键' /v '名称 1' /d '值 ü' /f)").status, 0);
  EXPECT_EQ(Qorreg(R"(add 'HKCU\Software\QorregTest\键\Sub' /v Count /t REG_DWORD /d 0x10)").status, 0);
  EXPECT_EQ(Qorreg(R"(add 'HKCU\Software\QorregTest' /ve /d default)").status, 0);

  // The tool writes REG_SZ with its terminating zero, as Windows' tool does.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\QORREGTEST\\键", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  std::string data;
  ASSERT_EQ(qreg::QueryValue(key, L"名称 1", type, data), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(data, qreg::EncodeRegSz(CString("值 ü"), true));

  r = Qorreg(R"(query 'HKCU\Software\QorregTest\键' /v '名称 1')");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Has(r, "HKEY_CURRENT_USER\\Software\\QorregTest\\键\n    名称 1    REG_SZ    值 ü\n")) << r.out;

  r = Qorreg(R"(query 'hkey_current_user\software\qorregtest' /s)");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Has(r, "    (Default)    REG_SZ    default\n")) << r.out;
  EXPECT_TRUE(Has(r, "\\键\\Sub\n    Count    REG_DWORD    0x10\n")) << r.out;
  EXPECT_TRUE(Has(r, "End of search: 3 key(s) found.")) << r.out;

  // Without /s: the values, then the subkeys' names.
  r = Qorreg(R"(query 'HKCU\Software\QorregTest')");
  EXPECT_TRUE(Has(r, "\nHKEY_CURRENT_USER\\Software\\QorregTest\\键\n")) << r.out;
  EXPECT_FALSE(Has(r, "Count")) << r.out;

  // Deleting a key takes its subkeys with it.
  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\QorregTest\键' /f)").status, 0);
  r = Qorreg(R"(query 'HKCU\Software\QorregTest\键\Sub')");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r, "ERROR: The system was unable to find the specified registry key or value.")) << r.out;
}

TEST(Qorreg, OverwriteAndDeleteAskFirst) {
  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Ask' /v v /d one)").status, 0);
  ToolRun r = Qorreg(R"(add 'HKCU\Software\Ask' /v v /d two)");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r, "cancelled")) << r.out;
  const std::string yes = qortest::WriteFile(qortest::MakeTempSubdir("answer") + "/yes", "yes\n");
  r = Qorreg(R"(add 'HKCU\Software\Ask' /v v /d two)", "< " + yes);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(Qorreg(R"(query 'HKCU\Software\Ask' /v v)"), "REG_SZ    two"));

  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\Ask' /v v)").status, 1);
  EXPECT_EQ(Qorreg(R"(query 'HKCU\Software\Ask' /v v)").status, 0);
  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\Ask' /v V /f)").status, 0);
  EXPECT_EQ(Qorreg(R"(query 'HKCU\Software\Ask' /v v)").status, 1);

  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Ask' /v a /d 1)").status, 0);
  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Ask' /v b /t REG_DWORD /d 2)").status, 0);
  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\Ask' /va /f)").status, 0);
  r = Qorreg(R"(query 'HKCU\Software\Ask')");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(Has(r, "REG_")) << r.out;
}

TEST(Qorreg, ViewsAndOtherWritersValues) {
  ASSERT_EQ(Qorreg(R"(add 'HKLM\SOFTWARE\QorregView' /v Where /d 32 /reg:32)").status, 0);
  EXPECT_EQ(Qorreg(R"(query 'HKLM\SOFTWARE\QorregView')").status, 1);
  EXPECT_TRUE(Has(Qorreg(R"(query 'HKLM\SOFTWARE\QorregView' /reg:32)"), "Where    REG_SZ    32"));
  EXPECT_TRUE(Has(Qorreg(R"(query 'HKLM\SOFTWARE\WOW6432Node\QorregView' /reg:64)"), "Where    REG_SZ    32"));
  EXPECT_TRUE(Has(Qorreg(R"(query 'HKCR')"), "HKEY_CLASSES_ROOT"));

  // Values as the settings library writes them (no terminating zero) and raw
  // bytes read fine.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Raw", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::string text = qreg::EncodeRegSz(CString("0.0001"), false);
  ASSERT_EQ(RegSetValueExW(key, L"Number", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size())),
            ERROR_SUCCESS);
  const BYTE raw[] = {0x00, 0xAB, 0x10};
  ASSERT_EQ(RegSetValueExW(key, L"Bytes", 0, REG_BINARY, raw, 3), ERROR_SUCCESS);
  RegCloseKey(key);
  const ToolRun r = Qorreg(R"(query 'HKCU\SOFTWARE\Raw')");
  EXPECT_TRUE(Has(r, "    Number    REG_SZ    0.0001\n")) << r.out;
  EXPECT_TRUE(Has(r, "    Bytes    REG_BINARY    00AB10\n")) << r.out;
}

TEST(Qorreg, BadCommandLines) {
  struct BadCase {
    const char* args;
    const char* message;
  };
  const BadCase cases[] = {
      {"", "Invalid syntax."},
      {R"(list 'HKCU\Software')", "Unknown operation list."},
      {R"(query 'HKXX\Software')", "Invalid key name"},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_DWORD /d 4294967296 /f)", "REG_DWORD data must be a number"},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_DWORD /d -1 /f)", "REG_DWORD data must be a number"},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_DWORD /d 12abc /f)", "REG_DWORD data must be a number"},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_BINARY /d 00 /f)", "Unsupported type REG_BINARY"},
      {R"(add 'HKCU\Software\Bad' /d x)", "/t and /d need /v or /ve."},
      {R"(query 'HKCU\Software' /v)", "/v needs a value name."},
      {R"(delete 'HKCU' /f)", "A root key cannot be deleted."},
      {R"(query 'HKCU\Software\\Bad')", "The key name is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = Qorreg(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Has(r, std::string("ERROR: ") + c.message)) << r.out;
  }
  EXPECT_EQ(Qorreg(R"(query 'HKCU\Software\Bad')").status, 1);  // nothing was created
  EXPECT_EQ(Qorreg("/?").status, 0);
}

}  // namespace
