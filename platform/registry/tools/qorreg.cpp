// qorreg: shows, sets and deletes keys and values of the registry store, in
// the manner of Windows' "reg query/add/delete". Output is UTF-8.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/crt.h"
#include "afx/encoding.h"
#include "afx/process.h"
#include "registry/winreg.h"

namespace {

// Turns one command line into one operation on the registry store: show, set or delete. main
// refuses arguments that are not UTF-8, then ParseArgs fills an Options that Query, Add or Delete
// reads without changing it. Whole keys are handled by the recursive QueryTree and DeleteTree,
// which list the subkeys, close the handle and only then go down a level. Registry calls report a
// LONG code that travels up unchanged until Fail prints it as text and turns it into exit code 1.
// Names are wide strings inside and become UTF-8 again only for printing.
constexpr const char* kUsage =
    "Usage:\n"
    "  qorreg query  KEY [/v NAME | /ve] [/s] [/reg:32 | /reg:64]\n"
    "  qorreg add    KEY [/v NAME | /ve] [/t REG_SZ | REG_DWORD] [/d DATA] [/f] [/reg:32 | /reg:64]\n"
    "  qorreg delete KEY [/v NAME | /ve | /va] [/f] [/reg:32 | /reg:64]\n"
    "\n"
    "  KEY      ROOT\\SubKey, ROOT one of HKCU, HKLM, HKCR (or HKEY_CURRENT_USER,\n"
    "           HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT)\n"
    "  /v NAME  the value NAME; /ve the default (unnamed) value; /va all values\n"
    "  /s       query: the key and all its subkeys\n"
    "  /t /d    add: the value's type (REG_SZ when not given) and data\n"
    "           (REG_DWORD data in decimal or 0x hexadecimal)\n"
    "  /f       add: overwrite an existing value; delete: do not ask\n"
    "  /reg:32  the 32-bit registry view; /reg:64 the 64-bit view (the default)\n"
    "\n"
    "Deleting a key deletes all its subkeys and values. The store lives in\n"
    "$QOR_REGISTRY_DIR, else $XDG_CONFIG_HOME/qor-batch/registry.\n";

// The parsed command line. The optional members keep "not given" apart from "given but empty",
// which matters most for value: unset means the key itself, while an empty string means the
// default value.
struct Options {
  std::string command;
  HKEY root = nullptr;
  std::string rootName;  // as printed: HKEY_CURRENT_USER ...
  std::wstring path;     // below the root, without leading "\"
  std::optional<std::wstring> value;
  bool allValues = false;
  bool recursive = false;
  bool force = false;
  std::optional<std::string> type;
  std::optional<std::string> data;
  // Stays 0 without a /reg option, so no view flag is added to the access mask; when both options
  // are given, the later one wins.
  REGSAM view = 0;
};

// The command line reaches this as valid UTF-8, because main has checked every argument before
// parsing starts.
std::wstring Wide(const std::string& utf8) { return CString(utf8).ToStdWstring(); }
std::string Utf8(const std::wstring& text) { return CString(text).ToUtf8String(); }

// Compares without regard to case, so "QUERY", "/V" and "reg_dword" are accepted as well as the
// usual spellings.
bool Equal(const std::string& a, const char* b) { return _wcsicmp(Wide(a).c_str(), Wide(b).c_str()) == 0; }

// Codes without a sentence of their own are printed as a number, e.g. 87 gives "The operation
// failed with error 87."
std::string Message(LONG rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND:
      return "The system was unable to find the specified registry key or value.";
    case ERROR_ACCESS_DENIED:
      return "Access is denied.";
    case ERROR_KEY_HAS_CHILDREN:
      return "The key has subkeys.";
    case ERROR_BAD_PATHNAME:
      return "The key name is not valid (an empty name between two \\).";
    case ERROR_REGISTRY_RECOVERED:
      return "The registry store was unusable and has been recreated empty (see the message above).";
    case ERROR_CANTOPEN:
      return "The registry store cannot be opened.";
    default:
      return "The operation failed with error " + std::to_string(rc) + ".";
  }
}

// Answers 1, the exit code of a failed operation, so that a caller can report and leave in one
// return statement.
int Fail(const std::string& message) {
  std::cerr << "ERROR: " << message << "\n";
  return 1;
}

