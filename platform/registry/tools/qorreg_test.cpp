// qorreg run as a user runs it, against this test's store.
#include <gtest/gtest.h>

#include <string>

#include "registry/winreg.h"
#include "testsupport/testenv.h"

namespace {

// Runs the built tool through the shell and checks its exit status and printed text, while some
// tests also open the same store through the registry calls to compare the stored bytes. Qorreg
// starts the tool and returns a ToolRun, in which Has looks for expected text. Each test works
// under key names of its own, so none depends on what another leaves behind. Within a test the
// order matters, since later commands build on the keys and values written by earlier ones.
struct ToolRun {
  int status;
  std::string out;
};

// args and input are pasted into a shell command as they are, so keys need single quotes to keep
// their backslashes. The default input is empty, which makes every confirmation question end in a
// cancel. Tests look for "ERROR:" in out, so it has to hold standard error as well as standard
// output.
ToolRun Qorreg(const std::string& args, const std::string& input = "</dev/null") {
  ToolRun r;
  r.status = qortest::RunCommand(qortest::ShellQuoted(QOR_QORREG) + " " + args + " " + input, &r.out);
  return r;
}

// A plain substring search; the expected texts carry spaces and newlines where the position in the
// line matters.
bool Has(const ToolRun& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

// Follows one small tree through its life: created, read back through the registry calls and
// through the tool, then deleted from the middle.
TEST(Qorreg, AddQueryDeleteRoundTrip) {
  ToolRun r;
  EXPECT_EQ(Qorreg(R"(add 'HKCU\Software\QorregTest\键' /v '名称 1' /d '值 ü' /f)").status, 0);
  EXPECT_EQ(Qorreg(R"(add 'HKCU\Software\QorregTest\键\Sub' /v Count /t REG_DWORD /d 0x10)").status, 0);
  // Needs no /f although input is empty: the default value does not exist yet, so nothing is
  // asked.
  EXPECT_EQ(Qorreg(R"(add 'HKCU\Software\QorregTest' /ve /d default)").status, 0);

  // The tool writes REG_SZ with its terminating zero, as Windows' tool does.
  HKEY key = nullptr;
  // Opened in capitals although it was created in mixed case, which checks that key names match
  // without regard to case.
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
  // The three keys are QorregTest, 键 and 键\Sub; the starting key counts too.
  EXPECT_TRUE(Has(r, "End of search: 3 key(s) found.")) << r.out;

  // Without /s: the values, then the subkeys' names.
  r = Qorreg(R"(query 'HKCU\Software\QorregTest')");
  // The newlines on both sides require the subkey's full path to stand on a line of its own.
  EXPECT_TRUE(Has(r, "\nHKEY_CURRENT_USER\\Software\\QorregTest\\键\n")) << r.out;
  EXPECT_FALSE(Has(r, "Count")) << r.out;

  // Deleting a key takes its subkeys with it.
  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\QorregTest\键' /f)").status, 0);
  // Asks for the grandchild rather than the deleted key, to show that the whole branch is gone.
  r = Qorreg(R"(query 'HKCU\Software\QorregTest\键\Sub')");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r, "ERROR: The system was unable to find the specified registry key or value.")) << r.out;
}

TEST(Qorreg, OverwriteAndDeleteAskFirst) {
  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Ask' /v v /d one)").status, 0);
  // The value exists now, so the tool asks, reads end of input and cancels with status 1.
  ToolRun r = Qorreg(R"(add 'HKCU\Software\Ask' /v v /d two)");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r, "cancelled")) << r.out;
  const std::string yes = qortest::WriteFile(qortest::MakeTempSubdir("answer") + "/yes", "yes\n");
  // The same command with "yes" on its input goes through, so the answer alone makes the
  // difference.
  r = Qorreg(R"(add 'HKCU\Software\Ask' /v v /d two)", "< " + yes);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(Qorreg(R"(query 'HKCU\Software\Ask' /v v)"), "REG_SZ    two"));

  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\Ask' /v v)").status, 1);
  // The cancelled delete must have left the value in place.
  EXPECT_EQ(Qorreg(R"(query 'HKCU\Software\Ask' /v v)").status, 0);
  // Deletes "v" by the name "V": value names match without regard to case as well.
  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\Ask' /v V /f)").status, 0);
  EXPECT_EQ(Qorreg(R"(query 'HKCU\Software\Ask' /v v)").status, 1);

  // Two values are set so that /va has to go round its loop more than once.
  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Ask' /v a /d 1)").status, 0);
  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Ask' /v b /t REG_DWORD /d 2)").status, 0);
  EXPECT_EQ(Qorreg(R"(delete 'HKCU\Software\Ask' /va /f)").status, 0);
  r = Qorreg(R"(query 'HKCU\Software\Ask')");
  EXPECT_EQ(r.status, 0);
  // Every value line names a type beginning with REG_, so its absence shows that no value is left,
  // while status 0 shows that the key itself remains.
  EXPECT_FALSE(Has(r, "REG_")) << r.out;
}

