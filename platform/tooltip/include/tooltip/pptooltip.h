// CPPToolTip: rich tips for the controls of a dialog or page, and help tips
// at a screen point (the loading balloon). The markup is that of markup.h;
// the look is one of the program: a light tip colour, a thin frame, the
// text wrapped at about 400 DIP, an optional icon at the left.
//
// A tool's tip opens after the pointer has rested on the tool for about
// half a second, also over a disabled tool, and closes when the pointer
// leaves it, on any click and on any key. The tip window never takes the
// focus and always stays on the screen.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

class wxWindow;

namespace qortip {
class CTipWindow;
class CTipEventFilter;
}  // namespace qortip

class CPPToolTip {
 public:
  CPPToolTip();
  ~CPPToolTip();
  CPPToolTip(const CPPToolTip&) = delete;
  CPPToolTip& operator=(const CPPToolTip&) = delete;

  // Makes the tip ready for the tools of parent (null: the desktop, for
  // help tips only). balloon: the look of a balloon (rounded frame).
  bool Create(wxWindow* parent, bool balloon = true);
  bool IsCreated() const { return m_created; }
  wxWindow* GetParent() const { return m_parent; }

  // The tip of a tool (a control of the parent); a second call replaces it.
  void AddTool(wxWindow* tool, const wxString& markup);
  void RemoveTool(wxWindow* tool);
  // The markup registered for the tool ("" when none).
  wxString GetToolText(const wxWindow* tool) const;
  size_t GetToolCount() const { return m_tools.size(); }

  // Shows the markup at once with its top-left at a screen point (DIP of
  // the display it is on), with an icon at the left when one is given; it
  // stays until HideTooltip, a click or a key.
  void ShowHelpTooltip(const wxPoint& screen, const wxString& markup, const wxBitmapBundle& icon = wxBitmapBundle());
  void HideTooltip();

  // The tip window when shown, with the markup it shows (for tests and the
  // gallery).
  bool IsTipShown() const;
  wxString GetShownText() const;
  wxWindow* GetTipWindow() const;

  // How long the pointer rests on a tool before its tip opens.
  static constexpr int kInitialDelayMs = 500;

 private:
  struct Tool {
    wxWeakRef<wxWindow> window;
    wxString markup;
  };
  void Poll();
  void Show(const wxPoint& screen, int anchorTop, const wxString& markup, const wxBitmapBundle& icon);
  void OnUserInput();
  friend class qortip::CTipEventFilter;

  bool m_created = false;
  bool m_balloon = true;
  wxWeakRef<wxWindow> m_parent;
  std::vector<Tool> m_tools;
  wxWeakRef<qortip::CTipWindow> m_window;
  std::unique_ptr<qortip::CTipEventFilter> m_filter;
  wxTimer m_poll;
  wxWeakRef<wxWindow> m_hovered;  // the tool under the pointer
  long long m_hoverSince = 0;      // when the pointer came onto it
  bool m_suppressed = false;       // closed by a click or key: not again until the pointer leaves
  wxWeakRef<wxWindow> m_shownFor;  // the tool whose tip is shown (null: a help tip)
};
