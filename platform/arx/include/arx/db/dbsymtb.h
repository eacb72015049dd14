// Symbol tables (blocks, layers, text styles, linetypes, dimension styles,
// views, viewports, UCS, applications) and their records. Names compare
// without regard to case; iterators skip erased records unless asked.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "arx/db/dbmain.h"

class AcDbSymbolTableIterator;
class AcDbSymbolTableRecord;
class AcDbBlockTableRecordIterator;
class AcDbBlockReference;
class AcDbObjectIterator;

// Character sets and pitch of TrueType faces, as text styles keep them.
enum Charset {
  kAnsiCharset = 0, kDefaultCharset = 1, kSymbolCharset = 2, kShiftJisCharset = 128, kHangeulCharset = 129,
  kGb2312Charset = 134, kChineseBig5Charset = 136, kOemCharset = 255,
};
namespace Autodesk::AutoCAD::PAL::FontUtils {
enum class FontPitch { kDefault = 0, kFixed = 1, kVariable = 2 };
enum class FontFamily { kDoNotCare = 0, kRoman = 16, kSwiss = 32, kModern = 48, kScript = 64, kDecorative = 80 };
}  // namespace Autodesk::AutoCAD::PAL::FontUtils

class AcDbSymbolTable : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTable);
  ~AcDbSymbolTable() override;

  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id, bool getErasedRecord = false) const;
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                          bool openErasedRecord = false) const;
  bool has(const ACHAR* name) const;
  bool has(AcDbObjectId id) const;
  Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& it, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // Adds the record (the table must be open for write); the database owns
  // it from then on and it stays open for write. eDuplicateRecordName when
  // a record of that name exists, eInvalidInput for an empty name or a
  // record of another kind.
  Acad::ErrorStatus add(AcDbSymbolTableRecord* record);
  Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* record);

  // Every record id, erased ones included, in table order.
  const std::vector<AcDbObjectId>& recordIds() const { return m_records; }
  // The class of the records this table takes.
  virtual AcRxClass* recordClass() const = 0;
  // The table's name in the drawing format ("LAYER", "BLOCK_RECORD" …).
  virtual const ACHAR* dxfTableName() const = 0;

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  // Keeps the name index in step when a record is renamed (erased records
  // are told apart as they are looked up).
  void recordRenamed();

 protected:
  AcDbSymbolTable();
  AcDbSymbolTable(const AcDbSymbolTable& other);

 private:
  friend struct AcDbDatabaseImpl;
  friend class AcDbSymbolTableIterator;
  friend class AcDbTableAccess;
  void rebuildIndex() const;
  void indexRecord(AcDbObjectId id) const;
  std::vector<AcDbObjectId> m_records;
  // The records by upper-case name, kept in step as records are added, so
  // that adding many records one by one (a reader, a copy) stays linear.
  mutable std::unordered_multimap<std::wstring, AcDbObjectId> m_index;
  mutable bool m_indexValid = false;
};

class AcDbSymbolTableIterator {
 public:
  virtual ~AcDbSymbolTableIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
  Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                              bool openErasedRecord = false) const;
  Acad::ErrorStatus seek(AcDbObjectId id);
  Acad::ErrorStatus seek(const AcDbSymbolTableRecord* record);

 protected:
  friend class AcDbSymbolTable;
  AcDbSymbolTableIterator(const AcDbSymbolTable* table, bool atBeginning, bool skipDeleted);
  void skip(bool forward);
  std::vector<AcDbObjectId> m_ids;  // a snapshot, so adding while iterating is safe
  long m_pos = 0;
  bool m_skipDeleted = true;
};

class AcDbSymbolTableRecord : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);
  ~AcDbSymbolTableRecord() override;

  // getName(ACHAR*&) answers a copy the caller frees with acutDelString;
  // getName(const ACHAR*&) a pointer valid while the record is open.
  Acad::ErrorStatus getName(ACHAR*& name) const;
  Acad::ErrorStatus getName(const ACHAR*& name) const;
  Acad::ErrorStatus getName(AcString& name) const;
  const ACHAR* name() const { return m_name.c_str(); }
  Acad::ErrorStatus setName(const ACHAR* name);
  // Records that come from an external reference ("XREF|NAME").
  bool isDependent() const;
  bool isResolved() const { return true; }
  // The record's flags (group 70) as the drawing stores them.
  Adesk::Int16 flagBits() const { return m_flags; }
  void setFlagBits(Adesk::Int16 flags) { m_flags = flags; }

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 protected:
  AcDbSymbolTableRecord();
  AcDbSymbolTableRecord(const AcDbSymbolTableRecord& other);
  Adesk::Int16 m_flags = 0;

 private:
  std::wstring m_name;
};

