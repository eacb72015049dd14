#include "settings/regeditbase.h"

#include <clocale>
#include <cmath>

#include "settings/settings_testsupport.h"

namespace {

using settingstest::Dword;
using settingstest::RawValue;
using settingstest::Reports;
using settingstest::SetRaw;
using settingstest::Utf16;

constexpr const wchar_t* kKey = L"SOFTWARE\\SettingsTest";

class QOR_BUILD_SUITE(RegeditBase) : public settingstest::SettingsTest {};

// What each type code stores, checked against the raw store.
TEST_F(QOR_BUILD_SUITE(RegeditBase), StoredForms) {
  struct WriteCase {
    const char* what;
    RegValueType type;
    double real;
    const char* text;
    std::uint32_t number;
    DWORD storedType;
    std::string storedBytes;
  };
  const WriteCase cases[] = {
      {"3.0", kRegDouble, 3.0, nullptr, 0, REG_SZ, Utf16("3")},
      {"0.0001", kRegDouble, 0.0001, nullptr, 0, REG_SZ, Utf16("0.0001")},
      {"-0.5", kRegDouble, -0.5, nullptr, 0, REG_SZ, Utf16("-0.5")},
      {"2.5", kRegDouble, 2.5, nullptr, 0, REG_SZ, Utf16("2.5")},
      {"100.0", kRegDouble, 100.0, nullptr, 0, REG_SZ, Utf16("100")},
      {"0.0", kRegDouble, 0.0, nullptr, 0, REG_SZ, Utf16("0")},
      {"seven decimals, rounded", kRegDouble, 123456.123456789, nullptr, 0, REG_SZ, Utf16("123456.1234568")},
      {"below the seventh decimal", kRegDouble, 0.00000001, nullptr, 0, REG_SZ, Utf16("0")},
      {"large", kRegDouble, 1e20, nullptr, 0, REG_SZ, Utf16("100000000000000000000")},
      {"text, no terminating zero", kRegText, 0, "QOR工作室 1", 0, REG_SZ, Utf16("QOR工作室 1")},
      {"empty text", kRegText, 0, "", 0, REG_SZ, std::string()},
      {"text outside the BMP", kRegText, 0, "𠀋", 0, REG_SZ, std::string("\x40\xD8\x0B\xDC", 4)},
      {"integer", kRegInteger, 0, nullptr, 0x12345678u, REG_DWORD, Dword(0x12345678u)},
      {"negative integer", kRegInteger, 0, nullptr, 0xFFFFFFFFu, REG_DWORD, Dword(0xFFFFFFFFu)},
      {"colour", kRegColor, 0, nullptr, RGB(1, 2, 3), REG_DWORD, Dword(0x00030201u)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CString text = c.text ? CString(c.text) : CString();
    const void* value = c.type == kRegDouble ? static_cast<const void*>(&c.real)
                        : c.type == kRegText ? static_cast<const void*>(&text)
                                             : static_cast<const void*>(&c.number);
    ASSERT_TRUE(CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, kKey, L"v", c.type, value, 1));
    DWORD type = 0;
    std::string bytes;
    ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, kKey, L"v", type, bytes));
    EXPECT_EQ(type, c.storedType);
    EXPECT_EQ(bytes, c.storedBytes);
  }
  // Codes without a meaning write nothing, yet answer TRUE (and create the
  // key).
  const int number = 5;
  for (int code : {3, 5, -1}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, L"SOFTWARE\\Codes", L"n", static_cast<RegValueType>(code),
                                             &number, 1));
    DWORD type = 0;
    std::string bytes;
    EXPECT_FALSE(RawValue(HKEY_CURRENT_USER, L"SOFTWARE\\Codes", L"n", type, bytes));
  }
  EXPECT_TRUE(CQORRegeditBase::KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Codes"));
  EXPECT_TRUE(Reports().empty());
}

TEST_F(QOR_BUILD_SUITE(RegeditBase), NumbersIgnoreTheProcessLocale) {
  const char* const withComma[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* used = nullptr;
  for (const char* name : withComma)
    if (!used && std::setlocale(LC_ALL, name)) used = name;
  if (!used) GTEST_SKIP() << "no locale with a decimal comma is installed";
  const double v = 2.5;
  const BOOL written = CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, kKey, L"r", kRegDouble, &v, 1);
  double back = 0;
  const BOOL read = CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kKey, L"r", kRegDouble, &back);
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(written);
  ASSERT_TRUE(read);
  EXPECT_EQ(back, 2.5);
  DWORD type = 0;
  std::string bytes;
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, kKey, L"r", type, bytes));
  EXPECT_EQ(bytes, Utf16("2.5")) << used;
}

