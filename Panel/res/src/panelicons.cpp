#include "panelres/panelicons.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <vector>

#include "panelres/icondata.h"

namespace {

wxBitmap Decode(const CEmbeddedPng& png) {
  return wxBitmap::NewFromPNGData(png.data, png.bytes);
}

}  // namespace

wxBitmapBundle PanelBitmap(const char* program, int id, int size) {
  wxVector<wxBitmap> bitmaps;
  if (size > 0) {
    bitmaps.push_back(PanelBitmapAt(program, id, size));
    bitmaps.push_back(PanelBitmapAt(program, id, 2 * size));
    if (!bitmaps.front().IsOk()) return wxBitmapBundle();
  } else {
    for (const CEmbeddedPng& png : EmbeddedPngs())
      if (png.program == std::string_view(program) && png.id == id) bitmaps.push_back(Decode(png));
  }
  return bitmaps.empty() ? wxBitmapBundle() : wxBitmapBundle::FromBitmaps(bitmaps);
}

wxIconBundle PanelIcons(const char* program, int id) {
  wxIconBundle icons;
  for (const CEmbeddedPng& png : EmbeddedPngs())
    if (png.program == std::string_view(program) && png.id == id) {
      wxIcon icon;
      icon.CopyFromBitmap(Decode(png));
      icons.AddIcon(icon);
    }
  return icons;
}

wxBitmap PanelBitmapAt(const char* program, int id, int size) {
  const CEmbeddedPng* png = FindEmbeddedPng(program, id, size);
  if (!png) return wxBitmap();
  wxBitmap bitmap = Decode(*png);
  if (png->size == size) return bitmap;
  wxImage image = bitmap.ConvertToImage();
  return wxBitmap(image.Scale(size, size, wxIMAGE_QUALITY_HIGH));
}