// ---- blocks ----------------------------------------------------------------

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbBlockTableRecord);
  AcDbBlockTableRecord();
  ~AcDbBlockTableRecord() override;

  // Appends the entity (the record must be open for write; a record not yet
  // in a database takes the entity with it when it is added). The entity
  // then belongs to the database and stays open for write.
  Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity);
  Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
  Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& it, bool atBeginning = true,
                                bool skipDeleted = true) const;
  // Entity ids in drawing order, erased ones included.
  const std::vector<AcDbObjectId>& entityIds() const { return m_entities; }

  AcGePoint3d origin() const { return m_origin; }
  Acad::ErrorStatus setOrigin(const AcGePoint3d& p);
  bool isLayout() const { return !m_layout.isNull(); }
  AcDbObjectId getLayoutId() const { return m_layout; }
  Acad::ErrorStatus setLayoutId(AcDbObjectId layoutId);
  bool isAnonymous() const;
  bool isFromExternalReference() const;
  bool isFromOverlayReference() const;
  bool isUnloaded() const { return false; }
  // kXrfNotAnXref for an ordinary block; for an external reference what
  // AcDbDatabase::resolveXrefs made of it (kXrfUnresolved before).
  AcDb::XrefStatus xrefStatus() const;
  bool hasAttributeDefinitions() const;
  bool hasPreviewIcon() const { return false; }
  // The stored path of an external reference ("" otherwise).
  Acad::ErrorStatus pathName(ACHAR*& path) const;
  Acad::ErrorStatus pathName(const ACHAR*& path) const;
  Acad::ErrorStatus setPathName(const ACHAR* path);
  Acad::ErrorStatus comments(const ACHAR*& text) const;
  Acad::ErrorStatus setComments(const ACHAR* text);
  bool explodable() const { return m_explodable; }
  Acad::ErrorStatus setExplodable(bool v);
  Adesk::Int16 blockInsertUnits() const { return m_units; }
  // References (INSERT and MINSERT entities, not erased) that name this
  // block; with directOnly false also those inside blocks that reference it.
  Acad::ErrorStatus getBlockReferenceIds(AcDbObjectIdArray& ids, bool directOnly = true,
                                         bool forceValidity = false) const;
  Acad::ErrorStatus getErasedBlockReferenceIds(AcDbObjectIdArray& ids);

  // The block's extents: the union of its entities' extents, in block
  // coordinates (a reference cycle contributes nothing past the cycle).
  Acad::ErrorStatus geomExtentsBestFit(AcDbExtents& extents) const;

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

  // The drawing format's BLOCK and ENDBLK entities of this record, kept for
  // their handles and data.
  AcDbObjectId blockBeginId() const { return m_blockBegin; }
  AcDbObjectId blockEndId() const { return m_blockEnd; }

 private:
  friend struct AcDbDatabaseImpl;
  friend class AcDbBlockReference;
  friend class AcDbBlockAccess;
  AcDbBlockTableRecord(const AcDbBlockTableRecord& other);
  std::vector<AcDbObjectId> m_entities;
  std::vector<AcDbEntity*> m_pending;  // appended before the record joined a database
  AcGePoint3d m_origin;
  AcDbObjectId m_layout;
  AcDbObjectId m_blockBegin;
  AcDbObjectId m_blockEnd;
  std::wstring m_path;
  std::wstring m_comments;
  Adesk::Int16 m_units = 0;
  bool m_explodable = true;
  Adesk::UInt8 m_xrefStatus = AcDb::kXrfUnresolved;
};

class AcDbBlockTableRecordIterator {
 public:
  ~AcDbBlockTableRecordIterator();
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  Acad::ErrorStatus getEntityId(AcDbObjectId& id) const;
  Acad::ErrorStatus getEntity(AcDbEntity*& entity, AcDb::OpenMode mode, bool openErasedEntity = false) const;
  Acad::ErrorStatus seek(AcDbObjectId id);
  Acad::ErrorStatus seek(const AcDbEntity* entity);
  AcDbBlockTableRecord* blockTableRecord() const { return m_record; }

