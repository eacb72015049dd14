// Writing the database as ASCII DXF (releases 2000 to 2018).
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "dxffiler.h"
#include "afx/atomicfile.h"
#include "dxfio.h"

namespace qor::dxf {

namespace {

// The objects written in one part of a section on one thread; a section
// of fewer is written where it stands.
constexpr size_t kUsualWritePartSize = 512;
size_t g_writePartSize = kUsualWritePartSize;

// What a thread writes groups with: the text, and the filer the objects
// write their fields through.
struct Output {
  Output(AcDbDatabase& db, const Codec& codec, AcDb::AcDbDwgVersion version)
      : writer(codec, version), filer(&db, writer, version) {}
  Writer writer;
  AcDbDxfFiler filer;
};

// The helper threads of one save, each with its own output: started when
// the first section of several parts needs them, given every such section's
// work in turn, and ended with the save.
class HelperPool {
 public:
  HelperPool(AcDbDatabase& db, const Codec& codec, AcDb::AcDbDwgVersion version)
      : m_db(db), m_codec(codec), m_version(version) {}
  HelperPool(const HelperPool&) = delete;
  HelperPool& operator=(const HelperPool&) = delete;
  ~HelperPool() {
    {
      std::lock_guard lock(m_mutex);
      m_end = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
  }

  // Has `count` helpers call work once each, with their output; returns at
  // once. The work must not throw.
  void start(size_t count, std::function<void(Output&)> work) {
    std::lock_guard lock(m_mutex);
    m_work = std::move(work);
    m_wanted = count;
    m_busy = count;
    while (m_threads.size() < count) m_threads.emplace_back(&HelperPool::serve, this, m_threads.size(), m_round);
    ++m_round;
    m_wake.notify_all();
  }

  // Returns once every helper started has returned from its work.
  void wait() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_busy == 0; });
    m_work = nullptr;
  }

 private:
  void serve(size_t index, size_t seen) {
    Output out(m_db, m_codec, m_version);
    std::unique_lock lock(m_mutex);
    while (true) {
      m_wake.wait(lock, [&] { return m_end || m_round != seen; });
      if (m_end) return;
      seen = m_round;
      if (index >= m_wanted) continue;
      lock.unlock();
      m_work(out);
      lock.lock();
      if (--m_busy == 0) m_idle.notify_all();
    }
  }

  AcDbDatabase& m_db;
  const Codec& m_codec;
  AcDb::AcDbDwgVersion m_version;
  std::mutex m_mutex;
  std::condition_variable m_wake;  // a new round of work, or the end
  std::condition_variable m_idle;  // the last helper of a round is done
  std::vector<std::thread> m_threads;
  std::function<void(Output&)> m_work;
  size_t m_round = 0;   // rounds of work started
  size_t m_wanted = 0;  // helpers of the current round: the first ones
  size_t m_busy = 0;    // of those, still at work
  bool m_end = false;
};

// One object of a section, written with what belongs to it.
struct Step {
  enum class What : std::uint8_t {
    Entity,  // with its attributes or vertices and their end
    Named,   // an object under the type name given
    Object,  // an object of the OBJECTS section, unless its owner is gone
  };
  What what;
  AcDbObjectId id;
  const char* type = nullptr;  // Named
};

class DrawingWriter {
 public:
  DrawingWriter(AcDbDatabase& db, AcDb::AcDbDwgVersion version)
      : m_db(db), m_impl(*db.impl()), m_version(version), m_main(db, m_codec, version),
        m_writer(m_main.writer), m_filer(m_main.filer), m_helpers(db, m_codec, version) {
    std::string page = "ANSI_1252";
    if (const AcDbHeaderVar* v = m_impl.findVar("DWGCODEPAGE")) {
      KeptReader r(v->values);
      KeptRecord rec;
      if (r.next(rec) && !rec.text.empty()) page = std::string(rec.text);
    }
    m_codec.setCodePage(page, version >= AcDb::kDHL_1021);
  }

  Writer& writer() { return m_writer; }

  void run() {
    prepare();
    for (const auto& [name, kept] : m_impl.keptSections)
      if (name == "999") writeKept(kept);  // comments before the first section
    writeHeader();
    writeClasses();
    writeTables();
    writeBlocks();
    writeEntitiesSection();
    writeObjects();
    writeKeptSections();
    m_writer.tag(0, "EOF");
    m_writer.flush();
  }

