#include "maingui/colorpicker.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "afx/syscolor.h"

wxDEFINE_EVENT(wxEVT_COLORPICK_CHANGE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_COLORPICK_DROPDOWN, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_COLORPICK_CLOSEUP, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_COLORPICK_OK, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_COLORPICK_CANCEL, wxCommandEvent);

COLORREF EventColor(const wxCommandEvent& event) { return static_cast<COLORREF>(event.GetExtraLong()); }

wxColour ToWxColour(COLORREF color) { return wxColour(GetRValue(color), GetGValue(color), GetBValue(color)); }

COLORREF FromWxColour(const wxColour& colour) { return RGB(colour.Red(), colour.Green(), colour.Blue()); }

namespace {

wxColour Face() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE); }

// A modal dialog's grab (GTK) holds back the mouse events of every window
// of its window group, the popup's too; the popup gets a group of its own.
// The toolkit's functions are looked up in the running program, which has
// them loaded with wxWidgets.
void TakeOutOfModalGrab(wxWindow* popup) {
#ifdef __WXGTK__
  using NewGroup = void* (*)();
  using AddWindow = void (*)(void*, void*);
  using Unref = void (*)(void*);
  static const auto newGroup = reinterpret_cast<NewGroup>(dlsym(RTLD_DEFAULT, "gtk_window_group_new"));
  static const auto addWindow = reinterpret_cast<AddWindow>(dlsym(RTLD_DEFAULT, "gtk_window_group_add_window"));
  static const auto unref = reinterpret_cast<Unref>(dlsym(RTLD_DEFAULT, "g_object_unref"));
  if (!newGroup || !addWindow || !unref || !popup->GetHandle()) return;
  void* group = newGroup();
  addWindow(group, popup->GetHandle());  // the window keeps the group
  unref(group);
#else
  (void)popup;
#endif
}

// A raised or sunken 1-pixel edge.
void DrawEdge(wxDC& dc, const wxRect& r, bool raised) {
  const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  dc.SetPen(wxPen(raised ? light : dark));
  dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetLeft(), r.GetTop());
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
  dc.SetPen(wxPen(raised ? dark : light));
  dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
  dc.DrawLine(r.GetRight(), r.GetBottom(), r.GetLeft() - 1, r.GetBottom());
}

// A swatch: the colour, a black frame, and inside it a light and a dark edge.
void DrawSwatch(wxDC& dc, const wxRect& r, const wxColour& colour) {
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(colour));
  dc.DrawRectangle(r);
  const wxRect inner = wxRect(r).Deflate(1);
  dc.SetPen(wxPen(wxColour(0xC0, 0xC0, 0xC0)));
  dc.DrawLine(inner.GetLeft(), inner.GetBottom(), inner.GetLeft(), inner.GetTop());
  dc.DrawLine(inner.GetLeft(), inner.GetTop(), inner.GetRight(), inner.GetTop());
  dc.SetPen(wxPen(wxColour(0x80, 0x80, 0x80)));
  dc.DrawLine(inner.GetRight(), inner.GetTop(), inner.GetRight(), inner.GetBottom());
  dc.DrawLine(inner.GetRight(), inner.GetBottom(), inner.GetLeft(), inner.GetBottom());
}

}  // namespace

// ---------------------------------------------------------------------------
// The colour button.

CQORColorPicker::CQORColorPicker(wxWindow* parent, int id)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS),
      m_crSwatch(GetSysColor(COLOR_3DFACE)),
      m_crText(GetSysColor(COLOR_BTNTEXT)) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetInitialSize();
  Bind(wxEVT_PAINT, &CQORColorPicker::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    m_pressed = true;
    SetFocus();
    Refresh();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    const bool inside = m_pressed && GetClientRect().Contains(e.GetPosition());
    m_pressed = false;
    Refresh();
    // Opened once the release has been handled: a mouse capture taken
    // while the button's own press grab is ending would be lost with it.
    if (inside && !m_popup) CallAfter([this] { OpenPopup(); });
  });
  Bind(wxEVT_CHAR_HOOK, &CQORColorPicker::OnKeyDown, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
}

CQORColorPicker::~CQORColorPicker() = default;

wxSize CQORColorPicker::DoGetBestClientSize() const {
  const wxSize button = wxButton::GetDefaultSize(const_cast<CQORColorPicker*>(this));
  return wxSize(std::max(FromDIP(64), button.y * 5 / 2), button.y);
}

