// Dictionaries: lookups by name without regard to case, the order of the
// entries through every change, entries of the same name (a drawing may
// hold them), and dictionaries of many entries.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "arx/db/db.h"
#include "db_testutil.h"
#include "dbimpl.h"
#include "testsupport/testenv.h"

namespace {

// A dictionary hanging from the named objects of db, open for writing.
AcDbDictionary* newDictionary(AcDbDatabase& db, const ACHAR* key) {
  AcDbDictionary* named = nullptr;
  EXPECT_EQ(db.getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
  auto* dict = new AcDbDictionary;
  AcDbObjectId id;
  EXPECT_EQ(named->setAt(key, dict, id), Acad::eOk);
  named->close();
  return dict;
}

// A new extended record as the dictionary's entry under name.
Acad::ErrorStatus addRecord(AcDbDictionary* dict, const std::wstring& name, AcDbObjectId& id) {
  auto* record = new AcDbXrecord;
  const Acad::ErrorStatus es = dict->setAt(name.c_str(), record, id);
  if (es == Acad::eOk) record->close();
  else delete record;
  return es;
}

// The dictionary as it behaved when each lookup walked the entries and
// compared the names in upper case: the first entry of a name answers,
// erased or not.
class LinearModel {
 public:
  struct Entry {
    std::wstring name;
    AcDbObjectId id;
  };
  std::vector<Entry> entries;

  int find(const std::wstring& name) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (qorUpper(entries[i].name) == qorUpper(name)) return static_cast<int>(i);
    return -1;
  }
  Acad::ErrorStatus getAt(const std::wstring& name, AcDbObjectId& id) const {
    id.setNull();
    const int i = find(name);
    if (i < 0 || entries[static_cast<size_t>(i)].id.isErased()) return Acad::eKeyNotFound;
    id = entries[static_cast<size_t>(i)].id;
    return Acad::eOk;
  }
  void setAt(const std::wstring& name, AcDbObjectId id) {
    const int i = find(name);
    if (i >= 0) entries[static_cast<size_t>(i)].id = id;
    else entries.push_back({name, id});
  }
  Acad::ErrorStatus remove(const std::wstring& name) {
    const int i = find(name);
    if (i < 0) return Acad::eKeyNotFound;
    entries.erase(entries.begin() + i);
    return Acad::eOk;
  }
  Acad::ErrorStatus remove(AcDbObjectId id) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].id == id) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        return Acad::eOk;
      }
    return Acad::eKeyNotFound;
  }
  // The name of the first entry of the object; null for none.
  const std::wstring* nameAt(AcDbObjectId id) const {
    for (const Entry& e : entries)
      if (e.id == id) return &e.name;
    return nullptr;
  }
  Acad::ErrorStatus setName(const std::wstring& from, const std::wstring& to) {
    const int i = find(from);
    if (i < 0) return Acad::eKeyNotFound;
    const int j = find(to);
    if (j >= 0 && j != i) return Acad::eDuplicateKey;
    entries[static_cast<size_t>(i)].name = to;
    return Acad::eOk;
  }
};

// Every entry in order, and the answer to every name of the pool.
void expectSame(const AcDbDictionary* dict, const LinearModel& model, const std::vector<std::wstring>& pool,
                const std::string& step) {
  SCOPED_TRACE(step);
  const std::vector<AcDbDictionary::Entry>& entries = dict->entries();
  ASSERT_EQ(entries.size(), model.entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, model.entries[i].name) << "entry " << i;
    EXPECT_EQ(entries[i].id, model.entries[i].id) << "entry " << i;
  }
  for (const std::wstring& name : pool) {
    AcDbObjectId found, expected;
    EXPECT_EQ(dict->getAt(name.c_str(), found), model.getAt(name, expected)) << qorUtf8(name);
    EXPECT_EQ(found, expected) << qorUtf8(name);
  }
  for (const LinearModel::Entry& e : model.entries) {
    AcString name;
    ASSERT_EQ(dict->nameAt(e.id, name), Acad::eOk);
    EXPECT_EQ(std::wstring(name.kwszPtr()), *model.nameAt(e.id));
    EXPECT_EQ(dict->has(e.id), !e.id.isErased());
  }
}

}  // namespace

