// Class registrations live in the registry store under HKEY_CLASSES_ROOT.
#pragma once

#include "afx/cstring.h"

namespace com {

// The default value of HKCR\<path>; false when the key or value is missing.
bool ReadClassesRootDefault(const CString& path, CString* value);

}  // namespace com
