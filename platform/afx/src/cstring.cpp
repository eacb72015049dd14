#include "afx/cstring.h"

#include <wchar.h>

#include <algorithm>

#include "afx/crt.h"

namespace {

constexpr const wchar_t* kBlanks = L" \t\r\n\v\f";

bool InSet(wchar_t ch, const wchar_t* set) { return set && ch != 0 && wcschr(set, ch) != nullptr; }

}  // namespace

CString CString::Left(int n) const {
  if (n <= 0) return CString();
  return CString(wxString::Left(static_cast<size_t>(n)));
}

CString CString::Right(int n) const {
  if (n <= 0) return CString();
  return CString(wxString::Right(static_cast<size_t>(n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  const int len = GetLength();
  if (first >= len || count == 0) return CString();
  count = std::min(count, len - first);
  return CString(wxString::Mid(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const size_t pos = find(ch, static_cast<size_t>(start));
  return pos == npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const size_t pos = find(sub, static_cast<size_t>(start));
  return pos == npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const {
  const size_t pos = rfind(ch);
  return pos == npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const wchar_t* chars) const {
  for (int i = 0; i < GetLength(); ++i)
    if (InSet(GetAt(i), chars)) return i;
  return -1;
}

CString& CString::MakeUpper() {
  for (size_t i = 0; i < length(); ++i) SetChar(i, afx::ToUpperChar(static_cast<wchar_t>(GetChar(i))));
  return *this;
}

CString& CString::MakeLower() {
  for (size_t i = 0; i < length(); ++i) SetChar(i, afx::ToLowerChar(static_cast<wchar_t>(GetChar(i))));
  return *this;
}

CString& CString::MakeReverse() {
  std::wstring w = ToStdWstring();
  std::reverse(w.begin(), w.end());
  wxString::operator=(w);
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* chars) { return TrimRight(chars).TrimLeft(chars); }
CString& CString::TrimLeft() { return TrimLeft(kBlanks); }
CString& CString::TrimRight() { return TrimRight(kBlanks); }

CString& CString::TrimLeft(wchar_t ch) {
  const wchar_t set[2] = {ch, 0};
  return TrimLeft(set);
}

CString& CString::TrimRight(wchar_t ch) {
  const wchar_t set[2] = {ch, 0};
  return TrimRight(set);
}

CString& CString::TrimLeft(const wchar_t* chars) {
  int n = 0;
  while (n < GetLength() && InSet(GetAt(n), chars)) ++n;
  if (n > 0) erase(0, static_cast<size_t>(n));
  return *this;
}

CString& CString::TrimRight(const wchar_t* chars) {
  int n = GetLength();
  while (n > 0 && InSet(GetAt(n - 1), chars)) --n;
  if (n < GetLength()) erase(static_cast<size_t>(n));
  return *this;
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
  int count = 0;
  for (size_t i = 0; i < length(); ++i) {
    if (static_cast<wchar_t>(GetChar(i)) == oldCh) {
      SetChar(i, newCh);
      ++count;
    }
  }
  return count;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
  if (!oldText || !*oldText) return 0;
  return static_cast<int>(wxString::Replace(oldText, newText ? newText : L"", true));
}

int CString::Remove(wchar_t ch) {
  const size_t before = length();
  std::wstring w = ToStdWstring();
  w.erase(std::remove(w.begin(), w.end(), ch), w.end());
  wxString::operator=(w);
  return static_cast<int>(before - length());
}

int CString::Insert(int index, wchar_t ch) {
  const wchar_t text[2] = {ch, 0};
  return Insert(index, text);
}

int CString::Insert(int index, const wchar_t* text) {
  index = std::clamp(index, 0, GetLength());
  insert(static_cast<size_t>(index), text ? text : L"");
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

int CString::Compare(const wchar_t* other) const {
  const int r = wcscmp(wc_str(), other ? other : L"");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* other) const {
  const int r = _wcsicmp(wc_str(), other ? other : L"");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::SpanIncluding(const wchar_t* chars) const {
  int n = 0;
  while (n < GetLength() && InSet(GetAt(n), chars)) ++n;
  return Left(n);
}

CString CString::SpanExcluding(const wchar_t* chars) const {
  int n = 0;
  while (n < GetLength() && !InSet(GetAt(n), chars)) ++n;
  return Left(n);
}

CString CString::Tokenize(const wchar_t* delimiters, int& start) const {
  if (start < 0) return CString();
  int i = start;
  while (i < GetLength() && InSet(GetAt(i), delimiters)) ++i;
  if (i >= GetLength()) {
    start = -1;
    return CString();
  }
  int j = i;
  while (j < GetLength() && !InSet(GetAt(j), delimiters)) ++j;
  start = j + 1;
  return Mid(i, j - i);
}

int CString::Utf16Length() const {
  int n = 0;
  for (auto it = begin(); it != end(); ++it) n += (static_cast<wchar_t>(*it) > 0xFFFF) ? 2 : 1;
  return n;
}

std::u16string CString::ToUtf16() const {
  std::u16string out;
  out.reserve(length());
  for (auto it = begin(); it != end(); ++it) {
    const auto cp = static_cast<char32_t>(static_cast<wchar_t>(*it));
    if (cp > 0xFFFF) {
      const char32_t v = cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

CString CString::FromUtf16(const char16_t* units, size_t count) {
  std::wstring out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      out.push_back(static_cast<wchar_t>(cp));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0xFFFD));  // a lone surrogate cannot live in UTF-32
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return CString(out);
}
