// Writing the database as ASCII DXF (releases 2000 to 2018).
#include <algorithm>
#include <charconv>

#include "dxffiler.h"
#include "afx/atomicfile.h"
#include "dxfio.h"

namespace qor::dxf {

namespace {

class DrawingWriter {
 public:
  DrawingWriter(AcDbDatabase& db, AcDb::AcDbDwgVersion version)
      : m_impl(*db.impl()), m_version(version), m_writer(m_codec, version),
        m_filer(&db, m_writer, version) {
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
  void writeObject(const AcDbObject* obj, std::string_view type) {
    m_writer.tag(0, type);
    m_filer.beginObject(&obj->keptData());
    obj->dxfOutFields(&m_filer);
    m_filer.finishObject();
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
  void writeEntity(AcDbObjectId id) {
    // What resolving external references loaded is not the drawing's.
    if (id.isErased() || qorIsXrefContent(id)) return;
    auto* e = qorPeekAs<AcDbEntity>(id);
    if (!e) return;
    writeObject(e, qorUtf8(e->dxfTypeName()));
    auto* complex = dynamic_cast<AcDbComplexEntity*>(e);
    if (!complex) return;
    for (AcDbObjectId sub : complex->subEntityIds()) {
      if (sub.isErased()) continue;
      if (auto* s = qorPeekAs<AcDbEntity>(sub)) writeObject(s, qorUtf8(s->dxfTypeName()));
    }
    // References without attributes end without a SEQEND.
    if (complex->subEntityIds().empty() && !dynamic_cast<AcDbPolylineBase*>(complex)) return;
    if (auto* end = qorPeekAs<AcDbEntity>(complex->sequenceEndId())) writeObject(end, "SEQEND");
  }

  void writeBlocks() {
    section("BLOCKS");
    auto* table = qorPeekAs<AcDbBlockTable>(m_impl.blockTable);
    if (table) {
      for (AcDbObjectId id : table->recordIds()) {
        if (id.isErased() || qorIsXrefContent(id)) continue;
        auto* btr = qorPeekAs<AcDbBlockTableRecord>(id);
        if (!btr) continue;
        if (auto* begin = qorPeek(btr->blockBeginId())) writeObject(begin, "BLOCK");
        // The two spaces' entities stand in the ENTITIES section.
        if (id != m_impl.modelSpace && id != m_impl.paperSpace)
          for (AcDbObjectId e : btr->entityIds()) writeEntity(e);
        if (auto* end = qorPeek(btr->blockEndId())) writeObject(end, "ENDBLK");
      }
    }
    endSection();
  }

  void writeEntitiesSection() {
    section("ENTITIES");
    for (AcDbObjectId space : {m_impl.modelSpace, m_impl.paperSpace})
      if (auto* btr = qorPeekAs<AcDbBlockTableRecord>(space))
        for (AcDbObjectId e : btr->entityIds()) writeEntity(e);
    endSection();
  }

  // ---- objects ----
  bool ownedByLive(const AcDbObject* obj) const {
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
    if (auto* root = qorPeek(m_impl.namedObjects)) writeObject(root, "DICTIONARY");
    for (AcDbStub* stub : m_impl.order) {
      const AcDbStub& s = *stub;
      AcDbObject* obj = s.object;
      if (!obj || s.erased || s.xrefContent || AcDbObjectId(stub) == m_impl.namedObjects) continue;
      if (AcDbEntity::cast(obj) || AcDbSymbolTable::cast(obj) || AcDbSymbolTableRecord::cast(obj)) continue;
      if (!ownedByLive(obj)) continue;
      std::string type;
      if (auto* p = AcDbProxyObject::cast(obj)) type = qorUtf8(p->originalDxfName());
      else type = qorUtf8(obj->isA()->dxfName());
      if (type.empty()) continue;
      writeObject(obj, type);
    }
    endSection();
  }

  void writeKeptSections() {
    for (const auto& [name, kept] : m_impl.keptSections) {
      if (name == "CLASSES" || name == "999" || name.rfind("TABLES:", 0) == 0) continue;
      section(name);
      writeKept(kept);
      endSection();
    }
  }

  AcDbDatabaseImpl& m_impl;
  AcDb::AcDbDwgVersion m_version;
  Codec m_codec;
  Writer m_writer;
  AcDbDxfFiler m_filer;
};

}  // namespace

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