void CQORColorPicker::SetColor(COLORREF color) {
  if (m_nSelectionMode == 1) m_crText = color;
  else m_crSwatch = color;
  Refresh();
  Update();
}

void CQORColorPicker::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  const wxRect rect = GetClientRect();
  const bool pressed = m_pressed || m_bActive;
  int flags = 0;
  if (pressed) flags |= wxCONTROL_PRESSED;
  if (!IsEnabled()) flags |= wxCONTROL_DISABLED;
  if (HasFocus()) flags |= wxCONTROL_FOCUSED;
  wxRendererNative::Get().DrawPushButton(this, dc, rect, flags);
  // The arrow box at the right, a separator, and the swatch.
  const int arrowWidth = FromDIP(16);
  wxRect arrow(rect.GetRight() - arrowWidth - FromDIP(4), rect.y, arrowWidth, rect.height);
  if (pressed) arrow.Offset(1, 1);
  wxRendererNative::Get().DrawDropArrow(this, dc, arrow, IsEnabled() ? 0 : static_cast<int>(wxCONTROL_DISABLED));
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(arrow.x - 1, rect.y + FromDIP(6), arrow.x - 1, rect.GetBottom() - FromDIP(5));
  wxRect swatch(rect.x + FromDIP(6), rect.y + FromDIP(6), arrow.x - FromDIP(5) - (rect.x + FromDIP(6)),
                rect.height - FromDIP(12));
  if (pressed) swatch.Offset(1, 1);
  const bool plain = !IsEnabled() || m_crSwatch == kDefaultColor;
  dc.SetBrush(wxBrush(plain ? Face() : ToWxColour(m_crSwatch)));
  dc.SetPen(IsEnabled() ? *wxBLACK_PEN : wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawRectangle(swatch);
  const wxString label = GetLabel();
  if (!label.empty()) {
    dc.SetFont(GetFont());
    dc.SetTextForeground(!IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)
                         : m_crText == kDefaultColor ? *wxBLACK
                                                     : ToWxColour(m_crText));
    dc.DrawLabel(label, swatch, wxALIGN_CENTER);
  }
}

void CQORColorPicker::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (m_popup) {
    m_popup->HandleKey(key);  // every key goes to the open popup
    return;
  }
  if ((key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
    OpenPopup();
    return;
  }
  event.Skip();
}

void CQORColorPicker::OpenPopup() {
  if (m_popup || !IsEnabled()) return;
  m_bActive = TRUE;
  SetFocus();
  m_popup = new CQORColorPopup(this, GetColor(), m_strDefaultText, m_strCustomText);
  Refresh();
  Notify(wxEVT_COLORPICK_DROPDOWN, GetColor());
}

void CQORColorPicker::OnPopupChange(COLORREF color) {
  if (m_bTrackSelection) SetColor(color);
  Notify(wxEVT_COLORPICK_CHANGE, color);
}

void CQORColorPicker::OnPopupEnd(bool accepted, COLORREF color) {
  m_bActive = FALSE;
  m_popup = nullptr;
  SetColor(color);
  Notify(wxEVT_COLORPICK_CLOSEUP, color);
  Notify(accepted ? wxEVT_COLORPICK_OK : wxEVT_COLORPICK_CANCEL, color);
}

void CQORColorPicker::Notify(const wxEventType& type, COLORREF color) {
  wxCommandEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetExtraLong(static_cast<long>(color));
  ProcessWindowEvent(event);
}

// ---------------------------------------------------------------------------
// The popup.

