#include "maincore/acicolor.h"

#include "arx/acipalette.h"

namespace {

struct BaseItem {
  const wchar_t* text;
  int data;
};
constexpr BaseItem kBase[] = {
    {L"随层", kAciByLayer}, {L"随块", kAciByBlock}, {L"红色", 1}, {L"黄色", 2}, {L"绿色", 3},
    {L"青色", 4},           {L"蓝色", 5},          {L"紫红", 6}, {L"黑白", 7}, {L"自定义", -1},
};

}  // namespace

COLORREF AciSwatchColor(int index) {
  if (index == kAciByBlock || index == kAciByLayer || index == 7) return RGB(255, 255, 255);
  if (index < 0 || index > 255) return RGB(0, 0, 0);
  const std::uint32_t rgb = kAciPalette[index];
  return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

int AciStripCellIndex(bool oddStrip, int column, int row) {
  if (column < 1 || column > kAciStripColumns || row < 1 || row > kAciStripRows) return -1;
  return oddStrip ? 10 * column + 2 * row - 1 : 10 * column + 10 - 2 * row;
}

int AciStripIndexAt(bool oddStrip, int x, int y) {
  if (x < 0 || y < 0 || x >= kAciStripWidth || y >= kAciStripHeight) return -1;
  if (x % kAciStripCellWidth == kAciStripCellWidth - 1 || y % kAciStripCellHeight == kAciStripCellHeight - 1) return -1;
  return AciStripCellIndex(oddStrip, x / kAciStripCellWidth + 1, y / kAciStripCellHeight + 1);
}

BOOL CHeadColorList::Init(int index, int mode) {
  m_nMode = mode;
  m_items.clear();
  for (int i = (mode == 0 ? 0 : 2); i < 10; ++i) m_items.push_back({kBase[i].text, i, kBase[i].data});
  m_nSelection = -1;
  m_nExtraIndex = -1;
  BOOL ok = TRUE;
  if (index < 0 || index > 256) {
    index = 0;
    ok = FALSE;
  }
  SetColorIndex(index);
  return ok;
}

BOOL CHeadColorList::SetColorIndex(int index) {
  if (index < 0 || index > 256) return FALSE;
  if (HasExtra()) {
    m_items.erase(m_items.end() - 2);
    m_nExtraIndex = -1;
  }
  m_nIndex = index;
  // Base items first: 1..7 always, by block and by layer in mode 0.
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].data == index) {
      m_nSelection = static_cast<int>(i);
      return TRUE;
    }
  Item extra;
  if (index == kAciByBlock) extra = {L"随块", 1, index};
  else if (index == kAciByLayer) extra = {L"随层", 0, index};
  else {
    extra = {CString(), kExtraImage, index};
    extra.text.Format(L"颜色%d", index);
    m_nExtraIndex = index;
  }
  m_items.insert(m_items.end() - 1, extra);
  m_nSelection = static_cast<int>(m_items.size()) - 2;
  return TRUE;
}

BOOL CHeadColorList::Select(int position) {
  if (position < 0 || position >= static_cast<int>(m_items.size())) return FALSE;
  m_nSelection = position;
  if (m_items[position].data < 0) return TRUE;
  m_nIndex = m_items[position].data;
  return FALSE;
}