 private:
  friend class AcDbBlockTableRecord;
  AcDbBlockTableRecordIterator(const AcDbBlockTableRecord* record, bool atBeginning, bool skipDeleted);
  void skip(bool forward);
  AcDbBlockTableRecord* m_record;
  std::vector<AcDbObjectId> m_ids;  // a snapshot, so appending while iterating is safe
  long m_pos = 0;
  bool m_skipDeleted = true;
};

// ---- layers, styles, linetypes ---------------------------------------------

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbLayerTableRecord);
  AcDbLayerTableRecord();
  ~AcDbLayerTableRecord() override;

  AcCmColor color() const;
  Acad::ErrorStatus setColor(const AcCmColor& color);
  AcDbObjectId linetypeObjectId() const { return m_linetype; }
  Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);
  AcDb::LineWeight lineWeight() const { return static_cast<AcDb::LineWeight>(m_lineWeight); }
  Acad::ErrorStatus setLineWeight(AcDb::LineWeight w);
  bool isOff() const { return m_off; }
  Acad::ErrorStatus setIsOff(bool v);
  bool isFrozen() const;
  Acad::ErrorStatus setIsFrozen(bool v);
  bool isLocked() const;
  Acad::ErrorStatus setIsLocked(bool v);
  bool isPlottable() const { return m_plottable; }
  Acad::ErrorStatus setIsPlottable(bool v);
  bool isHidden() const { return false; }
  AcString description() const;
  Acad::ErrorStatus setDescription(const ACHAR* text);

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;

 private:
  AcDbLayerTableRecord(const AcDbLayerTableRecord& other);
  AcDbObjectId m_linetype;
  Adesk::UInt32 m_trueColor = 0;
  Adesk::Int16 m_colorIndex = 7;
  Adesk::Int16 m_lineWeight = AcDb::kLnWtByLwDefault;
  bool m_off = false;
  bool m_plottable = true;
};

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbTextStyleTableRecord);
  AcDbTextStyleTableRecord();
  ~AcDbTextStyleTableRecord() override;

  // Shape (SHX) font file and big font file.
  Acad::ErrorStatus fileName(ACHAR*& name) const;
  Acad::ErrorStatus fileName(const ACHAR*& name) const;
  Acad::ErrorStatus setFileName(const ACHAR* name);
  Acad::ErrorStatus bigFontFileName(ACHAR*& name) const;
  Acad::ErrorStatus bigFontFileName(const ACHAR*& name) const;
  Acad::ErrorStatus setBigFontFileName(const ACHAR* name);
  // TrueType description: typeface ("" for shape fonts), bold, italic,
  // character set and pitch-and-family. The typeface copy is freed by the
  // caller with acutDelString.
  Acad::ErrorStatus font(ACHAR*& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
  Acad::ErrorStatus font(ACHAR*& typeface, bool& bold, bool& italic, Charset& charset,
                         Autodesk::AutoCAD::PAL::FontUtils::FontPitch& pitch,
                         Autodesk::AutoCAD::PAL::FontUtils::FontFamily& family) const;
  Acad::ErrorStatus setFont(const ACHAR* typeface, bool bold, bool italic, int charset, int pitchAndFamily);
  Acad::ErrorStatus setFont(const ACHAR* typeface, bool bold, bool italic, Charset charset,
                            Autodesk::AutoCAD::PAL::FontUtils::FontPitch pitch,
                            Autodesk::AutoCAD::PAL::FontUtils::FontFamily family);
  const std::wstring& typeface() const { return m_typeface; }

  double textSize() const { return m_textSize; }
  Acad::ErrorStatus setTextSize(double v);
  double xScale() const { return m_xScale; }
  Acad::ErrorStatus setXScale(double v);
  double obliquingAngle() const { return m_oblique; }
  Acad::ErrorStatus setObliquingAngle(double v);
  double priorSize() const { return m_priorSize; }
  Acad::ErrorStatus setPriorSize(double v);
  bool isShapeFile() const { return (m_flags & 1) != 0; }
  Acad::ErrorStatus setIsShapeFile(bool v);
  bool isVertical() const { return (m_flags & 4) != 0; }
  Acad::ErrorStatus setIsVertical(bool v);
  // Generation flags (group 71): 2 backwards, 4 upside down.
  Adesk::UInt8 textGenerationFlags() const { return m_generation; }
  Acad::ErrorStatus setTextGenerationFlags(Adesk::UInt8 flags);
  bool isBackwards() const { return (m_generation & 2) != 0; }
  bool isUpsideDown() const { return (m_generation & 4) != 0; }

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 private:
  AcDbTextStyleTableRecord(const AcDbTextStyleTableRecord& other);
  std::wstring m_fileName;
  std::wstring m_bigFont;
  std::wstring m_typeface;
  double m_textSize = 0.0;
  double m_xScale = 1.0;
  double m_oblique = 0.0;
  double m_priorSize = 2.5;
  Adesk::Int32 m_fontFlags = 0;  // pitch-and-family | charset << 8 | italic | bold
  Adesk::UInt8 m_generation = 0;
};

