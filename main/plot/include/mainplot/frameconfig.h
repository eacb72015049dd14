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

// The frame selection record's fields in their order: the body of kind 10,
// and the frame selection page's block of a command settings file.
template <typename Params, typename Io>
void VisitFrameSelectionFields(Params& p, const Io& io) {
  io.Int(p.m_nFrameType);
  io.Int(p.m_nFrameSize);
  io.Int(p.m_nFrameLC);
  io.Int(p.m_nFrameProp);
  io.Int(p.m_nFrameSortType);
  io.Text(p.m_strTKWidth);
  io.Text(p.m_strTKHeigh);
  io.Text(p.m_strLayer);
  io.Int(p.m_nFrameColor);
  io.Text(p.m_strBlock);
  io.Text(p.m_strFile);
  io.Text(p.m_strLeft);
  io.Text(p.m_strRight);
  io.Text(p.m_strTop);
  io.Text(p.m_strBottom);
}

// The information area's fields in their order: the body of kind 11, and
// the symbol page's block (the formula page's without the number style).
template <typename Params, typename Io>
void VisitInformationAreaFields(Params& t, const Io& io, bool numberStyle = true) {
  io.Text(t.m_strXS);
  io.Text(t.m_strYS);
  io.Text(t.m_strXE);
  io.Text(t.m_strYE);
  io.Text(t.m_strFrameInfo);
  if (numberStyle) {
    io.Int(t.m_nNumLen);
    io.Int(t.m_nNumShow);
  }
  io.Int(t.m_nOrginPoint);
  io.Int(t.m_nTextType);
}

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
