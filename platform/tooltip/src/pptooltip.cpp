#include "tooltip/pptooltip.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>

#include "tooltip/markup.h"

namespace qortip {

namespace {

wxColour Colour(std::uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

constexpr int kWrapDip = 400;
constexpr int kPadDip = 6;
constexpr int kIconDip = 32;
const wxColour kTipBackground(255, 255, 231);
const wxColour kTipFrame(118, 118, 118);

}  // namespace

// The window of a shown tip: the markup laid out once, painted from that.
class CTipWindow : public wxPopupWindow {
 public:
  CTipWindow(wxWindow* parent, const wxString& markup, const wxBitmapBundle& icon, bool balloon)
      : wxPopupWindow(parent, wxBORDER_NONE), m_markup(markup), m_icon(icon), m_balloon(balloon) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Layout(ParseTipMarkup(markup.ToStdWstring()));
    Bind(wxEVT_PAINT, &CTipWindow::OnPaint, this);
  }
  const wxString& Markup() const { return m_markup; }

 private:
  struct Piece {
    wxString text;
    wxColour colour;
    int x;  // from the line's left
  };
  struct VisualLine {
    std::vector<Piece> pieces;
    int width = 0;
    Align align = Align::Left;
    bool rule = false;
    int rulePercent = 100;
    wxColour ruleColour;
    int height = 0;
  };

  void Layout(const TipMarkup& markup) {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int wrap = FromDIP(kWrapDip);
    const int lineHeight = dc.GetCharHeight();
    int width = 0;
    for (const TipLine& line : markup.lines) {
      if (line.rule) {
        VisualLine v;
        v.rule = true;
        v.rulePercent = line.rulePercent;
        v.ruleColour = Colour(line.ruleRgb);
        v.align = line.align;
        v.height = std::max(FromDIP(5), lineHeight / 2);
        m_lines.push_back(v);
        continue;
      }
      // The characters with their colours, measured as one text.
      wxString text;
      std::vector<wxColour> colours;
      for (const TipRun& run : line.runs) {
        text += wxString(run.text);
        colours.insert(colours.end(), run.text.size(), Colour(run.rgb));
      }
      wxArrayInt extents;
      if (!text.empty()) dc.GetPartialTextExtents(text, extents);
      auto extentBefore = [&](size_t i) { return i == 0 ? 0 : extents[i - 1]; };
      size_t start = 0;
      do {
        // The longest part from start that fits; at least one character.
        size_t end = start;
        while (end < text.size() && extents[end] - extentBefore(start) <= wrap) ++end;
        if (end == start && end < text.size()) ++end;
        if (end < text.size()) {
          // Latin words break at a blank; Chinese text anywhere, but a line
          // does not begin with closing punctuation.
          const wchar_t next = static_cast<wchar_t>(text[end].GetValue());
          const size_t blank = text.rfind(' ', end);
          if (next != L' ' && next < 0x2E80 && blank != wxString::npos && blank > start) end = blank + 1;
          else if (IsClosingPunctuation(next) && end - start > 1) --end;
        }
        VisualLine v;
        v.align = line.align;
        v.height = lineHeight;
        for (size_t i = start; i < end;) {
          size_t j = i;
          while (j < end && colours[j] == colours[i]) ++j;
          v.pieces.push_back({text.Mid(i, j - i), colours[i], extentBefore(i) - extentBefore(start)});
          i = j;
        }
        v.width = end > start ? extents[end - 1] - extentBefore(start) : 0;
        width = std::max(width, v.width);
        m_lines.push_back(v);
        start = end;
        while (start < text.size() && start > 0 && text[start] == ' ') ++start;
      } while (start < text.size());
    }
    m_textWidth = std::max(width, FromDIP(40));
    int height = 0;
    for (const VisualLine& v : m_lines) height += v.height;
    const int pad = FromDIP(kPadDip);
    m_textLeft = pad;
    if (m_icon.IsOk()) m_textLeft += FromDIP(kIconDip) + pad;
    m_textHeight = height;
    const int iconHeight = m_icon.IsOk() ? FromDIP(kIconDip) : 0;
    SetClientSize(m_textLeft + m_textWidth + pad, std::max(height, iconHeight) + 2 * pad);
  }

  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBrush(wxBrush(kTipBackground));
    dc.SetPen(wxPen(kTipFrame));
    if (m_balloon) {
      dc.SetBackground(wxBrush(kTipBackground));
      dc.Clear();
      dc.DrawRoundedRectangle(0, 0, size.x, size.y, FromDIP(3));
    } else {
      dc.DrawRectangle(0, 0, size.x, size.y);
    }
    const int pad = FromDIP(kPadDip);
    if (m_icon.IsOk()) dc.DrawBitmap(m_icon.GetBitmap(FromDIP(wxSize(kIconDip, kIconDip))), pad, pad, true);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int y = pad;
    for (const VisualLine& v : m_lines) {
      if (v.rule) {
        const int w = m_textWidth * v.rulePercent / 100;
        const int x = m_textLeft + Offset(v.align, w);
        dc.SetPen(wxPen(v.ruleColour, std::max(1, FromDIP(1))));
        dc.DrawLine(x, y + v.height / 2, x + w, y + v.height / 2);
      } else {
        const int x = m_textLeft + Offset(v.align, v.width);
        for (const Piece& p : v.pieces) {
          dc.SetTextForeground(p.colour);
          dc.DrawText(p.text, x + p.x, y);
        }
      }
      y += v.height;
    }
  }

  int Offset(Align align, int width) const {
    switch (align) {
      case Align::Centre: return (m_textWidth - width) / 2;
      case Align::Right: return m_textWidth - width;
      default: return 0;
    }
  }

