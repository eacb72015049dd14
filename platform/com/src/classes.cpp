/*
 * Reads a class key's default value, turning registry errors into false.
 */
#include "classes.h"

#include "registry/winreg.h"

namespace com {

bool ReadClassesRootDefault(const CString& path, CString* value) {
  return qreg::ReadString(HKEY_CLASSES_ROOT, path.wc_str(), L"", *value) == ERROR_SUCCESS;
}

}  // namespace com
