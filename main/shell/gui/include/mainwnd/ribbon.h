// The ribbon of the main window as data: categories, panels and buttons
// with their command ids, labels and icons; the application menu; and the
// visual styles 205-219 as ribbon art providers and colour schemes.
#pragma once

#include <wx/bitmap.h>

#include <vector>

#include "afx/cstring.h"

class wxRibbonBar;
class wxRibbonArtProvider;

// The pictures of the ribbon buttons, drawn by the program at any size.
enum class RibbonIcon {
  AddFile, AddFolder, Paste, ReadList, Remove, OpenFile, MoveUp, MoveDown, SelectAll, Invert, Find, SameName,
  SameState, Sort, Number, Bridge, Plot, Count, Split, Export, Sign, FrameSymbol, FrameFormula, FrameCombine,
  FrameAttribute, CatalogText, CatalogAttribute, Purge, PreviewSave, Xref, Layer, Entity, Environment,
  BlockReplace, ExtractAttribute, TextReplace, TextStyle, TextEdit, AttributeEdit, RunCommand, CustomCommand,
  FitColumns, OutputInfo, Options, Filter, Platform, ControlParams, PrePost, Help, Tips, InstallFolder, WebSite,
  Mail, Update, About, NewList, OpenList, SaveList, SaveListAs, Exit,
};

struct CRibbonButton {
  int m_nId;
  const wchar_t* m_pszLabel;
  RibbonIcon m_icon;
  bool m_bAlwaysLarge = false;
};

struct CRibbonPanel {
  const wchar_t* m_pszLabel;
  std::vector<CRibbonButton> m_buttons;
};

struct CRibbonCategory {
  const wchar_t* m_pszLabel;
  std::vector<CRibbonPanel> m_panels;
};

// The three categories in order.
const std::vector<CRibbonCategory>& RibbonLayout();
// The application menu's commands (新建 … 退出) with their icons.
const std::vector<CRibbonButton>& ApplicationMenu();
// The label of a command of the ribbon or the application menu ("" when
// none).
CString RibbonLabel(int id);

// The picture of an icon at size × size device-independent pixels, drawn
// for the given scale (2 on a display with twice the pixels).
wxBitmap DrawRibbonIcon(RibbonIcon icon, int size, double scale);

// The visual styles: the labels of the "样式" menu (215-219), and the art
// provider and colours of every id 205-219 (any other id: Office 2007 in
// the style in use).
struct CApplicationLook {
  int m_nId;
  const wchar_t* m_pszLabel;  // nullptr: not in the menu
  bool m_bAuiArt;             // the flat (AUI) ribbon art, else the MSW art
  unsigned m_primary, m_secondary, m_tertiary;  // 0xRRGGBB
};
const std::vector<CApplicationLook>& ApplicationLooks();
const CApplicationLook* FindApplicationLook(int id);
// Gives the ribbon the art provider and colours of a look.
void ApplyApplicationLook(wxRibbonBar* ribbon, const CApplicationLook& look);