CQORColorPopup::CQORColorPopup(CQORColorPicker* picker, COLORREF initial, const CString& defaultText,
                               const CString& customText)
    : wxPopupWindow(picker, wxBORDER_NONE),
      m_picker(picker),
      m_crInitial(initial),
      m_crCurrent(initial),
      m_strDefault(defaultText),
      m_strCustom(customText) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  CColorPopupLayout::Input in;
  in.margin = FromDIP(2);
  in.box = FromDIP(18);
  for (const CString& text : {m_strDefault, m_strCustom}) {
    if (text.IsEmpty()) continue;
    const wxSize size = GetTextExtent(text);
    in.textWidth = std::max(in.textWidth, size.x);
    in.textHeight = std::max(in.textHeight, size.y);
  }
  in.hasDefault = !m_strDefault.IsEmpty();
  in.hasCustom = !m_strCustom.IsEmpty();
  const wxRect button = picker->GetScreenRect();
  in.button = {button.x, button.y, button.GetRight() + 1, button.GetBottom() + 1};
  const int display = wxDisplay::GetFromWindow(picker);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  in.screen = {area.x, area.y, area.GetRight() + 1, area.GetBottom() + 1};
  m_layout = std::make_unique<CColorPopupLayout>(in);
  m_nChosen = ChosenPopupCell(initial, in.hasDefault, in.hasCustom);
  const CPopupRect& w = m_layout->Window();
  SetSize(w.left, w.top, w.Width(), w.Height());
  Bind(wxEVT_PAINT, &CQORColorPopup::OnPaint, this);
  Bind(wxEVT_MOTION, &CQORColorPopup::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &CQORColorPopup::OnLeftUp, this);
  m_tip.Create(this, true);
  m_tipTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (m_nCurrent >= 0 && m_nCurrent < kPopupColorCount && !m_ending)
      m_tip.ShowHelpTooltip(wxGetMousePosition() + wxPoint(0, FromDIP(20)), PopupColor(m_nCurrent).name);
  });
  m_top = wxGetTopLevelParent(picker);
  wxTheApp->Bind(wxEVT_ACTIVATE_APP, &CQORColorPopup::OnActivate, this);
  TakeOutOfModalGrab(this);
  Show();
  // The keys stay with the picker, which passes them on; a click anywhere
  // else in the program ends the choice.
  m_filter = std::make_unique<CClickFilter>(this);
}

CQORColorPopup::~CQORColorPopup() {
  m_tipTimer.Stop();
  wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &CQORColorPopup::OnActivate, this);
}

// Sees the program's mouse presses while the popup is open: one outside the
// popup cancels the choice and does nothing else.
class CQORColorPopup::CClickFilter : public wxEventFilter {
 public:
  explicit CClickFilter(CQORColorPopup* popup) : m_popup(popup) { wxEvtHandler::AddFilter(this); }
  ~CClickFilter() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    const wxEventType t = event.GetEventType();
    if (t != wxEVT_LEFT_DOWN && t != wxEVT_RIGHT_DOWN && t != wxEVT_MIDDLE_DOWN) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (window && (window == m_popup || m_popup->IsDescendant(window))) return Event_Skip;
    CQORColorPopup* popup = m_popup;
    popup->CallAfter([popup] { if (!popup->m_ending) popup->Cancel(); });
    return Event_Processed;
  }

 private:
  CQORColorPopup* m_popup;
};

wxRect CQORColorPopup::ToRect(const CPopupRect& r) const { return wxRect(r.left, r.top, r.Width(), r.Height()); }

void CQORColorPopup::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(Face()));
  dc.Clear();
  dc.SetFont(GetFont());
  const int margin = m_layout->Margin();
  auto drawBox = [&](const CPopupRect& box, int cell, const CString& text, bool framed) {
    wxRect r = ToRect(box);
    const bool current = m_nCurrent == cell;
    const bool chosen = m_nChosen == cell;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(chosen && !current ? wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT) : Face()));
    dc.DrawRectangle(wxRect(r).Deflate(1));
    if (framed) {
      dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(wxRect(r).Deflate(2 * margin));
    }
    if (current) DrawEdge(dc, r, true);
    else if (chosen) DrawEdge(dc, r, false);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawLabel(text, r, wxALIGN_CENTER);
  };
  if (m_layout->HasDefault()) drawBox(m_layout->DefaultBox(), kCellDefault, m_strDefault, true);
  for (int cell = 0; cell < kPopupColorCount; ++cell) {
    const wxRect r = ToRect(m_layout->CellRect(cell));
    const bool current = m_nCurrent == cell;
    const bool chosen = m_nChosen == cell;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(chosen && !current ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT) : Face()));
    dc.DrawRectangle(r);
    if (current) DrawEdge(dc, r, true);
    else if (chosen) DrawEdge(dc, r, false);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(ToWxColour(PopupColor(cell).color)));
    dc.DrawRectangle(wxRect(r).Deflate(margin + 1));
  }
  if (m_layout->HasCustom()) {
    const wxRect r = ToRect(m_layout->CustomBox());
    // A separator across the top of the custom box.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(r.x + 2 * margin, r.y, r.GetRight() - 2 * margin, r.y);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
    dc.DrawLine(r.x + 2 * margin, r.y + 1, r.GetRight() - 2 * margin, r.y + 1);
    CPopupRect below = m_layout->CustomBox();
    below.top += 2 * margin;
    drawBox(below, kCellCustom, m_strCustom, false);
  }
  DrawEdge(dc, wxRect(GetClientRect()).Deflate(1), true);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(GetClientRect());
}

