#include "encode.h"

#include "dbimpl.h"
#include "fields.h"
#include "objects.h"
#include "sections.h"
#include "types.h"

namespace qor::dwg {

namespace {

template <class TableClass>
void namesByHandle(AcDbDatabase& db, std::unordered_map<std::uint64_t, std::string>& out) {
  TableClass* table = nullptr;
  if (db.getSymbolTable(table, AcDb::kForRead) != Acad::eOk || !table) return;
  for (AcDbObjectId id : table->recordIds())
    if (auto* rec = AcDbSymbolTableRecord::cast(qorPeek(id))) out[id.handle().value()] = qorUtf8(rec->name());
  table->close();
}

std::uint64_t handleOfId(AcDbObjectId id) { return id.isNull() ? 0 : id.handle().value(); }

std::uint64_t handleOfText(std::string_view text) {
  Adesk::UInt64 h = 0;
  return qorParseHandle(text, h) ? h : 0;
}

// The index of a line weight in hundredths of a millimetre (by layer -1,
// by block -2, default -3).
std::uint8_t lineWeightIndex(std::int64_t weight) {
  static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                     53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (weight == -2) return 30;
  if (weight == -3) return 31;
  for (std::size_t i = 0; i < std::size(kWeights); ++i)
    if (kWeights[i] == weight) return static_cast<std::uint8_t>(i);
  return 29;  // by layer
}

// The groups of the extended data (from the first application's name on;
// an extended record's own data has groups of 1000 and up too), texts as
// UTF-8.
struct XGroup {
  int code;
  std::string text;
  double d;
  std::int64_t i;
  bool operator==(const XGroup&) const = default;
};
std::vector<XGroup> extendedGroups(const TagSink& s, const qor::dxf::Codec* fileTexts) {
  std::vector<XGroup> out;
  bool inData = false;
  for (const Tag& t : s.tags) {
    inData = inData || t.code == 1001;
    if (!inData) continue;
    XGroup g{t.code, std::string(t.text), t.d, t.i};
    if (fileTexts && t.code == 1000) fileTexts->decode(t.text, g.text);
    out.push_back(std::move(g));
  }
  return out;
}

// The groups before the first subclass: the handle, reactors, extension
// dictionary and owner.
struct Ownership {
  std::vector<std::uint64_t> reactors;
  std::uint64_t xdictionary = 0, owner = 0;
};
Ownership ownershipOf(const TagSink& g) {
  Ownership out;
  const std::size_t end = g.starts.size() > 1 ? g.starts[1] : g.tags.size();
  enum { kNone, kReactors, kXDictionary } in = kNone;
  for (std::size_t i = 0; i < end; ++i) {
    const Tag& t = g.tags[i];
    if (t.code == 102) {
      in = t.text == "{ACAD_REACTORS" ? kReactors : t.text == "{ACAD_XDICTIONARY" ? kXDictionary : kNone;
    } else if (t.code == 330 && in == kReactors) {
      out.reactors.push_back(handleOfText(t.text));
    } else if (t.code == 360 && in == kXDictionary) {
      out.xdictionary = handleOfText(t.text);
    } else if (t.code == 330) {
      out.owner = handleOfText(t.text);
    }
  }
  return out;
}

// The owner and the links as the program that saves drawings gives them:
// as an offset from the handle of the object holding them when the offset
// is the smaller number (the records of the fixtures show it so).
HandleRef nearPointer(std::uint64_t self, std::uint64_t target) {
  if (target == 0) return handleOf(HandleKind::kSoftPointer, 0);
  if (target == self + 1) return {0x6, 0};
  if (target + 1 == self) return {0x8, 0};
  const std::uint64_t offset = target > self ? target - self : self - target;
  if (offset < target) return {static_cast<std::uint8_t>(target > self ? 0xA : 0xC), offset};
  return handleOf(HandleKind::kSoftPointer, target);
}

}  // namespace

RecordEncoder::RecordEncoder(AcDbDatabase& db, AcDb::AcDbDwgVersion version, int codePage,
                             std::vector<ObjectClass> classes)
    : m_db(db), m_version(version), m_classes(std::move(classes)) {
  m_codec.setCodePage(codePageName(codePage), false);
  m_modelSpace = handleOfId(db.impl()->modelSpace);
  m_paperSpace = handleOfId(db.impl()->paperSpace);
  m_byLayer = handleOfId(db.byLayerLinetype());
  m_byBlock = handleOfId(db.byBlockLinetype());
  m_continuous = handleOfId(db.continuousLinetype());
  namesByHandle<AcDbRegAppTable>(db, m_appNames);
  namesByHandle<AcDbLayerTable>(db, m_layerNames);
}

bool RecordEncoder::encodeChanged(AcDbObject* obj, std::string_view raw, std::string& record, std::string& why) {
  const AcDb::AcDbDwgVersion v = m_version;
  // What the database does not model goes out as its record held it.
  if (AcDbProxyObject::cast(obj) || AcDbProxyEntity::cast(obj)) {
    why = "an object of a class this program does not model cannot be encoded";
    return false;
  }
  FileSections file;
  file.version = v;
  file.objects = raw;
  ObjectFrame f;
  if (!openObject(file, m_classes, 0, f, why)) return false;

  // What the object gives now.
  TagSink groups;
  groups.reset();
  GroupCollector collect(groups);
  AcDbDxfFiler filer(&m_db, collect, m_codec, v);
  filer.beginObject(&obj->keptData());
  obj->dxfOutFields(&filer);
  filer.finishObject();
  groups.finish();

  // Extended data goes out as the record held it while it is what the
  // object holds (the file may hold what groups cannot say).
  TagSink before;
  before.reset();
  DecodeContext context;
  context.version = v;
  context.modelSpace = m_modelSpace;
  context.paperSpace = m_paperSpace;
  context.byLayer = m_byLayer;
  context.byBlock = m_byBlock;
  context.continuous = m_continuous;
  context.appNames = &m_appNames;
  context.layerNames = &m_layerNames;
  extendedData(f, context, before);
  before.finish();
  if (extendedGroups(before, v < AcDb::kDHL_1021 ? &m_codec : nullptr) != extendedGroups(groups, nullptr)) {
    why = "its extended data changed";
    return false;
  }

  RecordParts parts;
  parts.type = f.type;
  BitWriter& d = parts.data;
  d.setVersion(v);
  d.setCodec(&m_codec);
  parts.strings.setVersion(v);
  parts.handles.setVersion(v);
  d.H(HandleRef{0, f.handle});
  // Extended data and proxy graphics as the record held them.
  // (R13 and R14 put the data's size after them, which frameRecord writes.)
  copyBits(f.data, f.xdataStart, v <= AcDb::kDHL_1014 ? f.commonStart - 32 : f.commonStart, d);
  parts.sizeAt = d.position();

  Ownership own = ownershipOf(groups);
  // An owner the database does not know (a BLOCK no block record names)
  // stays the record's.
  if (own.owner == 0) own.owner = f.owner;
  FieldWriter w(f.type, f.dxfName, groups, WriteStreams{d, parts.strings, parts.handles, &m_db, obj});
  unsigned entmode = 0, linetypeFlags = 0, plotStyleFlags = 0, materialFlags = 0;
  std::uint64_t layer = 0, linetype = 0, plotStyle = 0, material = 0;
  Color color = f.color;
  if (f.isEntity) {
    w.marker("AcDbEntity");
    entmode = own.owner == m_modelSpace ? 2 : own.owner == m_paperSpace ? 1 : 0;
    layer = w.record(8, Table::kLayer);
    linetype = w.record(6, Table::kLinetype);
    if (linetype == 0 || linetype == m_byLayer) linetypeFlags = 0;
    else if (linetype == m_byBlock) linetypeFlags = 1;
    else if (linetype == m_continuous && f.linetypeFlags == 2) linetypeFlags = 2;
    else linetypeFlags = 3;
    // The colour as the record held it while it is the same colour (a
    // book colour's names live in the record).
    Color now;
    now.index = static_cast<std::int16_t>(w.integer(62, 256));
    if (w.has(420)) {
      now.hasRgb = true;
      now.rgb = static_cast<std::uint32_t>(w.integer(420));
      if (now.index == 256 && f.color.index != 256) now.index = f.color.index;
    }
    const bool sameColor = now.index == (f.color.hasRgb && f.color.index == 256 ? 256 : f.color.index) &&
                           now.hasRgb == f.color.hasRgb && (!now.hasRgb || now.rgb == f.color.rgb);
    if (!sameColor) color = now;
    if (w.has(440)) {
      color.hasTransparency = true;
      color.transparency = static_cast<std::uint32_t>(w.integer(440));
    }
    material = static_cast<std::uint64_t>(w.has(347) ? handleOfText(w.text(347)) : 0);
    materialFlags = material ? 3 : f.materialFlags == 3 ? 0 : f.materialFlags;
    plotStyle = w.has(390) ? handleOfText(w.text(390)) : 0;
    plotStyleFlags = plotStyle ? 3 : f.plotStyleFlags == 3 ? 0 : f.plotStyleFlags;

    d.BB(entmode);
    d.BL(static_cast<std::int32_t>(own.reactors.size()));
    if (v >= AcDb::kDHL_1018) d.B(own.xdictionary ? 0 : 1);
    if (v >= AcDb::kDHL_1027) d.B(f.dataStore);
    if (v <= AcDb::kDHL_1014) d.B(linetypeFlags == 0);
    if (v <= AcDb::kDHL_1015) d.B(f.noLinks);
    d.ENC(color);
    d.BD(w.real(48, 1.0));
    if (v >= AcDb::kDHL_1015) {
      d.BB(linetypeFlags);
      d.BB(plotStyleFlags);
    }
    if (v >= AcDb::kDHL_1021) {
      d.BB(materialFlags);
      d.RC(f.shadowFlags);
    }
    if (v >= AcDb::kDHL_1024) {
      d.B(f.fullVisualStyle);
      d.B(f.faceVisualStyle);
      d.B(f.edgeVisualStyle);
    }
    d.BS(static_cast<std::int16_t>((f.invisible & ~1) | (w.integer(60) & 1)));
    if (v >= AcDb::kDHL_1015) d.RC(lineWeightIndex(w.integer(370, -1)));
  } else {
    d.BL(static_cast<std::int32_t>(own.reactors.size()));
    if (v >= AcDb::kDHL_1018) d.B(own.xdictionary ? 0 : 1);
    if (v >= AcDb::kDHL_1027) d.B(f.dataStore);
  }

  // The shared references.
  BitWriter& h = parts.handles;
  if (!f.isEntity || entmode == 0) h.H(nearPointer(f.handle, own.owner));
  for (std::uint64_t r : own.reactors) h.H(handleOf(HandleKind::kSoftPointer, r));
  if (v < AcDb::kDHL_1018 || own.xdictionary) h.H(handleOf(HandleKind::kHardOwner, own.xdictionary));
  if (f.isEntity) {
    if (v <= AcDb::kDHL_1014) {
      h.H(handleOf(HandleKind::kHardPointer, layer));
      if (linetypeFlags != 0) h.H(handleOf(HandleKind::kHardPointer, linetype));
    }
    if (v <= AcDb::kDHL_1015 && !f.noLinks) {
      h.H(nearPointer(f.handle, f.previous));
      h.H(nearPointer(f.handle, f.next));
    }
    if (v >= AcDb::kDHL_1018 && color.hasBookHandle) h.H(handleOf(HandleKind::kHardPointer, f.colorBook));
    if (v >= AcDb::kDHL_1015) {
      h.H(handleOf(HandleKind::kHardPointer, layer));
      if (linetypeFlags == 3) h.H(handleOf(HandleKind::kHardPointer, linetype));
    }
    if (v >= AcDb::kDHL_1021 && materialFlags == 3) h.H(handleOf(HandleKind::kHardPointer, material));
    if (v >= AcDb::kDHL_1015 && plotStyleFlags == 3) h.H(handleOf(HandleKind::kHardPointer, plotStyle));
    if (v >= AcDb::kDHL_1024)
      for (int i = 0; i < 3; ++i)
        if ((i == 0 ? f.fullVisualStyle : i == 1 ? f.faceVisualStyle : f.edgeVisualStyle))
          h.H(handleOf(HandleKind::kHardPointer, f.visualStyles[i]));
  }

  // The type's fields no group stands for, as the record held them. A
  // description that leaves part of the record unread would drop it.
  ObjectFrame fields = f;
  const UnnamedFields unnamed = unnamedFieldsOf(fields);
  if (fields.data.position() != f.dataEnd || fields.handles.remaining() >= 8) {
    why = "its type's description does not cover its whole record yet";
    return false;
  }
  if (!encodeFields(f.type, f.dxfName, groups, WriteStreams{d, parts.strings, parts.handles, &m_db, obj, &unnamed})) {
    why = "its type has no description yet";
    return false;
  }
  record = frameRecord(v, parts);
  return true;
}

}  // namespace qor::dwg
