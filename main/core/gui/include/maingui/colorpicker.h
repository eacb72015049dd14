// The display-colour controls: the colour button CQORColorPicker with its
// popup CQORColorPopup (40 named colours, "自动" for the default colour,
// "定制..." for the HSB/RGB dialog CColorPickerDlg). The button reports each
// step to its parent as wxWidgets events carrying the colour (a COLORREF in
// GetExtraLong()) and the button's id.
#pragma once

#include <wx/control.h>
#include <wx/popupwin.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "afx/cstring.h"
#include "maincore/colorpopup.h"
#include "maingui/dialogbase.h"

wxDECLARE_EVENT(wxEVT_COLORPICK_CHANGE, wxCommandEvent);    // the highlighted colour changed
wxDECLARE_EVENT(wxEVT_COLORPICK_DROPDOWN, wxCommandEvent);  // the popup opened (the colour held)
wxDECLARE_EVENT(wxEVT_COLORPICK_CLOSEUP, wxCommandEvent);   // the popup closed, either way
wxDECLARE_EVENT(wxEVT_COLORPICK_OK, wxCommandEvent);        // a colour was accepted
wxDECLARE_EVENT(wxEVT_COLORPICK_CANCEL, wxCommandEvent);    // cancelled (the colour before)

COLORREF EventColor(const wxCommandEvent& event);
wxColour ToWxColour(COLORREF color);
COLORREF FromWxColour(const wxColour& colour);

class CQORColorPopup;

class CQORColorPicker : public wxControl {
 public:
  CQORColorPicker(wxWindow* parent, int id);
  ~CQORColorPicker() override;

  void SetColor(COLORREF color);
  COLORREF GetColor() const { return m_nSelectionMode == 1 ? m_crText : m_crSwatch; }
  BOOL IsActive() const { return m_bActive; }
  CQORColorPopup* GetPopup() const { return m_popup.get(); }

  // Opens the popup below the button (as a click does).
  void OpenPopup();

  BOOL m_bTrackSelection = FALSE;
  int m_nSelectionMode = 2;  // 1: the popup edits the caption's colour
  CString m_strDefaultText = L"自动";
  CString m_strCustomText = L"定制...";

  // From the popup.
  void OnPopupChange(COLORREF color);
  void OnPopupEnd(bool accepted, COLORREF color);

 protected:
  wxSize DoGetBestClientSize() const override;
  bool AcceptsFocus() const override { return true; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void Notify(const wxEventType& type, COLORREF color);

  BOOL m_bActive = FALSE;
  COLORREF m_crSwatch;
  COLORREF m_crText;
  bool m_pressed = false;
  wxWeakRef<CQORColorPopup> m_popup;
};

class CQORColorPopup : public wxPopupWindow {
 public:
  // Opens at once below the picker (above it when the screen ends).
  CQORColorPopup(CQORColorPicker* picker, COLORREF initial, const CString& defaultText, const CString& customText);
  ~CQORColorPopup() override;

  const CColorPopupLayout& Layout() const { return *m_layout; }
  int GetCurrentCell() const { return m_nCurrent; }
  int GetChosenCell() const { return m_nChosen; }
  // The keys the picker passes on while the popup is open.
  void HandleKey(int keyCode);
  // Makes a cell current (as moving the pointer over it does).
  void SetCurrentCell(int cell);
  void Accept();
  void Cancel();

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnActivate(wxActivateEvent& event);
  void End(bool accepted);
  wxRect ToRect(const CPopupRect& r) const;

  CQORColorPicker* m_picker;
  COLORREF m_crInitial;
  COLORREF m_crCurrent;
  CString m_strDefault;
  CString m_strCustom;
  std::unique_ptr<CColorPopupLayout> m_layout;
  int m_nCurrent = kCellNone;
  int m_nChosen = kCellNone;
  bool m_ending = false;
  CPPToolTip m_tip;
  wxTimer m_tipTimer;
  wxWindow* m_top = nullptr;
  class CClickFilter;
  std::unique_ptr<CClickFilter> m_filter;
};

// The HSB/RGB colour dialog ("颜色定制"): a hue/saturation wheel with a
// brightness bar, a colour cube with three channel markers, six spin
// fields and the swatches of the starting and the new colour.
class CColorPickerDlg : public CQORIconDialog {
 public:
  explicit CColorPickerDlg(COLORREF initial, wxWindow* parent = nullptr);
  COLORREF GetColor() const { return RGB(static_cast<BYTE>(m_rgb.r), static_cast<BYTE>(m_rgb.g), static_cast<BYTE>(m_rgb.b)); }
  const CRgb& Rgb() const { return m_rgb; }
  const CHsb& Hsb() const { return m_hsb; }

  // Item ids: the two views, the swatches, and the spin fields.
  enum : int {
    kRgbView = 1000, kHsbView = 1001, kRed = 1002, kGreen = 1004, kBlue = 1006, kOldSwatch = 1008,
    kNewSwatch = 1009, kHue = 1010, kSaturation = 1012, kBrightness = 1014
  };

  // The views' geometry, in DIPs of the view windows.
  static constexpr int kWheelSize = 202;
  static constexpr int kWheelHeight = 201;
  static constexpr int kWheelRadius = 100;
  static constexpr int kBarGap = 20;
  static constexpr int kBarWidth = 20;
  static constexpr int kCubeSize = 190;

  // The user's actions on the views, in view DIPs (the mouse handlers call
  // them; tests may too).
  void TrackWheel(int x, int y);
  void TrackBar(int y);
  void DragChannel(int channel, int x, int y);
  // The point of a channel's marker on its axis.
  wxPoint ChannelPoint(int channel) const;

 protected:
  BOOL OnInitDialog() override;

 private:
  class CView;
  void SetFromRgb(const CRgb& rgb);
  void SetFromHsb(const CHsb& hsb);
  void Refresh();
  void OnSpin(int id, int value);
  void PaintHsb(wxDC& dc, wxWindow* view);
  void PaintRgb(wxDC& dc, wxWindow* view);

  CRgb m_rgb;
  CRgb m_start;
  CHsb m_hsb;
  bool m_initialised = false;
  bool m_refreshing = false;
  int m_tracking = 0;  // 0 none, 1 wheel, 2 bar, 3+c channel c
  CView* m_hsbView = nullptr;
  CView* m_rgbView = nullptr;
  wxWindow* m_oldSwatch = nullptr;
  wxWindow* m_newSwatch = nullptr;
};