// A long run of changes picked at random (from a fixed seed) among names
// that differ only in case, entries of one name added as a drawing may
// hold them, and erased entries: after each change the dictionary holds
// the entries in the order the linear dictionary did and answers every
// name as it did.
TEST(Dictionary, AnswersAndKeepsItsOrderAsTheLinearDictionaryDid) {
  const std::vector<std::wstring> pool = {L"a", L"A", L"b", L"B", L"ab", L"Ab", L"aB", L"图框", L"ä", L"Ä", L"c"};
  AcDbDatabase db;
  AcDbDictionary* dict = newDictionary(db, L"TEST");
  LinearModel model;
  std::mt19937 random(18);
  auto any = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  auto name = [&] { return pool[any(pool.size())]; };
  for (int step = 0; step < 3000; ++step) {
    const size_t what = any(8);
    std::string did;
    if (what == 0 || model.entries.empty()) {
      const std::wstring n = name();
      AcDbObjectId id;
      ASSERT_EQ(addRecord(dict, n, id), Acad::eOk);
      model.setAt(n, id);
      did = "setAt";
    } else if (what == 1) {
      const std::wstring n = name();
      EXPECT_EQ(dict->remove(n.c_str()), model.remove(n));
      did = "remove by name";
    } else if (what == 2) {
      const AcDbObjectId id = model.entries[any(model.entries.size())].id;
      EXPECT_EQ(dict->remove(id), model.remove(id));
      did = "remove by id";
    } else if (what == 3) {
      const std::wstring from = name(), to = name();
      EXPECT_EQ(dict->setName(from.c_str(), to.c_str()), model.setName(from, to));
      did = "setName";
    } else if (what == 4) {
      // An entry of a name already there (as a drawing may be read).
      auto* record = new AcDbXrecord;
      AcDbObjectId id;
      ASSERT_EQ(db.addAcDbObject(id, record), Acad::eOk);
      record->close();
      const std::wstring n = name();
      AcDbTableAccess::appendEntry(dict, n, id);
      model.entries.push_back({n, id});
      did = "another entry of a name";
    } else if (what == 5) {
      // An entry's object erased: its name answers nothing.
      AcDbObject* object = nullptr;
      const AcDbObjectId id = model.entries[any(model.entries.size())].id;
      if (acdbOpenObject(object, id, AcDb::kForWrite) == Acad::eOk) {
        object->erase();
        object->close();
      }
      did = "erase";
    } else if (what == 6) {
      // The object of one entry mapped to another's, as a copy maps the
      // entries to the copies: the same object then stands in two entries.
      const AcDbObjectId from = model.entries[any(model.entries.size())].id;
      const AcDbObjectId to = model.entries[any(model.entries.size())].id;
      auto map = [&](AcDbObjectId& id) { id = id == from ? to : id; };
      dict->mapReferences(map);
      for (auto& e : model.entries) map(e.id);
      did = "object mapped";
    } else {
      // Renamed behind the dictionary's back, as a layout renames its entry.
      const size_t i = any(model.entries.size());
      const std::wstring n = name();
      AcDbTableAccess::renameEntries(dict, model.entries[i].id, n);
      for (auto& e : model.entries)
        if (e.id == model.entries[i].id) e.name = n;
      did = "rename entries of an object";
    }
    expectSame(dict, model, pool, "step " + std::to_string(step) + ": " + did);
    if (::testing::Test::HasFailure()) break;
  }
  dict->close();
}

