/*
 * Drives the registry calls and the qreg conveniences from outside and checks the answers a caller
 * sees: view redirection, name folding, access masks, error codes, and exact bytes and sizes. Thin
 * helpers create, open and enumerate keys, and Key closes each handle when its scope ends. Most
 * tests are tables of cases run through one loop, with a trace naming the case that failed. The
 * process bitness is global, so a test that changes it does so through a guard. Some checks expect
 * a key to be newly created, so the store must not hold keys from an earlier run.
 */
#include "registry/winreg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test works under its own key, so tests never see each other's keys.
std::wstring TestKey() {
  // Null outside a running test, so TestKey may be called from a test body but not from a static
  // initializer. In the test below for sub key texts the result is
  // SOFTWARE\WinregTest\WinregNames.SubKeyTexts.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return L"SOFTWARE\\WinregTest\\" + CString(std::string(info->test_suite_name()) + "." + info->name()).ToStdWstring();
}

// Owns one handle. It must not be copied, as both copies would close the same handle, and an open
// one must not be passed to Create or Open again, which would overwrite h without closing it.
// After a failed call h is null and the destructor does nothing.
struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

LONG Create(HKEY root, const std::wstring& path, REGSAM sam, Key& key, DWORD* disposition = nullptr) {
  return RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, sam, nullptr, &key.h, disposition);
}

LONG Open(HKEY root, const std::wstring& path, REGSAM sam, Key& key) {
  return RegOpenKeyExW(root, path.c_str(), 0, sam, &key.h);
}

// The size comes from the string, not from a terminator, so zero bytes inside the data are written
// too.
LONG SetBytes(HKEY key, const wchar_t* name, DWORD type, const std::string& bytes) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

LONG SetDword(HKEY key, const wchar_t* name, DWORD v) { return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4); }

