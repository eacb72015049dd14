// An object's fields as a list of groups, the way LISP's entget, entmod,
// entmake and the table functions see them. Each object gives the fields
// its own class writes to a drawing file (through its DXF filer) and takes
// them back the same way, so that every kind the database models, and the
// data it keeps without modelling it, is covered without a table per kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arx/db/dbmain.h"

namespace qarx {

struct Group {
  enum Kind { Text, Real, Integer, Point, Point2d, Name };
  int code = 0;
  Kind kind = Text;
  std::wstring text;       // Text (handles, like group 5, as their hexadecimal text)
  double real = 0;         // Real
  std::int64_t integer = 0;
  double point[3] = {0, 0, 0};  // Point, Point2d (z unused)
  AcDbObjectId id;         // Name: -1, and the groups that point at other objects (330, 340 …)

  static Group MakeText(int code, std::wstring text);
  static Group MakeName(int code, AcDbObjectId id);
};

// The groups of an object: (-1 name) (0 type) and its fields. apps: the
// applications (wildcards allowed, "*" for all) whose extended data follows
// a group -3 as (1001 app) and its groups; none without.
Acad::ErrorStatus getGroups(AcDbObjectId id, std::vector<Group>& groups,
                            const std::vector<std::wstring>* apps = nullptr);

// Changes the object the (-1 name) group names. A list with subclass
// markers (100), as entget gives it, stands for all the object's fields; a
// list without them changes the groups it holds (the n-th group of a code
// replaces the n-th one the object has). A group -3 replaces the extended
// data of the applications it names. The type and the handle cannot change;
// a layer that does not exist is made. why: what is wrong ("bad DXF group:
// (62 . x)") when the answer is not eOk.
Acad::ErrorStatus setGroups(const std::vector<Group>& groups, std::wstring& why);

// What entmake collects of a complex entity (POLYLINE and its VERTEXes,
// INSERT and its ATTRIBs, each up to SEQEND) or a block (BLOCK … ENDBLK)
// before it joins the drawing; dropped when it is not finished.
class EntitySequence {
 public:
  EntitySequence();
  ~EntitySequence();
  EntitySequence(const EntitySequence&) = delete;
  EntitySequence& operator=(const EntitySequence&) = delete;
  void cancel();
  bool pending() const;

  struct State;

 private:
  friend Acad::ErrorStatus makeFromGroups(AcDbDatabase*, const std::vector<Group>&, EntitySequence&,
                                          AcDbObjectId&, std::wstring&);
  State* m_state;
};

// A new entity (in model space, or paper space with (67 . 1)) or table
// record from groups ((0 type) first). made: the new object (null while a
// sequence is not finished; the block record at ENDBLK).
Acad::ErrorStatus makeFromGroups(AcDbDatabase* db, const std::vector<Group>& groups, EntitySequence& sequence,
                                 AcDbObjectId& made, std::wstring& why);

// The drawing's entities (of model space and the layouts) and their parts
// (ATTRIB, VERTEX, SEQEND) in the order they joined the drawing, a file's
// order for those read. next: the one after id (the first for a null id);
// erased ones are left out.
AcDbObjectId nextEntity(AcDbDatabase* db, AcDbObjectId id);
// The last main entity that joined the drawing.
AcDbObjectId lastEntity(AcDbDatabase* db);

// A table by its LISP name (LAYER, LTYPE, STYLE, BLOCK, DIMSTYLE, VIEW,
// UCS, VPORT, APPID); null for another name.
AcDbObjectId tableByName(AcDbDatabase* db, const std::wstring& name);
// The groups tblsearch and tblnext give for a record: (0 type) (2 name)
// (70 flags) and the record's own fields, without handles and markers; a
// block's with (10 base point) and (-2 first entity).
Acad::ErrorStatus getRecordGroups(AcDbObjectId record, std::vector<Group>& groups);

}  // namespace qarx
