// The silent sink to which the registry library reports its failures. It
// discards every report; it exists so that a diagnostic output can be put in
// its place (SetListener), as the tests do to see which failure was
// reported.
#pragma once

#include "afx/cstring.h"

class CQORDSDebuging {
 public:
  virtual ~CQORDSDebuging();

  // The message, the reporting class, its operation and the error number as
  // text. Answers 0.
  static int ReportError(const CString& message, const CString& className, const CString& operation,
                         const CString& number);

  using Listener = void (*)(const CString& message, const CString& className, const CString& operation,
                            const CString& number);
  // Installs a listener (nullptr: none, the default); answers the previous
  // one.
  static Listener SetListener(Listener listener);
};
