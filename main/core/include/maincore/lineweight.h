// The line-weight list of the drawing-edit pages, without windows: the
// drawing editor's line-weight codes (hundredths of a millimetre; -1 by
// layer, -2 by block, -3 the default weight) and what the combo shows.
#pragma once

#include "afx/cstring.h"

inline constexpr int kLineWeightByLayer = -1;
inline constexpr int kLineWeightByBlock = -2;
inline constexpr int kLineWeightDefault = -3;

class CLineWeightList {
 public:
  // The table: "随层" -1, "随块" -2, "默认" -3, "0.00 毫米" 0 … "2.11 毫米" 211.
  static constexpr int kTableSize = 27;
  static CString TableText(int row);
  static int TableValue(int row);

  // The list holds the rows from "默认" on (25 entries); nothing selected.
  void InitLineWeights();
  int GetCount() const { return kTableSize - FirstRow(); }
  CString GetText(int position) const { return TableText(position + FirstRow()); }

  // Selects the entry of the value. By layer and by block, which the list
  // does not hold, clear the selection and are kept as the value; a value
  // of no table row changes nothing.
  void SetLineWeight(int value);
  // The selected entry's value; with nothing selected, the value last set
  // (-3 before any).
  int GetLineWeight() const;
  // The user picked an entry (-1: none).
  void Select(int position);
  int GetSelection() const { return m_nSelection; }

  // Lists "随层" and "随块" too (nothing in the program asks for it).
  BOOL m_bByLayerListed = FALSE;

 private:
  int FirstRow() const { return m_bByLayerListed ? 0 : 2; }
  int m_nSelection = -1;
  int m_nValue = kLineWeightDefault;
};
