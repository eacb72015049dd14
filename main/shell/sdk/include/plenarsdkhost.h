// What the main program tells libPlenar.so about itself: the windows, the
// application and the release of the drawing editor in use, read at every
// call. Not part of the SDK that libraries see.
#pragma once

#include "KVTGlobeFunction.h"

class IPlenarSdkHost {
 public:
  virtual ~IPlenarSdkHost() = default;
  virtual wxFrame* GetMainWnd() = 0;
  virtual wxApp* GetWinApp() = 0;
  virtual wxListCtrl* GetMainList() = 0;
  // The release index of the drawing editor in use (0 to 22).
  virtual int GetAutoCADIndex() = 0;
};

// Installs the program's side (null: none; the functions answer NULL and 0).
KVT_SDK_API void SetPlenarSdkHost(IPlenarSdkHost* host);
