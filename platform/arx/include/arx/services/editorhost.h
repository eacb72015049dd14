// What the editor services forward to: the host's implementation, which the
// draweditor program installs at start. Modules never use this header; they
// call the aced… functions, AcEdJig and acDocManager.
#pragma once

#include <wx/string.h>

#include "arx/db/adscodes.h"
#include "arx/services/aced.h"
#include "arx/services/dbjig.h"

namespace qarx {

// One input the jig loop hands to sampler(): a point (world coordinates), a
// keyword, a bare Enter or a cancel. final: the user picked (the drag ends
// after this sample); a pointer moving over the drawing gives non-final
// samples.
struct JigInput {
  enum Kind { Point, Keyword, Text, Null, Cancel };
  Kind kind = Cancel;
  AcGePoint3d point;
  wxString text;
  int keywordIndex = 0;  // 1-based, for Keyword
  bool final = true;
};

class EditorHost {
 public:
  virtual ~EditorHost();

  // Command line and messages.
  virtual void Print(const wxString& text) = 0;
  virtual int MessageBox(const wxString& text, const wxString& caption, unsigned type) = 0;
  virtual CAcadMainFrame* MainFrame() = 0;

  // System variables (acedGetVar / acedSetVar semantics).
  virtual int GetVar(const wxString& name, resbuf* result) = 0;
  virtual int SetVar(const wxString& name, const resbuf* value) = 0;

  // A synchronous built-in command with its arguments.
  virtual int CommandS(const resbuf* args) = 0;

  // acedTrans semantics.
  virtual int Trans(const ads_point pt, const resbuf* from, const resbuf* to, bool displacement,
                    ads_point result) = 0;

  virtual bool UserBreak() = 0;
  virtual int SetProgressMeter(const wxString& label, int minPos, int maxPos) = 0;
  virtual int SetProgressMeterPos(int pos) = 0;
  virtual void RestoreStatusBar() = 0;

  // Prompts (semantics of the aced… functions of the same name).
  virtual int InitGet(int flags, const wxString& keywords) = 0;
  virtual int GetPoint(const ads_real* base, const wxString& prompt, bool corner, ads_point result) = 0;
  virtual int GetInt(const wxString& prompt, int* result) = 0;
  virtual int GetReal(const wxString& prompt, double* result) = 0;
  virtual int GetString(bool cronly, const wxString& prompt, wxString& result) = 0;
  virtual int GetKword(const wxString& prompt, wxString& result) = 0;
  virtual int GetInput(wxString& result) = 0;
  virtual int EntSel(const wxString& prompt, ads_name entity, ads_point point) = 0;

  // Selection sets.
  virtual int SSGet(const wxString& mode, const void* pt1, const void* pt2, const resbuf* filter,
                    ads_name ss) = 0;
  virtual int SSFree(const ads_name ss) = 0;
  virtual int SSLength(const ads_name ss, Adesk::Int32* length) = 0;
  virtual int SSName(const ads_name ss, Adesk::Int32 index, ads_name entity) = 0;
  virtual int SSAdd(const ads_name entity, const ads_name ss, ads_name result) = 0;
  virtual int SSDel(const ads_name entity, const ads_name ss) = 0;

  // The jig loop: one input per call (prompt and keywords as the jig
  // set them; base point when given).
  virtual JigInput AcquireJigInput(const wxString& prompt, const wxString& keywords, const AcGePoint3d* base) = 0;
  // Shows the dragged entity while the jig runs (nothing headless); nullptr
  // when the drag has ended, after which the jig may delete the entity.
  virtual void ShowDragEntity(AcDbEntity* entity) = 0;
  // Repaints the drawing (nothing headless).
  virtual void UpdateDisplay() = 0;
};

// Installs the host (not owned); nullptr removes it.
void InstallEditorHost(EditorHost* host);
EditorHost* GetEditorHost();

// An icon's image data (see acedCreateIcon).
const std::string& IconImageData(HICON icon);

}  // namespace qarx