class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbLinetypeTableRecord);
  AcDbLinetypeTableRecord();
  ~AcDbLinetypeTableRecord() override;

  Acad::ErrorStatus comments(const ACHAR*& text) const;
  Acad::ErrorStatus asciiDescription(const ACHAR*& text) const { return comments(text); }
  Acad::ErrorStatus setComments(const ACHAR* text);
  Acad::ErrorStatus setAsciiDescription(const ACHAR* text) { return setComments(text); }
  double patternLength() const { return m_patternLength; }
  Acad::ErrorStatus setPatternLength(double v);
  int numDashes() const { return static_cast<int>(m_dashes.size()); }
  Acad::ErrorStatus setNumDashes(int n);
  double dashLengthAt(int i) const;
  Acad::ErrorStatus setDashLengthAt(int i, double v);
  // Embedded shapes and texts of a complex linetype.
  int shapeNumberAt(int i) const;
  AcDbObjectId shapeStyleAt(int i) const;
  AcString textAt(int i) const;
  double shapeScaleAt(int i) const;
  double shapeRotationAt(int i) const;
  AcGeVector2d shapeOffsetAt(int i) const;
  // Whether the rotation is to the drawing's x axis (else to the line's
  // direction), and whether a text turns round to read upright.
  bool shapeIsUcsOrientedAt(int i) const { return (kindAt(i) & 1) != 0; }
  bool shapeIsUprightAt(int i) const { return (kindAt(i) & 8) != 0; }
  bool isScaledToFit() const { return false; }

  struct Dash {
    double length = 0.0;
    // Group 74: 0 plain, 2 text, 4 shape; 1 absolute rotation, 8 upright.
    Adesk::Int16 kind = 0;
    Adesk::Int16 shapeNumber = 0;
    AcDbObjectId style;
    double scale = 1.0;
    double rotation = 0.0;
    AcGeVector2d offset;
    std::wstring text;
  };
  const std::vector<Dash>& dashes() const { return m_dashes; }
  std::vector<Dash>& dashes() { return m_dashes; }

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;

 private:
  AcDbLinetypeTableRecord(const AcDbLinetypeTableRecord& other);
  int kindAt(int i) const { return i >= 0 && i < numDashes() ? m_dashes[static_cast<size_t>(i)].kind : 0; }
  std::wstring m_comments;
  double m_patternLength = 0.0;
  std::vector<Dash> m_dashes;
};

// Records of the tables the drawing carries for round trip only; their
// fields stay in the kept data.
#define QOR_DB_PLAIN_RECORD(CLASS_NAME)                                   \
  class CLASS_NAME : public AcDbSymbolTableRecord {                       \
   public:                                                                \
    QOR_DB_DECLARE_MEMBERS(CLASS_NAME);                                     \
    CLASS_NAME();                                                         \
    ~CLASS_NAME() override;                                               \
   private:                                                               \
    CLASS_NAME(const CLASS_NAME& other);                                  \
  }
QOR_DB_PLAIN_RECORD(AcDbViewTableRecord);
QOR_DB_PLAIN_RECORD(AcDbUCSTableRecord);
QOR_DB_PLAIN_RECORD(AcDbRegAppTableRecord);
#undef QOR_DB_PLAIN_RECORD

// Dimension styles: their fields stay in the kept data; the text's style
// and height are read from there.
class AcDbDimStyleTableRecord : public AcDbSymbolTableRecord {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbDimStyleTableRecord);
  AcDbDimStyleTableRecord();
  ~AcDbDimStyleTableRecord() override;
  // DIMTXSTY: the text style (null when the style names none).
  AcDbObjectId dimtxsty() const;
  // DIMTXT: the text height (0.18 when the style does not say).
  double dimtxt() const;

 private:
  AcDbDimStyleTableRecord(const AcDbDimStyleTableRecord& other);
};