 private:
  // Block records without their BLOCK and ENDBLK, and complex entities
  // that need an end marker, get them before writing.
  void prepare() {
    if (auto* table = qorPeekAs<AcDbBlockTable>(m_impl.blockTable))
      for (AcDbObjectId id : table->recordIds())
        if (!id.isErased() && !qorIsXrefContent(id)) m_impl.addBlockEnds(qorPeekAs<AcDbBlockTableRecord>(id));
    std::vector<AcDbComplexEntity*> missing;
    for (auto& s : m_impl.stubs) {
      auto* c = dynamic_cast<AcDbComplexEntity*>(s.object);
      if (c && !s.erased && !s.xrefContent && c->sequenceEndId().isNull() &&
          (dynamic_cast<AcDbPolylineBase*>(c) || !c->subEntityIds().empty()))
        missing.push_back(c);
    }
    for (AcDbComplexEntity* c : missing) {
      auto* end = new AcDbSequenceEnd;
      end->setPropertiesFrom(c);
      m_impl.addObject(end, c->objectId(), false);
      AcDbComplexAccess::setSeqend(c, end->objectId());
    }
  }

  void section(std::string_view name) {
    m_writer.tag(0, "SECTION");
    m_writer.tag(2, name);
  }
  void endSection() { m_writer.tag(0, "ENDSEC"); }

  void writeKept(const AcDbKeptData& kept) {
    KeptReader r(kept);
    KeptRecord rec;
    while (r.next(rec)) {
      switch (kindOfCode(rec.code)) {
        case Kind::String: m_writer.text(rec.code, rec.text); break;
        case Kind::Handle:
        case Kind::Binary: m_writer.tag(rec.code, rec.text); break;
        case Kind::Double: m_writer.number(rec.code, rec.d); break;
        default: m_writer.integer(rec.code, rec.i); break;
      }
    }
  }

  // ---- header ----
  void writeHeader() {
    section("HEADER");
    m_writer.tag(9, "$ACADVER");
    m_writer.tag(1, versionName(m_version));
    bool codePage = false;
    for (const AcDbHeaderVar& v : m_impl.header) {
      if (v.name == "ACADVER" || v.name == "HANDSEED") continue;
      if (v.name == "DWGCODEPAGE") codePage = true;
      m_writer.tag(9, "$" + v.name);
      writeKept(v.values);
    }
    if (!codePage) {
      m_writer.tag(9, "$DWGCODEPAGE");
      m_writer.tag(3, m_codec.codePage());
    }
    m_writer.tag(9, "$HANDSEED");
    m_writer.handle(5, m_impl.handseed);
    endSection();
  }

