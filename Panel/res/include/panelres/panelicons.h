// The companion programs' icons as windows use them.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>

// Every size of the icon (an empty bundle when the id has none).
wxBitmapBundle PanelBitmap(const char* program, int id);
wxIconBundle PanelIcons(const char* program, int id);
// One size (the nearest the data holds, scaled).
wxBitmap PanelBitmapAt(const char* program, int id, int size);