void CQORColorPopup::OnMotion(wxMouseEvent& event) {
  const int cell = m_layout->HitTest(event.GetX(), event.GetY());
  if (cell == kCellNone) return;
  SetCurrentCell(cell);
}

void CQORColorPopup::SetCurrentCell(int cell) {
  if (cell == m_nCurrent) return;
  m_nCurrent = cell;
  Refresh();
  m_tip.HideTooltip();
  m_tipTimer.StartOnce(CPPToolTip::kInitialDelayMs);
  COLORREF notified = m_crInitial;
  if (cell == kCellDefault) {
    m_crCurrent = notified = kDefaultColor;
  } else if (cell >= 0) {
    m_crCurrent = notified = PopupColor(cell).color;
  }
  m_picker->OnPopupChange(notified);
}

void CQORColorPopup::HandleKey(int key) {
  PopupKey move;
  switch (key) {
    case WXK_DOWN: case WXK_NUMPAD_DOWN: move = PopupKey::Down; break;
    case WXK_UP: case WXK_NUMPAD_UP: move = PopupKey::Up; break;
    case WXK_RIGHT: case WXK_NUMPAD_RIGHT: move = PopupKey::Right; break;
    case WXK_LEFT: case WXK_NUMPAD_LEFT: move = PopupKey::Left; break;
    case WXK_RETURN: case WXK_NUMPAD_ENTER: case WXK_SPACE: Accept(); return;
    case WXK_ESCAPE: Cancel(); return;
    default: return;
  }
  SetCurrentCell(MovePopupCell(m_nCurrent, move, m_layout->HasDefault(), m_layout->HasCustom()));
}

void CQORColorPopup::OnLeftUp(wxMouseEvent& event) {
  if (GetClientRect().Contains(event.GetPosition())) Accept();
}

void CQORColorPopup::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (!event.GetActive() && !m_ending) CallAfter([this] { if (!m_ending) Cancel(); });
}

void CQORColorPopup::Accept() {
  if (m_ending) return;
  m_ending = true;
  m_filter.reset();
  if (m_nCurrent == kCellCustom) {
    Hide();
    CColorPickerDlg dialog(m_crInitial, m_top);
    if (dialog.DoModal() != IDOK) {
      m_ending = false;
      Cancel();
      return;
    }
    m_crCurrent = dialog.GetColor();
  }
  End(true);
}

void CQORColorPopup::Cancel() {
  m_ending = true;
  m_filter.reset();
  m_crCurrent = m_crInitial;
  End(false);
}

void CQORColorPopup::End(bool accepted) {
  m_tip.HideTooltip();
  Hide();
  // Deleted once the event that ended it has been handled.
  wxTheApp->ScheduleForDestruction(this);
  m_picker->OnPopupEnd(accepted, m_crCurrent);
}

// ---------------------------------------------------------------------------
// The HSB/RGB dialog.

