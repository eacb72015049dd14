// The colour-index logic of the drawing-edit pages, without windows: the
// swatch colour of an index, the two palette strips of the colour-index
// dialog and the item list of the colour-index combo. An index is what the
// drawing editor stores: 0 by block, 256 by layer, 1..255 palette colours.
#pragma once

#include <vector>

#include "afx/cstring.h"

inline constexpr int kAciByBlock = 0;
inline constexpr int kAciByLayer = 256;

// The colour a swatch of the index shows: white for by block, by layer and
// index 7 (white or black by background), else the palette's colour; black
// for an index outside 0..256.
COLORREF AciSwatchColor(int index);

// The palette strips: 335 x 54 pixels, 24 columns by 5 rows of 14 x 11
// cells whose last pixel column and row are grid lines. Column c (1..24)
// holds the indices 10c..10c+9: the even strip from 10c at the bottom up to
// 10c+8 at the top, the odd strip from 10c+1 at the top down to 10c+9.
inline constexpr int kAciStripWidth = 335;
inline constexpr int kAciStripHeight = 54;
inline constexpr int kAciStripCellWidth = 14;
inline constexpr int kAciStripCellHeight = 11;
inline constexpr int kAciStripColumns = 24;
inline constexpr int kAciStripRows = 5;
// The index under a point of a strip; -1 outside it or on a grid line.
int AciStripIndexAt(bool oddStrip, int x, int y);
// The index of a cell (column 1..24, row 1..5 from the top).
int AciStripCellIndex(bool oddStrip, int column, int row);

// The item list of the colour-index combo. Mode 0 starts with "随层" and
// "随块"; mode 1 leaves them out. An index outside the base list is shown by
// an extra item just before "自定义": "颜色%d" with its swatch (image 10),
// and in mode 1 "随块" or "随层" for index 0 or 256.
class CHeadColorList {
 public:
  struct Item {
    CString text;
    int image;  // 0..9 the base swatches, 10 the extra index's swatch
    int data;   // the colour index; -1 for "自定义"
    bool operator==(const Item&) const = default;
  };
  static constexpr int kExtraImage = 10;

  // Stores the mode and the base list; an index outside 0..256 is replaced
  // by 0 and the answer is FALSE. Then selects the index.
  BOOL Init(int index, int mode);
  // FALSE, changing nothing, for an index outside 0..256. Otherwise removes
  // an earlier extra item, stores the index and selects its item (inserting
  // the extra item when needed).
  BOOL SetColorIndex(int index);
  // The user picked a list position. Answers TRUE when it is "自定义" (the
  // caller opens the colour-index dialog and then calls SetColorIndex with
  // its answer, or with the stored index after Cancel); otherwise the index
  // becomes the item's.
  BOOL Select(int position);

  int GetColorIndex() const { return m_nIndex; }
  int GetMode() const { return m_nMode; }
  int GetSelection() const { return m_nSelection; }
  const std::vector<Item>& Items() const { return m_items; }
  bool HasExtra() const { return m_items.size() > BaseLength(); }
  // The index whose swatch image 10 shows (valid while HasExtra()).
  int ExtraIndex() const { return m_nExtraIndex; }

 private:
  size_t BaseLength() const { return m_nMode == 0 ? 10 : 8; }
  int m_nIndex = 0;
  int m_nMode = 0;
  int m_nSelection = -1;
  int m_nExtraIndex = -1;
  std::vector<Item> m_items;
};
