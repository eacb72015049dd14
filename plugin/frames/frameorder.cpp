#include "frameorder.h"

#include <cstddef>

namespace kvt {

std::vector<int> AssignBands(const std::vector<double>& low, const std::vector<double>& high, double t) {
  const std::size_t n = low.size();
  std::vector<int> band(n, -1);
  for (int r = 0;; ++r) {
    int s = -1;
    for (std::size_t i = 0; i < n; ++i)
      if (band[i] < 0 && (s < 0 || low[i] < low[static_cast<std::size_t>(s)])) s = static_cast<int>(i);
    if (s < 0) return band;
    band[static_cast<std::size_t>(s)] = r;
    // Scan from the first frame again after each one that joins.
    for (bool joined = true; joined;) {
      joined = false;
      for (std::size_t i = 0; i < n; ++i) {
        const double top = high[static_cast<std::size_t>(s)];
        if (band[i] >= 0 || !(low[i] < top) || !(top - low[i] > t)) continue;
        band[i] = r;
        if (high[i] > top) s = static_cast<int>(i);
        joined = true;
        break;
      }
    }
  }
}

bool CellBefore(int ra, int ca, int rb, int cb, int order) {
  switch (order >= 0 && order <= 7 ? order : 0) {
    case 0: return ra == rb ? ca < cb : ra > rb;
    case 1: return ra == rb ? ca > cb : ra > rb;
    case 2: return ra == rb ? ca < cb : ra < rb;
    case 3: return ra == rb ? ca > cb : ra < rb;
    case 4: return ca == cb ? ra > rb : ca < cb;
    case 5: return ca == cb ? ra < rb : ca < cb;
    case 6: return ca == cb ? ra > rb : ca > cb;
    default: return ca == cb ? ra < rb : ca > cb;
  }
}

}  // namespace kvt