  // ---- classes ----
  void writeClasses() {
    for (const auto& [name, kept] : m_impl.keptSections)
      if (name == "CLASSES") {
        section("CLASSES");
        writeKept(kept);
        endSection();
        return;
      }
    // A drawing without the section (new, or read from R12) names the
    // classes of its objects.
    struct ClassInfo {
      const char* dxf;
      const char* cpp;
      int count = 0;
    };
    ClassInfo classes[] = {{"ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
                           {"ACDBPLACEHOLDER", "AcDbPlaceHolder"},
                           {"LAYOUT", "AcDbLayout"}};
    for (auto& s : m_impl.stubs) {
      if (!s.object || s.erased || s.xrefContent) continue;
      std::string dxf;
      if (auto* p = AcDbProxyObject::cast(s.object)) dxf = qorUtf8(p->originalDxfName());
      else dxf = qorUtf8(s.object->isA()->dxfName());
      for (auto& c : classes)
        if (dxf == c.dxf) ++c.count;
    }
    section("CLASSES");
    for (const auto& c : classes) {
      if (!c.count) continue;
      m_writer.tag(0, "CLASS");
      m_writer.tag(1, c.dxf);
      m_writer.tag(2, c.cpp);
      m_writer.tag(3, "ObjectDBX Classes");
      m_writer.integer(90, 0);
      if (m_version >= AcDb::kDHL_1018) m_writer.integer(91, c.count);
      m_writer.integer(280, 0);
      m_writer.integer(281, 0);
    }
    endSection();
  }

  // ---- one object ----
  static void writeObject(Output& out, const AcDbObject* obj, std::string_view type) {
    out.writer.tag(0, type);
    out.filer.beginObject(&obj->keptData());
    obj->dxfOutFields(&out.filer);
    out.filer.finishObject();
  }
  void writeObject(const AcDbObject* obj, std::string_view type) { writeObject(m_main, obj, type); }

  void writeStep(Output& out, const Step& step) const {
    switch (step.what) {
      case Step::What::Entity: writeEntity(out, step.id); break;
      case Step::What::Named:
        if (auto* obj = qorPeek(step.id)) writeObject(out, obj, step.type);
        break;
      case Step::What::Object: writeListedObject(out, step.id); break;
    }
  }

  // The objects of a section: written a part of them at a time by helper
  // threads and by this one, and put in the file in their order (the bytes
  // are those of one thread writing them all); a section of one part is
  // written here at once.
  void writeSteps(const std::vector<Step>& steps) {
    const size_t partSize = g_writePartSize;
    const size_t parts = steps.empty() ? 0 : (steps.size() - 1) / partSize + 1;
    const size_t helpers = std::min(helperThreadCount(), parts - std::min<size_t>(parts, 1));
    if (helpers == 0) {
      for (const Step& step : steps) writeStep(m_main, step);
      return;
    }
    struct Part {
      std::string text;
      bool done = false;
    };
    std::vector<Part> done(parts);
    std::vector<std::string> spare;  // texts put in the file, their room used again
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0;     // the next part to take
    size_t written = 0;  // parts put in the file
    bool stop = false;
    std::exception_ptr failure;
    // Parts waiting to be put in the file are memory: a few at most.
    const size_t mostAhead = 2 * helpers + 2;
    auto canTake = [&] { return !stop && next < parts && next < written + mostAhead; };
    // Writes the next part (the lock held on entry and on return).
    auto writePart = [&](Output& out, std::unique_lock<std::mutex>& lock) {
      const size_t part = next++;
      if (!spare.empty()) {
        out.writer.buffer().swap(spare.back());
        spare.pop_back();
      }
      lock.unlock();
      try {
        const size_t end = std::min(steps.size(), (part + 1) * partSize);
        for (size_t i = part * partSize; i < end; ++i) writeStep(out, steps[i]);
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        stop = true;
        changed.notify_all();
        return;
      }
      lock.lock();
      done[part].text.swap(out.writer.buffer());
      done[part].done = true;
      changed.notify_all();
    };
    auto help = [&](Output& out) {
      std::unique_lock lock(mutex);
      while (true) {
        changed.wait(lock, [&] { return stop || next >= parts || canTake(); });
        if (!canTake()) return;
        writePart(out, lock);
      }
    };
    m_helpers.start(helpers, help);
    // What stands before the section's objects goes first.
    m_writer.flush();
    Output own(m_db, m_codec, m_version);
    for (size_t part = 0; part < parts; ++part) {
      std::string text;
      {
        std::unique_lock lock(mutex);
        // Waiting for the part, this thread writes one of those after it.
        while (!stop && !done[part].done) {
          if (canTake()) writePart(own, lock);
          else changed.wait(lock);
        }
        if (stop) break;
        text.swap(done[part].text);
      }
      m_writer.append(text);
      text.clear();
      {
        std::lock_guard lock(mutex);
        written = part + 1;
        spare.push_back(std::move(text));
      }
      changed.notify_all();
    }
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    m_helpers.wait();
    if (failure) std::rethrow_exception(failure);
  }

  // ---- tables ----
  void writeTables() {
    section("TABLES");
    const AcDbObjectId order[] = {m_impl.viewportTable, m_impl.linetypeTable, m_impl.layerTable,
                                  m_impl.styleTable,    m_impl.viewTable,     m_impl.ucsTable,
                                  m_impl.regAppTable,   m_impl.dimStyleTable, m_impl.blockTable};
    for (AcDbObjectId id : order) {
      auto* table = qorPeekAs<AcDbSymbolTable>(id);
      if (!table) continue;
      const std::string name = qorUtf8(table->dxfTableName());
      m_writer.tag(0, "TABLE");
      m_writer.tag(2, name);
      m_filer.beginObject(&table->keptData());
      table->dxfOutFields(&m_filer);
      m_filer.finishObject();
      for (AcDbObjectId recId : table->recordIds()) {
        if (recId.isErased() || qorIsXrefContent(recId)) continue;
        if (auto* rec = qorPeek(recId)) writeObject(rec, name);
      }
      m_writer.tag(0, "ENDTAB");
    }
    for (const auto& [name, kept] : m_impl.keptSections)
      if (name.rfind("TABLES:", 0) == 0) writeKept(kept);
    endSection();
  }

  // ---- blocks and entities ----
  static void writeEntity(Output& out, AcDbObjectId id) {
    // What resolving external references loaded is not the drawing's.
    if (id.isErased() || qorIsXrefContent(id)) return;
    auto* e = qorPeekAs<AcDbEntity>(id);
    if (!e) return;
    writeObject(out, e, qorUtf8(e->dxfTypeName()));
    auto* complex = dynamic_cast<AcDbComplexEntity*>(e);
    if (!complex) return;
    for (AcDbObjectId sub : complex->subEntityIds()) {
      if (sub.isErased()) continue;
      if (auto* s = qorPeekAs<AcDbEntity>(sub)) writeObject(out, s, qorUtf8(s->dxfTypeName()));
    }
    // References without attributes end without a SEQEND.
    if (complex->subEntityIds().empty() && !dynamic_cast<AcDbPolylineBase*>(complex)) return;
    if (auto* end = qorPeekAs<AcDbEntity>(complex->sequenceEndId())) writeObject(out, end, "SEQEND");
  }

  void writeBlocks() {
    section("BLOCKS");
    std::vector<Step> steps;
    auto* table = qorPeekAs<AcDbBlockTable>(m_impl.blockTable);
    if (table) {
      for (AcDbObjectId id : table->recordIds()) {
        if (id.isErased() || qorIsXrefContent(id)) continue;
        auto* btr = qorPeekAs<AcDbBlockTableRecord>(id);
        if (!btr) continue;
        steps.push_back({Step::What::Named, btr->blockBeginId(), "BLOCK"});
        // The two spaces' entities stand in the ENTITIES section.
        if (id != m_impl.modelSpace && id != m_impl.paperSpace)
          for (AcDbObjectId e : btr->entityIds()) steps.push_back({Step::What::Entity, e});
        steps.push_back({Step::What::Named, btr->blockEndId(), "ENDBLK"});
      }
    }
    writeSteps(steps);
    endSection();
  }

  void writeEntitiesSection() {
    section("ENTITIES");
    std::vector<Step> steps;
    for (AcDbObjectId space : {m_impl.modelSpace, m_impl.paperSpace})
      if (auto* btr = qorPeekAs<AcDbBlockTableRecord>(space))
        for (AcDbObjectId e : btr->entityIds()) steps.push_back({Step::What::Entity, e});
    writeSteps(steps);
    endSection();
  }

  // ---- objects ----
  static bool ownedByLive(const AcDbObject* obj) {
    // An object whose owner is erased goes with it.
    AcDbObjectId owner = obj->ownerId();
    for (int depth = 0; !owner.isNull() && depth < 64; ++depth) {
      if (owner.isErased()) return false;
      AcDbObject* o = qorPeek(owner);
      if (!o) return true;
      owner = o->ownerId();
    }
    return true;
  }

  void writeObjects() {
    section("OBJECTS");
    std::vector<Step> steps;
    steps.push_back({Step::What::Named, m_impl.namedObjects, "DICTIONARY"});
    for (AcDbStub* stub : m_impl.order) {
      const AcDbStub& s = *stub;
      AcDbObject* obj = s.object;
      if (!obj || s.erased || s.xrefContent || AcDbObjectId(stub) == m_impl.namedObjects) continue;
      if (AcDbEntity::cast(obj) || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj)) continue;
      steps.push_back({Step::What::Object, AcDbObjectId(stub)});
    }
    writeSteps(steps);
    endSection();
  }