std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t buf[300];
  for (DWORD i = 0;; ++i) {
    // Has to be set again for each call, because the previous one left the length of its name
    // here.
    DWORD size = 300;
    // Any error ends the list, not only ERROR_NO_MORE_ITEMS, so a handle without the right to
    // enumerate looks like a key with no subkeys.
    if (RegEnumKeyExW(key, i, buf, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(buf, size);
  }
  return names;
}

// Works like SubkeyNames, but for values. Value names may be far longer than key names; one of 300
// characters or more would not fit the buffer and would end the list early, so the tests keep
// theirs short.
std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  wchar_t buf[300];
  for (DWORD i = 0;; ++i) {
    DWORD size = 300;
    if (RegEnumValueW(key, i, buf, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(buf, size);
  }
  return names;
}

// Switches the process bitness for one scope. The destructor puts the old one back even when a
// failed ASSERT returns from the test early, so later tests do not run in the wrong view.
class BitnessGuard {
 public:
  // The old bitness is saved in the initializer, before the body replaces it.
  explicit BitnessGuard(ProcessBitness b) : saved_(GetProcessBitness()) { SetProcessBitness(b); }
  ~BitnessGuard() { SetProcessBitness(saved_); }

 private:
  ProcessBitness saved_;
};

// --- views ----------------------------------------------------------------

struct ViewCase {
  const char* what;
  HKEY writeRoot;
  const wchar_t* writePath;
  // A view flag that is added to the access mask; 0 leaves the choice to the process bitness.
  REGSAM writeView;
  HKEY readRoot;
  const wchar_t* readPath;
  REGSAM readView;
  // False means that the read must answer ERROR_FILE_NOT_FOUND.
  bool visible;
};

// Each case writes a value through one root, path and view, then looks for it through another. The
// numbered key names keep the cases apart, so a key left by one cannot make another pass.
TEST(WinregViews, RedirectionAndSharing) {
  const ViewCase cases[] = {
      {"64-bit HKLM software is not in the 32-bit view", HKEY_LOCAL_MACHINE, L"SOFTWARE\\V1", KEY_WOW64_64KEY,
       HKEY_LOCAL_MACHINE, L"SOFTWARE\\V1", KEY_WOW64_32KEY, false},
      {"64-bit HKLM software is in the 64-bit view", HKEY_LOCAL_MACHINE, L"SOFTWARE\\V2", KEY_WOW64_64KEY,
       HKEY_LOCAL_MACHINE, L"software\\v2", 0, true},
      {"32-bit HKLM software lives in WOW6432Node", HKEY_LOCAL_MACHINE, L"SOFTWARE\\V3", KEY_WOW64_32KEY,
       HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\V3", KEY_WOW64_64KEY, true},
      {"32-bit HKLM software is not in the 64-bit view", HKEY_LOCAL_MACHINE, L"SOFTWARE\\V4", KEY_WOW64_32KEY,
       HKEY_LOCAL_MACHINE, L"SOFTWARE\\V4", KEY_WOW64_64KEY, false},
      {"WOW6432Node named explicitly is not redirected twice", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\V5",
       KEY_WOW64_32KEY, HKEY_LOCAL_MACHINE, L"SOFTWARE\\V5", KEY_WOW64_32KEY, true},
      {"classes are shared by both views", HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\V6", KEY_WOW64_32KEY,
       HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\V6", KEY_WOW64_64KEY, true},
      {"HKCR is HKLM\\SOFTWARE\\Classes", HKEY_CLASSES_ROOT, L"V7.Class\\CLSID", KEY_WOW64_32KEY, HKEY_LOCAL_MACHINE,
       L"SOFTWARE\\Classes\\v7.class\\clsid", KEY_WOW64_64KEY, true},
      {"WOW6432Node\\Classes leads to the shared classes", HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Classes\\V8",
       KEY_WOW64_64KEY, HKEY_CLASSES_ROOT, L"V8", 0, true},
      {"HKCU software is shared", HKEY_CURRENT_USER, L"SOFTWARE\\V9", KEY_WOW64_32KEY, HKEY_CURRENT_USER,
       L"Software\\V9", KEY_WOW64_64KEY, true},
      {"HKLM outside SOFTWARE is not redirected", HKEY_LOCAL_MACHINE, L"SYSTEM\\V10", KEY_WOW64_32KEY,
       HKEY_LOCAL_MACHINE, L"SYSTEM\\V10", KEY_WOW64_64KEY, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Key w;
    // ASSERT leaves the whole test, not just this case, so the cases after a failed write are not
    // run.
    ASSERT_EQ(Create(c.writeRoot, c.writePath, KEY_ALL_ACCESS | c.writeView, w), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(w.h, L"Mark", 7), ERROR_SUCCESS);
    Key r;
    const LONG rc = Open(c.readRoot, c.readPath, KEY_READ | c.readView, r);
    if (!c.visible) {
      EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
      continue;
    }
    ASSERT_EQ(rc, ERROR_SUCCESS);
    DWORD v = 0;
    // Reading the value back, and not just opening the key, proves that both paths lead to the
    // same key. The lower-case name must also find "Mark".
    ASSERT_EQ(qreg::ReadDword(r.h, nullptr, L"mark", v), ERROR_SUCCESS);
    EXPECT_EQ(v, 7u);
  }
}

TEST(WinregViews, ProcessBitnessPicksTheDefaultView) {
  // Starts as TRUE so that the FALSE expected below can only come from the call.
  BOOL wow = TRUE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow));
  EXPECT_FALSE(wow);
  // Both writes name the same path in different views. The value names differ, so finding "Native"
  // or "Wow" tells which of the two keys a later read reached.
  ASSERT_EQ(qreg::WriteDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bitness", L"Native", 64, KEY_WOW64_64KEY), ERROR_SUCCESS);
  ASSERT_EQ(qreg::WriteDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bitness", L"Wow", 32, KEY_WOW64_32KEY), ERROR_SUCCESS);
  DWORD v = 0;
  // No view flag here: a native process must end up in the 64-bit view.
  EXPECT_EQ(qreg::ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bitness", L"Native", v), ERROR_SUCCESS);
  {
    // Lasts to the end of this block; the checks after it run with the former bitness again.
    BitnessGuard wow64(ProcessBitness::Wow64Process32);
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow));
    EXPECT_TRUE(wow);
    // Plain opens of a 32-bit process land in WOW6432Node...
    EXPECT_EQ(qreg::ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bitness", L"Native", v), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(qreg::ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bitness", L"Wow", v), ERROR_SUCCESS);
    EXPECT_EQ(v, 32u);
    // ...unless they ask for the 64-bit view.
    ASSERT_EQ(qreg::ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Bitness", L"Native", v, KEY_WOW64_64KEY), ERROR_SUCCESS);
    EXPECT_EQ(v, 64u);
    // The flag decides per call, also relative to a handle of the other view.
    Key software;
    // This handle holds the 64-bit path of SOFTWARE, although the process counts as 32-bit here.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_READ | KEY_WOW64_64KEY, software), ERROR_SUCCESS);
    Key plain;
    // Carries no view flag, so the process bitness applies again and redirects the full path, even
    // though the base handle is 64-bit. "Wow" exists only in the 32-bit key, so reading it below
    // shows where the open went.
    EXPECT_EQ(Open(software.h, L"Bitness", KEY_READ, plain), ERROR_SUCCESS);
    EXPECT_EQ(qreg::ReadDword(plain.h, nullptr, L"Wow", v), ERROR_SUCCESS);
  }
  Key both;
  // The two flags contradict each other and are refused, not ranked.
  EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_READ | KEY_WOW64_64KEY | KEY_WOW64_32KEY, both),
            ERROR_INVALID_PARAMETER);
  // Only the value that GetCurrentProcess returns is accepted; any other handle answers FALSE.
  EXPECT_FALSE(IsWow64Process(reinterpret_cast<HANDLE>(1234), &wow));
}

// --- names ----------------------------------------------------------------

TEST(WinregNames, CaseInsensitiveAndCasePreservingForAllOfUnicode) {
  const std::wstring base = TestKey();
  // One name in two spellings that must meet in the same key and the same value.
  struct NameCase {
    const wchar_t* written;
    const wchar_t* lookedUp;
  };
  // Folding has to go beyond ASCII: the small sigma and the final sigma must both match the
  // capital one, digraph letters and fullwidth letters have case as well, and ß stays itself while
  // the letters around it change.
  const NameCase cases[] = {
      {L"Ärger", L"äRGER"},          {L"Größe", L"GRÖßE"},     {L"σοφίας", L"ΣΟΦΊΑΣ"},
      {L"Привет", L"пРИВЕТ"},        {L"Ǆemal", L"ǆEMAL"},     {L"QOR工作室", L"qor工作室"},
      {L"ＡＢＣ", L"ａｂｃ"},          {L"ĳssel", L"Ĳssel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.written).ToUtf8String());
    Key k;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, base + L"\\" + c.written, KEY_ALL_ACCESS, k, &disposition), ERROR_SUCCESS);
    // Holds only if no earlier case folds to the same name and the store has no key left from a
    // previous run.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    ASSERT_EQ(SetDword(k.h, c.written, 1), ERROR_SUCCESS);
    Key again;
    // Create, not Open, is used for the second spelling: a lookup that missed would show up as a
    // newly created key.
    ASSERT_EQ(Create(HKEY_CURRENT_USER, base + L"\\" + c.lookedUp, KEY_ALL_ACCESS, again, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // Writing under the other spelling replaces the value and keeps its name.
    ASSERT_EQ(SetDword(again.h, c.lookedUp, 2), ERROR_SUCCESS);
    // A single entry shows that no second value was added, and its spelling is that of the first
    // write.
    EXPECT_EQ(ValueNames(again.h), std::vector<std::wstring>{c.written});
    DWORD v = 0;
    ASSERT_EQ(qreg::ReadDword(again.h, nullptr, c.written, v), ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
  }
  Key parent;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, base, KEY_READ, parent), ERROR_SUCCESS);
  // One key for each case: the second spellings added none. This has to be counted before "x" is
  // created below, which would be one more.
  EXPECT_EQ(SubkeyNames(parent.h).size(), std::size(cases));
  for (const auto& name : SubkeyNames(parent.h)) {
    bool found = false;
    for (const auto& c : cases) found = found || name == c.written;
    EXPECT_TRUE(found) << CString(name).ToUtf8String();
  }
  // Different names stay different.
  Key a, b;
  // Also creates the intermediate key "x", which is opened further down.
  ASSERT_EQ(Create(HKEY_CURRENT_USER, base + L"\\x\\Straße", KEY_ALL_ACCESS, a), ERROR_SUCCESS);
  ASSERT_EQ(Create(HKEY_CURRENT_USER, base + L"\\x\\Strasse", KEY_ALL_ACCESS, b), ERROR_SUCCESS);
  Key x;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, base + L"\\x", KEY_READ, x), ERROR_SUCCESS);
  // If ß were folded to "ss", the second create would have opened the first key and the count
  // would be 1.
  EXPECT_EQ(SubkeyNames(x.h).size(), 2u);
}

