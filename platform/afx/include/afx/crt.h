// The C run-time helpers of the Windows CRT that the system's code calls.
// Numbers are always read in the C locale, whatever locale the GUI runs in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "afx/wintypes.h"

// Reads the longest leading number (after blanks) like _wtof; 0 when none.
// WtofEx also tells how many characters the number took.
double _wtof(const wchar_t* text);
double WtofEx(const wchar_t* text, size_t* consumed);
int _wtoi(const wchar_t* text);
long long _wtoi64(const wchar_t* text);
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);

namespace afx {
// Upper case of one character by Unicode's simple case mapping, independent
// of the process locale.
wchar_t ToUpperChar(wchar_t ch);
wchar_t ToLowerChar(wchar_t ch);
// The text with every character through ToUpperChar (ToLowerChar).
std::wstring ToUpper(std::wstring_view text);
std::wstring ToLower(std::wstring_view text);
}  // namespace afx