namespace {

constexpr int kPad = 6;  // view margin, so that markers may stand out
const wxPoint kAxisC(102, 108), kAxisR(102, 9), kAxisG(23, 147), kAxisB(181, 147);

wxImage Scaled(int w, int h, double scale) {
  wxImage image(static_cast<int>(std::lround(w * scale)), static_cast<int>(std::lround(h * scale)));
  return image;
}

void Put(wxImage& image, int x, int y, const wxColour& c) { image.SetRGB(x, y, c.Red(), c.Green(), c.Blue()); }

// The hue/saturation disc: white at the centre, full colours at the rim,
// red to the right and the hues counter-clockwise; the rest the face colour.
wxBitmap MakeWheel(double scale, const wxColour& face) {
  wxImage image = Scaled(CColorPickerDlg::kWheelSize, CColorPickerDlg::kWheelHeight, scale);
  const double r = CColorPickerDlg::kWheelRadius;
  for (int py = 0; py < image.GetHeight(); ++py)
    for (int px = 0; px < image.GetWidth(); ++px) {
      const double x = (px + 0.5) / scale - 100.0, y = 100.0 - (py + 0.5) / scale;
      const double d = std::hypot(x, y);
      if (d > r) {
        Put(image, px, py, face);
        continue;
      }
      double h = std::atan2(y, x) * 180.0 / M_PI;
      if (h < 0) h += 360;
      const CRgb c = HSBtoRGB({static_cast<int>(h) % 360, static_cast<int>(d / r * 255), 255});
      image.SetRGB(px, py, c.r, c.g, c.b);
    }
  wxBitmap bitmap(image);
  bitmap.SetScaleFactor(scale);
  return bitmap;
}

// The colour cube seen from its black corner: three faces shaded with the
// two colours that span each, white axes and a dark triangle at each end.
wxBitmap MakeCube(double scale, const wxColour& face) {
  wxImage image = Scaled(CColorPickerDlg::kCubeSize, CColorPickerDlg::kCubeSize, scale);
  const double cx = kAxisC.x, cy = kAxisC.y;
  struct Axis {
    double dx, dy;
  } axes[3] = {{kAxisR.x - cx, kAxisR.y - cy}, {kAxisG.x - cx, kAxisG.y - cy}, {kAxisB.x - cx, kAxisB.y - cy}};
  const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  for (int py = 0; py < image.GetHeight(); ++py)
    for (int px = 0; px < image.GetWidth(); ++px) {
      const double x = (px + 0.5) / scale - cx, y = (py + 0.5) / scale - cy;
      bool done = false;
      for (const auto& pair : pairs) {
        const Axis& u = axes[pair[0]];
        const Axis& v = axes[pair[1]];
        const double det = u.dx * v.dy - u.dy * v.dx;
        const double a = (x * v.dy - y * v.dx) / det;
        const double b = (u.dx * y - u.dy * x) / det;
        if (a < 0 || b < 0 || a > 1 || b > 1) continue;
        int rgb[3] = {0, 0, 0};
        rgb[pair[0]] = static_cast<int>(a * 255);
        rgb[pair[1]] = static_cast<int>(b * 255);
        image.SetRGB(px, py, rgb[0], rgb[1], rgb[2]);
        done = true;
        break;
      }
      if (!done) Put(image, px, py, face);
    }
  wxBitmap bitmap(image);
  bitmap.SetScaleFactor(scale);
  wxMemoryDC dc(bitmap);
  dc.SetUserScale(scale, scale);
  dc.SetPen(wxPen(*wxWHITE, 1));
  for (const wxPoint& end : {kAxisR, kAxisG, kAxisB}) dc.DrawLine(kAxisC, end);
  dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const wxPoint& end : {kAxisR, kAxisG, kAxisB}) {
    const double dx = end.x - cx, dy = end.y - cy, len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    const wxPoint tip(static_cast<int>(end.x + ux * 6), static_cast<int>(end.y + uy * 6));
    const wxPoint left(static_cast<int>(end.x - uy * 4), static_cast<int>(end.y + ux * 4));
    const wxPoint right(static_cast<int>(end.x + uy * 4), static_cast<int>(end.y - ux * 4));
    const wxPoint triangle[3] = {tip, left, right};
    dc.DrawPolygon(3, triangle);
  }
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// A rectangle drawn so that it shows on any colour: white inside black.
void DrawMarker(wxDC& dc, const wxRect& r, int width = 1) {
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(*wxBLACK, width));
  dc.DrawRectangle(wxRect(r).Inflate(width));
  dc.SetPen(wxPen(*wxWHITE, width));
  dc.DrawRectangle(r);
}

int AxisLength(const wxPoint& end) {
  return static_cast<int>(std::hypot(end.x - kAxisC.x, end.y - kAxisC.y));
}

}  // namespace

