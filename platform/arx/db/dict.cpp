// Dictionaries, extended records, groups, plot settings, layouts, the
// layout manager, id maps and objects kept whole.
#include <algorithm>
#include <numeric>

#include "dxffiler.h"

using qor::dxf::Tag;

// ---- dictionaries ----------------------------------------------------------------

AcDbDictionary::AcDbDictionary() = default;
AcDbDictionary::~AcDbDictionary() = default;

namespace {

// The entry at pos no longer has key in index; when it was the first that
// did, the next entry that has it (all of them stand after the first, so
// the walk is short but for keys far apart) becomes the first.
template <class Index, class Key, class Entries, class Has>
void dropKey(Index& index, const Key& key, size_t pos, const Entries& entries, const std::vector<std::uint64_t>& serials,
             Has has) {
  // The drop works on the serial at pos, so this must run while serials and entries still line up
  // and before the entry is erased. A null slot means there is no first entry to replace, and the
  // walk is skipped.
  auto* slot = index.drop(key, serials[pos]);
  if (!slot) return;
  // The search starts after pos, so the entry losing the key is not matched again even though it
  // still carries its old name or object.
  size_t next = pos + 1;
  while (next < entries.size() && !has(entries[next], key)) ++next;
  if (next < entries.size()) slot->first = serials[next];
}

// The key must already be folded by qorUpper; only the name of the entry is folded here.
bool hasName(const AcDbDictionary::Entry& e, const std::wstring& key) { return qorUpper(e.name) == key; }
bool hasObject(const AcDbDictionary::Entry& e, AcDbObjectId id) { return e.id == id; }

}  // namespace

// Names are folded by qorUpper on both sides, so case makes no difference. The index gives the
// serial of the first entry with the name, which positionOf turns into a position that holds until
// the next change. Entries whose object is erased are found too, so a caller that must not see
// them has to test the id itself. A null name gives -1.
int AcDbDictionary::find(const ACHAR* name) const {
  if (!name) return -1;
  if (!m_indexValid) rebuildIndex();
  const auto it = m_byName.slots.find(qorUpper(name));
  return it == m_byName.slots.end() ? -1 : static_cast<int>(positionOf(it->second.first));
}

// The reverse lookup: one object may stand under several names, and the first of those entries is
// the one returned.
int AcDbDictionary::findObject(AcDbObjectId id) const {
  if (!m_indexValid) rebuildIndex();
  const auto it = m_byObject.slots.find(id);
  return it == m_byObject.slots.end() ? -1 : static_cast<int>(positionOf(it->second.first));
}

// Serials rise along the entries, because new ones come from m_nextSerial and go to the end, and
// erasing keeps the order; hence the binary search. With serials 0, 1, 2, 3 and the entry at
// position 1 erased, 0, 2, 3 remain, and serial 3 is found at position 2. A serial no longer in
// the list would give the position of a neighbour, so the index must hold only serials of present
// entries.
size_t AcDbDictionary::positionOf(std::uint64_t serial) const {
  return static_cast<size_t>(std::lower_bound(m_serials.begin(), m_serials.end(), serial) - m_serials.begin());
}

// Runs from the const lookups whenever the index is not valid. Entries are renumbered from zero,
// so three entries get serials 0, 1, 2 and the next one appended gets 3. Serials from before a
// rebuild mean nothing afterwards.
void AcDbDictionary::rebuildIndex() const {
  m_byName.slots.clear();
  m_byObject.slots.clear();
  m_byName.slots.reserve(m_entries.size());
  m_byObject.slots.reserve(m_entries.size());
  m_serials.resize(m_entries.size());
  std::iota(m_serials.begin(), m_serials.end(), std::uint64_t(0));
  m_nextSerial = m_entries.size();
  // Walked in entry order, so among entries sharing a name or an object the earliest reaches the
  // index first.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    m_byName.add(qorUpper(m_entries[i].name), m_serials[i]);
    m_byObject.add(m_entries[i].id, m_serials[i]);
  }
  m_indexValid = true;
}

// Without a valid index only the entry is stored, and the next lookup indexes it with the rest. No
// check for an existing name is made here; setAt looks for one first.
void AcDbDictionary::appendEntry(std::wstring name, AcDbObjectId id) {
  m_entries.push_back({std::move(name), id});
  if (!m_indexValid) return;
  m_serials.push_back(m_nextSerial++);
  // The key is taken from the stored entry, since name was moved from above and can no longer be
  // read.
  m_byName.add(qorUpper(m_entries.back().name), m_serials.back());
  m_byObject.add(id, m_serials.back());
}

// Both keys are dropped while the entry is still in place, as dropKey reads its serial and scans
// the entries after it. Then serials and entries shrink together. The serials of later entries
// stay as they are, so the index needs no renumbering, only the entry vectors are shifted.
void AcDbDictionary::eraseEntry(size_t pos) {
  if (m_indexValid) {
    dropKey(m_byName, qorUpper(m_entries[pos].name), pos, m_entries, m_serials, hasName);
    dropKey(m_byObject, m_entries[pos].id, pos, m_entries, m_serials, hasObject);
    m_serials.erase(m_serials.begin() + static_cast<std::ptrdiff_t>(pos));
  }
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(pos));
}

