// Built only while the registry store is not part of the build: no class is
// registered then.
#include "classes.h"

namespace com {

bool ReadClassesRootDefault(const CString&, CString*) { return false; }

}  // namespace com
