// The Control Panel applet interface as the shell layer (qorcpl) and an
// applet library (QORControlPanel.cpl) speak it: one entry point,
// _CPlApplet, called with the CPL_ messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "afx/wintypes.h"

inline constexpr UINT CPL_INIT = 1;
inline constexpr UINT CPL_GETCOUNT = 2;
inline constexpr UINT CPL_INQUIRE = 3;
inline constexpr UINT CPL_SELECT = 4;
inline constexpr UINT CPL_DBLCLK = 5;
inline constexpr UINT CPL_STOP = 6;
inline constexpr UINT CPL_EXIT = 7;
inline constexpr UINT CPL_NEWINQUIRE = 8;

// An applet's icon: its resource id and its image as PNG data, owned by the
// applet library.
struct CPLICON {
  int id;
  const unsigned char* png;
  size_t bytes;
};
using HCPLICON = const CPLICON*;

// The new-style applet information, with the platform's field order;
// 468 bytes in the 32-bit layout.
struct NEWCPLINFOW {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHelpContext;
  std::intptr_t lData;
  HCPLICON hIcon;
  char16_t szName[32];
  char16_t szInfo[64];
  char16_t szHelpFile[128];
};
static_assert(sizeof(void*) != 4 || sizeof(NEWCPLINFOW) == 468);

extern "C" {
using APPLET_PROC = LONG (*)(HWND window, UINT message, LPARAM param1, LPARAM param2);
LONG _CPlApplet(HWND window, UINT message, LPARAM param1, LPARAM param2);
}
