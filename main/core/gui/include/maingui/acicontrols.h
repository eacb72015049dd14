// The colour-index controls of the drawing-edit pages: the combo
// CHeadColorCmb ("随层", "随块", the seven standard colours, "自定义"), the
// dialog CPickColorDlg that "自定义" opens (every index 0..256) and its
// swatch button CColorButton. Every colour shown comes from the one palette
// table of the drawing editor.
#pragma once

#include <wx/bmpcbox.h>
#include <wx/control.h>

#include "maincore/acicolor.h"
#include "maingui/dialogbase.h"

// A button that shows a colour (mode 1), a palette strip (mode 2) or
// nothing (mode 0), and reports clicks with the point clicked.
class CColorButton : public wxControl {
 public:
  CColorButton(wxWindow* parent, int id, const wxSize& dipSize);
  void SetMode(int mode) { m_nMode = mode; Refresh(); }
  void SetColor(COLORREF color) { m_crColor = color; Refresh(); }
  // Mode 2: which strip (the odd indices or the even ones).
  void SetStrip(bool odd) { m_bOdd = odd; Refresh(); }
  int GetMode() const { return m_nMode; }
  COLORREF GetColor() const { return m_crColor; }
  // The point of the last click, in DIPs of the button.
  wxPoint GetClickPoint() const { return m_click; }

 private:
  void OnPaint(wxPaintEvent& event);
  int m_nMode = 0;
  COLORREF m_crColor = RGB(255, 0, 0);
  bool m_bOdd = false;
  wxPoint m_click;
};

class CPickColorDlg : public CQORIconDialog {
 public:
  explicit CPickColorDlg(wxWindow* parent = nullptr);
  int m_nColorIndex = 0;

  // Item ids.
  enum : int { kHelp = 1000, kFirstStandard = 1002, kFirstGrey = 1011, kByLayer = 1019, kByBlock = 1020,
               kEdit = 1022, kSwatch = 1023, kEvenStrip = 1025, kOddStrip = 1026 };
  // A click on a strip at a point of it (DIPs), as the mouse gives it.
  void OnStripClick(bool odd, const wxPoint& dip);
  COLORREF GetSwatchColor() const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void SetIndex(int index);
  void OnEditChange();
  CColorButton* m_swatch = nullptr;
  bool m_writing = false;
};

class CHeadColorCmb : public wxBitmapComboBox {
 public:
  CHeadColorCmb(wxWindow* parent, int id);
  // The mode (0 with by layer and by block, 1 without) and the index;
  // FALSE when the index was outside 0..256 (0 is taken).
  BOOL InitColorList(int index, int mode);
  BOOL SetColorIndex(int index);
  int GetColorIndex() const { return m_list.GetColorIndex(); }
  const CHeadColorList& List() const { return m_list; }

 private:
  void Rebuild();
  void OnSelect();
  CHeadColorList m_list;
};
