#include "mainui/shellopen.h"

namespace qorui {

namespace {

IShellOpenUi*& Installed() {
  static IShellOpenUi* ui = nullptr;
  return ui;
}

IShellOpenUi& Current() {
  static CRecordedShellOpen headless;
  return Installed() ? *Installed() : headless;
}

}  // namespace

BOOL CRecordedShellOpen::OpenFile(const CString& path) {
  m_requests.push_back({FALSE, path});
  return FALSE;
}

BOOL CRecordedShellOpen::OpenUrl(const CString& url) {
  m_requests.push_back({TRUE, url});
  return FALSE;
}

IShellOpenUi* SetShellOpenUi(IShellOpenUi* ui) {
  IShellOpenUi* previous = Installed();
  Installed() = ui;
  return previous;
}

BOOL ShellOpenFile(const CString& path) { return Current().OpenFile(path); }
BOOL ShellOpenUrl(const CString& url) { return Current().OpenUrl(url); }

}  // namespace qorui
