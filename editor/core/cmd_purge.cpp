// -PURGE (PURGE runs it too): removes named objects nothing uses.
//
//   Enter type of unused objects to purge
//   [Blocks/Dimstyles/LAyers/LTypes/Mlinestyles/Plotstyles/SHapes/textSTyles/Regapps/All]:
//   Enter name(s) to purge <*>:
//   Verify each name to be purged? [Yes/No] <Y>:
//
// One kind removes what is unused when the command starts: a block used
// only inside an unused block goes on a second call, when its user has
// gone. All repeats over every kind until a round removes nothing. What is
// never removed: the standard records, the current ones, layout blocks,
// external references and the records that come from them, anonymous blocks
// and whatever anything in the drawing refers to, by id, handle or name
// (AcDbDatabase::purge). One line per removed object, then a count.
#include <algorithm>
#include <set>

#include "namepattern.h"
#include "session.h"

namespace editor {

namespace {

struct PurgeCandidate {
  AcDbObjectId id;
  wxString name;
  AcDbObjectId dictionary;  // for objects a dictionary lists
};

enum class Kind { Blocks, Dimstyles, Layers, Linetypes, Mlinestyles, Plotstyles, Shapes, TextStyles, Regapps };

struct KindInfo {
  Kind kind;
  const wchar_t* keyword;
  const wchar_t* singular;
  const wchar_t* plural;
};

const KindInfo kKinds[] = {
    {Kind::Blocks, L"Blocks", L"block", L"blocks"},
    {Kind::Dimstyles, L"Dimstyles", L"dimension style", L"dimension styles"},
    {Kind::Layers, L"LAyers", L"layer", L"layers"},
    {Kind::Linetypes, L"LTypes", L"linetype", L"linetypes"},
    {Kind::Mlinestyles, L"Mlinestyles", L"multiline style", L"multiline styles"},
    {Kind::Plotstyles, L"Plotstyles", L"plot style", L"plot styles"},
    {Kind::Shapes, L"SHapes", L"shape file", L"shape files"},
    {Kind::TextStyles, L"textSTyles", L"text style", L"text styles"},
    {Kind::Regapps, L"Regapps", L"registered application", L"registered applications"},
};

bool SameName(const wxString& a, const wchar_t* b) { return a.CmpNoCase(b) == 0; }

// A record from an external reference ("XREF|NAME"), or loaded with one.
bool FromExternalReference(const AcDbSymbolTableRecord* r) {
  return r->isDependent() || qorIsXrefContent(r->objectId()) || wxString(r->name()).Contains(L"|");
}

template <typename Table, typename Record, typename Keep>
void CollectRecords(AcDbDatabase* db, Acad::ErrorStatus (AcDbDatabase::*getTable)(Table*&, AcDb::OpenMode),
                    Keep keep, std::vector<PurgeCandidate>& out) {
  Table* table = nullptr;
  if ((db->*getTable)(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbSymbolTableIterator* it = nullptr;
  if (table->newIterator(it) == Acad::eOk) {
    for (; !it->done(); it->step()) {
      AcDbObjectId id;
      Record* record = nullptr;
      if (it->getRecordId(id) != Acad::eOk || acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) continue;
      if (!FromExternalReference(record) && keep(record)) out.push_back({record->objectId(), record->name(), {}});
      record->close();
    }
    delete it;
  }
  table->close();
}

void CollectDictionary(AcDbDatabase* db, const wchar_t* dictionaryName, const wchar_t* standard,
                       std::vector<PurgeCandidate>& out) {
  AcDbDictionary* named = nullptr;
  if (db->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk) return;
  AcDbDictionary* dict = nullptr;
  if (named->getAt(dictionaryName, dict, AcDb::kForRead) == Acad::eOk) {
    for (const auto& entry : dict->entries()) {
      if (entry.id.isNull() || entry.id.isErased() || SameName(entry.name, standard)) continue;
      out.push_back({entry.id, entry.name, dict->objectId()});
    }
    dict->close();
  }
  named->close();
}

// The objects of a kind that may go, were nothing to use them.
std::vector<PurgeCandidate> Candidates(AcDbDatabase* db, Kind kind) {
  std::vector<PurgeCandidate> out;
  switch (kind) {
    case Kind::Blocks:
      CollectRecords<AcDbBlockTable, AcDbBlockTableRecord>(
          db, &AcDbDatabase::getBlockTable,
          [](AcDbBlockTableRecord* b) { return !b->isLayout() && !b->isFromExternalReference() && !b->isAnonymous(); },
          out);
      break;
    case Kind::Dimstyles:
      CollectRecords<AcDbDimStyleTable, AcDbDimStyleTableRecord>(
          db, &AcDbDatabase::getDimStyleTable,
          [db](AcDbDimStyleTableRecord* r) { return !SameName(r->name(), L"Standard") && r->objectId() != db->dimstyle(); },
          out);
      break;
    case Kind::Layers:
      CollectRecords<AcDbLayerTable, AcDbLayerTableRecord>(
          db, &AcDbDatabase::getLayerTable,
          [db](AcDbLayerTableRecord* r) {
            return !SameName(r->name(), L"0") && !SameName(r->name(), L"Defpoints") && r->objectId() != db->clayer();
          },
          out);
      break;
    case Kind::Linetypes:
      CollectRecords<AcDbLinetypeTable, AcDbLinetypeTableRecord>(
          db, &AcDbDatabase::getLinetypeTable,
          [db](AcDbLinetypeTableRecord* r) {
            return !SameName(r->name(), L"ByLayer") && !SameName(r->name(), L"ByBlock") &&
                   !SameName(r->name(), L"Continuous") && r->objectId() != db->celtype();
          },
          out);
      break;
    case Kind::Shapes:
    case Kind::TextStyles:
      CollectRecords<AcDbTextStyleTable, AcDbTextStyleTableRecord>(
          db, &AcDbDatabase::getTextStyleTable,
          [db, kind](AcDbTextStyleTableRecord* r) {
            return r->isShapeFile() == (kind == Kind::Shapes) && !SameName(r->name(), L"Standard") &&
                   r->objectId() != db->textstyle();
          },
          out);
      break;
    case Kind::Regapps:
      CollectRecords<AcDbRegAppTable, AcDbRegAppTableRecord>(
          db, &AcDbDatabase::getRegAppTable, [](AcDbRegAppTableRecord* r) { return !SameName(r->name(), L"ACAD"); },
          out);
      break;
    case Kind::Mlinestyles: CollectDictionary(db, L"ACAD_MLINESTYLE", L"Standard", out); break;
    case Kind::Plotstyles: CollectDictionary(db, L"ACAD_PLOTSTYLENAME", L"Normal", out); break;
  }
  return out;
}

// Erases a purged object: a block with its entities, a listed object with
// its dictionary entry.
bool Erase(const PurgeCandidate& c) {
  if (!c.dictionary.isNull()) {
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, c.dictionary, AcDb::kForWrite) != Acad::eOk) return false;
    const Acad::ErrorStatus es = dict->remove(c.id);
    dict->close();
    if (es != Acad::eOk) return false;
  }
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, c.id, AcDb::kForWrite) != Acad::eOk) return false;
  if (auto* block = AcDbBlockTableRecord::cast(object)) {
    for (const AcDbObjectId& id : block->entityIds()) {
      AcDbEntity* ent = nullptr;
      // A purged block goes whole, whatever the layers of its contents.
      if (id.isErased() || acdbOpenObject(ent, id, AcDb::kForWrite, false, true) != Acad::eOk) continue;
      ent->erase();
      ent->close();
    }
  }
  const Acad::ErrorStatus es = object->erase();
  object->close();
  return es == Acad::eOk;
}

}  // namespace

