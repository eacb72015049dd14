#include "maingui/acicontrols.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "afx/crt.h"
#include "maincore/comcmdbase.h"
#include "maingui/colorpicker.h"

namespace {

// A bitmap of dipSize for every scale the windows may need, drawn by draw
// with the DC scaled to DIPs.
template <typename Draw>
wxBitmapBundle DrawBundle(const wxSize& dipSize, Draw draw) {
  wxVector<wxBitmap> bitmaps;
  for (double scale : {1.0, 2.0}) {
    wxBitmap bitmap;
    bitmap.CreateWithDIPSize(dipSize, scale, 24);
    {
      wxMemoryDC dc(bitmap);
      dc.SetUserScale(scale, scale);
      draw(dc);
    }
    bitmaps.push_back(bitmap);
  }
  return wxBitmapBundle::FromBitmaps(bitmaps);
}

void DrawStrip(wxDC& dc, bool odd) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
  dc.DrawRectangle(0, 0, kAciStripWidth, kAciStripHeight);
  for (int c = 1; c <= kAciStripColumns; ++c)
    for (int r = 1; r <= kAciStripRows; ++r) {
      dc.SetBrush(wxBrush(ToWxColour(AciSwatchColor(AciStripCellIndex(odd, c, r)))));
      dc.DrawRectangle((c - 1) * kAciStripCellWidth, (r - 1) * kAciStripCellHeight, kAciStripCellWidth - 1,
                       kAciStripCellHeight - 1);
    }
}

// The ten swatches of the combo's base list, by image number.
wxBitmapBundle BaseSwatch(int image) {
  return DrawBundle(wxSize(16, 16), [image](wxDC& dc) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(96, 96, 96)));
    if (image <= 1) {  // by layer, by block: white
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(1, 1, 14, 14);
    } else if (image <= 7) {  // red … magenta
      dc.SetBrush(wxBrush(ToWxColour(AciSwatchColor(image - 1))));
      dc.DrawRectangle(1, 1, 14, 14);
    } else if (image == 8) {  // black and white, split diagonally
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(1, 1, 14, 14);
      dc.SetBrush(*wxBLACK_BRUSH);
      const wxPoint lower[3] = {{1, 15}, {15, 1}, {15, 15}};
      dc.DrawPolygon(3, lower);
    } else {  // "自定义": a small palette
      const int colours[4] = {1, 3, 5, 2};
      for (int i = 0; i < 4; ++i) {
        dc.SetBrush(wxBrush(ToWxColour(AciSwatchColor(colours[i]))));
        dc.DrawRectangle(1 + (i % 2) * 7, 1 + (i / 2) * 7, 7, 7);
      }
    }
  });
}

wxBitmapBundle IndexSwatch(int index) {
  return DrawBundle(wxSize(16, 16), [index](wxDC& dc) {
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(AciSwatchColor(index))));
    dc.DrawRectangle(2, 2, 12, 12);  // a square of the colour with a white border
  });
}

}  // namespace

// ---------------------------------------------------------------------------

CColorButton::CColorButton(wxWindow* parent, int id, const wxSize& dipSize) : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetInitialSize(FromDIP(dipSize));
  Bind(wxEVT_PAINT, &CColorButton::OnPaint, this);
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    if (!GetClientRect().Contains(e.GetPosition())) return;
    m_click = ToDIP(e.GetPosition());
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
  });
}

void CColorButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  const double scale = static_cast<double>(FromDIP(1000)) / 1000.0;
  if (m_nMode == 1) {
    dc.SetPen(wxPen(wxColour(96, 96, 96)));
    dc.SetBrush(wxBrush(ToWxColour(m_crColor)));
    dc.DrawRectangle(GetClientRect());
  } else if (m_nMode == 2) {
    dc.SetUserScale(scale, scale);
    DrawStrip(dc, m_bOdd);
  }
}

// ---------------------------------------------------------------------------

CPickColorDlg::CPickColorDlg(wxWindow* parent) : CQORIconDialog(129, parent) {
  SetCaption(CString(L"设置颜色") + CKWTComCmdBase::GetVersionText());
}