TEST(Qorreg, ViewsAndOtherWritersValues) {
  ASSERT_EQ(Qorreg(R"(add 'HKLM\SOFTWARE\QorregView' /v Where /d 32 /reg:32)").status, 0);
  // Written in the 32-bit view, the key must not be found in the default one. The next checks
  // reach it with /reg:32, and through WOW6432Node in the 64-bit view.
  EXPECT_EQ(Qorreg(R"(query 'HKLM\SOFTWARE\QorregView')").status, 1);
  EXPECT_TRUE(Has(Qorreg(R"(query 'HKLM\SOFTWARE\QorregView' /reg:32)"), "Where    REG_SZ    32"));
  EXPECT_TRUE(Has(Qorreg(R"(query 'HKLM\SOFTWARE\WOW6432Node\QorregView' /reg:64)"), "Where    REG_SZ    32"));
  // A root without any subkey path is a valid key to query.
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
  // The leading zero byte checks that binary data is printed by its length and not cut off like a
  // string.
  const BYTE raw[] = {0x00, 0xAB, 0x10};
  ASSERT_EQ(RegSetValueExW(key, L"Bytes", 0, REG_BINARY, raw, 3), ERROR_SUCCESS);
  RegCloseKey(key);
  const ToolRun r = Qorreg(R"(query 'HKCU\SOFTWARE\Raw')");
  EXPECT_TRUE(Has(r, "    Number    REG_SZ    0.0001\n")) << r.out;
  EXPECT_TRUE(Has(r, "    Bytes    REG_BINARY    00AB10\n")) << r.out;
}

TEST(Qorreg, BadCommandLines) {
  // Exit code 2: the command line is wrong (with the usage); 1: the
  // operation failed.
  struct BadCase {
    const char* args;
    int status;
    // The start of the text expected after "ERROR: "; several cases give only its beginning.
    const char* message;
  };
  // The number cases sit just outside what is allowed: 4294967296 is one more than a REG_DWORD
  // holds, -1 is below zero and 12abc has text after the digits. They carry /f, so the refusal
  // cannot come from an unanswered question.
  const BadCase cases[] = {
      {"", 2, "Invalid syntax."},
      {R"(list 'HKCU\Software')", 2, "Unknown operation list."},
      {R"(query 'HKXX\Software')", 2, "Invalid key name"},
      {R"(query 'HKCU\Software' /x)", 2, "Invalid argument /x."},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_DWORD /d 4294967296 /f)", 1, "REG_DWORD data must be a number"},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_DWORD /d -1 /f)", 1, "REG_DWORD data must be a number"},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_DWORD /d 12abc /f)", 1, "REG_DWORD data must be a number"},
      {R"(add 'HKCU\Software\Bad' /v n /t REG_BINARY /d 00 /f)", 2, "Unsupported type REG_BINARY"},
      {R"(add 'HKCU\Software\Bad' /d x)", 2, "/t and /d need /v or /ve."},
      {R"(query 'HKCU\Software' /v)", 2, "/v needs a value name."},
      {R"(delete 'HKCU' /f)", 1, "A root key cannot be deleted."},
      {R"(query 'HKCU\Software\\Bad')", 1, "The key name is not valid"},
  };
  for (const auto& c : cases) {
    // Names the command line in any failure message, since all cases share the same checks.
    SCOPED_TRACE(c.args);
    const ToolRun r = Qorreg(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(Has(r, std::string("ERROR: ") + c.message)) << r.out;
    // The usage text must appear with status 2 and must be absent with status 1.
    EXPECT_EQ(Has(r, "Usage:"), c.status == 2) << r.out;
  }
  EXPECT_EQ(Qorreg(R"(query 'HKCU\Software\Bad')").status, 1);  // nothing was created
  // Each form answers 0 although none is a complete command; "query --help" would otherwise fail
  // on "--help" as a key name.
  for (const char* help : {"/?", "--help", "-h", "query --help"}) {
    const ToolRun r = Qorreg(help);
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_TRUE(Has(r, "Usage:")) << help;
  }
}

// An argument that is not UTF-8 (a name in GBK bytes, say) is refused
// before anything is touched: read as an empty text it would name the
// default value, or store an empty one.
TEST(Qorreg, ArgumentsThatAreNotUtf8AreRefused) {
  // These two values are the ones a misread argument would hit: the default value if a name were
  // read as empty, and n if its data were.
  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Bytes' /ve /d keep /f)").status, 0);
  ASSERT_EQ(Qorreg(R"(add 'HKCU\Software\Bytes' /v n /d old /f)").status, 0);
  // Puts the bad bytes in each place in turn: a value name to delete, the data, a value name to
  // add and the key. Inside $'…' a backslash is an escape character, so the last key doubles its
  // separators.
  const char* const cases[] = {
      R"(delete 'HKCU\Software\Bytes' /v $'\xff' /f)",
      R"(add 'HKCU\Software\Bytes' /v n /d $'x\xff' /f)",
      R"(add 'HKCU\Software\Bytes' /v $'\xd6\xd0' /d x /f)",
      R"(delete $'HKCU\\Software\\Bytes\xff' /f)",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    // $'…' is bash's quoting.
    std::string out;
    // Quoted twice: the inner call protects the tool's path from bash, the outer one hands the
    // whole command to bash as a single argument.
    const int status =
        qortest::RunCommand("bash -c " + qortest::ShellQuoted(qortest::ShellQuoted(QOR_QORREG) + " " + args), &out);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(out.find("is not valid UTF-8 text; nothing was changed.") != std::string::npos) << out;
  }
  // Both values must be as they were set, and no value or data "x" may have appeared.
  const ToolRun r = Qorreg(R"(query 'HKCU\Software\Bytes')");
  EXPECT_TRUE(Has(r, "    (Default)    REG_SZ    keep\n")) << r.out;
  EXPECT_TRUE(Has(r, "    n    REG_SZ    old\n")) << r.out;
  EXPECT_FALSE(Has(r, "    x")) << r.out;
}

}  // namespace
