// Selecting entities: filter lists (group codes with -4 operators and
// wildcard matching of names as the editor does it), the whole drawing,
// windows and crossing windows in the current user coordinate system, picks
// at a point, and the table of selection sets that acedSSGet hands out.
#pragma once

#include <wx/string.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "arx/db/db.h"

namespace editor {

class EntityFilter {
 public:
  // nullopt for a list whose operators do not pair up; an empty (null) list
  // matches everything.
  static std::optional<EntityFilter> Parse(const resbuf* list);
  bool Matches(AcDbEntity* entity) const;

  struct Node;

 private:
  std::shared_ptr<Node> m_root;
};

enum class Scope {
  AllThawed,  // "A": every entity of model space and the layouts, frozen layers left out
  All,        // "X": every entity of model space and the layouts
};

// Entities of the whole drawing, in drawing order (model space first, then
// the layouts in tab order).
std::vector<AcDbObjectId> SelectAll(AcDbDatabase* db, Scope scope, const EntityFilter& filter);

// Entities of the current space wholly inside (crossing: inside or touching)
// the rectangle of two corners given in user coordinates, measured in the
// user coordinate system; entities on layers that are off or frozen are
// left out.
std::vector<AcDbObjectId> SelectWindow(AcDbDatabase* db, const AcGePoint3d& ucsCorner1,
                                       const AcGePoint3d& ucsCorner2, bool crossing, const EntityFilter& filter);

// The entity of the current space under a point (user coordinates) within
// the aperture: the one with the smallest extents, the latest drawn of equals.
std::optional<AcDbObjectId> PickAt(AcDbDatabase* db, const AcGePoint3d& ucsPoint, double aperture,
                                   const EntityFilter& filter);

// The selection sets handed out to modules: names are { number, 0 }.
class SelectionSets {
 public:
  void Create(std::vector<AcDbObjectId> ids, ads_name name);
  std::vector<AcDbObjectId>* Find(const ads_name name);
  bool Free(const ads_name name);
  size_t Count() const { return m_sets.size(); }
  void Clear() { m_sets.clear(); }

 private:
  std::map<Adesk::LongPtr, std::vector<AcDbObjectId>> m_sets;
  Adesk::LongPtr m_next = 1;
};

}  // namespace editor
