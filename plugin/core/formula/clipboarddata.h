// The clipboard's Unicode text, for the clip functions of the formula
// language, the frame-pick commands and the main program's output pane.
//
// The window system's clipboard needs wx::core and a running GUI, which the
// shared library must not pull in: each program installs it at start
// (qor_clipboard_wx: qorformula::InstallWxClipboard). Without an installed
// clipboard every operation answers FALSE, as a clipboard that cannot be
// opened does.
#pragma once

#include "afx/cstring.h"

class CQORClipboardData {
 public:
  virtual ~CQORClipboardData() = default;

  // FALSE, with text untouched, when the clipboard cannot be opened or holds
  // no Unicode text.
  static BOOL GetClipText(CString& text);
  // Replaces the clipboard's content by the text; FALSE when the clipboard
  // cannot be opened or refuses the data.
  static BOOL SetClipText(const CString& text);
  static BOOL HasClipText();
  static BOOL HasMetafile();

  // Where the clipboard lives.
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual bool GetText(CString& text) = 0;
    virtual bool SetText(const CString& text) = 0;
    virtual bool HasText() = 0;
    virtual bool HasMetafile() = 0;
  };
  // Installs a backend (null: none); answers the one installed before.
  static Backend* SetBackend(Backend* backend);
};
