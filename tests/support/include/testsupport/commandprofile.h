// Values of a command's profile section as a test writes them before a
// command and reads them after it: through CQORCommandProfile, as the
// programs do (the profile library of the build that includes this). A
// value that cannot be written fails the test at once.
#pragma once

#include <gtest/gtest.h>

#include "afx/cstring.h"
#include "profile/commandprofile.h"

namespace qortest {

inline void SetProfile(const CString& section, const wchar_t* name, int value) {
  CQORCommandProfile profile;
  profile.SetCommandName(section);
  ASSERT_TRUE(profile.SaveIValue(name, value)) << section << " " << CString(name);
}

inline void SetProfile(const CString& section, const wchar_t* name, const wchar_t* value) {
  CQORCommandProfile profile;
  profile.SetCommandName(section);
  ASSERT_TRUE(profile.SaveSValue(name, value)) << section << " " << CString(name);
}

// -12345 when the value is missing.
inline int ReadProfileInt(const CString& section, const wchar_t* name) {
  CQORCommandProfile profile;
  profile.SetCommandName(section);
  int value = -12345;
  profile.ReadIValue(name, value, -12345);
  return value;
}

// "<missing>" when the value is missing.
inline CString ReadProfileText(const CString& section, const wchar_t* name) {
  CQORCommandProfile profile;
  profile.SetCommandName(section);
  CString value = L"<missing>";
  profile.ReadSValue(name, value, L"<missing>");
  return value;
}

}  // namespace qortest
