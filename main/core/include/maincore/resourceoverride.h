// The module whose resources (icons, dialog texts) lookups use: the
// program's own module by default. Code that shows windows on behalf of
// another module switches it for one scope with CModuleResourceOverride.
#pragma once

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;

// The program's own module.
HINSTANCE AfxGetInstanceHandle();
// The module resource lookups use now; the program's own until set.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// Makes the program's module the resource module for its lifetime and puts
// back exactly the module it found; scopes nest.
class CModuleResourceOverride {
 public:
  CModuleResourceOverride();
  virtual ~CModuleResourceOverride();
  CModuleResourceOverride(const CModuleResourceOverride&) = delete;
  CModuleResourceOverride& operator=(const CModuleResourceOverride&) = delete;

 private:
  HINSTANCE m_hSaved;
};
