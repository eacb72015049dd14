// What every frame command's pages do with the two records both programs
// share (profile/framesearchparams.h), with their messages shown through
// the message-box seam: the frame description pasted from the clipboard,
// and the frame configuration file (.kwc) of both kinds, 10 the frame
// selection, 11 the information area of the symbol and formula modes.
#pragma once

#include "afx/cstring.h"
#include "profile/framesearchparams.h"

// The clipboard's frame description (prefix "QORBatch1:" or "QORBatch2:")
// into the frame-search fields; rest, when given, gets what follows them.
// FALSE, the fields unchanged, when the text is none or a field is missing;
// with messages the box says which, or how to put a description on the
// clipboard with commandName. lastStep ends that instruction.
BOOL PasteFrameParams(const CString& clipText, const CString& prefix, BOOL messages, const CString& commandName,
                      CFrameSearchParams& p, CString* rest = nullptr, const wchar_t* lastStep = L"点击本按钮");

inline constexpr int kFrameConfigMagic = 80124;
inline constexpr int kFrameConfigVersion = 1;
inline constexpr int kFrameConfigSearchKind = 10;
inline constexpr int kFrameConfigAreaKind = 11;

// Reading takes the file into a copy and changes the record only when the
// whole record was read; each refusal shows its message. FALSE when
// refused. Versions up to 1 are read alike.
BOOL ReadFrameConfigFile(const CString& path, CFrameSearchParams& p);
BOOL WriteFrameConfigFile(const CString& path, const CFrameSearchParams& p);
// Kind 11: XS, YS, XE, YE, FrameInfo, NumLen, NumShow, OrginPoint, TextType.
// Without numberStyle (the formula mode) NumLen and NumShow are written as
// 0 and read over.
BOOL ReadFrameConfigFile(const CString& path, CFrameTextParams& p, bool numberStyle);
BOOL WriteFrameConfigFile(const CString& path, const CFrameTextParams& p, bool numberStyle);
