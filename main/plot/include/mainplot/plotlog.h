// The plot log "plotlog.txt" in the temporary folder: every drawing,
// layout and page of a new-plot run with the plug-in's description of the
// page settings. GBK with CR LF line ends, as the system's text files;
// every write is flushed, so a run that ends early leaves what it wrote.
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>

#include "afx/cstring.h"

class CPlotLog {
 public:
  CPlotLog() = default;
  ~CPlotLog() { Close(); }
  CPlotLog(const CPlotLog&) = delete;
  CPlotLog& operator=(const CPlotLog&) = delete;

  // Creates the file anew and writes the two header lines with the time;
  // FALSE when it cannot be created (there is no log then).
  BOOL Open(const CString& path, const std::tm& now);
  BOOL IsOpen() const { return m_file != nullptr; }
  const CString& GetPath() const { return m_strPath; }
  // Writes text; "\n" becomes CR LF. Nothing when the log is not open.
  void Write(const CString& text);
  void Close();

  // The separator line after each page: 51 "-".
  static CString Separator();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> m_file;
  CString m_strPath;
};