// A view area: painted and tracked by the dialog.
class CColorPickerDlg::CView : public wxWindow {
 public:
  CView(wxWindow* parent, int id, const wxSize& dipSize, CColorPickerDlg* dialog, bool hsb)
      : wxWindow(parent, id), m_dialog(dialog), m_hsb(hsb) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(FromDIP(dipSize));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
      dc.Clear();
      // Everything is drawn in the view's DIPs.
      const double scale = static_cast<double>(FromDIP(1000)) / 1000.0;
      dc.SetUserScale(scale, scale);
      if (m_hsb) m_dialog->PaintHsb(dc, this);
      else m_dialog->PaintRgb(dc, this);
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { Press(ToDIP(e.GetPosition())); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
      if (HasCapture()) Drag(ToDIP(e.GetPosition()));
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { Release(); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dialog->m_tracking = 0; });
  }
  const wxBitmap& Bitmap() {
    const double scale = GetDPIScaleFactor();
    if (!m_bitmap.IsOk() || m_scale != scale) {
      m_scale = scale;
      // Drawn on the colour the view stands on.
      const wxColour face = GetParent()->GetBackgroundColour();
      m_bitmap = m_hsb ? MakeWheel(scale, face) : MakeCube(scale, face);
    }
    return m_bitmap;
  }

 private:
  void Press(wxPoint p) {
    p -= wxPoint(kPad, kPad);
    int tracking = 0;
    if (m_hsb) {
      const int d = static_cast<int>(std::hypot(p.x - 100, p.y - 100));
      const wxRect bar(kWheelSize + kBarGap, 0, kBarWidth, kWheelHeight);
      if (d <= kWheelRadius) tracking = 1;
      else if (bar.Contains(p)) tracking = 2;
    } else {
      for (int c = 0; c < 3; ++c) {
        const wxPoint q = m_dialog->ChannelPoint(c);
        if (wxRect(q.x - 5, q.y - 5, 10, 10).Contains(p)) tracking = 3 + c;
      }
    }
    if (!tracking) return;
    m_dialog->m_tracking = tracking;
    CaptureMouse();
    Drag(p + wxPoint(kPad, kPad));
  }
  void Drag(wxPoint p) {
    p -= wxPoint(kPad, kPad);
    switch (m_dialog->m_tracking) {
      case 1: m_dialog->TrackWheel(p.x, p.y); break;
      case 2: m_dialog->TrackBar(p.y); break;
      case 3: case 4: case 5: m_dialog->DragChannel(m_dialog->m_tracking - 3, p.x, p.y); break;
      default: break;
    }
  }
  void Release() {
    if (HasCapture()) ReleaseMouse();
    m_dialog->m_tracking = 0;
  }

  CColorPickerDlg* m_dialog;
  bool m_hsb;
  wxBitmap m_bitmap;
  double m_scale = 0;
};

CColorPickerDlg::CColorPickerDlg(COLORREF initial, wxWindow* parent)
    : CQORIconDialog(0, parent),
      m_rgb{GetRValue(initial), GetGValue(initial), GetBValue(initial)},
      m_start(m_rgb),
      m_hsb(RGBtoHSB(m_rgb)) {
  SetCaption(L"颜色定制");
}

