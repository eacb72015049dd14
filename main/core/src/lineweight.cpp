#include "maincore/lineweight.h"

namespace {

constexpr int kValues[CLineWeightList::kTableSize] = {-1, -2, -3, 0,  5,  9,  13, 15,  18,  20,  25,  30,  35, 40,
                                                      50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

}  // namespace

CString CLineWeightList::TableText(int row) {
  if (row == 0) return L"随层";
  if (row == 1) return L"随块";
  if (row == 2) return L"默认";
  CString text;
  // The value in hundredths as millimetres with two decimals, in the C
  // locale's form whatever locale the window runs in.
  text.Format(L"%d.%02d 毫米", kValues[row] / 100, kValues[row] % 100);
  return text;
}

int CLineWeightList::TableValue(int row) { return kValues[row]; }

void CLineWeightList::InitLineWeights() {
  m_bByLayerListed = FALSE;
  m_nSelection = -1;
}

void CLineWeightList::SetLineWeight(int value) {
  for (int row = 0; row < kTableSize; ++row) {
    if (kValues[row] != value) continue;
    if (row < FirstRow()) {
      m_nSelection = -1;
    } else {
      m_nSelection = row - FirstRow();
    }
    m_nValue = value;
    return;
  }
}

int CLineWeightList::GetLineWeight() const {
  if (m_nSelection < 0 || m_nSelection >= GetCount()) return m_nValue;
  return kValues[m_nSelection + FirstRow()];
}

void CLineWeightList::Select(int position) {
  if (position < 0 || position >= GetCount()) {
    m_nSelection = -1;
    return;
  }
  m_nSelection = position;
  m_nValue = kValues[position + FirstRow()];
}