  wxString m_markup;
  wxBitmapBundle m_icon;
  bool m_balloon;
  std::vector<VisualLine> m_lines;
  int m_textWidth = 0;
  int m_textHeight = 0;
  int m_textLeft = 0;
};

// Sees every click and key of the program while a tip is shown.
class CTipEventFilter : public wxEventFilter {
 public:
  explicit CTipEventFilter(CPPToolTip* owner) : m_owner(owner) { wxEvtHandler::AddFilter(this); }
  ~CTipEventFilter() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    const wxEventType t = event.GetEventType();
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MIDDLE_DOWN || t == wxEVT_KEY_DOWN ||
        t == wxEVT_MOUSEWHEEL) {
      // Closed after the event has been delivered, never inside it.
      CPPToolTip* owner = m_owner;
      wxTheApp->CallAfter([owner, alive = m_alive] {
        if (*alive) owner->OnUserInput();
      });
    }
    return Event_Skip;
  }
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

 private:
  CPPToolTip* m_owner;
};

}  // namespace qortip

using qortip::CTipEventFilter;
using qortip::CTipWindow;

CPPToolTip::CPPToolTip() { m_poll.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); }); }

CPPToolTip::~CPPToolTip() {
  m_poll.Stop();
  HideTooltip();
}

bool CPPToolTip::Create(wxWindow* parent, bool balloon) {
  m_parent = parent;
  m_balloon = balloon;
  m_created = true;
  return true;
}

void CPPToolTip::AddTool(wxWindow* tool, const wxString& markup) {
  if (!tool || !m_created) return;
  for (Tool& t : m_tools)
    if (t.window == tool) {
      t.markup = markup;
      return;
    }
  m_tools.push_back({tool, markup});
  if (!m_poll.IsRunning()) m_poll.Start(100);
}

void CPPToolTip::RemoveTool(wxWindow* tool) {
  std::erase_if(m_tools, [tool](const Tool& t) { return t.window == tool; });
  if (m_shownFor == tool) HideTooltip();
}

wxString CPPToolTip::GetToolText(const wxWindow* tool) const {
  for (const Tool& t : m_tools)
    if (t.window == tool) return t.markup;
  return wxString();
}

void CPPToolTip::ShowHelpTooltip(const wxPoint& screen, const wxString& markup, const wxBitmapBundle& icon) {
  m_shownFor = nullptr;
  Show(screen, screen.y, markup, icon);
}

void CPPToolTip::Show(const wxPoint& screen, int anchorTop, const wxString& markup, const wxBitmapBundle& icon) {
  HideTooltip();
  auto* window = new CTipWindow(m_parent.get(), markup, icon, m_balloon);
  int display = wxDisplay::GetFromPoint(screen);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0 : static_cast<unsigned>(display)).GetClientArea();
  const wxSize size = window->GetSize();
  const qortip::TipBox box = qortip::PlaceTip(screen.x, screen.y, anchorTop, size.x, size.y,
                                              {area.x, area.y, area.width, area.height});
  window->SetPosition(wxPoint(box.x, box.y));
  window->Show();
  window->Update();
  m_window = window;
  m_filter = std::make_unique<CTipEventFilter>(this);
}

void CPPToolTip::HideTooltip() {
  if (m_filter) {
    *m_filter->m_alive = false;
    m_filter.reset();
  }
  if (m_window) m_window->Destroy();
  m_window = nullptr;
  m_shownFor = nullptr;
}

bool CPPToolTip::IsTipShown() const { return m_window && m_window->IsShown(); }

wxString CPPToolTip::GetShownText() const { return m_window ? m_window->Markup() : wxString(); }

wxWindow* CPPToolTip::GetTipWindow() const { return m_window.get(); }

void CPPToolTip::OnUserInput() {
  if (!m_window) return;
  if (m_shownFor) m_suppressed = true;
  HideTooltip();
}

void CPPToolTip::Poll() {
  std::erase_if(m_tools, [](const Tool& t) { return !t.window; });
  wxWindow* top = m_parent ? wxGetTopLevelParent(m_parent.get()) : nullptr;
  if (!top || !top->IsShownOnScreen() || m_tools.empty()) {
    if (m_shownFor) HideTooltip();
    m_hovered = nullptr;
    if (!m_parent || m_tools.empty()) m_poll.Stop();
    return;
  }
  const wxPoint pointer = wxGetMousePosition();
  wxWindow* at = wxFindWindowAtPoint(pointer);
  const Tool* over = nullptr;
  for (const Tool& t : m_tools) {
    wxWindow* w = t.window.get();
    if (!w->IsShownOnScreen() || !w->GetScreenRect().Contains(pointer)) continue;
    if (at && at != w && !w->IsDescendant(at) && at != m_window.get()) continue;  // something lies on top
    over = &t;
    break;
  }
  wxWindow* overWindow = over ? over->window.get() : nullptr;
  if (overWindow != m_hovered.get()) {
    m_hovered = overWindow;
    m_hoverSince = wxGetLocalTimeMillis().GetValue();
    m_suppressed = false;
    if (m_shownFor) HideTooltip();
  }
  if (!over || m_suppressed || (m_window && m_shownFor == overWindow)) return;
  if (wxGetLocalTimeMillis().GetValue() - m_hoverSince < kInitialDelayMs) return;
  const int below = overWindow->FromDIP(20);
  Show(pointer + wxPoint(0, below), pointer.y - overWindow->FromDIP(2), over->markup, wxBitmapBundle());
  m_shownFor = overWindow;
}
