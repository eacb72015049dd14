#include "namepattern.h"

#include <wx/tokenzr.h>

#include "arx/services/adslib.h"

namespace editor {

std::vector<size_t> SelectNames(const wxString& typed, const std::vector<wxString>& names) {
  std::vector<bool> taken(names.size(), false);
  wxStringTokenizer items(typed, L",", wxTOKEN_RET_EMPTY_ALL);
  while (items.HasMoreTokens()) {
    wxString item = items.GetNextToken();
    item.Trim(true).Trim(false);
    if (item.empty()) continue;
    bool exact = false;
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i].CmpNoCase(item) == 0) {
        taken[i] = true;
        exact = true;
      }
    }
    if (exact) continue;
    for (size_t i = 0; i < names.size(); ++i)
      if (acutWcMatchEx(names[i].wc_str(), item.wc_str(), true) == RTNORM) taken[i] = true;
  }
  std::vector<size_t> positions;
  for (size_t i = 0; i < names.size(); ++i)
    if (taken[i]) positions.push_back(i);
  return positions;
}

}  // namespace editor
