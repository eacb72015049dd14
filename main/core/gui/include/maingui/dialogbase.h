// The base of the main program's dialogs and the pieces every window of it
// shares: the program icon (icon 135), rich control tips, the modal run in
// the manner of the original design (members preset, DoModal, members read
// back), a layout builder for group boxes with an icon and an explanatory
// text, and the window implementations of the UI seams (message boxes,
// file dialogs, the loading balloon).
#pragma once

#include <wx/bmpbndl.h>
#include <wx/dialog.h>
#include <wx/iconbndl.h>
#include <wx/sizer.h>

#include <vector>

#include "afx/cstring.h"
#include "maingui/ddx.h"
#include "mainui/uiseams.h"
#include "tooltip/pptooltip.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

// The program icon, drawn for every size (16 to 128 pixels).
const wxBitmapBundle& GetProgramIcon();
wxIconBundle GetProgramIcons();

// Registers a tip in the plain notation ("$1" title, "$2" note) for the
// control of that id in the tooltip's parent; an id without a control is
// ignored.
void AddControlTip(CPPToolTip& tooltip, int id, const CString& text);

// The text with line breaks put in so that no line is wider than width
// pixels in the window's font: Chinese text breaks between any two
// characters, Latin words at blanks.
wxString WrapText(wxWindow* window, const wxString& text, int width);

// Dialog units of the original design to pixels, in the window's font.
wxSize DialogUnits(wxWindow* window, int x, int y);

// OK and Cancel labelled "确定" and "取消" whatever the locale, in the
// platform's order.
wxStdDialogButtonSizer* CreateOkCancel(wxWindow* parent, bool withCancel = true);

// A dialog of the program: program icon, rich tips, and the modal run of
// the original design: the caller sets members, DoModal builds the window
// (OnInitDialog), runs it and answers IDOK or IDCANCEL; the members hold
// what the user chose.
class CQORIconDialog : public wxDialog {
 public:
  explicit CQORIconDialog(int templateId, wxWindow* parent = nullptr);
  ~CQORIconDialog() override;

  int DoModal();
  int GetTemplateId() const { return m_nTemplateId; }

  // Members to controls (FALSE) or controls to members with the checks
  // (TRUE); FALSE when a check failed (its message shown).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  wxWindow* GetDlgItem(int id) const { return FindWindow(id); }
  void EndDialog(int result);

  CPPToolTip m_tooltip;

 protected:
  // Builds the window's controls; the base sets the icon and makes the tip
  // ready. Derived dialogs call it first.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange& dx);
  // OK: the controls into the members, then the dialog ends with IDOK.
  virtual void OnOK();
  virtual void OnCancel();
  // The dialog's caption (before the window exists: used when it is made).
  void SetCaption(const wxString& caption);

 private:
  void OnCharHook(wxKeyEvent& event);
  int m_nTemplateId;
  wxWindow* m_pParentWnd;
  wxString m_strCaption;
};

// Builds group boxes, rows and controls of a dialog or page with sizers.
// Each group carries an icon at its left and may carry an explanatory text
// wrapped to the group's width.
class CLayoutBuilder {
 public:
  // wrapWidth: the width explanatory texts are wrapped to (pixels).
  CLayoutBuilder(wxWindow* window, wxSizer* sizer, int wrapWidth);

  wxStaticBox* BeginGroup(const wxString& caption, const wxString& text = wxString(), int textId = wxID_ANY);
  void EndGroup();
  void BeginRow();
  void EndRow();
  // A plain panel inside the current group: radio buttons in it form groups
  // of their own, apart from the buttons around it.
  wxWindow* BeginPanel();
  void EndPanel();
  void AddSpace(int dip = 6);
  void AddStretch();

  wxRadioButton* Radio(int id, const wxString& label, bool first = false);
  wxCheckBox* Check(int id, const wxString& label);
  wxStaticText* Label(int id, const wxString& text);
  wxStaticText* WrappedLabel(int id, const wxString& text);
  // An edit box as wide as chars average characters.
  wxTextCtrl* Edit(int id, int chars = 8, long style = 0);
  wxButton* Button(int id, const wxString& label);
  wxChoice* Choice(int id, const wxArrayString& items);
  // Any other control made by the caller with Parent() as its parent.
  void Add(wxWindow* control, int proportion = 0);

  // The parent new controls get: the open group box, else the window.
  wxWindow* Parent() const;
  wxSizer* Sizer() const { return m_sizers.back(); }
  int WrapWidth() const { return m_nWrap; }

 private:
  wxWindow* m_window;
  std::vector<wxSizer*> m_sizers;
  std::vector<wxWindow*> m_parents;
  int m_nWrap;
};

// Message boxes as windows: the icon and default button from the MB_
// style, buttons labelled "确定", "取消", "是(&Y)", "否(&N)".
class CWxMessageBoxUi : public qorui::IMessageBoxUi {
 public:
  int ShowMessageBox(const CString& text, const CString& caption, UINT type) override;
};

// The loading balloon as a rich help tip with the program icon near the
// middle of the screen.
class CLoadingBalloonUi : public qorui::ILoadingBalloonUi {
 public:
  void Create(const CString& markup) override;
  void Show() override;
  void Destroy() override;
  // Where Show puts the balloon's top-left: the middle of the primary
  // display less (180, 32).
  static wxPoint BalloonPoint();
  CPPToolTip& Tip() { return m_tip; }

 private:
  CPPToolTip m_tip;
  CString m_strMarkup;
};

// Installs the window implementations of the message-box, file-dialog and
// loading-balloon seams (the program does at start).
void InstallWindowSeams();