int Fail(LONG rc) { return Fail(Message(rc)); }

// Splits ROOT\SubKey at the first backslash: "hkcu\Software\Ask\" gives HKEY_CURRENT_USER and
// "Software\Ask". A root alone, with or without a trailing backslash, gives an empty path. Empty
// names in the middle of the path are kept, so that the registry call refuses them.
bool ParseKey(const std::string& text, Options& o) {
  const std::wstring key = Wide(text);
  const size_t sep = key.find(L'\\');
  // With no backslash sep is npos, and substr then takes the whole text as the root.
  const std::wstring root = key.substr(0, sep);
  o.path = sep == std::wstring::npos ? L"" : key.substr(sep + 1);
  while (!o.path.empty() && o.path.back() == L'\\') o.path.pop_back();
  const auto is = [&root](const wchar_t* a, const wchar_t* b) {
    return _wcsicmp(root.c_str(), a) == 0 || _wcsicmp(root.c_str(), b) == 0;
  };
  if (is(L"HKCU", L"HKEY_CURRENT_USER")) {
    o.root = HKEY_CURRENT_USER;
    o.rootName = "HKEY_CURRENT_USER";
  } else if (is(L"HKLM", L"HKEY_LOCAL_MACHINE")) {
    o.root = HKEY_LOCAL_MACHINE;
    o.rootName = "HKEY_LOCAL_MACHINE";
  } else if (is(L"HKCR", L"HKEY_CLASSES_ROOT")) {
    o.root = HKEY_CLASSES_ROOT;
    o.rootName = "HKEY_CLASSES_ROOT";
  } else {
    return false;
  }
  return true;
}

// Answers an error text, or "" when the command line is sound.
std::string ParseArgs(int argc, char** argv, Options& o) {
  if (argc < 3) return "Invalid syntax.";
  o.command = argv[1];
  if (!Equal(o.command, "query") && !Equal(o.command, "add") && !Equal(o.command, "delete"))
    return "Unknown operation " + o.command + ".";
  if (!ParseKey(argv[2], o)) return "Invalid key name " + std::string(argv[2]) + ".";
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // Lets "-v" stand for "/v". Only the copy is changed, so an error message still shows the
    // argument as it was typed.
    if (a.size() > 1 && a[0] == '-') a[0] = '/';
    // Takes the following argument as the option's operand and moves i past it. An operand is
    // therefore never read as an option: in "/d -1" the "-1" stays data.
    auto next = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      (void)what;
      return std::string(argv[++i]);
    };
    if (Equal(a, "/v")) {
      auto v = next("value name");
      if (!v) return "/v needs a value name.";
      o.value = Wide(*v);
    } else if (Equal(a, "/ve")) {
      // The empty name is how the registry calls address the default value.
      o.value = L"";
    } else if (Equal(a, "/va")) {
      o.allValues = true;
    } else if (Equal(a, "/s")) {
      o.recursive = true;
    } else if (Equal(a, "/f")) {
      o.force = true;
    } else if (Equal(a, "/t")) {
      o.type = next("type");
      if (!o.type) return "/t needs a type.";
    } else if (Equal(a, "/d")) {
      o.data = next("data");
      if (!o.data) return "/d needs the data.";
    } else if (Equal(a, "/reg:32")) {
      o.view = KEY_WOW64_32KEY;
    } else if (Equal(a, "/reg:64")) {
      o.view = KEY_WOW64_64KEY;
    } else {
      return "Invalid argument " + std::string(argv[i]) + ".";
    }
  }
  // These checks wait until the loop is done because the options may come in any order.
  const bool query = Equal(o.command, "query"), add = Equal(o.command, "add");
  // Once this has passed, value and allValues are never both set; Delete relies on that when it
  // picks its branch.
  if (o.allValues && (!Equal(o.command, "delete") || o.value)) return "/va goes with delete alone.";
  if (o.recursive && !query) return "/s goes with query.";
  if ((o.type || o.data) && !add) return "/t and /d go with add.";
  if ((o.type || o.data) && !o.value) return "/t and /d need /v or /ve.";
  if (o.type && !Equal(*o.type, "REG_SZ") && !Equal(*o.type, "REG_DWORD"))
    return "Unsupported type " + *o.type + " (REG_SZ or REG_DWORD).";
  return "";
}

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_QWORD: return "REG_QWORD";
    // A type without a name is shown as its number, e.g. 0x20.
    default: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "0x%" PRIx32, type);
      return buf;
    }
  }
}