// The order and the entries of one name survive a drawing file: written
// as they stand, read back in the same order, the first of a name answers.
TEST(Dictionary, EntriesOfOneNameAndTheirOrderSurviveTheFile) {
  const std::string path = qortest::MakeTempSubdir("dict") + "/entries.dxf";
  AcDbDatabase db;
  AcDbDictionary* dict = newDictionary(db, L"TEST");
  const std::vector<std::wstring> names = {L"z", L"Frame", L"a", L"FRAME", L"m", L"frame"};
  std::vector<AcDbObjectId> ids;
  for (const std::wstring& n : names) {
    auto* record = new AcDbXrecord;
    AcDbObjectId id;
    ASSERT_EQ(db.addAcDbObject(id, record), Acad::eOk);
    record->close();
    AcDbTableAccess::appendEntry(dict, n, id);
    ids.push_back(id);
  }
  dict->close();
  ASSERT_EQ(db.saveAs(CString(path).wc_str()), Acad::eOk);

  AcDbDatabase read(false);
  ASSERT_EQ(read.readDwgFile(CString(path).wc_str()), Acad::eOk);
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(read.getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
  AcDbDictionary* again = nullptr;
  ASSERT_EQ(named->getAt(L"test", again, AcDb::kForWrite), Acad::eOk);
  named->close();
  std::vector<std::wstring> order;
  for (const auto& e : again->entries()) order.push_back(e.name);
  EXPECT_EQ(order, names);
  AcDbObjectId first;
  ASSERT_EQ(again->getAt(L"fRaMe", first), Acad::eOk);
  EXPECT_EQ(first.handle(), ids[1].handle());
  // The first goes; the next of the name answers, the others keep their places.
  ASSERT_EQ(again->remove(L"FRAME"), Acad::eOk);
  ASSERT_EQ(again->getAt(L"frame", first), Acad::eOk);
  EXPECT_EQ(first.handle(), ids[3].handle());
  order.clear();
  for (const auto& e : again->entries()) order.push_back(e.name);
  EXPECT_EQ(order, (std::vector<std::wstring>{L"z", L"a", L"FRAME", L"m", L"frame"}));
  EXPECT_EQ(again->setName(L"z", L"Frame"), Acad::eDuplicateKey);
  again->close();
}

// Fifty thousand entries filled one by one and each looked up in another
// case, some removed and renamed, each found by its object: each lookup
// costs the same however many entries there are (the walk that upper-cased
// every name took minutes).
TEST(Dictionary, FiftyThousandEntriesFillAndAnswerQuickly) {
  constexpr int kEntries = 50000;
  AcDbDatabase db;
  AcDbDictionary* dict = newDictionary(db, L"MANY");
  auto nameOf = [](int i) { return L"Entry_" + std::to_wstring(i); };
  std::vector<AcDbObjectId> ids(kEntries);
  for (int i = 0; i < kEntries; ++i) ASSERT_EQ(addRecord(dict, nameOf(i), ids[i]), Acad::eOk);
  EXPECT_EQ(dict->numEntries(), static_cast<Adesk::UInt32>(kEntries));
  for (int i = 0; i < kEntries; ++i) {
    AcDbObjectId found;
    ASSERT_EQ(dict->getAt(qorUpper(nameOf(i)).c_str(), found), Acad::eOk) << i;
    ASSERT_EQ(found, ids[i]);
  }
  // A few removed from the front and renamed: the rest are found where
  // they stand.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(dict->remove(nameOf(i).c_str()), Acad::eOk);
  ASSERT_EQ(dict->setName(nameOf(kEntries - 1).c_str(), L"last"), Acad::eOk);
  EXPECT_FALSE(dict->has(nameOf(0).c_str()));
  EXPECT_FALSE(dict->has(nameOf(kEntries - 1).c_str()));
  AcDbObjectId last;
  ASSERT_EQ(dict->getAt(L"LAST", last), Acad::eOk);
  EXPECT_EQ(last, ids[kEntries - 1]);
  for (int i = 100; i < kEntries - 1; i += 997) EXPECT_TRUE(dict->has(nameOf(i).c_str())) << i;
  // And each found by its object.
  for (int i = 100; i < kEntries - 1; ++i) {
    AcString name;
    ASSERT_EQ(dict->nameAt(ids[i], name), Acad::eOk) << i;
    ASSERT_EQ(std::wstring(name.kwszPtr()), nameOf(i));
  }
  EXPECT_EQ(dict->entries().front().name, nameOf(100));
  EXPECT_EQ(dict->entries().back().name, L"last");
  dict->close();
}