void AcDbDictionary::renameEntry(size_t pos, std::wstring name) {
  if (m_indexValid) {
    const std::wstring oldKey = qorUpper(m_entries[pos].name);
    std::wstring newKey = qorUpper(name);
    // A change of case alone, such as Walls to WALLS, folds to the same key, so the index is left
    // as it is and only the stored spelling changes.
    if (newKey != oldKey) {
      dropKey(m_byName, oldKey, pos, m_entries, m_serials, hasName);
      // The entry keeps its serial under the new key, because its position has not changed.
      m_byName.add(newKey, m_serials[pos]);
    }
  }
  m_entries[pos].name = std::move(name);
}

// The name index is not touched, since name, position and serial all stay the same. The object key
// has to be dropped before the id is overwritten below, as the old id is the key.
void AcDbDictionary::setEntryObject(size_t pos, AcDbObjectId id) {
  if (m_indexValid && id != m_entries[pos].id) {
    dropKey(m_byObject, m_entries[pos].id, pos, m_entries, m_serials, hasObject);
    m_byObject.add(id, m_serials[pos]);
  }
  m_entries[pos].id = id;
}

// An entry whose object is erased counts as missing here, though it stays in m_entries and find
// still reports it. On every failure the id comes back null.
Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* name, AcDbObjectId& id) const {
  id.setNull();
  const int i = find(name);
  if (i < 0) return Acad::eKeyNotFound;
  id = m_entries[static_cast<size_t>(i)].id;
  if (id.isErased()) {
    id.setNull();
    return Acad::eKeyNotFound;
  }
  return Acad::eOk;
}

// The pointer is cleared first, so a caller whose name is not found gets null and not an old
// value.
Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* name, AcDbObject*& obj, AcDb::OpenMode mode) const {
  obj = nullptr;
  AcDbObjectId id;
  const Acad::ErrorStatus es = getAt(name, id);
  return es != Acad::eOk ? es : acdbOpenObject(obj, id, mode);
}

// Here the name is handed out as a string made by qorNewString and is null on failure. The
// AcString form below leaves its argument unchanged when the object is not found. Both answer for
// erased objects as well.
Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, ACHAR*& name) const {
  name = nullptr;
  const int i = findObject(id);
  if (i < 0) return Acad::eKeyNotFound;
  name = qorNewString(m_entries[static_cast<size_t>(i)].name);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, AcString& name) const {
  const int i = findObject(id);
  if (i < 0) return Acad::eKeyNotFound;
  name = AcString(m_entries[static_cast<size_t>(i)].name);
  return Acad::eOk;
}

bool AcDbDictionary::has(const ACHAR* name) const {
  AcDbObjectId id;
  return getAt(name, id) == Acad::eOk;
}

// The erased test comes first because findObject would still report the entry of an erased object.
bool AcDbDictionary::has(AcDbObjectId id) const {
  return !id.isErased() && findObject(id) >= 0;
}

// Can be less than the size of m_entries, as entries of erased objects are kept but not counted.
// The iterator leaves out the same entries, so both agree.
Adesk::UInt32 AcDbDictionary::numEntries() const {
  return static_cast<Adesk::UInt32>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.id.isErased(); }));
}

// Files the object under the name and makes this dictionary its owner. The dictionary must itself
// be in a database and open for write. The name must not be empty, and id is null on every
// failure.
Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* name, AcDbObject* obj, AcDbObjectId& id) {
  id.setNull();
  if (!name || !*name || !obj) return Acad::eInvalidInput;
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  // An object without a stub is not yet in a database and is added to this one, with the
  // dictionary as owner. One that has a stub must already belong to the same database, and only
  // its owner changes.
  if (!AcDbOpenAccess::stub(obj)) {
    if (auto es = db->impl()->addObject(obj, objectId(), true); es != Acad::eOk) return es;
  } else {
    if (obj->database() != db) return Acad::eWrongDatabase;
    AcDbOpenAccess::setOwnerDirect(obj, objectId());
  }
  // A name already present keeps its entry, with its position and spelling, and is pointed at the
  // new object. This also reuses an entry whose old object was erased.
  const int i = find(name);
  if (i >= 0) setEntryObject(static_cast<size_t>(i), obj->objectId());
  else appendEntry(name, obj->objectId());
  id = obj->objectId();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* name) {
  AcDbObjectId id;
  return remove(name, id);
}

// The object is not erased from the database, it only loses its entry and its owner. As find does
// not look at the erased state, an entry left by an erased object can be removed too.
Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* name, AcDbObjectId& id) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  const int i = find(name);
  if (i < 0) return Acad::eKeyNotFound;
  // The id has to be read before eraseEntry, after which position i belongs to the next entry or
  // to none.
  id = m_entries[static_cast<size_t>(i)].id;
  eraseEntry(static_cast<size_t>(i));
  if (AcDbObject* o = qorPeek(id)) AcDbOpenAccess::setOwnerDirect(o, AcDbObjectId());
  return Acad::eOk;
}