// Reading a value whose stored form does or does not fit the type code.
TEST_F(QOR_BUILD_SUITE(RegeditBase), ReadsByStoredType) {
  struct ReadCase {
    const char* what;
    DWORD storedType;
    std::string stored;
    RegValueType type;
    BOOL answer;
    // Expected result; the out location starts as "default", 77, 7.5.
    const char* text;
    std::uint32_t number;
    double real;
    const char* report;
  };
  const ReadCase cases[] = {
      {"text", REG_SZ, Utf16("abc"), kRegText, TRUE, "abc", 0, 0, nullptr},
      {"text with its terminating zero", REG_SZ, qreg::EncodeRegSz(CString("abc"), true), kRegText, TRUE, "abc", 0, 0, nullptr},
      {"text stops at a zero", REG_SZ, Utf16("ab") + std::string(2, '\0') + Utf16("cd"), kRegText, TRUE, "ab", 0, 0, nullptr},
      {"empty text", REG_SZ, std::string(), kRegText, TRUE, "", 0, 0, nullptr},
      {"integer from text: left alone", REG_SZ, Utf16("12"), kRegInteger, TRUE, nullptr, 77, 0, nullptr},
      {"text from integer: left alone", REG_DWORD, Dword(12), kRegText, TRUE, "default", 0, 0, nullptr},
      {"real from text", REG_SZ, Utf16("2.5abc"), kRegDouble, TRUE, nullptr, 0, 2.5, nullptr},
      {"real from text that is no number", REG_SZ, Utf16("abc"), kRegDouble, TRUE, nullptr, 0, 0.0, nullptr},
      {"real from integer: left alone", REG_DWORD, Dword(12), kRegDouble, TRUE, nullptr, 0, 7.5, nullptr},
      {"colour", REG_DWORD, Dword(0xFFFFFFFFu), kRegColor, TRUE, nullptr, 0xFFFFFFFFu, 0, nullptr},
      {"binary: nothing read", REG_BINARY, "\x01\x02", kRegText, TRUE, "default", 0, 0, nullptr},
      {"code 3: nothing read", REG_DWORD, Dword(12), static_cast<RegValueType>(3), TRUE, nullptr, 77, 0, nullptr},
      {"a REG_DWORD of two bytes is unreadable", REG_DWORD, "\x01\x02", kRegInteger, FALSE, nullptr, 77, 0,
       "CQORRegeditBase::ReadKeyVal 1040100304"},
      {"a REG_DWORD of eight bytes is unreadable", REG_DWORD, Dword(1) + Dword(2), kRegInteger, FALSE, nullptr, 77, 0,
       "CQORRegeditBase::ReadKeyVal 1040100304"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reports().clear();
    SetRaw(HKEY_CURRENT_USER, kKey, L"v", c.storedType, c.stored);
    CString text = L"default";
    std::uint32_t number = 77;
    double real = 7.5;
    void* out = c.type == kRegText ? static_cast<void*>(&text) : c.type == kRegDouble ? static_cast<void*>(&real)
                                                                                       : static_cast<void*>(&number);
    EXPECT_EQ(CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kKey, L"v", c.type, out), c.answer);
    if (c.type == kRegText) {
      EXPECT_EQ(text.ToUtf8String(), c.text);
    } else if (c.type == kRegDouble) {
      EXPECT_EQ(real, c.real);
    } else {
      EXPECT_EQ(number, c.number);
    }
    EXPECT_EQ(Reports(), c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
  }
}

TEST_F(QOR_BUILD_SUITE(RegeditBase), MissingKeysAndValues) {
  CString text = L"default";
  EXPECT_FALSE(CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, L"SOFTWARE\\Nowhere", L"v", kRegText, &text));
  EXPECT_EQ(text, L"default");
  ASSERT_TRUE(CQORRegeditBase::CreateKey(HKEY_CURRENT_USER, kKey));
  EXPECT_FALSE(CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kKey, L"missing", kRegText, &text));
  EXPECT_EQ(text, L"default");
  EXPECT_EQ(Reports(), (std::vector<std::string>{"CQORRegeditBase::ReadKeyVal 1040100301",
                                                 "CQORRegeditBase::ReadKeyVal 1040100303"}));

  // Without the create flag a missing key stays missing.
  Reports().clear();
  const int v = 1;
  EXPECT_FALSE(CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, L"SOFTWARE\\NotMade", L"v", kRegInteger, &v, 0));
  EXPECT_FALSE(CQORRegeditBase::KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\NotMade"));
  EXPECT_EQ(Reports(), std::vector<std::string>{"CQORRegeditBase::WriteKeyVal 1040100401"});
  EXPECT_TRUE(CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, L"SOFTWARE\\Made\\Deep", L"v", kRegInteger, &v, 1));
  EXPECT_TRUE(CQORRegeditBase::KeyExists(HKEY_CURRENT_USER, L"SOFTWARE\\Made\\Deep"));
  // A path the registry refuses is a failure to create, not a crash.
  Reports().clear();
  EXPECT_FALSE(CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, L"SOFTWARE\\\\Bad", L"v", kRegInteger, &v, 1));
  EXPECT_EQ(Reports(), std::vector<std::string>{"CQORRegeditBase::WriteKeyVal 1040100402"});
}

