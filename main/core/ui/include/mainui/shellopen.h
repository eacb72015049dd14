// Opening a file with the desktop's program for it, or a web address in the
// browser (the shell verb "open"): the plot log at the end of a plot run,
// the page of an application tip. The GUI installs the desktop's version;
// headless nothing is opened and each request is only recorded, so a batch
// run without a display never starts a program.
#pragma once

#include <vector>

#include "afx/cstring.h"

namespace qorui {

class IShellOpenUi {
 public:
  virtual ~IShellOpenUi() = default;
  // TRUE when the program was started.
  virtual BOOL OpenFile(const CString& path) = 0;
  virtual BOOL OpenUrl(const CString& url) = 0;
};

// Keeps every request and opens nothing (the default when none is
// installed).
class CRecordedShellOpen : public IShellOpenUi {
 public:
  struct Request {
    BOOL url = FALSE;
    CString target;
  };
  BOOL OpenFile(const CString& path) override;
  BOOL OpenUrl(const CString& url) override;
  const std::vector<Request>& Requests() const { return m_requests; }

 private:
  std::vector<Request> m_requests;
};

// Installs the implementation (null: the recording default); answers the
// one installed before.
IShellOpenUi* SetShellOpenUi(IShellOpenUi* ui);

BOOL ShellOpenFile(const CString& path);
BOOL ShellOpenUrl(const CString& url);

class CScopedShellOpenUi {
 public:
  explicit CScopedShellOpenUi(IShellOpenUi* ui) : m_previous(SetShellOpenUi(ui)) {}
  ~CScopedShellOpenUi() { SetShellOpenUi(m_previous); }
  CScopedShellOpenUi(const CScopedShellOpenUi&) = delete;
  CScopedShellOpenUi& operator=(const CScopedShellOpenUi&) = delete;

 private:
  IShellOpenUi* m_previous;
};

}  // namespace qorui
