// State of a drawing being read that the object classes reach through the
// filer: names of records resolved once the file is complete (internal).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxffiler.h"

namespace qor::dxf {

class ReaderState : public RecordNames {
 public:
  using RecordNames::activate;

  // Sets *target to the record of that name in the table, now when it is
  // known, else when the file is complete (a missing record is then
  // created, so that nothing named is lost).
  void resolveName(AcDbDxfFiler& f, const Tag& t, AcDbObjectId* target, AcDbObjectId table) override;
  void finish(AcDbDatabase& db);

 private:
  struct Pending {
    AcDbObjectId* target;
    AcDbObjectId table;
    std::wstring name;
  };
  // Names already found, by table, looked up without copying the name.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  using NameCache = std::unordered_map<std::string, AcDbObjectId, NameHash, std::equal_to<>>;
  struct TableNames {
    AcDbObjectId table;
    NameCache names;
    // The last name found, tried first: entities mostly name the layer
    // and style their neighbours name.
    std::string lastName;
    AcDbObjectId lastId;
  };
  std::vector<TableNames> m_cache;
  std::vector<Pending> m_pending;
};

}  // namespace qor::dxf