// Takes out the first entry that holds the object; if the object stands under further names, those
// entries remain.
Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId id) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  const int i = findObject(id);
  if (i < 0) return Acad::eKeyNotFound;
  eraseEntry(static_cast<size_t>(i));
  if (AcDbObject* o = qorPeek(id)) AcDbOpenAccess::setOwnerDirect(o, AcDbObjectId());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::setName(const ACHAR* oldName, const ACHAR* newName) {
  if (!newName || !*newName) return Acad::eInvalidInput;
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  const int i = find(oldName);
  if (i < 0) return Acad::eKeyNotFound;
  const int j = find(newName);
  // Finding the entry itself under the new name is allowed, so that only the case of a name can be
  // changed. Any other entry with the name refuses the change, even one whose object is erased.
  if (j >= 0 && j != i) return Acad::eDuplicateKey;
  renameEntry(static_cast<size_t>(i), newName);
  return Acad::eOk;
}

// The iterator gets its own copy of the live entries, so later additions, removals and renames in
// the dictionary do not disturb the walk or show up in it. It is allocated with new and handed to
// the caller.
AcDbDictionaryIterator* AcDbDictionary::newIterator() const {
  std::vector<Entry> live;
  for (const auto& e : m_entries)
    if (!e.id.isErased()) live.push_back(e);
  return new AcDbDictionaryIterator(std::move(live));
}

Acad::ErrorStatus AcDbDictionary::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbObject::dxfInFields(f); es != Acad::eOk) return es;
  // Room for the entries at once: a drawing may hold thousands of them.
  size_t entries = m_entries.size();
  // Each comparison counts as 0 or 1, so the sum is one more for every tag that may hold an entry.
  // Tags of other subclasses are counted too, which at worst reserves too much.
  for (size_t i = 0; i < f->numTags(); ++i) entries += f->tag(i).code == 350 || f->tag(i).code == 360;
  m_entries.reserve(entries);
  // The name tag, code 3, comes before the object tag it belongs to, so it is held here until the
  // id arrives and completes the entry.
  std::wstring pendingName;
  for (size_t i = 0; i < f->numTags(); ++i) {
    if (f->isUsed(i)) continue;
    const Tag& t = f->tag(i);
    if (!f->inSubclass(t, "AcDbDictionary")) continue;
    switch (t.code) {
      case 280: m_hard = t.i != 0; break;
      case 281: m_merge = static_cast<Adesk::Int16>(t.i); break;
      case 3: pendingName = f->readWide(t); break;
      case 350: case 360: m_entries.push_back({pendingName, f->readId(t)}); break;
      // This continues the for loop and so skips the use call below: a tag not understood here
      // stays unmarked.
      default: continue;
    }
    f->use(i);
  }
  // Indexed at the first lookup.
  m_indexValid = false;
  return Acad::eOk;
}

// Entries of erased objects and null ids are left out. The code of each reference follows the
// ownership, 360 for hard and 350 for soft, and the reader takes either, while the hard flag
// itself comes from code 280.
Acad::ErrorStatus AcDbDictionary::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbObject::dxfOutFields(f);
  f->writeSubclass("AcDbDictionary");
  if (m_hard) f->writeInt(280, 1);
  f->writeInt(281, m_merge);
  for (const auto& e : m_entries) {
    if (e.id.isErased() || e.id.isNull()) continue;
    f->writeWide(3, e.name);
    f->writeId(m_hard ? 360 : 350, e.id);
  }
  return Acad::eOk;
}

// The text belongs to the iterator's own copy of the entries, so the pointer must not be used
// after the iterator is gone.
const ACHAR* AcDbDictionaryIterator::name() const { return done() ? nullptr : m_entries[m_pos].name.c_str(); }
Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& obj, AcDb::OpenMode mode) const {
  obj = nullptr;
  if (done()) return Acad::eIteratorDone;
  return acdbOpenObject(obj, m_entries[m_pos].id, mode);
}
AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId() : m_entries[m_pos].id; }
// Steps past the last entry once and then stays there, so calling it again at the end does no
// harm. The result tells whether an entry stands at the new position.
bool AcDbDictionaryIterator::next() {
  if (!done()) ++m_pos;
  return !done();
}
// When the object is not in the copied entries the position stays where it was.
bool AcDbDictionaryIterator::setPosition(AcDbObjectId id) {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].id == id) {
      m_pos = i;
      return true;
    }
  return false;
}

AcDbDictionaryWithDefault::AcDbDictionaryWithDefault() = default;
AcDbDictionaryWithDefault::~AcDbDictionaryWithDefault() = default;

Acad::ErrorStatus AcDbDictionaryWithDefault::setDefaultId(AcDbObjectId id) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_default = id;
  return Acad::eOk;
}

