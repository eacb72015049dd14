// AcString: the platform's string class, a CString with the members the
// platform's interface adds.
#pragma once

#include "afx/cstring.h"
#include "arx/db/adesk.h"

class AcString : public CString {
 public:
  using CString::CString;
  AcString() = default;
  AcString(const CString& s) : CString(s) {}
  AcString(const wxString& s) : CString(s) {}
  AcString& operator=(const ACHAR* s) { CString::operator=(s); return *this; }
  AcString& operator=(const CString& s) { CString::operator=(s); return *this; }

  const ACHAR* kACharPtr() const { return wc_str(); }
  const ACHAR* constPtr() const { return wc_str(); }
  const ACHAR* kwszPtr() const { return wc_str(); }
  bool isEmpty() const { return empty(); }
  unsigned length() const { return static_cast<unsigned>(wxString::length()); }
  // UTF-8 bytes, as the drawing keeps them.
  std::string utf8() const { return ToUtf8String(); }
};