// Formats data by its type, but a REG_DWORD or REG_QWORD is read as a number only when its size is
// exactly 4 or 8 bytes. Data of another size and all remaining types are shown as plain
// hexadecimal, so nothing stored is unprintable.
std::string DataText(DWORD type, const std::string& data) {
  char buf[32];
  if (type == REG_SZ || type == REG_EXPAND_SZ) return qreg::DecodeRegSz(data).ToUtf8String();
  if (type == REG_DWORD && data.size() == 4) {
    std::uint32_t v = 0;
    // The lowest byte is stored first, so the loop starts at the last one: 10 00 00 00 gives 0, 0,
    // 0 and then 0x10. Without the cast to unsigned char a byte such as 0xFF could be
    // sign-extended and fill the upper bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    std::snprintf(buf, sizeof buf, "0x%" PRIx32, v);
    return buf;
  }
  if (type == REG_QWORD && data.size() == 8) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    std::snprintf(buf, sizeof buf, "0x%" PRIx64, v);
    return buf;
  }
  std::string hex;
  for (unsigned char c : data) {
    // Two digits for each byte keep leading zeros: 00 AB 10 becomes "00AB10".
    std::snprintf(buf, sizeof buf, "%02X", c);
    hex += buf;
  }
  return hex;
}

void PrintValue(const std::wstring& name, DWORD type, const std::string& data) {
  std::cout << "    " << (name.empty() ? std::string("(Default)") : Utf8(name)) << "    " << TypeName(type) << "    "
            << DataText(type, data) << "\n";
}

// Adds the chosen view to the access mask. Opening through here keeps a whole tree walk in one
// view; RegCreateKeyExW and RegDeleteKeyExW are given o.view by their callers.
LONG Open(const Options& o, const std::wstring& path, REGSAM access, HKEY* key) {
  return RegOpenKeyExW(o.root, path.c_str(), 0, access | o.view, key);
}

// Directly below the root the name stands alone, since a path must not begin with a backslash.
std::wstring Child(const std::wstring& path, const std::wstring& name) { return path.empty() ? name : path + L"\\" + name; }

std::string Shown(const Options& o, const std::wstring& path) {
  return path.empty() ? o.rootName : o.rootName + "\\" + Utf8(path);
}

// Collects the names up front, so that callers can close the key, and even delete the subkeys,
// without disturbing an enumeration by index.
std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  std::vector<wchar_t> buf(256);
  for (DWORD i = 0;; ++i) {
    DWORD size = static_cast<DWORD>(buf.size());
    const LONG rc = RegEnumKeyExW(key, i, buf.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) {
      buf.resize(size);
      // Cancels the loop's ++i so that the same index is tried again with the larger buffer. At
      // index 0 the unsigned counter wraps round and the increment brings it back to 0.
      --i;
      continue;
    }
    if (rc != ERROR_SUCCESS) break;
    names.emplace_back(buf.data(), size);
  }
  return names;
}