// The base class reads its own entries first and marks those tags used. What is left for this
// class is the default object, code 340 under its own marker.
Acad::ErrorStatus AcDbDictionaryWithDefault::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbDictionary::dxfInFields(f); es != Acad::eOk) return es;
  for (size_t i = 0; i < f->numTags(); ++i) {
    if (f->isUsed(i)) continue;
    const Tag& t = f->tag(i);
    if (t.code == 340 && f->inSubclass(t, "AcDbDictionaryWithDefault")) {
      m_default = f->readId(t);
      f->use(i);
    }
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionaryWithDefault::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbDictionary::dxfOutFields(f);
  f->writeSubclass("AcDbDictionaryWithDefault");
  f->writeId(340, m_default);
  return Acad::eOk;
}

// ---- extended records ---------------------------------------------------------------------

AcDbXrecord::AcDbXrecord() = default;
AcDbXrecord::~AcDbXrecord() = default;

// The data of an extended record is its kept data after the marker.
Acad::ErrorStatus AcDbXrecord::rbChain(resbuf** chain, AcDbDatabase*) const {
  if (!chain) return Acad::eInvalidInput;
  *chain = qor::dxf::keptToResbufs(keptData(), "AcDbXrecord");
  return Acad::eOk;
}

// The chain goes straight into the kept data, so there is no second copy of the contents in this
// class to keep in step. Write access is checked first, because keptData is changed in place.
Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf& chain, AcDbDatabase*) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  return qor::dxf::resbufsToKept(keptData(), "AcDbXrecord", &chain);
}

Acad::ErrorStatus AcDbXrecord::dxfInFields(AcDbDxfFiler* f) { return AcDbObject::dxfInFields(f); }

// Writes only the marker after the common object fields. The contents live in the kept data and
// are not among the fields written here.
Acad::ErrorStatus AcDbXrecord::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbObject::dxfOutFields(f);
  f->writeSubclass("AcDbXrecord");
  return Acad::eOk;
}

// ---- groups ---------------------------------------------------------------------------------

AcDbGroup::AcDbGroup() = default;
AcDbGroup::AcDbGroup(const ACHAR* description, bool selectable)
    : m_description(description ? description : L""), m_selectable(selectable) {}
AcDbGroup::~AcDbGroup() = default;

// A group does not store its name. The name is the key of its entry in the owning dictionary, so
// it is looked up there by object id, and a group without such an owner has none.
Acad::ErrorStatus AcDbGroup::getName(AcString& name) const {
  auto* dict = qorPeekAs<AcDbDictionary>(ownerId());
  if (!dict) return Acad::eNotInDatabase;
  return dict->nameAt(objectId(), name);
}

Acad::ErrorStatus AcDbGroup::setName(const ACHAR* newName) {
  auto* dict = qorPeekAs<AcDbDictionary>(ownerId());
  if (!dict) return Acad::eNotInDatabase;
  AcString old;
  if (auto es = dict->nameAt(objectId(), old); es != Acad::eOk) return es;
  AcDbObject* opened = nullptr;
  // The dictionary's setName demands write access, so the owner is opened for write for the length
  // of the call. The pointer dict, got by peeking, and opened stand for the same owner object.
  if (auto es = acdbOpenObject(opened, ownerId(), AcDb::kForWrite); es != Acad::eOk) return es;
  const Acad::ErrorStatus es = dict->setName(old.kACharPtr(), newName);
  // Closed before the result is returned, so a refused name, for example a duplicate, does not
  // leave the dictionary open.
  opened->close();
  return es;
}