BOOL CPickColorDlg::OnInitDialog() {
  CQORIconDialog::OnInitDialog();
  auto* top = new wxBoxSizer(wxVERTICAL);
  CLayoutBuilder b(this, top, DialogUnits(this, 240, 0).x);
  const wxSize cell(22, 22);
  b.BeginRow();
  auto* standard = new wxStaticBoxSizer(wxHORIZONTAL, this, L"标准颜色");
  for (int i = 0; i < 9; ++i) {
    auto* button = new CColorButton(standard->GetStaticBox(), kFirstStandard + i, cell);
    button->SetMode(1);
    button->SetColor(AciSwatchColor(i + 1));
    standard->Add(button, 0, wxALL, FromDIP(2));
    button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { SetIndex(i + 1); });
  }
  b.Sizer()->Add(standard, 0, wxALL, FromDIP(4));
  auto* grey = new wxStaticBoxSizer(wxHORIZONTAL, this, L"灰度");
  for (int i = 0; i < 6; ++i) {
    auto* button = new CColorButton(grey->GetStaticBox(), kFirstGrey + i, cell);
    button->SetMode(1);
    button->SetColor(AciSwatchColor(250 + i));
    grey->Add(button, 0, wxALL, FromDIP(2));
    button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { SetIndex(250 + i); });
  }
  b.Sizer()->Add(grey, 0, wxALL, FromDIP(4));
  auto* logical = new wxStaticBoxSizer(wxHORIZONTAL, this, L"逻辑颜色");
  logical->Add(new wxButton(logical->GetStaticBox(), kByLayer, L"随层(&L)"), 0, wxALL, FromDIP(2));
  logical->Add(new wxButton(logical->GetStaticBox(), kByBlock, L"随块(&B)"), 0, wxALL, FromDIP(2));
  b.Sizer()->Add(logical, 0, wxALL, FromDIP(4));
  b.EndRow();
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetIndex(kAciByLayer); }, kByLayer);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetIndex(kAciByBlock); }, kByBlock);

  auto* palette = new wxStaticBoxSizer(wxVERTICAL, this, L"全色调色板");
  for (const auto& [id, odd] : {std::pair{kOddStrip, true}, std::pair{kEvenStrip, false}}) {
    auto* strip = new CColorButton(palette->GetStaticBox(), id, wxSize(kAciStripWidth, kAciStripHeight));
    strip->SetMode(2);
    strip->SetStrip(odd);
    strip->Bind(wxEVT_BUTTON, [this, strip, odd = odd](wxCommandEvent&) { OnStripClick(odd, strip->GetClickPoint()); });
    palette->Add(strip, 0, wxALL, FromDIP(3));
  }
  top->Add(palette, 0, wxALL, FromDIP(4));

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, L"颜色(&C):"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
  auto* edit = new wxTextCtrl(this, kEdit);
  edit->SetInitialSize(wxSize(edit->GetCharWidth() * 6 + FromDIP(16), -1));
  row->Add(edit, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(12));
  m_swatch = new CColorButton(this, kSwatch, wxSize(60, 24));
  m_swatch->SetMode(1);
  row->Add(m_swatch, 0, wxALIGN_CENTER_VERTICAL);
  row->AddStretchSpacer();
  auto* help = new wxButton(this, kHelp, L"帮助(&H)");
  help->Disable();  // there is no help to show
  row->Add(help, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(row, 0, wxEXPAND | wxALL, FromDIP(8));
  top->Add(CreateOkCancel(this), 0, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(top);
  edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnEditChange(); });
  SetIndex(m_nColorIndex);
  OnEditChange();
  return TRUE;
}

void CPickColorDlg::SetIndex(int index) {
  m_nColorIndex = index;
  m_swatch->SetColor(AciSwatchColor(index));
  m_writing = true;
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kEdit))) edit->ChangeValue(wxString::Format("%d", index));
  m_writing = false;
}

void CPickColorDlg::OnEditChange() {
  if (m_writing) return;
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kEdit));
  const int value = _wtoi(edit->GetValue().wc_str());
  if (value < 0 || value > 256) {
    qorui::MessageBox(L"不存在的颜色值，取值范围为0～256！", L"颜色值不存在", MB_OK | MB_ICONINFORMATION);
    SetIndex(0);
    return;
  }
  m_nColorIndex = value;
  m_swatch->SetColor(AciSwatchColor(value));
}

void CPickColorDlg::OnStripClick(bool odd, const wxPoint& dip) {
  const int index = AciStripIndexAt(odd, dip.x, dip.y);
  if (index >= 0) SetIndex(index);
}

COLORREF CPickColorDlg::GetSwatchColor() const { return m_swatch ? m_swatch->GetColor() : 0; }

void CPickColorDlg::OnOK() { EndDialog(IDOK); }

// ---------------------------------------------------------------------------

CHeadColorCmb::CHeadColorCmb(wxWindow* parent, int id)
    : wxBitmapComboBox(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY) {
  Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelect(); });
}

BOOL CHeadColorCmb::InitColorList(int index, int mode) {
  const BOOL ok = m_list.Init(index, mode);
  Rebuild();
  return ok;
}

BOOL CHeadColorCmb::SetColorIndex(int index) {
  if (!m_list.SetColorIndex(index)) return FALSE;
  Rebuild();
  return TRUE;
}

void CHeadColorCmb::Rebuild() {
  Clear();
  for (const CHeadColorList::Item& item : m_list.Items())
    Append(item.text, item.image == CHeadColorList::kExtraImage ? IndexSwatch(m_list.ExtraIndex()) : BaseSwatch(item.image));
  SetSelection(m_list.GetSelection());
}

void CHeadColorCmb::OnSelect() {
  const int position = GetSelection();
  if (position < 0) return;
  if (!m_list.Select(position)) return;
  // "自定义": the dialog of every index, starting at the one held.
  CPickColorDlg dialog(wxGetTopLevelParent(this));
  dialog.m_nColorIndex = m_list.GetColorIndex();
  SetColorIndex(dialog.DoModal() == IDOK ? dialog.m_nColorIndex : m_list.GetColorIndex());
}