TEST_F(QOR_BUILD_SUITE(RegeditBase), DeleteNormKey) {
  ASSERT_TRUE(CQORRegeditBase::CreateKey(HKEY_CURRENT_USER, L"SOFTWARE\\Del\\Leaf"));
  ASSERT_TRUE(CQORRegeditBase::CreateKey(HKEY_CURRENT_USER, L"SOFTWARE\\Del\\Tree\\Child"));
  const int v = 1;
  ASSERT_TRUE(CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, L"SOFTWARE\\Del\\Leaf", L"v", kRegInteger, &v, 1));
  struct DeleteCase {
    const wchar_t* parent;
    const wchar_t* name;
    BOOL answer;
    bool goneAfter;
  };
  const DeleteCase cases[] = {
      {L"SOFTWARE\\Del", L"LEAF", TRUE, true},            // values and all
      {L"SOFTWARE\\Del", L"Leaf", TRUE, true},            // already gone
      {L"SOFTWARE\\NoParent", L"Leaf", TRUE, true},       // nothing to delete
      {L"SOFTWARE\\Del", L"Tree", FALSE, false},          // has a subkey
      {L"SOFTWARE\\Del\\Tree", L"Child", TRUE, true},
      {L"SOFTWARE\\Del", L"Tree", TRUE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8String());
    EXPECT_EQ(CQORRegeditBase::DeleteNormKey(HKEY_CURRENT_USER, c.parent, c.name), c.answer);
    EXPECT_EQ(!CQORRegeditBase::KeyExists(HKEY_CURRENT_USER, CString(c.parent) + L"\\" + c.name), c.goneAfter);
  }
  // An empty parent path deletes a key directly under the root.
  ASSERT_TRUE(CQORRegeditBase::CreateKey(HKEY_CURRENT_USER, L"TopLevel"));
  EXPECT_TRUE(CQORRegeditBase::DeleteNormKey(HKEY_CURRENT_USER, L"", L"TopLevel"));
  EXPECT_FALSE(CQORRegeditBase::KeyExists(HKEY_CURRENT_USER, L"TopLevel"));
}

// Texts are read and written whole, whatever their length.
TEST_F(QOR_BUILD_SUITE(RegeditBase), LongTextsRoundTripWhole) {
  CString longText;
  for (int i = 0; i < 5000; ++i) longText += static_cast<wchar_t>(i % 3 ? L'a' + i % 26 : L'文');
  ASSERT_EQ(longText.GetLength(), 5000);
  ASSERT_TRUE(CQORRegeditBase::WriteKeyVal(HKEY_CURRENT_USER, kKey, L"long", kRegText, &longText, 1));
  DWORD type = 0;
  std::string bytes;
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, kKey, L"long", type, bytes));
  EXPECT_EQ(bytes.size(), 10000u);
  CString back;
  ASSERT_TRUE(CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kKey, L"long", kRegText, &back));
  EXPECT_TRUE(back == longText);

  // Just past the old limits, and written by someone else with a
  // terminating zero.
  for (int length : {259, 260, 999, 1000, 1001}) {
    SCOPED_TRACE(length);
    const CString text(L'x', length);
    SetRaw(HKEY_CURRENT_USER, kKey, L"edge", REG_SZ, qreg::EncodeRegSz(text, true));
    CString read;
    ASSERT_TRUE(CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kKey, L"edge", kRegText, &read));
    EXPECT_EQ(read.GetLength(), length);
    double real = 0;
    SetRaw(HKEY_CURRENT_USER, kKey, L"num", REG_SZ, Utf16("1.5") + qreg::EncodeRegSz(text, false));
    ASSERT_TRUE(CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, kKey, L"num", kRegDouble, &real));
    EXPECT_EQ(real, 1.5);
  }
}

class QOR_BUILD_SUITE(RegeditExtend) : public settingstest::SettingsTest {
 protected:
  QOR_BUILD_SUITE(RegeditExtend)() { bound_.SetKeyPath(L"SOFTWARE\\Bound"); }
  CQORRegeditBaseExtend bound_;
};