Acad::ErrorStatus AcDbGroup::setDescription(const ACHAR* text) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_description = text ? text : L"";
  return Acad::eOk;
}
Acad::ErrorStatus AcDbGroup::setSelectable(bool v) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_selectable = v;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbGroup::setAnonymous() {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_anonymous = true;
  return Acad::eOk;
}
// Members keep the order in which they were added and appear once; a second append of the same id
// returns eAlreadyInDb and changes nothing.
Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) {
  if (id.isNull()) return Acad::eNullObjectId;
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  if (std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end()) return Acad::eAlreadyInDb;
  m_ids.push_back(id);
  return Acad::eOk;
}
// Ids already in the group are passed over. Any other error ends the loop, and the ids appended
// before it stay in the group.
Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids) {
  for (const auto& id : ids)
    if (auto es = append(id); es != Acad::eOk && es != Acad::eAlreadyInDb) return es;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  auto it = std::find(m_ids.begin(), m_ids.end(), id);
  if (it == m_ids.end()) return Acad::eNotInGroup;
  m_ids.erase(it);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbGroup::clear() {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_ids.clear();
  return Acad::eOk;
}
bool AcDbGroup::has(const AcDbEntity* e) const { return e && has(e->objectId()); }
// Looks at the raw list, so an erased member still counts as present here, while numEntities and
// allEntityIds leave it out.
bool AcDbGroup::has(AcDbObjectId id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }
Adesk::UInt32 AcDbGroup::numEntities() const {
  return static_cast<Adesk::UInt32>(std::count_if(m_ids.begin(), m_ids.end(), [](AcDbObjectId id) { return !id.isErased(); }));
}
Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const {
  ids.removeAll();
  for (AcDbObjectId id : m_ids)
    if (!id.isErased()) ids.append(id);
  return static_cast<Adesk::UInt32>(ids.length());
}

Acad::ErrorStatus AcDbGroup::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbObject::dxfInFields(f); es != Acad::eOk) return es;
  for (size_t i = 0; i < f->numTags(); ++i) {
    if (f->isUsed(i)) continue;
    const Tag& t = f->tag(i);
    if (!f->inSubclass(t, "AcDbGroup")) continue;
    switch (t.code) {
      case 300: m_description = f->readWide(t); break;
      case 70: m_anonymous = t.i != 0; break;
      case 71: m_selectable = t.i != 0; break;
      case 340: m_ids.push_back(f->readId(t)); break;
      default: continue;
    }
    f->use(i);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbObject::dxfOutFields(f);
  f->writeSubclass("AcDbGroup");
  f->writeWide(300, m_description);
  f->writeInt(70, m_anonymous ? 1 : 0);
  f->writeInt(71, m_selectable ? 1 : 0);
  // Erased members are left out of the output but remain in m_ids.
  for (AcDbObjectId id : m_ids)
    if (!id.isErased()) f->writeId(340, id);
  return Acad::eOk;
}

// ---- plot settings ----------------------------------------------------------------------------

AcDbPlotSettings::AcDbPlotSettings() = default;
AcDbPlotSettings::AcDbPlotSettings(bool modelType) {
  if (modelType) m_data.layoutFlags |= kModelType;
}
AcDbPlotSettings::~AcDbPlotSettings() = default;

// Sets or clears the given bit and leaves the other bits of layoutFlags alone. With flags 5 and
// bit 4, clearing gives 5 & ~4 = 1, and setting it again gives 5. The arithmetic is done in int,
// hence the cast back to 16 bits.
Acad::ErrorStatus AcDbPlotSettings::setFlag(int bit, bool v) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_data.layoutFlags = static_cast<Adesk::Int16>(v ? (m_data.layoutFlags | bit) : (m_data.layoutFlags & ~bit));
  return Acad::eOk;
}