// A viewport of model space. The record "*Active" holds the view the
// drawing shows when it is opened. Its fields stay in the kept data; the
// view's are read and set here (a field the drawing does not hold reads as
// zero, a height of zero meaning no stored view).
class AcDbViewportTableRecord : public AcDbSymbolTableRecord {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbViewportTableRecord);
  AcDbViewportTableRecord();
  ~AcDbViewportTableRecord() override;
  // The view's centre (display coordinates) and its size.
  AcGePoint2d centerPoint() const;
  void setCenterPoint(const AcGePoint2d& p);
  double height() const;
  void setHeight(double v);
  double width() const;
  void setWidth(double v);
  // What the view looks at, from where, turned by how much.
  AcGePoint3d target() const;
  void setTarget(const AcGePoint3d& p);
  AcGeVector3d viewDirection() const;
  void setViewDirection(const AcGeVector3d& v);
  double viewTwist() const;
  void setViewTwist(double v);

 private:
  AcDbViewportTableRecord(const AcDbViewportTableRecord& other);
  double real(int code) const;
  void setReal(int code, double v);
};

// ---- the tables ------------------------------------------------------------

// Each table's getAt and newIterator in its own record type.
#define QOR_DB_TABLE(TABLE, RECORD, ITERATOR)                                                          \
  class ITERATOR : public AcDbSymbolTableIterator {                                                    \
   public:                                                                                             \
    Acad::ErrorStatus getRecord(RECORD*& record, AcDb::OpenMode mode, bool openErased = false) const { \
      return acdbOpenObject(record, currentId(), mode, openErased);                                    \
    }                                                                                                  \
    using AcDbSymbolTableIterator::getRecord;                                                          \
                                                                                                       \
   private:                                                                                            \
    friend class TABLE;                                                                                \
    ITERATOR(const AcDbSymbolTable* t, bool atBeginning, bool skipDeleted)                             \
        : AcDbSymbolTableIterator(t, atBeginning, skipDeleted) {}                                      \
    AcDbObjectId currentId() const {                                                                   \
      AcDbObjectId id;                                                                                 \
      getRecordId(id);                                                                                 \
      return id;                                                                                       \
    }                                                                                                  \
  };                                                                                                   \
  class TABLE : public AcDbSymbolTable {                                                               \
   public:                                                                                             \
    QOR_DB_DECLARE_MEMBERS(TABLE);                                                                       \
    TABLE();                                                                                           \
    ~TABLE() override;                                                                                 \
    using AcDbSymbolTable::getAt;                                                                      \
    using AcDbSymbolTable::newIterator;                                                                \
    Acad::ErrorStatus getAt(const ACHAR* name, RECORD*& record, AcDb::OpenMode mode,                   \
                            bool openErased = false) const {                                           \
      AcDbObjectId id;                                                                                 \
      record = nullptr;                                                                                \
      const Acad::ErrorStatus es = getAt(name, id, openErased);                                        \
      return es != Acad::eOk ? es : acdbOpenObject(record, id, mode, openErased);                      \
    }                                                                                                  \
    Acad::ErrorStatus newIterator(ITERATOR*& it, bool atBeginning = true, bool skipDeleted = true) const { \
      it = new ITERATOR(this, atBeginning, skipDeleted);                                               \
      return Acad::eOk;                                                                                \
    }                                                                                                  \
    AcRxClass* recordClass() const override;                                                           \
    const ACHAR* dxfTableName() const override;                                                        \
                                                                                                       \
   private:                                                                                            \
    TABLE(const TABLE& other);                                                                         \
  }
QOR_DB_TABLE(AcDbBlockTable, AcDbBlockTableRecord, AcDbBlockTableIterator);
QOR_DB_TABLE(AcDbLayerTable, AcDbLayerTableRecord, AcDbLayerTableIterator);
QOR_DB_TABLE(AcDbTextStyleTable, AcDbTextStyleTableRecord, AcDbTextStyleTableIterator);
QOR_DB_TABLE(AcDbLinetypeTable, AcDbLinetypeTableRecord, AcDbLinetypeTableIterator);
QOR_DB_TABLE(AcDbDimStyleTable, AcDbDimStyleTableRecord, AcDbDimStyleTableIterator);
QOR_DB_TABLE(AcDbViewTable, AcDbViewTableRecord, AcDbViewTableIterator);
QOR_DB_TABLE(AcDbViewportTable, AcDbViewportTableRecord, AcDbViewportTableIterator);
QOR_DB_TABLE(AcDbUCSTable, AcDbUCSTableRecord, AcDbUCSTableIterator);
QOR_DB_TABLE(AcDbRegAppTable, AcDbRegAppTableRecord, AcDbRegAppTableIterator);
#undef QOR_DB_TABLE
