// Copying one address into a local file for the updater, on libcurl, with
// the progress window behind a seam so that the download runs headless in
// tests and benchmarks. Only http and https are spoken; https always checks
// the peer's certificate and name.
#pragma once

#include <memory>

#include "afx/cstring.h"

// The progress window of a download as the download sees it; the updater's
// CProgressDlg stands behind it in the program.
class IDownloadProgress {
 public:
  virtual ~IDownloadProgress() = default;
  virtual BOOL Create() = 0;
  virtual void SetCaption(const CString& caption) = 0;
  virtual void SetRange(int lower, int upper) = 0;
  virtual void SetStep(int step) = 0;
  virtual void SetStatus(const CString& text) = 0;
  virtual void StepIt() = 0;
  // Lets the window's waiting messages run; answers whether Cancel was
  // pressed since the last call (and clears it).
  virtual BOOL CheckCancel() = 0;
  virtual void DestroyWindow() = 0;
};

// Makes the progress window of one download; null: none is shown.
using ProgressFactory = std::unique_ptr<IDownloadProgress> (*)();
// Installs the factory (null: no window, the headless default); answers the
// one installed before.
ProgressFactory SetProgressFactory(ProgressFactory factory);

// The bar's percentage text for a position: (pos - lower) * 100 /
// (upper - lower) in integers, modulo 100 unless exactly 100, as "%d%c".
CString ProgressPercentText(int position, int lower, int upper);

// The updater's download settings (HKEY_CURRENT_USER
// "Software\QOR工作室\QOR在线升级工具", DWORD values in seconds).
struct CDownloadSettings {
  long connectTimeout = 30;  // "ConnectTimeout"
  long stallTimeout = 60;    // "StallTimeout": under one byte a second that long fails
  // A larger body fails (0: no limit).
  unsigned long long maxBytes = 0;
};
CDownloadSettings ReadDownloadSettings();
inline constexpr unsigned long long kMaxVersionFileBytes = 1024ull * 1024ull;

// The figures of the bar for a body of length bytes: k blocks of 1024 bytes
// a step, the upper bound, and whether a window is shown at all.
struct CProgressPlan {
  long long length = 0;
  int blocksPerStep = 1;
  int upper = 0;
  bool window = false;
};
CProgressPlan PlanProgress(long long length);

// Downloads address into localPath: into a temporary name in the same
// (private) folder, renamed to localPath only when the server answered 200
// and the whole body arrived; on any failure nothing is left under either
// name and a message box says why (a cancel says nothing more). name and
// version go into the progress window's caption. cancelled, when given,
// tells whether the user stopped it.
BOOL DownloadHttpFile(const CString& address, const CString& localPath, const CString& name, const CString& version,
                      const CDownloadSettings& settings, BOOL* cancelled = nullptr);

// The user's temporary folder, with (flag set) or without a trailing "/";
// FALSE when there is none.
BOOL GetTempDownloadFolder(CString& folder, BOOL trailingSlash);