TEST(WinregNames, SubKeyTexts) {
  const std::wstring base = TestKey();
  Key k;
  // A single trailing backslash is accepted, and the key is then found without it as well.
  ASSERT_EQ(Create(HKEY_CURRENT_USER, base + L"\\a\\b\\", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  struct PathCase {
    std::wstring path;
    LONG expected;
  };
  // A leading backslash and a doubled one are malformed, which is a different answer from a
  // well-formed path that does not exist. The name of 256 characters is one over the limit and is
  // refused as a parameter.
  const PathCase cases[] = {
      {base + L"\\a\\b", ERROR_SUCCESS},
      {base + L"\\A\\B\\", ERROR_SUCCESS},
      {L"\\" + base + L"\\a", ERROR_BAD_PATHNAME},
      {base + L"\\\\a", ERROR_BAD_PATHNAME},
      {base + L"\\a\\\\b", ERROR_BAD_PATHNAME},
      {base + L"\\" + std::wstring(256, L'n'), ERROR_INVALID_PARAMETER},
      {base + L"\\a\\c", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.path).ToUtf8String());
    Key h;
    EXPECT_EQ(Open(HKEY_CURRENT_USER, c.path, KEY_READ, h), c.expected);
    // The handle must be set exactly when the call succeeded; Key relies on this to know whether
    // there is something to close.
    EXPECT_EQ(h.h != nullptr, c.expected == ERROR_SUCCESS);
  }
  // A key name of 255 characters is allowed; "" and null open the key itself.
  Key longName;
  EXPECT_EQ(Create(HKEY_CURRENT_USER, base + L"\\" + std::wstring(255, L'n'), KEY_ALL_ACCESS, longName), ERROR_SUCCESS);
  Key self1, self2;
  EXPECT_EQ(RegOpenKeyExW(k.h, L"", 0, KEY_READ, &self1.h), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(k.h, nullptr, 0, KEY_READ, &self2.h), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(k.h, L"v", 5), ERROR_SUCCESS);
  DWORD v = 0;
  // Written through k and read through self1, so the empty sub key really led to the same key.
  EXPECT_EQ(qreg::ReadDword(self1.h, nullptr, L"v", v), ERROR_SUCCESS);
}

// --- access masks -----------------------------------------------------------

TEST(WinregAccess, HandleMasksAreEnforced) {
  const std::wstring base = TestKey();
  {
    Key setup;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, base + L"\\Existing", KEY_ALL_ACCESS, setup), ERROR_SUCCESS);
    Key parent;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, base, KEY_ALL_ACCESS, parent), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(parent.h, L"v", 1), ERROR_SUCCESS);
  }
  enum Op { Query, Set, DeleteValue, CreateNew, CreateExisting, EnumKeys, EnumValues };
  struct AccessCase {
    REGSAM sam;
    Op op;
    LONG expected;
  };
  // KEY_READ and KEY_WRITE are each tried on both sides of their limits. The single rights show
  // that setting a value does not include creating keys, and that querying does not include
  // listing them. One mask carries a view flag, which must not get in the way of the right beside
  // it.
  const AccessCase cases[] = {
      {KEY_READ, Query, ERROR_SUCCESS},
      {KEY_READ, Set, ERROR_ACCESS_DENIED},
      {KEY_READ, DeleteValue, ERROR_ACCESS_DENIED},
      {KEY_READ, CreateNew, ERROR_ACCESS_DENIED},
      {KEY_READ, CreateExisting, ERROR_SUCCESS},
      {KEY_READ, EnumKeys, ERROR_SUCCESS},
      {KEY_READ, EnumValues, ERROR_SUCCESS},
      {KEY_WRITE, Query, ERROR_ACCESS_DENIED},
      {KEY_WRITE, Set, ERROR_SUCCESS},
      {KEY_WRITE, CreateNew, ERROR_SUCCESS},
      {KEY_WRITE, EnumKeys, ERROR_ACCESS_DENIED},
      {KEY_WRITE, EnumValues, ERROR_ACCESS_DENIED},
      {KEY_SET_VALUE, CreateNew, ERROR_ACCESS_DENIED},
      {KEY_QUERY_VALUE, EnumKeys, ERROR_ACCESS_DENIED},
      {KEY_QUERY_VALUE | KEY_WOW64_64KEY, Query, ERROR_SUCCESS},
      {KEY_ALL_ACCESS, DeleteValue, ERROR_SUCCESS},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The increment happens here, so in the switch n is already one more than the number in the
    // trace.
    SCOPED_TRACE(testing::Message() << "case " << n++);
    Key k;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, base, c.sam, k), ERROR_SUCCESS);
    wchar_t name[64];
    DWORD size = 64;
    DWORD v = 0, vs = 4;
    Key sub;
    switch (c.op) {
      case Query:
        EXPECT_EQ(RegQueryValueExW(k.h, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &vs), c.expected);
        break;
      case Set:
        EXPECT_EQ(SetDword(k.h, L"v", 1), c.expected);
        break;
      case DeleteValue:
        EXPECT_EQ(RegDeleteValueW(k.h, L"v"), c.expected);
        // Puts the value back, so that a case placed after this one still finds it.
        if (c.expected == ERROR_SUCCESS) {
          EXPECT_EQ(SetDword(k.h, L"v", 1), ERROR_SUCCESS);
        }
        break;
      case CreateNew:
        // The number makes the name new for every case. The KEY_WRITE case leaves New10 behind;
        // with a fixed name, the KEY_SET_VALUE case after it would find that key, open it and
        // succeed where a refusal is expected.
        EXPECT_EQ(Create(k.h, L"New" + std::to_wstring(n), KEY_READ, sub), c.expected);
        break;
      case CreateExisting:
        // Succeeds with KEY_READ because the right to create is asked for only when a key is
        // missing.
        EXPECT_EQ(Create(k.h, L"Existing", KEY_READ, sub), c.expected);
        break;
      case EnumKeys:
        EXPECT_EQ(RegEnumKeyExW(k.h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), c.expected);
        break;
      case EnumValues:
        EXPECT_EQ(RegEnumValueW(k.h, 0, name, &size, nullptr, nullptr, nullptr, nullptr), c.expected);
        break;
    }
  }
  // A denied create leaves nothing behind, not even the intermediate keys.
  Key ro;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, base, KEY_READ, ro), ERROR_SUCCESS);
  Key deep;
  EXPECT_EQ(Create(ro.h, L"p\\q\\r", KEY_READ, deep), ERROR_ACCESS_DENIED);
  Key p;
  // Looking for the topmost of the three is enough, since q and r could only lie below it.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, base + L"\\p", KEY_READ, p), ERROR_FILE_NOT_FOUND);
}

