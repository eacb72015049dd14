// The picture a wizard page shows on its left: a gradient with the page's
// caption, drawn for the display's scale.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include "afx/cstring.h"

namespace appwiz {

wxBitmap MakeWizardPicture(const CString& caption, const wxColour& top, const wxColour& bottom, double scale);

}  // namespace appwiz