  static void writeListedObject(Output& out, AcDbObjectId id) {
    const AcDbObject* obj = qorPeek(id);
    if (!ownedByLive(obj)) return;
    std::string type;
    if (auto* p = AcDbProxyObject::cast(obj)) type = qorUtf8(p->originalDxfName());
    else type = qorUtf8(obj->isA()->dxfName());
    if (!type.empty()) writeObject(out, obj, type);
  }

  void writeKeptSections() {
    for (const auto& [name, kept] : m_impl.keptSections) {
      if (name == "CLASSES" || name == "999" || name.rfind("TABLES:", 0) == 0) continue;
      section(name);
      writeKept(kept);
      endSection();
    }
  }

  AcDbDatabase& m_db;
  AcDbDatabaseImpl& m_impl;
  AcDb::AcDbDwgVersion m_version;
  Codec m_codec;
  Output m_main;  // everything not written on helpers
  Writer& m_writer;
  AcDbDxfFiler& m_filer;
  HelperPool m_helpers;  // last: ended before the rest goes
};

}  // namespace

void setWritePartSize(size_t objects) { g_writePartSize = objects == 0 ? kUsualWritePartSize : objects; }

Acad::ErrorStatus writeDrawingToMemory(AcDbDatabase& db, AcDb::AcDbDwgVersion version, std::string& out,
                                       std::string& why) {
  DrawingWriter w(db, version);
  out.clear();
  w.writer().sink = [&out](std::string_view bytes) {
    out.append(bytes.data(), bytes.size());
    return true;
  };
  w.run();
  why.clear();
  return Acad::eOk;
}

Acad::ErrorStatus writeDrawing(AcDbDatabase& db, const std::string& path, AcDb::AcDbDwgVersion version,
                               std::string& why) {
  afx::CAtomicFile file;
  std::string reason;
  if (!file.Open(path, &reason)) {
    why = reason;
    return Acad::eFileAccessErr;
  }
  DrawingWriter w(db, version);
  w.writer().sink = [&file](std::string_view bytes) { return file.Write(bytes); };
  w.run();
  if (w.writer().failed() || !file.Commit(&reason)) {
    file.Abort();
    why = reason.empty() ? std::string("the file could not be written") : reason;
    return Acad::eFileAccessErr;
  }
  why.clear();
  return Acad::eOk;
}

}  // namespace qor::dxf