BOOL CColorPickerDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* views = new wxBoxSizer(wxHORIZONTAL);
  auto* hsbBox = new wxStaticBoxSizer(wxVERTICAL, this, L"HSB");
  m_hsbView = new CView(hsbBox->GetStaticBox(), kHsbView,
                        wxSize(kWheelSize + kBarGap + kBarWidth + 2 * kPad, kWheelHeight + 2 * kPad), this, true);
  hsbBox->Add(m_hsbView, 0, wxALL, FromDIP(4));
  auto* rgbBox = new wxStaticBoxSizer(wxVERTICAL, this, L"RGB");
  m_rgbView = new CView(rgbBox->GetStaticBox(), kRgbView, wxSize(kCubeSize + 2 * kPad, kCubeSize + 2 * kPad), this, false);
  rgbBox->Add(m_rgbView, 0, wxALL, FromDIP(4));
  views->Add(hsbBox, 0, wxALL, FromDIP(6));
  views->Add(rgbBox, 0, wxALL, FromDIP(6));
  top->Add(views);

  auto* fields = new wxFlexGridSizer(4, FromDIP(6), FromDIP(12));
  const struct {
    int id;
    const wchar_t* label;
    int max;
  } spins[] = {{kHue, L"色调(&H)：", 360}, {kRed, L"红(&R)：", 255}, {kSaturation, L"饱和度(&S)：", 255},
               {kGreen, L"绿(&G)：", 255}, {kBrightness, L"亮度(&V)：", 255}, {kBlue, L"蓝(&B)：", 255}};
  for (const auto& s : spins) {
    fields->Add(new wxStaticText(this, wxID_ANY, s.label), 0, wxALIGN_CENTER_VERTICAL);
    auto* spin = new wxSpinCtrl(this, s.id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, s.max, 0);
    fields->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    spin->Bind(wxEVT_SPINCTRL, [this, id = s.id](wxSpinEvent& e) { OnSpin(id, e.GetPosition()); });
    spin->Bind(wxEVT_TEXT, [this, id = s.id, spin](wxCommandEvent&) {
      long v = 0;
      if (spin->GetTextValue().ToLong(&v)) OnSpin(id, static_cast<int>(v));
    });
  }
  auto* lower = new wxBoxSizer(wxHORIZONTAL);
  lower->Add(fields, 0, wxALL, FromDIP(6));
  lower->AddStretchSpacer();
  auto* swatches = new wxFlexGridSizer(2, FromDIP(6), FromDIP(6));
  const wxSize swatchSize = FromDIP(wxSize(56, 28));
  for (const auto& [id, label] : {std::pair{kOldSwatch, L"原颜色："}, std::pair{kNewSwatch, L"新颜色："}}) {
    swatches->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* swatch = new wxWindow(this, id, wxDefaultPosition, swatchSize);
    swatch->SetBackgroundStyle(wxBG_STYLE_PAINT);
    const bool isNew = id == kNewSwatch;
    swatch->Bind(wxEVT_PAINT, [this, swatch, isNew](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(swatch);
      const CRgb& c = isNew ? m_rgb : m_start;
      DrawSwatch(dc, swatch->GetClientRect(), wxColour(c.r, c.g, c.b));
    });
    swatches->Add(swatch);
    (isNew ? m_newSwatch : m_oldSwatch) = swatch;
  }
  lower->Add(swatches, 0, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(6));
  top->Add(lower, 0, wxEXPAND);
  top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  m_initialised = true;
  Refresh();
  return TRUE;
}

void CColorPickerDlg::SetFromRgb(const CRgb& rgb) {
  m_rgb = rgb;
  m_hsb = RGBtoHSB(rgb);
  Refresh();
}

void CColorPickerDlg::SetFromHsb(const CHsb& hsb) {
  m_hsb = hsb;
  m_rgb = HSBtoRGB(hsb);
  Refresh();
}

void CColorPickerDlg::Refresh() {
  if (!m_initialised || m_refreshing) return;
  m_refreshing = true;
  // Setting a spin rewrites its text; its notification then finds its
  // value unchanged.
  const std::pair<int, int> values[] = {{kRed, m_rgb.r}, {kGreen, m_rgb.g}, {kBlue, m_rgb.b},
                                        {kHue, m_hsb.h}, {kSaturation, m_hsb.s}, {kBrightness, m_hsb.v}};
  for (const auto& [id, value] : values)
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(id)); spin && spin->GetValue() != value) spin->SetValue(value);
  m_hsbView->Refresh();
  m_rgbView->Refresh();
  m_newSwatch->Refresh();
  m_refreshing = false;
}

void CColorPickerDlg::OnSpin(int id, int value) {
  if (!m_initialised || m_refreshing) return;
  const int clamped = std::clamp(value, 0, id == kHue ? 359 : 255);
  CRgb rgb = m_rgb;
  CHsb hsb = m_hsb;
  switch (id) {
    case kRed: if (rgb.r == value) return; rgb.r = clamped; SetFromRgb(rgb); break;
    case kGreen: if (rgb.g == value) return; rgb.g = clamped; SetFromRgb(rgb); break;
    case kBlue: if (rgb.b == value) return; rgb.b = clamped; SetFromRgb(rgb); break;
    case kHue: if (hsb.h == value) return; hsb.h = clamped; SetFromHsb(hsb); break;
    case kSaturation: if (hsb.s == value) return; hsb.s = clamped; SetFromHsb(hsb); break;
    case kBrightness: if (hsb.v == value) return; hsb.v = clamped; SetFromHsb(hsb); break;
    default: break;
  }
}

void CColorPickerDlg::TrackWheel(int x, int y) {
  const double dx = x - 100, dy = 100 - y;
  int h = static_cast<int>(std::atan2(dy, dx) * 180.0 / M_PI);
  if (h < 0) h += 360;
  if (dx == 0 && dy == 0) h = 0;
  const int d = static_cast<int>(std::hypot(dx, dy));
  SetFromHsb({h % 360, std::min(255, d * 255 / kWheelRadius), m_hsb.v});
}

