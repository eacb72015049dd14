// The Windows registry as the system's code calls it, stored in SQLite (one
// database per root in the registry folder, see afx::GetRegistryFolder), so
// that the main program and the drawing-editor host read and write the same
// values at the same moment and no write is lost.
//
// Semantics kept from Windows: key and value names are case-insensitive and
// case-preserving; HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes; a 32-bit
// process (or KEY_WOW64_32KEY) sees HKLM\SOFTWARE\WOW6432Node in place of
// HKLM\SOFTWARE, except SOFTWARE\Classes, which both views share here;
// HKCU\SOFTWARE is shared by both views. REG_SZ data is stored exactly as
// written: UTF-16LE bytes, with or without a terminating zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afx/cstring.h"
#include "afx/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Error codes of the registry beyond the common ones of afx/wintypes.h.
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_UNSUPPORTED_TYPE
#define ERROR_UNSUPPORTED_TYPE 1630L
#endif

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Each returns ERROR_SUCCESS or a Windows error code (ERROR_FILE_NOT_FOUND
// for a missing key or value, ERROR_ACCESS_DENIED for an operation the
// handle's access mask does not allow, ERROR_MORE_DATA for a short buffer,
// ERROR_KEY_HAS_CHILDREN from RegDeleteKey on a key with subkeys,
// ERROR_KEY_DELETED for a handle whose key was deleted meanwhile (by this or
// another process), ERROR_BAD_PATHNAME for a sub-key text with an empty name
// ("\A", "A\\B"), ERROR_INVALID_HANDLE for a closed or unknown handle,
// ERROR_REGISTRY_RECOVERED when the store was found unusable, kept under a
// new name and recreated empty: that call did nothing and callers fall back
// to their defaults; ERROR_CANTOPEN, ERROR_CANTREAD, ERROR_CANTWRITE when the
// store cannot be used at all or stayed locked for 30 seconds).
//
// Access masks are enforced on the handle: querying and enumerating values
// needs KEY_QUERY_VALUE, setting and deleting values KEY_SET_VALUE,
// enumerating subkeys KEY_ENUMERATE_SUB_KEYS, creating a missing subkey
// KEY_CREATE_SUB_KEY. The view of each open, create and delete comes from
// its own KEY_WOW64_64KEY/KEY_WOW64_32KEY flag, else from the process's
// bitness. The predefined root keys allow everything.
LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM sam, PHKEY result);
LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD reserved, wchar_t* keyClass, DWORD options, REGSAM sam,
                     void* security, PHKEY result, DWORD* disposition);
// data may be null to ask for the type and size only.
LONG RegQueryValueExW(HKEY key, const wchar_t* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegSetValueExW(HKEY key, const wchar_t* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Not recursive: a key with subkeys is not deleted.
LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey);
LONG RegDeleteKeyExW(HKEY key, const wchar_t* subKey, REGSAM sam, DWORD reserved);
LONG RegDeleteValueW(HKEY key, const wchar_t* valueName);
// Both enumerations go in a stable order (by folded name). nameSize counts
// characters: in, the buffer's size; out, the name's length without the
// terminating zero; on ERROR_MORE_DATA, the size the name needs with it.
LONG RegEnumKeyExW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved, wchar_t* keyClass,
                   DWORD* classSize, void* lastWriteTime);
LONG RegEnumValueW(HKEY key, DWORD index, wchar_t* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                   DWORD* dataSize);
LONG RegCloseKey(HKEY key);

#define RegOpenKeyEx RegOpenKeyExW
#define RegCreateKeyEx RegCreateKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteKey RegDeleteKeyW
#define RegDeleteKeyEx RegDeleteKeyExW
#define RegDeleteValue RegDeleteValueW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumValue RegEnumValueW

// The emulated bitness of this process (see shared design): the main program
// declares itself a 32-bit process under WOW64 at start; everything else is
// a native 64-bit process, the default.
enum class ProcessBitness { Native64, Wow64Process32 };
void SetProcessBitness(ProcessBitness bitness);
ProcessBitness GetProcessBitness();
using HANDLE = void*;
HANDLE GetCurrentProcess();
BOOL IsWow64Process(HANDLE process, BOOL* wow64);

// Conveniences on top of the calls above for code of our own (registration,
// class lookup, tools): REG_SZ texts as UTF-16LE and back.
namespace qreg {
LONG ReadString(HKEY root, const wchar_t* path, const wchar_t* name, CString& value, REGSAM view = 0);
LONG WriteString(HKEY root, const wchar_t* path, const wchar_t* name, const CString& value, REGSAM view = 0);
LONG ReadDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD& value, REGSAM view = 0);
LONG WriteDword(HKEY root, const wchar_t* path, const wchar_t* name, DWORD value, REGSAM view = 0);
// REG_SZ data to text: stops at the first zero unit, tolerates a missing
// terminator and an odd trailing byte.
CString DecodeRegSz(const BYTE* data, DWORD size);
inline CString DecodeRegSz(const std::string& data) {
  return DecodeRegSz(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
}
// Text to REG_SZ data, with a terminating zero unit when withTerminator.
std::string EncodeRegSz(const wxString& text, bool withTerminator = true);
// Reads one value of an open key whole, whatever its size (also when it
// grows between the size query and the read).
LONG QueryValue(HKEY key, const wchar_t* name, DWORD& type, std::string& data);
// The names of an open key's subkeys, in enumeration order, whatever their
// length.
std::vector<CString> SubKeyNames(HKEY key);
// Closes this process's connections to the store; the next call opens them
// again, in the registry folder of that moment (tests switch folders so).
void CloseStores();
}  // namespace qreg
