// Key paths of the registry store: splitting a caller's sub-key text into
// names, the case folding that makes names case-insensitive (for all of
// Unicode, by the simple case mapping, never SQLite's ASCII-only NOCASE), the
// 32-bit view's redirection, and the UTF-8 form in which names are stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "afx/wintypes.h"

namespace qreg::detail {

// The two database files of the store; HKEY_CLASSES_ROOT lives in the
// machine's file under SOFTWARE\Classes.
enum class StoreId { CurrentUser = 0, LocalMachine = 1 };

// wchar_t holds UTF-32 here. The conversion is lossless for every wchar_t
// value below 0x200000 (lone surrogates included), so a name always comes
// back exactly as it was written.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Case-folded form of a name: each character upper-cased by Unicode's simple
// mapping, independent of the process locale.
std::wstring Fold(std::wstring_view name);

// Appends the names of subKey ("A\B\C") to parts. An empty or null subKey
// adds nothing; one trailing "\" is accepted. Answers ERROR_BAD_PATHNAME for
// a leading "\" or an empty name in the middle, ERROR_INVALID_PARAMETER for a
// name longer than 255 characters.
LONG AppendSubKey(const wchar_t* subKey, std::vector<std::wstring>& parts);

// The 32-bit view of HKLM\SOFTWARE is HKLM\SOFTWARE\WOW6432Node, except
// SOFTWARE\Classes, which both views share (so WOW6432Node\Classes leads to
// SOFTWARE\Classes in either view). HKCU has no redirection.
void ApplyView(StoreId store, bool view32, std::vector<std::wstring>& parts);

// "A\B\C" in folded UTF-8: the unique column of a key. The root is "".
std::string FoldedPath(const std::vector<std::wstring>& parts, size_t count);
inline std::string FoldedPath(const std::vector<std::wstring>& parts) { return FoldedPath(parts, parts.size()); }

// The caller's spelling, for messages and tools.
std::wstring JoinPath(const std::vector<std::wstring>& parts);

}  // namespace qreg::detail