TEST_F(QOR_BUILD_SUITE(RegeditExtend), GettersApplyTheirDefaults) {
  // Nothing stored.
  EXPECT_EQ(bound_.GetIValue(L"i", 42), 42);
  EXPECT_EQ(bound_.GetDValue(L"d", 1.25), 1.25);
  EXPECT_EQ(bound_.GetDValue(L"d", 1.23456789), 1.234568);  // the default goes through "%f"
  EXPECT_EQ(bound_.GetSValue(L"s", L"def"), L"def");
  EXPECT_EQ(bound_.GetColorValue(L"c", RGB(9, 8, 7)), RGB(9, 8, 7));

  struct IntCase {
    std::string stored;
    DWORD type;
    int expected;
  };
  const IntCase ints[] = {
      {Dword(5), REG_DWORD, 5},
      {Dword(0), REG_DWORD, 0},
      {Dword(0xFFFFFFFFu), REG_DWORD, 42},  // -1: the default
      {Dword(0x80000000u), REG_DWORD, 42},
      {Dword(0x7FFFFFFFu), REG_DWORD, 0x7FFFFFFF},
      {Utf16("7"), REG_SZ, 42},  // not a REG_DWORD
  };
  for (const auto& c : ints) {
    SetRaw(HKEY_CURRENT_USER, L"SOFTWARE\\Bound", L"i", c.type, c.stored);
    EXPECT_EQ(bound_.GetIValue(L"i", 42), c.expected);
  }
  SetRaw(HKEY_CURRENT_USER, L"SOFTWARE\\Bound", L"d", REG_SZ, Utf16("no number"));
  EXPECT_EQ(bound_.GetDValue(L"d", 1.25), 0.0);
  SetRaw(HKEY_CURRENT_USER, L"SOFTWARE\\Bound", L"d", REG_DWORD, Dword(3));
  EXPECT_EQ(bound_.GetDValue(L"d", 1.25), 1.25);
  SetRaw(HKEY_CURRENT_USER, L"SOFTWARE\\Bound", L"c", REG_DWORD, Dword(0xFFFFFFFFu));
  EXPECT_EQ(bound_.GetColorValue(L"c", 0), 0xFFFFFFFFu);  // colours have no sign test
}

TEST_F(QOR_BUILD_SUITE(RegeditExtend), SettersRoundTrip) {
  EXPECT_TRUE(bound_.SetIValue(L"i", 12));
  EXPECT_TRUE(bound_.SetDValue(L"d", 2.5));
  EXPECT_TRUE(bound_.SetSValue(L"s", L"文本"));
  EXPECT_TRUE(bound_.SetColorValue(L"c", RGB(200, 100, 50)));
  EXPECT_EQ(bound_.GetIValue(L"i", 0), 12);
  EXPECT_EQ(bound_.GetDValue(L"d", 0), 2.5);
  EXPECT_EQ(bound_.GetSValue(L"s", L""), L"文本");
  EXPECT_EQ(bound_.GetColorValue(L"c", 0), RGB(200, 100, 50));
  // SetDValue stores the "%f" text.
  DWORD type = 0;
  std::string bytes;
  ASSERT_TRUE(RawValue(HKEY_CURRENT_USER, L"SOFTWARE\\Bound", L"d", type, bytes));
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(bytes, Utf16("2.500000"));
  // An unbound object works on the root of the current user.
  CQORRegeditBaseExtend unbound;
  EXPECT_TRUE(unbound.GetKeyPath().IsEmpty());
}

// The two builds meet in the 64-bit view. In the main program's build the
// process is a 32-bit one under WOW64, whose plain opens of
// HKLM\SOFTWARE would land in WOW6432Node.
TEST_F(QOR_BUILD_SUITE(RegeditBase), BothBuildsMeetInThe64BitView) {
  const CString location = L"/opt/qor";
  ASSERT_TRUE(CQORRegeditBase::WriteKeyVal(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QOR工作室\\QOR批量处理系统", L"Location",
                                           kRegText, &location, 1));
  DWORD type = 0;
  std::string bytes;
  EXPECT_TRUE(RawValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QOR工作室\\QOR批量处理系统", L"Location", type, bytes));
  EXPECT_FALSE(RawValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\QOR工作室\\QOR批量处理系统", L"Location", type, bytes));

  // A value that only the 32-bit view has is not seen by either build.
  SetRaw(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Only32", L"v", REG_DWORD, Dword(1));
  int v = 0;
  EXPECT_FALSE(CQORRegeditBase::ReadKeyVal(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Only32", L"v", kRegInteger, &v));
  BOOL wow = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow));
#ifdef QOR_MAIN_BUILD
  EXPECT_TRUE(wow);
  // Without the view mask this process would have seen it.
  EXPECT_EQ(qreg::ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Only32", L"v", reinterpret_cast<DWORD&>(v)), ERROR_SUCCESS);
#else
  EXPECT_FALSE(wow);
#endif
}

}  // namespace
