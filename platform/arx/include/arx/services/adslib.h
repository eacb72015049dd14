// Small utilities of the editor around the result buffers of the database
// (arx/db/adscodes.h): acutPrintf to the editor's command line, wildcard
// matching as the editor does it, the input-control bits of acedInitGet and
// helpers for points and names.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "arx/db/adscodes.h"

// acedInitGet control bits.
#define RSG_NONULL 0x0001
#define RSG_NOZERO 0x0002
#define RSG_NONEG 0x0004
#define RSG_NOLIM 0x0008
#define RSG_GETZ 0x0010
#define RSG_DASH 0x0020
#define RSG_2D 0x0040
#define RSG_OTHER 0x0080

// Wildcard matching of the editor: * ? # @ . [..] [~..] ~ ` and commas
// between alternatives. RTNORM on a match, RTERROR otherwise. Case-sensitive.
int acutWcMatch(const ACHAR* string, const ACHAR* pattern);
int acutWcMatchEx(const ACHAR* string, const ACHAR* pattern, bool ignoreCase);

namespace qarx {
bool WildcardMatch(const wxString& text, const wxString& pattern, bool ignoreCase);
// Puts text on the editor's command line (and its history); without a host,
// on standard output.
void PrintToCommandLine(const wxString& text);
// A format used without arguments: "%%" stands for "%".
wxString FormatWithoutArguments(const wxFormatString& format);

// Keeps what this thread puts on the command line while it lives (and
// still puts it there), so that a step can hand on the reason it was told
// when it failed. Records nest: an outer one keeps what an inner one keeps.
class CommandLineRecord {
 public:
  CommandLineRecord();
  ~CommandLineRecord();
  CommandLineRecord(const CommandLineRecord&) = delete;
  CommandLineRecord& operator=(const CommandLineRecord&) = delete;

  // The last line of text printed, trimmed; empty when nothing was.
  wxString LastLine() const;

 private:
  friend void PrintToCommandLine(const wxString& text);
  CommandLineRecord* m_outer;
  std::vector<wxString> m_texts;
};
}  // namespace qarx

// Prints on the editor's command line. The format is wxWidgets' type-checked
// one: "%s" takes wide texts and CString.
template <typename... Args>
int acutPrintf(const wxFormatString& format, Args&&... args) {
  if constexpr (sizeof...(Args) == 0) {
    qarx::PrintToCommandLine(qarx::FormatWithoutArguments(format));
  } else {
    qarx::PrintToCommandLine(wxString::Format(format, std::forward<Args>(args)...));
  }
  return RTNORM;
}

inline void acdbPointSet(const ads_point from, ads_point to) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}
inline void acdbNameSet(const ads_name from, ads_name to) {
  to[0] = from[0];
  to[1] = from[1];
}
inline void acdbNameClear(ads_name name) { name[0] = name[1] = 0; }
inline bool acdbNameNil(const ads_name name) { return name[0] == 0 && name[1] == 0; }
inline bool acdbNameEqual(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }
