// Names typed at a prompt that asks for records by name (-PURGE, -XREF):
// items separated by commas, each a wildcard pattern (* ? # @ . [..] ~ `)
// matched without regard to case, except that an item that is exactly the
// name of one of the records takes that record alone, whatever wildcard
// characters the name holds.
#pragma once

#include <wx/string.h>

#include <vector>

namespace editor {

// The positions in names of the records the typed list takes, in order.
std::vector<size_t> SelectNames(const wxString& typed, const std::vector<wxString>& names);

}  // namespace editor
