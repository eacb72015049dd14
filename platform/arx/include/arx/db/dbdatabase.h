// AcDbDatabase: one drawing in memory (included by dbmain.h).
#pragma once

#include "arx/db/dbmain.h"

#ifndef _SH_DENYRW
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#endif

struct AcDbDatabaseImpl;
class SecurityParams;

class AcDbDatabase : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbDatabase);

  // With buildDefaultDrawing the database holds a new drawing (the
  // standard tables and records, model space, one paper-space layout,
  // the named object dictionary); without it, the bare minimum that
  // readDwgFile fills.
  explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  ~AcDbDatabase() override;
  AcDbDatabase(const AcDbDatabase&) = delete;
  AcDbDatabase& operator=(const AcDbDatabase&) = delete;

  // ---- files ------------------------------------------------------------
  enum OpenMode { kForReadAndReadShare = 1, kForReadAndWriteNoShare = 2, kForReadAndAllShare = 3, kTryForReadShare = 4 };
  // Reads a drawing file into this database, replacing what it held, with
  // the codec registered for its name (arx/db/fileformats.h); a name no
  // codec takes answers eUnsupportedFileFormat. A broken file answers
  // eInvalidDxfFile (or eFileNotFound / eFileAccessErr) and
  // lastFileError() tells why, with the line; the database is then left
  // empty.
  Acad::ErrorStatus readDwgFile(const ACHAR* fileName, OpenMode mode = kForReadAndReadShare,
                                bool allowCPConversion = false, const wchar_t* password = nullptr);
  Acad::ErrorStatus readDwgFile(const ACHAR* fileName, int shareMode, bool allowCPConversion = false,
                                const wchar_t* password = nullptr);
  Acad::ErrorStatus dxfIn(const ACHAR* fileName, const ACHAR* logFileName = nullptr);
  // Writes the drawing atomically, in the release it was read in (a drawing
  // read from R12 is written as 2000, a new drawing as 2018), with the
  // codec registered for the name; a format that cannot be written (DWG so
  // far) answers eUnsupportedFileFormat.
  Acad::ErrorStatus saveAs(const ACHAR* fileName, const SecurityParams* security = nullptr);
  Acad::ErrorStatus saveAs(const ACHAR* fileName, bool bakAndRename, AcDb::AcDbDwgVersion version,
                           const SecurityParams* security = nullptr);
  Acad::ErrorStatus save();
  Acad::ErrorStatus dxfOut(const ACHAR* fileName);
  Acad::ErrorStatus dxfOut(const ACHAR* fileName, int precision, AcDb::AcDbDwgVersion version,
                           bool saveThumbnailImage = false);
  // Why the last read or write failed ("" after a success).
  const ACHAR* lastFileError() const;
  Acad::ErrorStatus getFilename(const ACHAR*& fileName) const;
  const ACHAR* originalFileName() const;
  AcDb::AcDbDwgVersion originalFileVersion() const;
  AcDb::AcDbDwgVersion lastSavedAsVersion() const;
  // The release a save without an explicit release writes.
  AcDb::AcDbDwgVersion saveVersion() const;

  // ---- tables and dictionaries --------------------------------------------
  Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getDimStyleTable(AcDbDimStyleTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getViewTable(AcDbViewTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getViewportTable(AcDbViewportTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getUCSTable(AcDbUCSTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& table, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getBlockTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getLayerTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getTextStyleTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbLinetypeTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getLinetypeTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbDimStyleTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getDimStyleTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbViewTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getViewTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbViewportTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getViewportTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbUCSTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getUCSTable(t, m); }
  Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& t, AcDb::OpenMode m = AcDb::kForRead) { return getRegAppTable(t, m); }

  AcDbObjectId blockTableId() const;
  AcDbObjectId layerTableId() const;
  AcDbObjectId textStyleTableId() const;
  AcDbObjectId linetypeTableId() const;
  AcDbObjectId dimStyleTableId() const;
  AcDbObjectId viewTableId() const;
  AcDbObjectId viewportTableId() const;
  AcDbObjectId UCSTableId() const;
  AcDbObjectId regAppTableId() const;

  Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getLayoutDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getPlotSettingsDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode = AcDb::kForRead);
  Acad::ErrorStatus getGroupDictionary(AcDbDictionary*& dict, AcDb::OpenMode mode = AcDb::kForRead);
  AcDbObjectId namedObjectsDictionaryId() const;
  AcDbObjectId layoutDictionaryId() const;
  AcDbObjectId plotSettingsDictionaryId() const;
  AcDbObjectId groupDictionaryId() const;

  // Records every drawing has.
  AcDbObjectId modelSpaceId() const;
  AcDbObjectId paperSpaceId() const;
  AcDbObjectId layerZero() const;
  AcDbObjectId byLayerLinetype() const;
  AcDbObjectId byBlockLinetype() const;
  AcDbObjectId continuousLinetype() const;
  // The block record of the space new entities go to: model space when
  // TILEMODE is 1, else the active layout's.
  AcDbObjectId currentSpaceId() const;

  // ---- objects ------------------------------------------------------------
  // Adds an object that has no owner yet (owner set later by the caller).
  Acad::ErrorStatus addAcDbObject(AcDbObjectId& id, AcDbObject* obj);
  Acad::ErrorStatus addAcDbObject(AcDbObject* obj) { AcDbObjectId id; return addAcDbObject(id, obj); }
  // The id of the object with the handle; eUnknownHandle when none.
  Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& id, bool createIfNotFound, const AcDbHandle& handle,
                                    Adesk::UInt32 xRefId = 0);
  // Every open object of this database.
  void getOpenObjects(AcDbObjectIdArray& ids) const;
  // The handle the next new object gets ($HANDSEED).
  AcDbHandle handseed() const;
  Acad::ErrorStatus setHandseed(const AcDbHandle& seed);
  // Number of objects (erased ones included).
  Adesk::Int32 approxNumObjects() const;

  // ---- copying between drawings -----------------------------------------
  // Deep-clones the objects (entities and their owned objects) into owner,
  // a block table record or dictionary of this same database; idMap maps
  // each source id to its clone.
  Acad::ErrorStatus deepCloneObjects(const AcDbObjectIdArray& objectIds, const AcDbObjectId& owner,
                                     AcDbIdMapping& idMap, bool deferXlation = false);
  // Copies the objects into owner of another database, with the records
  // they use (layers, linetypes, styles, blocks).
  Acad::ErrorStatus wblockCloneObjects(const AcDbObjectIdArray& objectIds, const AcDbObjectId& owner,
                                       AcDbIdMapping& idMap, AcDb::DuplicateRecordCloning drc,
                                       bool deferXlation = false);
  // A new database (the caller deletes it) holding copies of the entities in
  // its model space, with base point as its insertion base.
  Acad::ErrorStatus wblock(AcDbDatabase*& outputDb, const AcDbObjectIdArray& outObjIds,
                           const AcGePoint3d& basePoint);
  // A new database whose model space holds a copy of the block's entities,
  // its insertion base the block's origin.
  Acad::ErrorStatus wblock(AcDbDatabase*& outputDb, AcDbObjectId blockId);
  // A new database with a copy of the whole drawing.
  Acad::ErrorStatus wblock(AcDbDatabase*& outputDb);
  // Inserts the model space of source as a new block named blockName (its
  // origin source's insertion base), with the records it needs. With
  // preserveSourceDatabase the source stays intact.
  Acad::ErrorStatus insert(AcDbObjectId& blockId, const ACHAR* blockName, AcDbDatabase* source,
                           bool preserveSourceDatabase = true);
  // Copies the model space of source into this model space, transformed.
  Acad::ErrorStatus insert(const AcGeMatrix3d& xform, AcDbDatabase* source, bool preserveSourceDatabase = true);

  // ---- external references ------------------------------------------------
  // Loads the drawing of every external-reference block into that block, as
  // the editor does when it opens a drawing. The file is looked for at the
  // stored path, else at that path relative to this drawing's folder, else
  // by its file name in this drawing's folder ("\" and "/" both separate).
  // The drawing's model space becomes the block's contents; the records it
  // uses come along as dependent records named "NAME|record" (layer 0 and
  // the standard linetypes stay this drawing's own); its own external
  // references are resolved first, so nested ones arrive as "NAME|inner…".
  // A drawing that references itself, directly or through others, is not
  // loaded again. Everything loaded is in memory only: saving writes the
  // drawing as it was read (qorIsXrefContent). A block whose file cannot be
  // found or read stays empty; one line for each such block goes to
  // problems. Each block's xrefStatus() tells what happened.
  Acad::ErrorStatus resolveXrefs(std::vector<std::wstring>* problems = nullptr);
  // Binds external references: each block's drawing is read again (found
  // as resolveXrefs finds it, else by its file name on the host's support
  // path), the references it holds are bound first, and its model space
  // becomes the block's contents, an ordinary block from then on. The
  // records they use are named "NAME$n$record" (the first free n), or with
  // insertBind "record", a record of this drawing of that name winning. A
  // reference that cannot be bound (file missing or unreadable, a cycle) is
  // left as it was, with one line in problems; eXRefDependent then.
  Acad::ErrorStatus bindXrefs(const AcDbObjectIdArray& xrefBlockIds, bool insertBind,
                              std::vector<std::wstring>* problems = nullptr);
  // Detaches an external reference: its block, every reference of it and
  // its "NAME|…" records (those nothing else uses) go.
  Acad::ErrorStatus detachXref(AcDbObjectId xrefBlockId);

  // ---- linetypes and purge -----------------------------------------------
  // Loads the linetype of that name ("*" for all) from a .lin file; a bare
  // file name is searched on the support path. eFileNotFound / eKeyNotFound
  // when file or linetype is missing; an existing linetype is kept
  // (eDuplicateRecordName when it was the only one asked).
  Acad::ErrorStatus loadLineTypeFile(const ACHAR* linetypeName, const ACHAR* fileName);
  // Removes from ids those that something references (so what is left can
  // be erased safely).
  Acad::ErrorStatus purge(AcDbObjectIdArray& ids);
  Acad::ErrorStatus countHardReferences(const AcDbObjectIdArray& ids, Adesk::UInt32* counts);

  // ---- header variables ---------------------------------------------------
  AcGePoint3d extmin() const;
  AcGePoint3d extmax() const;
  Acad::ErrorStatus setExtmin(const AcGePoint3d& p);
  Acad::ErrorStatus setExtmax(const AcGePoint3d& p);
  // Recomputes EXTMIN/EXTMAX from model space (PEXTMIN/PEXTMAX from the
  // active paper space).
  Acad::ErrorStatus updateExt(bool doBestFit = false);
  AcGePoint2d limmin() const;
  AcGePoint2d limmax() const;
  Acad::ErrorStatus setLimmin(const AcGePoint2d& p);
  Acad::ErrorStatus setLimmax(const AcGePoint2d& p);
  AcGePoint3d pextmin() const;
  AcGePoint3d pextmax() const;
  AcGePoint2d plimmin() const;
  AcGePoint2d plimmax() const;
  AcGePoint3d insbase() const;
  Acad::ErrorStatus setInsbase(const AcGePoint3d& p);
  AcGePoint3d pinsbase() const;
  Adesk::Int16 luprec() const;
  Acad::ErrorStatus setLuprec(Adesk::Int16 v);
  Adesk::Int16 auprec() const;
  Acad::ErrorStatus setAuprec(Adesk::Int16 v);
  Adesk::Int16 lunits() const;
  Adesk::Int16 aunits() const;
  bool tilemode() const;
  Acad::ErrorStatus setTilemode(bool v);
  AcDbObjectId clayer() const;
  Acad::ErrorStatus setClayer(AcDbObjectId layerId);
  AcDbObjectId textstyle() const;
  Acad::ErrorStatus setTextstyle(AcDbObjectId styleId);
  AcDbObjectId celtype() const;
  Acad::ErrorStatus setCeltype(AcDbObjectId linetypeId);
  AcCmColor cecolor() const;
  Acad::ErrorStatus setCecolor(const AcCmColor& c);
  AcDb::LineWeight celweight() const;
  Acad::ErrorStatus setCelweight(AcDb::LineWeight w);
  AcDb::LineWeight lwdefault() const;
  Acad::ErrorStatus setLwdefault(AcDb::LineWeight w);
  double celtscale() const;
  double ltscale() const;
  Acad::ErrorStatus setLtscale(double v);
  double textsize() const;
  Acad::ErrorStatus setTextsize(double v);
  Adesk::Int16 pdmode() const;
  Acad::ErrorStatus setPdmode(Adesk::Int16 v);
  double pdsize() const;
  Acad::ErrorStatus setPdsize(double v);
  AcDbObjectId dimstyle() const;
  AcDb::MeasurementValue measurement() const;
  AcDb::UnitsValue insunits() const;
  AcGePoint3d ucsorg() const;
  AcGeVector3d ucsxdir() const;
  AcGeVector3d ucsydir() const;
  // The code page texts were stored in ("ANSI_936" …).
  AcString dwgCodePage() const;

  // Header variables by name, without "$", any case ("EXTMIN", "CLAYER",
  // "CTAB" …): the value typed as a result buffer (RTSHORT, RTLONG, RTREAL,
  // RTSTR, RTPOINT, RT3DPOINT). A string is freed by the caller
  // (acutRelRb on the buffer's chain, or acutDelString on the string).
  // eKeyNotFound for a name the drawing does not hold. Names of records
  // (CLAYER, TEXTSTYLE, CELTYPE, DIMSTYLE) and the current layout (CTAB)
  // are texts.
  Acad::ErrorStatus getHeaderVariable(const ACHAR* name, resbuf& value) const;
  // Sets one; eInvalidInput when the type does not fit, eKeyNotFound when
  // the name is unknown, eNotApplicable for read-only ones.
  Acad::ErrorStatus setHeaderVariable(const ACHAR* name, const resbuf& value);
  // The names getHeaderVariable knows.
  static void headerVariableNames(std::vector<std::wstring>& names);

  // A number that grows whenever what the drawing shows may have changed:
  // an object other than a page setup or layout opened for write, added or
  // erased. Caches of what the drawing shows (the plot's spatial index)
  // compare it to know they still hold.
  Adesk::UInt64 changeStamp() const;

  // The implementation, for the layers of this library.
  AcDbDatabaseImpl* impl() const { return m_impl.get(); }

 private:
  std::unique_ptr<AcDbDatabaseImpl> m_impl;
};
