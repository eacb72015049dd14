// The template language of the framework. In a line, $$NAME$$ stands for
// the dictionary's text of NAME. A line that starts with a directive is
// one: $$IF(A), $$IF(!A), $$IF(A || !B), $$ELIF(…), $$ELSE and $$ENDIF keep
// or drop the lines between them (nested as deep as wanted); a macro counts
// as set when the dictionary holds it. $$// starts a template comment, which
// runs to the end of the line; a line that starts with it is dropped whole.
#pragma once

#include "afx/cstring.h"
#include "appwiz/customappwiz.h"

// Expands text (the template named templateName) into out. False, with the
// template's name and the line in error, for a macro the dictionary does
// not hold (in a line that is kept), a $$ that is not closed, an unbalanced
// $$IF, a condition it cannot read or text after a directive; out is then
// left as it was.
bool ExpandTemplate(const CString& templateName, const CString& text, const CMapStringToString& dictionary,
                    CString& out, CString& error);
