// The host's entries in the registry store, as an installation of the
// drawing editor release R21.0 (64-bit) would have them: the product key
// that the installation scan reads and the automation server's class.
// Writing them is idempotent.
#pragma once

#include <wx/string.h>

#include "arx/services/product.h"

namespace editor {

// Writes the entries for the program in folder (which holds the acad.exe
// start file). False with the reason when the store cannot be written.
bool RegisterHost(const wxString& folder, wxString* why);

}  // namespace editor
