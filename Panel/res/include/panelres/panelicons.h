// The companion programs' icons as windows use them.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>

// Every size of the icon (an empty bundle when the id has none); with a
// size, the bundle's own size is that one (for a picture in a window).
wxBitmapBundle PanelBitmap(const char* program, int id, int size = 0);
wxIconBundle PanelIcons(const char* program, int id);
// One size (the nearest the data holds, scaled).
wxBitmap PanelBitmapAt(const char* program, int id, int size);