// --- errors -------------------------------------------------------------

TEST(WinregErrors, MissingDeletedAndInvalid) {
  const std::wstring base = TestKey();
  Key k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, base + L"\\Parent\\Child", KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  Key parent;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, base + L"\\Parent", KEY_ALL_ACCESS, parent), ERROR_SUCCESS);

  DWORD size = 0;
  // A size query for an absent value is an error, not a size of 0.
  EXPECT_EQ(RegQueryValueExW(k.h, L"missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(k.h, L"missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, (base + L"\\Nope").c_str()), ERROR_FILE_NOT_FOUND);
  // Not recursive: a key with subkeys stays.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, (base + L"\\Parent").c_str()), ERROR_KEY_HAS_CHILDREN);
  // The keys every installation has cannot go, nor can a root.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes"), ERROR_ACCESS_DENIED);
  // An empty sub key under a predefined root means the root itself.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED);

  // Deleting the child through another handle: the open handle notices.
  ASSERT_EQ(SetDword(k.h, L"v", 1), ERROR_SUCCESS);
  // The other spelling reaches the same key. k stays open and is still a known handle, which is
  // why the calls below answer ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE.
  ASSERT_EQ(RegDeleteKeyW(parent.h, L"CHILD"), ERROR_SUCCESS);
  DWORD v = 0, vs = 4;
  EXPECT_EQ(RegQueryValueExW(k.h, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &vs), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(k.h, L"v", 1), ERROR_KEY_DELETED);
  Key sub;
  // A create through the dead handle must not bring its deleted path back to life.
  EXPECT_EQ(Create(k.h, L"x", KEY_ALL_ACCESS, sub), ERROR_KEY_DELETED);
  wchar_t name[8];
  DWORD nameSize = 8;
  EXPECT_EQ(RegEnumValueW(k.h, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  // Its values went with it.
  ASSERT_EQ(Create(parent.h, L"Child", KEY_ALL_ACCESS, sub), ERROR_SUCCESS);
  // "v" was set before the delete, so it would show up here if its row had outlived the key.
  EXPECT_TRUE(ValueNames(sub.h).empty());

  // Closed and unknown handles.
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, base.c_str(), 0, KEY_READ, &closed), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // No handle may be opened between the two closes: it could get the address just freed, and the
  // second close would then succeed on it.
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  Key none;
  // Not one of the roots that are supported here and not a handle that was given out, so it must
  // be refused without being dereferenced.
  EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u)), L"x", 0, KEY_READ, &none.h),
            ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, base.c_str(), 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  BYTE buf[4];
  // A buffer without a size is refused before the value is looked up; "v" does not exist here, yet
  // the answer is not ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegQueryValueExW(sub.h, L"v", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
}