void EditorSession::CmdPurge() {
  EditorDocument* doc = m_docs.Current();
  if (doc == nullptr) {
    FailCommand(L"No drawing is open.");
    return;
  }
  std::vector<wxString> words;
  for (const KindInfo& k : kKinds) words.push_back(k.keyword);
  words.push_back(L"All");
  std::optional<wxString> kindWord = ReadKeyword(
      L"Enter type of unused objects to purge\n"
      L"[Blocks/Dimstyles/LAyers/LTypes/Mlinestyles/Plotstyles/SHapes/textSTyles/Regapps/All]: ",
      words);
  if (!kindWord) return;
  std::optional<InputItem> namesItem = ReadInput(L"Enter name(s) to purge <*>: ");
  if (!namesItem) return;
  const wxString names = namesItem->IsEnter() ? wxString(L"*") : namesItem->text;
  std::optional<wxString> verifyWord = ReadKeyword(L"Verify each name to be purged? [Yes/No] <Y>: ", {L"Yes", L"No"}, L"Yes");
  if (!verifyWord) return;
  const bool verify = *verifyWord == L"Yes";

  AcDbDatabase* db = doc->database();
  std::set<AcDbObjectId> declined;
  // One round over the kinds asked for; the number of objects removed.
  auto round = [&](bool all) {
    int removedInRound = 0;
    for (const KindInfo& k : kKinds) {
      if (!all && *kindWord != k.keyword) continue;
      std::vector<PurgeCandidate> candidates = Candidates(db, k.kind);
      std::vector<wxString> candidateNames;
      for (const PurgeCandidate& c : candidates) candidateNames.push_back(c.name);
      AcDbObjectIdArray ids;
      std::vector<const PurgeCandidate*> chosen;
      for (size_t i : SelectNames(names, candidateNames)) {
        if (declined.count(candidates[i].id)) continue;
        ids.append(candidates[i].id);
        chosen.push_back(&candidates[i]);
      }
      if (db->purge(ids) != Acad::eOk) continue;
      int removed = 0;
      for (const PurgeCandidate* c : chosen) {
        if (!ids.contains(c->id)) continue;
        if (verify) {
          std::optional<wxString> answer =
              ReadKeyword(wxString::Format(L"Purge %s \"%s\"? <N>: ", k.singular, c->name), {L"Yes", L"No"}, L"No");
          if (!answer || *answer != L"Yes") {
            declined.insert(c->id);
            continue;
          }
        }
        if (!Erase(*c)) continue;
        PrintLine(wxString::Format(L"Deleting %s \"%s\".", k.singular, c->name));
        ++removed;
      }
      if (removed > 0) {
        PrintLine(wxString::Format(L"%d %s deleted.", removed, removed == 1 ? k.singular : k.plural));
      } else if (!all) {
        PrintLine(wxString::Format(L"No unreferenced %s found.", k.plural));
      }
      removedInRound += removed;
    }
    return removedInRound;
  };
  if (*kindWord == L"All") {
    int total = 0;
    while (int n = round(true)) total += n;
    if (total == 0) PrintLine(L"No unreferenced objects found.");
  } else {
    round(false);
  }
}

}  // namespace editor
