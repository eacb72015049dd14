// The page-size rule of the new plot: for frames whose two measures fall in
// its ranges, any of three settings (paper and orientation, plot scale,
// plot offset). Both programs keep an ordered list of them in the new-plot
// profile (the count MatchCount and, per rule, values named "Match%d-"
// with the index followed by the field name) and the plug-in applies the
// first rule that fits a frame.
#pragma once

#include "afx/carray.h"
#include "afx/cstring.h"
#include "profile/commandprofile.h"

class CPageSizeRuleItem {
 public:
  // A new rule, as the rule list adds one: named "未命名", checked,
  // 415–425 by 292–302, no setting switched on, portrait, centred.
  CPageSizeRuleItem();
  CPageSizeRuleItem(const CPageSizeRuleItem&) = default;
  CPageSizeRuleItem& operator=(const CPageSizeRuleItem&) = default;

  // Reads rule index from the profile; a missing value takes its reading
  // default (name empty, direction automatic, not centred …).
  void ReadProfile(const CQORCommandProfile& profile, int index);
  // Writes the nineteen values of rule index.
  void SaveProfile(const CQORCommandProfile& profile, int index) const;

  // The texts of the rule list's columns.
  CString GetNameText() const { return m_strName; }
  CString GetSize1Text() const;
  CString GetSize2Text() const;
  CString GetPageSizeText() const;
  CString GetDirectText() const;
  CString GetScaleText() const;
  CString GetOffsetText() const;

  int m_nCheck;
  CString m_strName;
  int m_nAnonymous;
  double m_dSize1Min;
  double m_dSize1Max;
  double m_dSize2Min;
  double m_dSize2Max;
  int m_nPtPageSize;
  CString m_strPageSize;
  CString m_strTrueSize;
  int m_nDirect;
  int m_nPtPlotScale;
  CString m_strMM;
  CString m_strPU;
  double m_dHighParam;
  int m_nPtPlotOffset;
  int m_nCenter;
  double m_dOffsetX;
  double m_dOffsetY;
};

using CPageSizeRuleArray = CArray<CPageSizeRuleItem, CPageSizeRuleItem&>;

// The rules of a profile: MatchCount of them, read into one record that is
// reused from rule to rule, each missing value falling back to its reading
// default. The array is emptied first.
void ReadPageSizeRules(const CQORCommandProfile& profile, CPageSizeRuleArray& rules);
// Writes MatchCount and every rule; values of rules beyond the count stay.
void SavePageSizeRules(const CQORCommandProfile& profile, const CPageSizeRuleArray& rules);