// Hands out a pointer into this object's own string, good only until the name changes or the
// object goes away. The other getters with a character pointer work the same way; the AcString
// form makes a separate string.
Acad::ErrorStatus AcDbPlotSettings::getPlotSettingsName(const ACHAR*& name) const {
  name = m_data.pageSetupName.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotSettingsName(AcString& name) const {
  name = AcString(m_data.pageSetupName);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::setPlotSettingsName(const ACHAR* name) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_data.pageSetupName = name ? name : L"";
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotCfgName(const ACHAR*& name) const {
  name = m_data.plotCfgName.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCanonicalMediaName(const ACHAR*& name) const {
  name = m_data.canonicalMediaName.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotViewName(const ACHAR*& name) const {
  name = m_data.plotViewName.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCurrentStyleSheet(const ACHAR*& name) const {
  name = m_data.currentStyleSheet.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotPaperMargins(double& l, double& b, double& r, double& t) const {
  l = m_data.marginLeft, b = m_data.marginBottom, r = m_data.marginRight, t = m_data.marginTop;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotPaperSize(double& w, double& h) const {
  w = m_data.paperWidth, h = m_data.paperHeight;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotOrigin(double& x, double& y) const {
  x = m_data.originX, y = m_data.originY;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotWindowArea(double& x0, double& y0, double& x1, double& y1) const {
  x0 = m_data.windowMinX, y0 = m_data.windowMinY, x1 = m_data.windowMaxX, y1 = m_data.windowMaxY;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCustomPrintScale(double& n, double& d) const {
  n = m_data.customScaleNumerator, d = m_data.customScaleDenominator;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getStdScale(double& s) const {
  s = m_data.stdScaleFactor;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::setShadePlot(ShadePlotType v) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_data.shadePlot = static_cast<Adesk::Int16>(v);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::addToPlotSettingsDict(AcDbDatabase* db) {
  if (!db) return Acad::eNoDatabase;
  if (m_data.pageSetupName.empty()) return Acad::eInvalidInput;
  AcDbDictionary* dict = nullptr;
  if (auto es = db->getPlotSettingsDictionary(dict, AcDb::kForWrite); es != Acad::eOk) return es;
  AcDbObjectId id;
  Acad::ErrorStatus es;
  // setAt would quietly point an existing entry at this object, so a name in use is refused
  // beforehand. Since has ignores erased objects, the name of an erased page setup can be taken
  // again.
  if (dict->has(m_data.pageSetupName.c_str())) es = Acad::eDuplicateKey;
  else es = dict->setAt(m_data.pageSetupName.c_str(), this, id);
  // Closed on both paths, whether the name was refused or setAt was tried.
  dict->close();
  return es;
}

// Takes over all plot data but the page setup name and the model type bit, which say what this
// object is and not how it plots. Both are saved before the whole structure is overwritten and put
// back afterwards.
Acad::ErrorStatus AcDbPlotSettings::copyFrom(const AcRxObject* other) {
  auto* src = AcDbPlotSettings::cast(other);
  if (!src) return Acad::eWrongObjectType;
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  const std::wstring name = m_data.pageSetupName;
  const bool model = modelType();
  m_data = src->m_data;
  m_data.pageSetupName = name;
  m_data.layoutFlags = static_cast<Adesk::Int16>(model ? (m_data.layoutFlags | kModelType) : (m_data.layoutFlags & ~kModelType));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPlotSettings::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbObject::dxfInFields(f); es != Acad::eOk) return es;
  for (size_t i = 0; i < f->numTags(); ++i) {
    if (f->isUsed(i)) continue;
    const Tag& t = f->tag(i);
    // The marker test matters because codes repeat between classes: in a layout, codes 1, 70 and
    // 76 occur again under AcDbLayout with other meanings, and must stay unmarked here for the
    // derived class to read.
    if (!f->inSubclass(t, "AcDbPlotSettings")) continue;
    Data& d = m_data;
    switch (t.code) {
      case 1: d.pageSetupName = f->readWide(t); break;
      case 2: d.plotCfgName = f->readWide(t); break;
      case 4: d.canonicalMediaName = f->readWide(t); break;
      case 6: d.plotViewName = f->readWide(t); break;
      case 7: d.currentStyleSheet = f->readWide(t); break;
      case 40: d.marginLeft = t.d; break;
      case 41: d.marginBottom = t.d; break;
      case 42: d.marginRight = t.d; break;
      case 43: d.marginTop = t.d; break;
      case 44: d.paperWidth = t.d; break;
      case 45: d.paperHeight = t.d; break;
      case 46: d.originX = t.d; break;
      case 47: d.originY = t.d; break;
      case 48: d.windowMinX = t.d; break;
      case 49: d.windowMinY = t.d; break;
      case 140: d.windowMaxX = t.d; break;
      case 141: d.windowMaxY = t.d; break;
      case 142: d.customScaleNumerator = t.d; break;
      case 143: d.customScaleDenominator = t.d; break;
      case 70: d.layoutFlags = static_cast<Adesk::Int16>(t.i); break;
      case 72: d.paperUnits = static_cast<Adesk::Int16>(t.i); break;
      case 73: d.rotation = static_cast<Adesk::Int16>(t.i); break;
      case 74: d.plotType = static_cast<Adesk::Int16>(t.i); break;
      case 75: d.stdScaleType = static_cast<Adesk::Int16>(t.i); break;
      case 76: d.shadePlot = static_cast<Adesk::Int16>(t.i); break;
      case 77: d.shadePlotResLevel = static_cast<Adesk::Int16>(t.i); break;
      case 78: d.shadePlotCustomDpi = static_cast<Adesk::Int16>(t.i); break;
      case 147: d.stdScaleFactor = t.d; break;
      case 148: d.paperImageOriginX = t.d; break;
      case 149: d.paperImageOriginY = t.d; break;
      default: continue;
    }
    f->use(i);
  }
  return Acad::eOk;
}

// Codes must match those in dxfInFields, or a value would come back in another field. The style
// sheet, code 7, is written between 74 and 75; the reader goes by code and does not depend on this
// order.
Acad::ErrorStatus AcDbPlotSettings::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbObject::dxfOutFields(f);
  const Data& d = m_data;
  f->writeSubclass("AcDbPlotSettings");
  f->writeWide(1, d.pageSetupName);
  f->writeWide(2, d.plotCfgName);
  f->writeWide(4, d.canonicalMediaName);
  f->writeWide(6, d.plotViewName);
  f->writeDouble(40, d.marginLeft);
  f->writeDouble(41, d.marginBottom);
  f->writeDouble(42, d.marginRight);
  f->writeDouble(43, d.marginTop);
  f->writeDouble(44, d.paperWidth);
  f->writeDouble(45, d.paperHeight);
  f->writeDouble(46, d.originX);
  f->writeDouble(47, d.originY);
  f->writeDouble(48, d.windowMinX);
  f->writeDouble(49, d.windowMinY);
  f->writeDouble(140, d.windowMaxX);
  f->writeDouble(141, d.windowMaxY);
  f->writeDouble(142, d.customScaleNumerator);
  f->writeDouble(143, d.customScaleDenominator);
  f->writeInt(70, d.layoutFlags);
  f->writeInt(72, d.paperUnits);
  f->writeInt(73, d.rotation);
  f->writeInt(74, d.plotType);
  f->writeWide(7, d.currentStyleSheet);
  f->writeInt(75, d.stdScaleType);
  f->writeInt(76, d.shadePlot);
  f->writeInt(77, d.shadePlotResLevel);
  f->writeInt(78, d.shadePlotCustomDpi);
  f->writeDouble(147, d.stdScaleFactor);
  f->writeDouble(148, d.paperImageOriginX);
  f->writeDouble(149, d.paperImageOriginY);
  return Acad::eOk;
}

// ---- layouts ------------------------------------------------------------------------------------

AcDbLayout::AcDbLayout() = default;
AcDbLayout::~AcDbLayout() = default;

Acad::ErrorStatus AcDbLayout::getLayoutName(const ACHAR*& name) const {
  name = m_layoutName.c_str();
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLayout::getLayoutName(AcString& name) const {
  name = AcString(m_layoutName);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::setLayoutName(const ACHAR* name) {
  if (!name || !*name) return Acad::eInvalidInput;
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  // The entry in the layout dictionary follows the name.
  if (auto* dict = qorPeekAs<AcDbDictionary>(ownerId())) {
    AcDbObjectId other;
    // Only a different live object under the name is a conflict. Finding this layout itself is
    // fine, so its name can be set again or changed in case. The test comes before any change, so
    // a refusal leaves both the entry and the name as they were.
    if (dict->getAt(name, other) == Acad::eOk && other != objectId()) return Acad::eDuplicateKey;
    AcDbTableAccess::renameEntries(dict, objectId(), name);
  }
  m_layoutName = name;
  return Acad::eOk;
}

// Returns nothing, so without write access the call has no effect and the caller is not told.
void AcDbLayout::setTabOrder(int order) {
  if (checkWrite() == Acad::eOk) m_tabOrder = order;
}

Acad::ErrorStatus AcDbLayout::setBlockTableRecordId(AcDbObjectId id) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_block = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::getLimits(AcGePoint2d& min, AcGePoint2d& max) const {
  min = m_limMin;
  max = m_limMax;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::setLimits(const AcGePoint2d& min, const AcGePoint2d& max) {
  if (auto es = checkWrite(); es != Acad::eOk) return es;
  m_limMin = min;
  m_limMax = max;
  AcDbDatabase* db = database();
  // The header carries the limits of the current paper space, so it is refreshed only when this
  // layout's block is that space, and only after the new limits are stored. The null test keeps a
  // layout without a block from matching a null paper space id.
  if (db && !m_block.isNull() && m_block == db->paperSpaceId()) db->impl()->paperLimitsToHeader();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::getExtents(AcGePoint3d& min, AcGePoint3d& max) const {
  min = m_extMin;
  max = m_extMax;
  return Acad::eOk;
}

// Viewports are collected from the layout's block in the order of its entities. Without a block
// the result is empty. dxfOutFields relies on this order when it picks the first one.
AcDbObjectIdArray AcDbLayout::getViewportArray() const {
  AcDbObjectIdArray ids;
  auto* block = qorPeekAs<AcDbBlockTableRecord>(m_block);
  if (!block) return ids;
  for (AcDbObjectId id : block->entityIds())
    if (!id.isErased() && qorPeekAs<AcDbViewport>(id)) ids.append(id);
  return ids;
}

// The plot settings part is read first and takes its own tags. Each coordinate arrives as a
// separate tag, so the limits' lower corner is put together from 10 for x and 20 for y, and a
// coordinate not given keeps its earlier value.
Acad::ErrorStatus AcDbLayout::dxfInFields(AcDbDxfFiler* f) {
  if (auto es = AcDbPlotSettings::dxfInFields(f); es != Acad::eOk) return es;
  for (size_t i = 0; i < f->numTags(); ++i) {
    if (f->isUsed(i)) continue;
    const Tag& t = f->tag(i);
    if (!f->inSubclass(t, "AcDbLayout")) continue;
    switch (t.code) {
      case 1: m_layoutName = f->readWide(t); break;
      case 70: m_layoutFlags = static_cast<Adesk::Int16>(t.i); break;
      case 71: m_tabOrder = static_cast<int>(t.i); break;
      case 10: m_limMin.x = t.d; break;
      case 20: m_limMin.y = t.d; break;
      case 11: m_limMax.x = t.d; break;
      case 21: m_limMax.y = t.d; break;
      case 12: m_insBase.x = t.d; break;
      case 22: m_insBase.y = t.d; break;
      case 32: m_insBase.z = t.d; break;
      case 14: m_extMin.x = t.d; break;
      case 24: m_extMin.y = t.d; break;
      case 34: m_extMin.z = t.d; break;
      case 15: m_extMax.x = t.d; break;
      case 25: m_extMax.y = t.d; break;
      case 35: m_extMax.z = t.d; break;
      case 146: m_elevation = t.d; break;
      case 13: m_ucsOrigin.x = t.d; break;
      case 23: m_ucsOrigin.y = t.d; break;
      case 33: m_ucsOrigin.z = t.d; break;
      case 16: m_ucsXAxis.x = t.d; break;
      case 26: m_ucsXAxis.y = t.d; break;
      case 36: m_ucsXAxis.z = t.d; break;
      case 17: m_ucsYAxis.x = t.d; break;
      case 27: m_ucsYAxis.y = t.d; break;
      case 37: m_ucsYAxis.z = t.d; break;
      case 76: m_ucsType = static_cast<Adesk::Int16>(t.i); break;
      // Code 330 also names owners and reactors in the common part of an object; the marker test
      // above makes sure that only the one under AcDbLayout is taken as the block.
      case 330: m_block = f->readId(t); break;
      case 331: m_lastViewport = f->readId(t); break;
      default: continue;
    }
    f->use(i);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::dxfOutFields(AcDbDxfFiler* f) const {
  AcDbPlotSettings::dxfOutFields(f);
  f->writeSubclass("AcDbLayout");
  f->writeWide(1, m_layoutName);
  f->writeInt(70, m_layoutFlags);
  f->writeInt(71, m_tabOrder);
  f->writePoint2d(10, m_limMin);
  f->writePoint2d(11, m_limMax);
  f->writePoint(12, m_insBase);
  f->writePoint(14, m_extMin);
  f->writePoint(15, m_extMax);
  f->writeDouble(146, m_elevation);
  f->writePoint(13, m_ucsOrigin);
  f->writeVector(16, m_ucsXAxis);
  f->writeVector(17, m_ucsYAxis);
  f->writeInt(76, m_ucsType);
  f->writeId(330, m_block);
  // The viewport last active in the layout, once erased, gives way to the
  // layout's first as in the CAD program: no save names an erased object.
  AcDbObjectId lastViewport = m_lastViewport;
  if (lastViewport.isErased()) {
    const AcDbObjectIdArray viewports = getViewportArray();
    lastViewport = viewports.isEmpty() ? AcDbObjectId() : viewports[0];
  }
  // A layout with no viewport to name gets no 331 tag at all. The stored m_lastViewport is not
  // changed by the replacement, which applies to this output only.
  if (!lastViewport.isNull()) f->writeId(331, lastViewport);
  return Acad::eOk;
}

// ---- objects kept whole ----------------------------------------------------------------------------

AcDbProxyObject::AcDbProxyObject() = default;
AcDbProxyObject::~AcDbProxyObject() = default;
// Keeps the address of the string that qorSharedName returns, not a copy, so that string has to
// outlive this object.
void AcDbProxyObject::setOriginalDxfName(const ACHAR* name) { m_dxfName = &qorSharedName(name); }
// Reads no fields of its own and marks no tags beyond what the base class does.
Acad::ErrorStatus AcDbProxyObject::dxfInFields(AcDbDxfFiler* f) { return AcDbObject::dxfInFields(f); }
Acad::ErrorStatus AcDbProxyObject::dxfOutFields(AcDbDxfFiler* f) const { return AcDbObject::dxfOutFields(f); }

// ---- id maps ---------------------------------------------------------------------------------------

AcDbIdMapping::AcDbIdMapping() = default;
AcDbIdMapping::~AcDbIdMapping() = default;

// Pairs stand in m_pairs in the order first assigned, and m_index maps each key to its position
// there. Assigning a key again replaces the pair in place, so a key occurs once and keeps its
// position.
Acad::ErrorStatus AcDbIdMapping::assign(const AcDbIdPair& pair) {
  auto it = m_index.find(pair.key());
  if (it != m_index.end()) {
    m_pairs[it->second] = pair;
    return Acad::eOk;
  }
  // The size before the push is the position the new pair will have: with two pairs stored, the
  // third is indexed at 2. The push must therefore come second.
  m_index.emplace(pair.key(), m_pairs.size());
  m_pairs.push_back(pair);
  return Acad::eOk;
}

// Only the key of the argument is read. When it is found, the whole pair is overwritten with the
// stored one, otherwise it is left as it was.
bool AcDbIdMapping::compute(AcDbIdPair& pair) const {
  auto it = m_index.find(pair.key());
  if (it == m_index.end()) return false;
  pair = m_pairs[it->second];
  return true;
}

// Replaces an existing pair only; unlike assign, it adds nothing for an unknown key.
bool AcDbIdMapping::change(const AcDbIdPair& pair) {
  auto it = m_index.find(pair.key());
  if (it == m_index.end()) return false;
  m_pairs[it->second] = pair;
  return true;
}

bool AcDbIdMapping::del(AcDbObjectId key) {
  auto it = m_index.find(key);
  if (it == m_index.end()) return false;
  // Copied out because the iterator is no longer valid after its index entry is erased, while the
  // loop below still needs the position.
  const size_t pos = it->second;
  m_pairs.erase(m_pairs.begin() + static_cast<long>(pos));
  m_index.erase(it);
  // Erasing from the vector moved each later pair down by one, so the index has to follow. After
  // deleting position 1 of four, positions 2 and 3 become 1 and 2, and 0 stays. The cost grows
  // with the size of the map.
  for (auto& e : m_index)
    if (e.second > pos) --e.second;
  return true;
}
