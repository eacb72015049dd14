// A dictionary of many entries (20,000 unless given): the extension
// dictionary of a line filled with extended records one by one, each
// looked up by its name in another case, the line with its dictionary
// copied into a new drawing (-WBLOCK's copy), and the entries removed from
// the front. Median and best of 5 runs (--runs N) of each step.
// Usage: dict_bench [entries] [--runs N]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/process.h"
#include "arx/db/db.h"
#include "benchsupport.h"

namespace {

constexpr const char* kUsage =
    "usage: dict_bench [entries] [--runs N]\n"
    "Fills a dictionary with that many entries (20,000 unless given), looks each up,\n"
    "copies it into a new drawing and empties it; prints the median and best of 5 runs\n"
    "(or N) of each step.\n";

std::wstring NameOf(int i) { return L"Entry_" + std::to_wstring(i); }
std::wstring OtherCaseOf(int i) { return L"ENTRY_" + std::to_wstring(i); }

struct Steps {
  bench::Timings fill, lookup, copy, empty;
};

// One run; false when a step did not do what it should.
bool Run(int entries, Steps& steps) {
  AcDbDatabase db;
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite) != Acad::eOk) return false;
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  AcDbObjectId lineId;
  space->appendAcDbEntity(lineId, line);
  space->close();
  line->createExtensionDictionary();
  const AcDbObjectId dictId = line->extensionDictionary();
  line->close();
  AcDbDictionary* dict = nullptr;
  if (acdbOpenObject(dict, dictId, AcDb::kForWrite) != Acad::eOk) return false;

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < entries; ++i) {
    auto* record = new AcDbXrecord;
    AcDbObjectId id;
    if (dict->setAt(NameOf(i).c_str(), record, id) != Acad::eOk) return false;
    record->close();
  }
  steps.fill.runs.push_back(bench::Seconds(start));

  start = std::chrono::steady_clock::now();
  for (int i = 0; i < entries; ++i) {
    AcDbObjectId id;
    if (dict->getAt(OtherCaseOf(i).c_str(), id) != Acad::eOk) return false;
  }
  steps.lookup.runs.push_back(bench::Seconds(start));
  dict->close();

  start = std::chrono::steady_clock::now();
  AcDbObjectIdArray ids;
  ids.append(lineId);
  AcDbDatabase* out = nullptr;
  if (db.wblock(out, ids, AcGePoint3d::kOrigin) != Acad::eOk || out == nullptr) return false;
  steps.copy.runs.push_back(bench::Seconds(start));
  delete out;

  if (acdbOpenObject(dict, dictId, AcDb::kForWrite) != Acad::eOk) return false;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < entries; ++i)
    if (dict->remove(OtherCaseOf(i).c_str()) != Acad::eOk) return false;
  steps.empty.runs.push_back(bench::Seconds(start));
  dict->close();
  return true;
}

void Print(const char* what, const bench::Timings& t) {
  std::printf("%-44s median %9.3f s   best %9.3f s\n", what, t.median(), t.best());
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  int runs = 5;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else rest.push_back(argv[i]);
  }
  long count = 0;
  if (!afx::OptionalCount(static_cast<int>(rest.size()), rest.data(), 20000, count))
    return afx::UsageError("dict_bench", "the count of entries is a positive number", kUsage);
  const int entries = static_cast<int>(std::min(count, 10000000L));
  Steps steps;
  for (int r = 0; r < runs; ++r)
    if (!Run(entries, steps)) {
      std::fprintf(stderr, "dict_bench: a step failed\n");
      return 1;
    }
  std::printf("A dictionary of %d entries, %d runs:\n", entries, runs);
  Print("fill (setAt one by one)", steps.fill);
  Print("look each up in another case (getAt)", steps.lookup);
  Print("copy into a new drawing (wblock)", steps.copy);
  Print("empty from the front (remove by name)", steps.empty);
  return 0;
}
