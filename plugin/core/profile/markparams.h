// The signature command's own values (KVT_PLCLQM), one record for both
// programs: the main program's sheet edits and writes them, the plug-in's
// command reads them. Per role (设计 S, 复核 F, 审核 H, 二审 E, 三审 A, in
// this order) its place, angle and drawing; then the layer, colour,
// clean-up and jitter of every signature.
#pragma once

#include "afx/cstring.h"
#include "profile/commandprofile.h"

struct CMarkValues {
  CMarkValues();
  enum Role { kS, kF, kH, kE, kA, kRoles };
  int m_nPosType = 2;
  CString m_strTextHeigh;
  CString m_strX[kRoles], m_strY[kRoles], m_strA[kRoles], m_strSignFile[kRoles];
  CString m_strMarkLayer;
  int m_nHasMarkColor = 0, m_nHasMarkLayer = 0, m_nMarkColor = 7, m_nEditBlockColor = 1, m_nClearBlock = 1,
      m_nClearRef = 0;
  int m_nHasMove = 0, m_nHasRoate = 0, m_nHasScale = 0, m_nHasStretch = 0;
  CString m_strMoveValue, m_strRoateValue, m_strScaleValue, m_strStretchValue;

  // The groups as the pages hold them (roles: the first three, as the
  // older blocks, or all five).
  template <typename P, typename Io>
  static void VisitPlaces(P& s, const Io& io, int roles = kRoles) {
    io.Text(L"TextHeigh", s.m_strTextHeigh, L"0");
    io.Text(L"SX", s.m_strX[kS], L"-5");
    io.Text(L"SY", s.m_strY[kS], L"-80");
    io.Text(L"FA", s.m_strA[kF], L"90");
    io.Text(L"FX", s.m_strX[kF], L"-5");
    io.Text(L"FY", s.m_strY[kF], L"-45");
    io.Text(L"HA", s.m_strA[kH], L"90");
    io.Text(L"HX", s.m_strX[kH], L"-5");
    io.Text(L"HY", s.m_strY[kH], L"-10");
    io.Text(L"SA", s.m_strA[kS], L"90");
    if (roles <= kE) return;
    io.Text(L"EA", s.m_strA[kE], L"90");
    io.Text(L"EX", s.m_strX[kE], L"-5");
    io.Text(L"EY", s.m_strY[kE], L"-10");
    io.Text(L"AA", s.m_strA[kA], L"90");
    io.Text(L"AX", s.m_strX[kA], L"-5");
    io.Text(L"AY", s.m_strY[kA], L"-10");
  }
  template <typename P, typename Io>
  static void VisitFiles(P& s, const Io& io, int roles = kRoles) {
    io.Text(L"FFileName", s.m_strSignFile[kF], L"");
    io.Text(L"HFileName", s.m_strSignFile[kH], L"");
    io.Text(L"SFileName", s.m_strSignFile[kS], L"");
    if (roles <= kE) return;
    io.Text(L"EFileName", s.m_strSignFile[kE], L"");
    io.Text(L"AFileName", s.m_strSignFile[kA], L"");
  }
  template <typename P, typename Io>
  static void VisitLook(P& s, const Io& io) {
    io.Text(L"MarkLayer", s.m_strMarkLayer, L"0");
    io.Int(L"HasMarkColor", s.m_nHasMarkColor, 0);
    io.Int(L"HasMarkLayer", s.m_nHasMarkLayer, 0);
    io.Int(L"MarkColor", s.m_nMarkColor, 7);
    io.Int(L"EditBlockColor", s.m_nEditBlockColor, 1);
    io.Int(L"ClearBlock", s.m_nClearBlock, 1);
    io.Int(L"ClearRef", s.m_nClearRef, 0);
  }
  template <typename P, typename Io>
  static void VisitJitter(P& s, const Io& io) {
    io.Int(L"HasMove", s.m_nHasMove, 0);
    io.Text(L"MoveValue", s.m_strMoveValue, L"0.0");
    io.Int(L"HasRoate", s.m_nHasRoate, 0);
    io.Text(L"RoateValue", s.m_strRoateValue, L"0.0");
    io.Int(L"HasScale", s.m_nHasScale, 0);
    io.Text(L"ScaleValue", s.m_strScaleValue, L"0.0");
    io.Int(L"HasStretch", s.m_nHasStretch, 0);
    io.Text(L"StretchValue", s.m_strStretchValue, L"0.0");
  }
  // Every value, in the order the command's OK writes them after the frame
  // search.
  template <typename P, typename Io>
  static void VisitValues(P& s, const Io& io) {
    io.Int(L"PosType", s.m_nPosType, 2);
    VisitPlaces(s, io);
    VisitFiles(s, io);
    VisitLook(s, io);
    VisitJitter(s, io);
  }

  void Read(const CQORCommandProfile& profile);
};