// --- values ---------------------------------------------------------------

TEST(WinregValues, DataIsStoredByteExact) {
  const std::wstring base = TestKey();
  Key k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, base, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  struct ValueCase {
    const wchar_t* name;
    DWORD type;
    // Built with an explicit length where zeros occur, since a plain literal would be cut at the
    // first one.
    std::string bytes;
    const char* text;  // what DecodeRegSz makes of it, for texts
  };
  const std::string withZero = qreg::EncodeRegSz(CString("文本 ok"), true);
  const std::string withoutZero = qreg::EncodeRegSz(CString("文本 ok"), false);
  // Texts are stored in units of two bytes. In "a\0\0\0b\0" the second unit is zero, so decoding
  // stops after "a", although all six bytes are kept. The odd trailing byte is likewise returned
  // by the query and ignored by the decoder. The dword is 0x12345678 with its lowest byte first.
  const ValueCase cases[] = {
      {L"sz with terminator", REG_SZ, withZero, "文本 ok"},
      {L"sz without terminator", REG_SZ, withoutZero, "文本 ok"},
      {L"sz odd trailing byte", REG_SZ, withoutZero + "x", "文本 ok"},
      {L"sz empty", REG_SZ, std::string(), ""},
      {L"sz stops at zero", REG_SZ, std::string("a\0\0\0b\0", 6), "a"},
      {L"sz outside the BMP", REG_SZ, qreg::EncodeRegSz(CString("𠀋"), false), "𠀋"},
      {L"dword", REG_DWORD, std::string("\x78\x56\x34\x12", 4), nullptr},
      {L"binary with zeros", REG_BINARY, std::string("\0\1\0\2", 4), nullptr},
      {L"", REG_SZ, withZero, "文本 ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8String());
    ASSERT_EQ(SetBytes(k.h, c.name, c.type, c.bytes), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no buffer the call only reports type and size and still succeeds.
    ASSERT_EQ(RegQueryValueExW(k.h, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.bytes.size());
    std::string back;
    ASSERT_EQ(qreg::QueryValue(k.h, c.name, type, back), ERROR_SUCCESS);
    EXPECT_EQ(back, c.bytes);
    if (c.text) {
      EXPECT_EQ(qreg::DecodeRegSz(back).ToUtf8String(), c.text);
    }
  }
  // The terminator is one two-byte unit.
  EXPECT_EQ(withZero.size(), withoutZero.size() + 2);
  // The null name is the default value, the same as "".
  DWORD type = 0;
  std::string back;
  // Reads what the last case of the table stored under "", so that case has to stay there with
  // withZero as its data.
  ASSERT_EQ(qreg::QueryValue(k.h, nullptr, type, back), ERROR_SUCCESS);
  EXPECT_EQ(back, withZero);
}

TEST(WinregValues, ShortBuffersAnswerMoreData) {
  const std::wstring base = TestKey();
  Key k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, base, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  // 300 characters of two bytes each and no terminator: 600 bytes, the size expected below.
  const std::string text = qreg::EncodeRegSz(CString(std::wstring(300, L'长')), false);
  ASSERT_EQ(SetBytes(k.h, L"LongValueName", REG_SZ, text), ERROR_SUCCESS);

  std::vector<BYTE> buf(520, 0xAA);
  DWORD size = 520;
  DWORD type = 0;
  // 520 bytes are too few for 600. The call reports the size needed and, despite the error, the
  // type.
  EXPECT_EQ(RegQueryValueExW(k.h, L"LongValueName", nullptr, &type, buf.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 600u);
  EXPECT_EQ(type, REG_SZ);
  size = 600;
  buf.resize(600);
  EXPECT_EQ(RegQueryValueExW(k.h, L"LongValueName", nullptr, &type, buf.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), text);

  wchar_t name[32];
  DWORD nameSize = 13;  // one short of the name and its terminator
  EXPECT_EQ(RegEnumValueW(k.h, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // The 13 characters of "LongValueName" plus the terminator: the size to come back with.
  EXPECT_EQ(nameSize, 14u);
  nameSize = 14;
  DWORD dataSize = 10;
  // Now the name fits and only the data is short, so the size reported is that of the data.
  EXPECT_EQ(RegEnumValueW(k.h, 0, name, &nameSize, nullptr, &type, buf.data(), &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 600u);
  // Needed again: the call above copied the name and left 13 here, which would be too short for
  // the retry.
  nameSize = 14;
  dataSize = 600;
  EXPECT_EQ(RegEnumValueW(k.h, 0, name, &nameSize, nullptr, &type, buf.data(), &dataSize), ERROR_SUCCESS);
  // On success the terminator is not counted, so this is 13 where the short buffer was told 14.
  EXPECT_EQ(nameSize, 13u);
  EXPECT_EQ(std::wstring(name), L"LongValueName");

  Key sub;
  ASSERT_EQ(Create(k.h, L"Sub-key-12", KEY_READ, sub), ERROR_SUCCESS);
  // "Sub-key-12" has exactly 10 characters, so only the terminator lacks room.
  nameSize = 10;
  EXPECT_EQ(RegEnumKeyExW(k.h, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(nameSize, 11u);
}

TEST(WinregValues, EnumerationOrderIsStable) {
  const std::wstring base = TestKey();
  Key k;
  ASSERT_EQ(Create(HKEY_CURRENT_USER, base, KEY_ALL_ACCESS, k), ERROR_SUCCESS);
  // Created out of order, so a listing in order of creation would start with "delta" and fail.
  for (const wchar_t* n : {L"delta", L"Alpha", L"charlie", L"Bravo"}) {
    Key sub;
    ASSERT_EQ(Create(k.h, n, KEY_READ, sub), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(k.h, n, 1), ERROR_SUCCESS);
  }
  const std::vector<std::wstring> sorted = {L"Alpha", L"Bravo", L"charlie", L"delta"};
  EXPECT_EQ(SubkeyNames(k.h), sorted);
  EXPECT_EQ(ValueNames(k.h), sorted);
  // Replacing a value does not move it.
  ASSERT_EQ(SetDword(k.h, L"BRAVO", 2), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(k.h), sorted);
  wchar_t name[16];
  DWORD size = 16;
  // Four entries take the indexes 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(k.h, 4, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  size = 16;
  EXPECT_EQ(RegEnumValueW(k.h, 4, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST(WinregValues, ConveniencesRoundTrip) {
  const std::wstring base = TestKey();
  // Mixes Chinese characters, one outside the BMP, which takes two UTF-16 units, and a long tail,
  // so that both the conversion and the sizing of the read buffer are exercised.
  const CString text("QOR工作室 — 𠀋 long " + std::string(3000, 'x'));
  // Nothing has created this key before, so the write has to create it along the way.
  ASSERT_EQ(qreg::WriteString(HKEY_CURRENT_USER, base.c_str(), L"Text", text), ERROR_SUCCESS);
  CString back;
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, base.c_str(), L"text", back), ERROR_SUCCESS);
  EXPECT_EQ(back, text);
  // All 32 bits are set, so a loss of width or a sign error on the way would change the number.
  ASSERT_EQ(qreg::WriteDword(HKEY_CURRENT_USER, base.c_str(), L"Number", 0xFFFFFFFFu), ERROR_SUCCESS);
  DWORD v = 0;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, base.c_str(), L"Number", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 0xFFFFFFFFu);
  // Types are checked.
  EXPECT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, base.c_str(), L"Text", v), ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(qreg::ReadString(HKEY_CURRENT_USER, base.c_str(), L"Number", back), ERROR_UNSUPPORTED_TYPE);
  // The key itself is missing here, not just the value; the answer is the same for both.
  EXPECT_EQ(qreg::ReadString(HKEY_CURRENT_USER, (base + L"\\none").c_str(), L"Text", back), ERROR_FILE_NOT_FOUND);
}

}  // namespace
