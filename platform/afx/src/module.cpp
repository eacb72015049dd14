#include "afx/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "afx/crt.h"
#include "afx/filename.h"

namespace {

// The folder resolved through symbolic links; as written when it does not
// exist.
CString CanonicalFolder(const CString& folder) {
  if (folder.IsEmpty()) return L"/";
  char resolved[PATH_MAX];
  CString slashes = folder;
  slashes.Replace(L'\\', L'/');
  if (::realpath(afx::FileNameToBytes(slashes).c_str(), resolved) == nullptr) return slashes;
  return afx::FileNameToText(resolved);
}

}  // namespace

namespace afx {

CStringArray LoadedModulePaths() {
  CStringArray paths;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
          static_cast<CStringArray*>(data)->Add(CString(afx::FileNameToText(info->dlpi_name)));
        return 0;
      },
      &paths);
  return paths;
}

}  // namespace afx

HMODULE GetModuleHandle(const wchar_t* moduleName) {
  if (moduleName == nullptr || moduleName[0] == L'\0') return nullptr;
  const CString wanted(moduleName);
  const int cut = afx::LastPathSeparator(wanted);
  const CString wantedName = wanted.Mid(cut + 1);
  if (wantedName.IsEmpty()) return nullptr;
  const bool withFolder = cut >= 0;
  const CString wantedFolder = withFolder ? CanonicalFolder(wanted.Left(cut)) : CString();
  const CStringArray paths = afx::LoadedModulePaths();
  for (int i = 0; i < paths.GetSize(); ++i) {
    const CString& path = paths[i];
    const int at = path.ReverseFind(L'/');
    if (_wcsicmp(path.Mid(at + 1).wc_str(), wantedName.wc_str()) != 0) continue;
    if (withFolder && CanonicalFolder(path.Left(std::max(at, 0))) != wantedFolder) continue;
    // RTLD_NOLOAD answers the module only when it is mapped already; the
    // reference that takes is given back at once.
    void* handle = ::dlopen(afx::FileNameToBytes(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) continue;
    ::dlclose(handle);
    return static_cast<HMODULE>(handle);
  }
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  if (module == nullptr || procName == nullptr) return nullptr;
  ::dlerror();
  void* address = ::dlsym(module, procName);
  return reinterpret_cast<FARPROC>(address);
}
