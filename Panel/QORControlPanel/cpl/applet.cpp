// QORControlPanel.cpl: the control panel as an applet for a shell: one
// applet, "QOR配置"; its double-click starts QORControlPanel from the
// library's own folder.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "afx/spawn.h"
#include "cpl.h"
#include "panelres/icondata.h"

namespace {

void CopyText(char16_t* target, size_t capacity, std::u16string_view text) {
  const size_t n = std::min(capacity - 1, text.size());
  text.copy(target, n);
  target[n] = 0;
}

HCPLICON AppletIcon() {
  static CPLICON icon{133, nullptr, 0};
  if (!icon.png)
    if (const CEmbeddedPng* png = FindEmbeddedPng("panel", 133, 128)) {
      icon.png = png->data;
      icon.bytes = png->bytes;
    }
  return &icon;
}

std::string OwnFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&_CPlApplet), &info) || !info.dli_fname) return {};
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::canonical(info.dli_fname, ec);
  return ec ? std::string() : self.parent_path().string();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LONG _CPlApplet(HWND, UINT message, LPARAM param1, LPARAM param2) {
  switch (message) {
    case CPL_INIT:
    case CPL_GETCOUNT: return 1;
    case CPL_NEWINQUIRE: {
      if (param1 != 0 || !param2) return 0;
      auto* info = reinterpret_cast<NEWCPLINFOW*>(param2);
      *info = NEWCPLINFOW{};
      info->dwSize = sizeof(NEWCPLINFOW);
      info->hIcon = AppletIcon();
      CopyText(info->szName, std::size(info->szName), u"QOR配置");
      CopyText(info->szInfo, std::size(info->szInfo), u"QOR软件控制设置");
      return 0;
    }
    case CPL_DBLCLK: {
      // The applet opens the panel itself; the panel keeps to one window.
      const std::string folder = OwnFolder();
      if (!folder.empty()) afx::SpawnProcess({folder + "/QORControlPanel"}, afx::SpawnOptions{});
      return 0;
    }
    default: return 0;
  }
}