// Enumerates names only and reads each value's type and data with a second call. Running out of
// items is the normal end and becomes ERROR_SUCCESS; any other failure stops the listing.
LONG PrintValues(HKEY key) {
  std::vector<wchar_t> name(256);
  for (DWORD i = 0;; ++i) {
    DWORD size = static_cast<DWORD>(name.size());
    DWORD type = 0;
    const LONG rc = RegEnumValueW(key, i, name.data(), &size, nullptr, &type, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc == ERROR_MORE_DATA) {
      name.resize(size);
      --i;
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
    // Built from the length the enumeration reported, because the buffer is reused and may hold
    // the rest of a longer name.
    const std::wstring valueName(name.data(), size);
    std::string data;
    if (const LONG r = qreg::QueryValue(key, valueName.c_str(), type, data); r != ERROR_SUCCESS) return r;
    PrintValue(valueName, type, data);
  }
}

// Prints the key before its subkeys. keys counts the keys whose values were printed in full, over
// all levels: a key with one child and one grandchild ends at 3. The first error ends the whole
// walk, with the output so far already written.
LONG QueryTree(const Options& o, const std::wstring& path, int* keys) {
  HKEY key = nullptr;
  if (const LONG rc = Open(o, path, KEY_READ, &key); rc != ERROR_SUCCESS) return rc;
  std::cout << Shown(o, path) << "\n";
  LONG rc = PrintValues(key);
  const auto names = SubkeyNames(key);
  // Closed before going deeper, so the number of open handles does not grow with the depth of the
  // tree.
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return rc;
  ++*keys;
  if (!o.recursive) {
    std::cout << "\n";
    for (const auto& n : names) std::cout << Shown(o, Child(path, n)) << "\n";
    return ERROR_SUCCESS;
  }
  std::cout << "\n";
  for (const auto& n : names)
    if ((rc = QueryTree(o, Child(path, n), keys)) != ERROR_SUCCESS) return rc;
  return ERROR_SUCCESS;
}

int Query(const Options& o) {
  if (o.value) {
    HKEY key = nullptr;
    LONG rc = Open(o, o.path, KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    DWORD type = 0;
    std::string data;
    // Read before anything is printed, so a missing value gives only the error and no key heading.
    rc = qreg::QueryValue(key, o.value->c_str(), type, data);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    std::cout << Shown(o, o.path) << "\n";
    PrintValue(*o.value, type, data);
    std::cout << "\n";
    return 0;
  }
  int keys = 0;
  if (const LONG rc = QueryTree(o, o.path, &keys); rc != ERROR_SUCCESS) return Fail(rc);
  if (o.recursive) std::cout << "End of search: " << keys << " key(s) found.\n";
  return 0;
}

// Only "y" or "yes", in any case, agrees. End of input counts as no, so a script without input
// cannot overwrite or delete by accident unless it passes /f.
bool Confirm(const std::string& question) {
  std::cout << question << " (Yes/No)? " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return Equal(answer, "y") || Equal(answer, "yes");
}

// Converts the data first and touches the store afterwards, so a bad number creates no key.
// Without /v or /ve it only makes sure that the key exists.
int Add(const Options& o) {
  std::string bytes;
  DWORD type = REG_SZ;
  if (o.value) {
    const std::string data = o.data.value_or("");
    if (o.type && Equal(*o.type, "REG_DWORD")) {
      type = REG_DWORD;
      // strtoull sets errno on overflow but never clears it, so an old value would look like a
      // failure.
      errno = 0;
      char* end = nullptr;
      const unsigned long long v = std::strtoull(data.c_str(), &end, 0);
      // Each test catches something strtoull lets through: empty text reads as 0, a minus sign is
      // accepted and wraps round, "12abc" stops at the "a" with 12, and 4294967296 fits the 64-bit
      // result but not a REG_DWORD.
      if (data.empty() || data[0] == '-' || *end || errno || v > 0xFFFFFFFFull)
        return Fail("REG_DWORD data must be a number from 0 to 4294967295 (or 0x0 to 0xFFFFFFFF).");
      // Stores the lowest byte first, the order DataText reads back: 0x10 becomes 10 00 00 00.
      for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    } else {
      bytes = qreg::EncodeRegSz(CString(data), true);
    }
  }
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(o.root, o.path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | o.view,
                            nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return Fail(rc);
  if (o.value) {
    DWORD oldType = 0;
    // Asks only when the value already exists; the null data pointer makes this a mere test for
    // presence. Since an existing value implies an existing key, the create call above added
    // nothing when the user cancels here.
    if (!o.force && RegQueryValueExW(key, o.value->c_str(), nullptr, &oldType, nullptr, nullptr) == ERROR_SUCCESS &&
        !Confirm("Value " + (o.value->empty() ? std::string("(Default)") : Utf8(*o.value)) + " exists, overwrite")) {
      RegCloseKey(key);
      std::cout << "The operation was cancelled.\n";
      return 1;
    }
    rc = RegSetValueExW(key, o.value->c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return Fail(rc);
  std::cout << "The operation completed successfully.\n";
  return 0;
}

// Works from the leaves upwards, because RegDeleteKeyExW removes only a key that has no subkeys.
// It stops at the first error, and subkeys deleted up to then stay deleted.
LONG DeleteTree(const Options& o, const std::wstring& path) {
  HKEY key = nullptr;
  if (const LONG rc = Open(o, path, KEY_READ, &key); rc != ERROR_SUCCESS) return rc;
  const auto names = SubkeyNames(key);
  RegCloseKey(key);
  for (const auto& n : names)
    if (const LONG rc = DeleteTree(o, Child(path, n)); rc != ERROR_SUCCESS) return rc;
  return RegDeleteKeyExW(o.root, path.c_str(), o.view, 0);
}

int Delete(const Options& o) {
  // Applies to deleting the key itself; single values or all values directly under a root may
  // still be deleted.
  if (!o.value && !o.allValues && o.path.empty()) return Fail("A root key cannot be deleted.");
  const std::string what = o.value ? "value " + (o.value->empty() ? std::string("(Default)") : Utf8(*o.value))
                           : o.allValues ? "all values under " + Shown(o, o.path)
                                         : "registry key " + Shown(o, o.path);
  if (!o.force && !Confirm("Permanently delete the " + what)) {
    std::cout << "The operation was cancelled.\n";
    return 1;
  }
  LONG rc = ERROR_SUCCESS;
  if (o.value || o.allValues) {
    HKEY key = nullptr;
    rc = Open(o, o.path, KEY_READ | KEY_SET_VALUE, &key);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    if (o.value) {
      rc = RegDeleteValueW(key, o.value->c_str());
    } else {
      std::vector<wchar_t> name(16384);
      for (;;) {
        DWORD size = static_cast<DWORD>(name.size());
        // Always asks for index 0, because each deletion moves the remaining values down by one;
        // counting up would skip every second value.
        const LONG e = RegEnumValueW(key, 0, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (e == ERROR_NO_MORE_ITEMS) break;
        if (e != ERROR_SUCCESS || (rc = RegDeleteValueW(key, name.data())) != ERROR_SUCCESS) {
          // When the enumeration failed, the delete call was not made and rc still holds success,
          // so the enumeration's code has to be copied.
          rc = e != ERROR_SUCCESS ? e : rc;
          break;
        }
      }
    }
    RegCloseKey(key);
  } else {
    rc = DeleteTree(o, o.path);
  }
  if (rc != ERROR_SUCCESS) return Fail(rc);
  std::cout << "The operation completed successfully.\n";
  return 0;
}

// An argument that is not UTF-8, as a terminal can show it: every byte
// outside printable ASCII as \xHH.
std::string Escaped(const std::string& arg) {
  std::string shown;
  for (unsigned char c : arg) {
    // c is unsigned, so bytes from 0x80 up compare as large numbers and print as two digits: an
    // "x" followed by the byte FF is shown as x\xFF.
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

}  // namespace

// Exit codes: 0 done, 1 the operation failed or was cancelled, 2 the command
// line is wrong.
int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  // Help is looked for in every position and before parsing, so "query /?" shows the usage instead
  // of an invalid key name.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "/?") return afx::ShowUsage(kUsage);
  }
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  // Key and value names and texts are Unicode in the store: an argument
  // that is not UTF-8 has no meaning there (read as empty, it would name the
  // default value), so it is refused before anything is touched.
  for (int i = 1; i < argc; ++i) {
    CString ignored;
    if (!afx::Utf8Decode(argv[i], ignored)) {
      std::cerr << "ERROR: Argument " << i << " (" << Escaped(argv[i])
                << ") is not valid UTF-8 text; nothing was changed.\n";
      return 2;
    }
  }
  Options o;
  if (const std::string error = ParseArgs(argc, argv, o); !error.empty()) {
    std::cerr << "ERROR: " << error << "\n\n" << kUsage;
    return 2;
  }
  if (Equal(o.command, "query")) return Query(o);
  if (Equal(o.command, "add")) return Add(o);
  // ParseArgs lets only three operations through, so what is left here is delete.
  return Delete(o);
}
