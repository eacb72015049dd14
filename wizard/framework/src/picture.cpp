/*
 * Draws a wizard's side picture, a colour gradient with a plug and a caption, in the pixel size
 * the display scale asks for.
 */
#include "appwiz/picture.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

namespace appwiz {

wxBitmap MakeWizardPicture(const CString& caption, const wxColour& top, const wxColour& bottom, double scale) {
  const wxSize size(150, 320);  // in DIPs
  // Never below 150 by 320 pixels; a scale of 1.5 gives 225 by 480.
  if (scale < 1) scale = 1;
  wxBitmap pixels(wxRound(size.x * scale), wxRound(size.y * scale));
  {
    // The block ends the DC before the conversion below, which needs the bitmap no longer selected
    // and its drawing finished.
    wxMemoryDC dc(pixels);
    dc.SetUserScale(scale, scale);
    dc.GradientFillLinear(wxRect(size), top, bottom, wxSOUTH);
    // A plug: a body with two prongs and a cable.
    dc.SetPen(wxPen(*wxWHITE, 3));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(45, 90, 60, 70, 8);
    dc.DrawLine(62, 90, 62, 65);
    dc.DrawLine(88, 90, 88, 65);
    dc.DrawLine(75, 160, 75, 200);
    dc.DrawArc(75, 230, 75, 200, 75, 215);
    wxFont font = wxFont(wxFontInfo(13).Bold());
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    const wxSize text = dc.GetTextExtent(caption);
    dc.DrawText(caption, (size.x - text.x) / 2, 260);
  }
  return wxBitmap(pixels.ConvertToImage(), -1, scale);
}

}  // namespace appwiz
