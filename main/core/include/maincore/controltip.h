// The plain tip notation of every dialog and page ("$1" title, "$2" note,
// "\n" a new line) turned into the rich-tip markup, so that every tip of the
// program has one look: a centred magenta title, a red rule and a green note
// beginning with "注：".
#pragma once

#include "afx/cstring.h"

// "\n" becomes "<br>"; every "$1" becomes "<ct=0xFF00FF><al_c>"; every "$2"
// becomes the rule and "注：", left-aligned ("<al_l>") when the text held a
// line break anywhere (title included), else keeping the title's centring.
CString ConvertControlTip(const CString& text);
