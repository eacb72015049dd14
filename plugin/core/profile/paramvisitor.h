// The three directions in which a command's parameter set is visited, value
// by value in its storage order by one visit function of the set: read from
// the profile (a missing value takes its default), written to it, or set to
// the defaults. A set with lists adds their members in its own visitors.
#pragma once

#include "afx/cstring.h"
#include "profile/commandprofile.h"

struct CProfileParamReader {
  const CQORCommandProfile& p;
  void Int(const wchar_t* name, int& v, int def) const { p.ReadIValue(name, v, def); }
  void Double(const wchar_t* name, double& v, double def) const { p.ReadDValue(name, v, def); }
  void Text(const wchar_t* name, CString& v, const CString& def) const { p.ReadSValue(name, v, def); }
};

struct CProfileParamWriter {
  const CQORCommandProfile& p;
  void Int(const wchar_t* name, const int& v, int) const { p.SaveIValue(name, v); }
  void Double(const wchar_t* name, const double& v, double) const { p.SaveDValue(name, v); }
  void Text(const wchar_t* name, const CString& v, const CString&) const { p.SaveSValue(name, v); }
};

struct CParamDefaults {
  void Int(const wchar_t*, int& v, int def) const { v = def; }
  void Double(const wchar_t*, double& v, double def) const { v = def; }
  void Text(const wchar_t*, CString& v, const CString& def) const { v = def; }
};

// Reader and writer by value name for one entry of a list ("%s%d" with the
// entry's index); an index below 0 reads and writes the plain names.
struct CIndexedParamReader {
  const CQORCommandProfile& p;
  int index;
  void Int(const wchar_t* name, int& v, int def) const {
    if (index < 0) p.ReadIValue(name, v, def);
    else p.ReadIndexIValue(name, index, v, def);
  }
  void Text(const wchar_t* name, CString& v, const CString& def) const {
    if (index < 0) p.ReadSValue(name, v, def);
    else p.ReadIndexSValue(name, index, v, def);
  }
};

struct CIndexedParamWriter {
  const CQORCommandProfile& p;
  int index;
  void Int(const wchar_t* name, const int& v, int) const {
    if (index < 0) p.SaveIValue(name, v);
    else p.SaveIndexIValue(name, index, v);
  }
  void Text(const wchar_t* name, const CString& v, const CString&) const {
    if (index < 0) p.SaveSValue(name, v);
    else p.SaveIndexSValue(name, index, v);
  }
};