void CColorPickerDlg::TrackBar(int y) {
  const double v = std::clamp((kWheelHeight - y) * 255.0 / kWheelHeight, 0.0, 255.0);
  SetFromHsb({m_hsb.h, m_hsb.s, static_cast<int>(v)});
}

wxPoint CColorPickerDlg::ChannelPoint(int channel) const {
  const wxPoint ends[3] = {kAxisR, kAxisG, kAxisB};
  const int values[3] = {m_rgb.r, m_rgb.g, m_rgb.b};
  const wxPoint& end = ends[channel];
  const int length = AxisLength(end);
  const int d = values[channel] * length / 255;
  const double len = std::hypot(end.x - kAxisC.x, end.y - kAxisC.y);
  return wxPoint(static_cast<int>(kAxisC.x + (end.x - kAxisC.x) * d / len),
                 static_cast<int>(kAxisC.y + (end.y - kAxisC.y) * d / len));
}

void CColorPickerDlg::DragChannel(int channel, int x, int y) {
  const wxPoint ends[3] = {kAxisR, kAxisG, kAxisB};
  const int length = AxisLength(ends[channel]);
  int d;
  if (channel == 0) {
    d = kAxisC.y - std::min(y, kAxisC.y);
  } else {
    // Green and blue follow only the horizontal movement: the point on
    // their axis above or below the pointer.
    x = channel == 1 ? std::min(x, kAxisC.x) : std::max(x, kAxisC.x);
    const double slope = static_cast<double>(ends[channel].y - kAxisC.y) / (ends[channel].x - kAxisC.x);
    d = static_cast<int>(std::hypot(x - kAxisC.x, slope * (x - kAxisC.x)));
  }
  d = std::min(d, length);
  CRgb rgb = m_rgb;
  const int value = static_cast<int>(static_cast<double>(d) / length * 255);
  (channel == 0 ? rgb.r : channel == 1 ? rgb.g : rgb.b) = value;
  SetFromRgb(rgb);
}

void CColorPickerDlg::PaintHsb(wxDC& dc, wxWindow* view) {
  dc.DrawBitmap(static_cast<CView*>(view)->Bitmap(), kPad, kPad);
  // The brightness bar in the current hue and saturation, bright at the top.
  const int barLeft = kPad + kWheelSize + kBarGap;
  for (int k = 0; k < kWheelHeight; ++k) {
    const CRgb c = HSBtoRGB({m_hsb.h, m_hsb.s, static_cast<int>((kWheelHeight - 1 - k) * 255.0 / kWheelHeight)});
    dc.SetPen(wxPen(wxColour(c.r, c.g, c.b)));
    dc.DrawLine(barLeft, kPad + k, barLeft + kBarWidth, kPad + k);
  }
  const int r = m_hsb.s * 100 / 255;
  const double a = m_hsb.h * M_PI / 180.0;
  const wxPoint p(kPad + 100 + static_cast<int>(std::cos(a) * r), kPad + 100 - static_cast<int>(std::sin(a) * r));
  DrawMarker(dc, wxRect(p.x - 5, p.y - 5, 10, 10));
  const int y = kPad + kWheelHeight - static_cast<int>(kWheelHeight * m_hsb.v / 255.0);
  DrawMarker(dc, wxRect(barLeft - 2, y - 4, kBarWidth + 4, 8), 2);
}

void CColorPickerDlg::PaintRgb(wxDC& dc, wxWindow* view) {
  dc.DrawBitmap(static_cast<CView*>(view)->Bitmap(), kPad, kPad);
  const wxPoint o(kPad, kPad);
  const wxPoint c = kAxisC + o;
  const wxPoint r = ChannelPoint(0) + o, g = ChannelPoint(1) + o, b = ChannelPoint(2) + o;
  const wxPoint rg = r + g - c, gb = g + b - c, rb = r + b - c, rgb = r + g + b - c - c;
  dc.SetPen(wxPen(*wxWHITE));
  const wxPoint edges[][2] = {{r, rg}, {rg, g}, {g, gb}, {gb, rgb}, {rgb, rg}, {rgb, rb}, {rb, b}, {b, gb}, {r, rb}};
  for (const auto& e : edges) dc.DrawLine(e[0], e[1]);
  for (const wxPoint& p : {r, g, b}) DrawMarker(dc, wxRect(p.x - 5, p.y - 5, 10, 10));
}
