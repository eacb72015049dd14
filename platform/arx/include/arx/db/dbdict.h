// Dictionaries and the objects the drawing keeps in them: extended records,
// groups, plot settings (named page setups) and layouts, the layout
// manager, and the id map of deep cloning.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "arx/db/dbmain.h"

class AcDbDictionaryIterator;

class AcDbDictionary : public AcDbObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbDictionary);
  AcDbDictionary();
  ~AcDbDictionary() override;

  // Entry names compare without regard to case.
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObjectId& id) const;
  Acad::ErrorStatus getAt(const ACHAR* name, AcDbObject*& obj, AcDb::OpenMode mode) const;
  template <class T>
  Acad::ErrorStatus getAt(const ACHAR* name, T*& obj, AcDb::OpenMode mode) const {
    obj = nullptr;
    AcDbObjectId id;
    const Acad::ErrorStatus es = getAt(name, id);
    return es != Acad::eOk ? es : acdbOpenObject(obj, id, mode);
  }
  Acad::ErrorStatus nameAt(AcDbObjectId id, ACHAR*& name) const;
  Acad::ErrorStatus nameAt(AcDbObjectId id, AcString& name) const;
  bool has(const ACHAR* name) const;
  bool has(AcDbObjectId id) const;
  Adesk::UInt32 numEntries() const;
  // Adds or replaces the entry; the object joins the database (if it was
  // not in it) owned by this dictionary and stays open for write.
  Acad::ErrorStatus setAt(const ACHAR* name, AcDbObject* obj, AcDbObjectId& id);
  // Removes the entry (the object stays, without owner).
  Acad::ErrorStatus remove(const ACHAR* name);
  Acad::ErrorStatus remove(const ACHAR* name, AcDbObjectId& id);
  Acad::ErrorStatus remove(AcDbObjectId id);
  Acad::ErrorStatus setName(const ACHAR* oldName, const ACHAR* newName);
  AcDbDictionaryIterator* newIterator() const;
  bool isTreatElementsAsHard() const { return m_hard; }
  void setTreatElementsAsHard(bool v) { m_hard = v; }
  AcDb::DuplicateRecordCloning mergeStyle() const { return static_cast<AcDb::DuplicateRecordCloning>(m_merge); }
  void setMergeStyle(AcDb::DuplicateRecordCloning v) { m_merge = static_cast<Adesk::Int16>(v); }

  struct Entry {
    std::wstring name;
    AcDbObjectId id;
  };
  // The entries in their order (the order they were read or added).
  const std::vector<Entry>& entries() const { return m_entries; }

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;

 protected:
  AcDbDictionary(const AcDbDictionary& o) = default;

 private:
  friend struct AcDbDatabaseImpl;
  friend class AcDbTableAccess;
  // The first entry of that name (erased ones too); -1 for none.
  int find(const ACHAR* name) const;
  // The first entry with that object; -1 for none.
  int findObject(AcDbObjectId id) const;
  // Every change of the entries goes through these, so that the indexes
  // stay in step.
  void appendEntry(std::wstring name, AcDbObjectId id);
  void eraseEntry(size_t pos);
  void renameEntry(size_t pos, std::wstring name);
  void setEntryObject(size_t pos, AcDbObjectId id);
  void rebuildIndex() const;
  size_t positionOf(std::uint64_t serial) const;

  std::vector<Entry> m_entries;

  // The entries by name (upper case) and by object: a lookup costs a hash
  // and a binary search (and for a name one upper-casing), however many
  // entries there are. Built at the first lookup and kept in step from
  // then on (a drawing read but never searched pays nothing for it). An
  // entry is known by its serial number, which rises along the entries and
  // stays when entries before it go, so that a removal moves no slot; each
  // slot holds the first entry of its key and how many entries have it.
  template <class Key>
  struct FirstOfKey {
    struct Slot {
      std::uint64_t first;
      size_t count;
    };
    std::unordered_map<Key, Slot> slots;
    void add(const Key& key, std::uint64_t serial) {
      const auto [it, added] = slots.try_emplace(key, Slot{serial, 1});
      if (added) return;
      if (serial < it->second.first) it->second.first = serial;
      ++it->second.count;
    }
    // The entry of that serial no longer has key; answers the slot when
    // it was the first of others that do (the caller names the next).
    Slot* drop(const Key& key, std::uint64_t serial) {
      const auto it = slots.find(key);
      if (it == slots.end()) return nullptr;
      if (--it->second.count == 0) {
        slots.erase(it);
        return nullptr;
      }
      return it->second.first == serial ? &it->second : nullptr;
    }
  };
  mutable FirstOfKey<std::wstring> m_byName;
  mutable FirstOfKey<AcDbObjectId> m_byObject;
  mutable std::vector<std::uint64_t> m_serials;  // one for each entry
  mutable std::uint64_t m_nextSerial = 0;
  mutable bool m_indexValid = false;
  Adesk::Int16 m_merge = AcDb::kDrcIgnore;
  bool m_hard = false;
};

class AcDbDictionaryIterator {
 public:
  const ACHAR* name() const;
  Acad::ErrorStatus getObject(AcDbObject*& obj, AcDb::OpenMode mode) const;
  AcDbObjectId objectId() const;
  bool done() const { return m_pos >= m_entries.size(); }
  bool next();
  bool setPosition(AcDbObjectId id);

 private:
  friend class AcDbDictionary;
  explicit AcDbDictionaryIterator(std::vector<AcDbDictionary::Entry> entries) : m_entries(std::move(entries)) {}
  std::vector<AcDbDictionary::Entry> m_entries;
  size_t m_pos = 0;
};

// A dictionary with a default entry (the plot-style name dictionary).
class AcDbDictionaryWithDefault : public AcDbDictionary {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbDictionaryWithDefault);
  AcDbDictionaryWithDefault();
  ~AcDbDictionaryWithDefault() override;
  AcDbObjectId defaultId() const { return m_default; }
  Acad::ErrorStatus setDefaultId(AcDbObjectId id);
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 private:
  AcDbDictionaryWithDefault(const AcDbDictionaryWithDefault& o) = default;
  AcDbObjectId m_default;
};

// Application data as a result-buffer chain.
class AcDbXrecord : public AcDbObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbXrecord);
  AcDbXrecord();
  ~AcDbXrecord() override;
  // A copy of the data; the caller releases it with acutRelRb.
  Acad::ErrorStatus rbChain(resbuf** chain, AcDbDatabase* db = nullptr) const;
  Acad::ErrorStatus setFromRbChain(const resbuf& chain, AcDbDatabase* db = nullptr);
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 private:
  AcDbXrecord(const AcDbXrecord& o) = default;
};

class AcDbGroup : public AcDbObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbGroup);
  AcDbGroup();
  explicit AcDbGroup(const ACHAR* description, bool selectable = true);
  ~AcDbGroup() override;
  // The group's name is its entry name in the group dictionary.
  Acad::ErrorStatus getName(AcString& name) const;
  Acad::ErrorStatus setName(const ACHAR* newName);
  const ACHAR* description() const { return m_description.c_str(); }
  Acad::ErrorStatus setDescription(const ACHAR* text);
  bool isSelectable() const { return m_selectable; }
  Acad::ErrorStatus setSelectable(bool v);
  bool isAnonymous() const { return m_anonymous; }
  Acad::ErrorStatus setAnonymous();
  Acad::ErrorStatus append(AcDbObjectId id);
  Acad::ErrorStatus append(const AcDbObjectIdArray& ids);
  Acad::ErrorStatus remove(AcDbObjectId id);
  Acad::ErrorStatus clear();
  bool has(const AcDbEntity* entity) const;
  bool has(AcDbObjectId id) const;
  Adesk::UInt32 numEntities() const;
  Adesk::UInt32 allEntityIds(AcDbObjectIdArray& ids) const;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;

 private:
  AcDbGroup(const AcDbGroup& o) = default;
  std::wstring m_description;
  std::vector<AcDbObjectId> m_ids;
  bool m_selectable = true;
  bool m_anonymous = false;
};

// A page setup: device, paper, plot area, scale and options.
class AcDbPlotSettings : public AcDbObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbPlotSettings);
  AcDbPlotSettings();
  explicit AcDbPlotSettings(bool modelType);
  ~AcDbPlotSettings() override;

  enum PlotPaperUnits { kInches = 0, kMillimeters = 1, kPixels = 2 };
  enum PlotRotation { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };
  enum PlotType { kDisplay = 0, kExtents = 1, kLimits = 2, kView = 3, kWindow = 4, kLayout = 5 };
  enum StdScaleType {
    kScaleToFit = 0, k1_128in_1ft, k1_64in_1ft, k1_32in_1ft, k1_16in_1ft, k3_32in_1ft, k1_8in_1ft, k3_16in_1ft,
    k1_4in_1ft, k3_8in_1ft, k1_2in_1ft, k3_4in_1ft, k1in_1ft, k3in_1ft, k6in_1ft, k1ft_1ft, k1_1, k1_2, k1_4,
    k1_8, k1_10, k1_16, k1_20, k1_30, k1_40, k1_50, k1_100, k2_1, k4_1, k8_1, k10_1, k100_1, k1000_1,
    k1and1_2in_1ft,
  };
  enum ShadePlotType { kAsDisplayed = 0, kWireframe = 1, kHidden = 2, kRendered = 3 };
  // Group 70 bits.
  enum PlotLayoutFlags {
    kPlotViewportBorders = 1, kShowPlotStyles = 2, kPlotCentered = 4, kPlotHidden = 8, kUseStandardScale = 16,
    kPlotPlotStyles = 32, kScaleLineweights = 64, kPrintLineweights = 128, kDrawViewportsFirst = 512,
    kModelType = 1024, kUpdatePaper = 2048, kZoomToPaperOnUpdate = 4096, kInitializing = 8192,
    kPrevPlotInit = 16384,
  };

  // Every field; the plot configuration layer fills the restricted ones
  // (device, media, area, scale, origin, rotation) through data().
  struct Data {
    std::wstring pageSetupName;     // 1
    std::wstring plotCfgName;       // 2
    std::wstring canonicalMediaName;  // 4
    std::wstring plotViewName;      // 6
    std::wstring currentStyleSheet;  // 7
    double marginLeft = 7.5, marginBottom = 20.0, marginRight = 7.5, marginTop = 20.0;  // 40-43
    double paperWidth = 297.0, paperHeight = 210.0;  // 44, 45
    double originX = 0.0, originY = 0.0;               // 46, 47
    double windowMinX = 0.0, windowMinY = 0.0, windowMaxX = 0.0, windowMaxY = 0.0;  // 48, 49, 140, 141
    double customScaleNumerator = 1.0, customScaleDenominator = 1.0;               // 142, 143
    Adesk::Int16 layoutFlags = kPlotPlotStyles | kPrintLineweights | kUseStandardScale | kPlotCentered;  // 70
    Adesk::Int16 paperUnits = kMillimeters;  // 72
    Adesk::Int16 rotation = k0degrees;        // 73
    Adesk::Int16 plotType = kLayout;          // 74
    Adesk::Int16 stdScaleType = k1_1;         // 75
    Adesk::Int16 shadePlot = kAsDisplayed;    // 76
    Adesk::Int16 shadePlotResLevel = 2;       // 77
    Adesk::Int16 shadePlotCustomDpi = 300;    // 78
    double stdScaleFactor = 1.0;              // 147
    double paperImageOriginX = 0.0, paperImageOriginY = 0.0;  // 148, 149
  };
  const Data& data() const { return m_data; }
  Data& data() { return m_data; }

  Acad::ErrorStatus getPlotSettingsName(const ACHAR*& name) const;
  Acad::ErrorStatus getPlotSettingsName(AcString& name) const;
  Acad::ErrorStatus setPlotSettingsName(const ACHAR* name);
  Acad::ErrorStatus getPlotCfgName(const ACHAR*& name) const;
  Acad::ErrorStatus getCanonicalMediaName(const ACHAR*& name) const;
  Acad::ErrorStatus getPlotViewName(const ACHAR*& name) const;
  Acad::ErrorStatus getCurrentStyleSheet(const ACHAR*& name) const;
  Acad::ErrorStatus getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const;
  Acad::ErrorStatus getPlotPaperSize(double& width, double& height) const;
  Acad::ErrorStatus getPlotOrigin(double& x, double& y) const;
  Acad::ErrorStatus getPlotWindowArea(double& minX, double& minY, double& maxX, double& maxY) const;
  Acad::ErrorStatus getCustomPrintScale(double& numerator, double& denominator) const;
  Acad::ErrorStatus getStdScale(double& scale) const;
  PlotPaperUnits plotPaperUnits() const { return static_cast<PlotPaperUnits>(m_data.paperUnits); }
  PlotRotation plotRotation() const { return static_cast<PlotRotation>(m_data.rotation); }
  PlotType plotType() const { return static_cast<PlotType>(m_data.plotType); }
  StdScaleType stdScaleType() const { return static_cast<StdScaleType>(m_data.stdScaleType); }
  ShadePlotType shadePlot() const { return static_cast<ShadePlotType>(m_data.shadePlot); }
  bool plotViewportBorders() const { return flag(kPlotViewportBorders); }
  bool showPlotStyles() const { return flag(kShowPlotStyles); }
  bool plotCentered() const { return flag(kPlotCentered); }
  bool plotHidden() const { return flag(kPlotHidden); }
  bool useStandardScale() const { return flag(kUseStandardScale); }
  bool plotPlotStyles() const { return flag(kPlotPlotStyles); }
  bool scaleLineweights() const { return flag(kScaleLineweights); }
  bool printLineweights() const { return flag(kPrintLineweights); }
  bool drawViewportsFirst() const { return flag(kDrawViewportsFirst); }
  bool modelType() const { return flag(kModelType); }
  Acad::ErrorStatus setPlotViewportBorders(bool v) { return setFlag(kPlotViewportBorders, v); }
  Acad::ErrorStatus setShowPlotStyles(bool v) { return setFlag(kShowPlotStyles, v); }
  Acad::ErrorStatus setPlotHidden(bool v) { return setFlag(kPlotHidden, v); }
  Acad::ErrorStatus setPlotPlotStyles(bool v) { return setFlag(kPlotPlotStyles, v); }
  Acad::ErrorStatus setScaleLineweights(bool v) { return setFlag(kScaleLineweights, v); }
  Acad::ErrorStatus setPrintLineweights(bool v) { return setFlag(kPrintLineweights, v); }
  Acad::ErrorStatus setDrawViewportsFirst(bool v) { return setFlag(kDrawViewportsFirst, v); }
  Acad::ErrorStatus setShadePlot(ShadePlotType v);
  // Adds the settings to the drawing's plot-settings dictionary under their
  // name.
  Acad::ErrorStatus addToPlotSettingsDict(AcDbDatabase* db);
  // Copies every plot field of other (not the name, not the model flag).
  Acad::ErrorStatus copyFrom(const AcRxObject* other) override;

  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 protected:
  AcDbPlotSettings(const AcDbPlotSettings& o) = default;
  bool flag(int bit) const { return (m_data.layoutFlags & bit) != 0; }
  Acad::ErrorStatus setFlag(int bit, bool v);
  Data m_data;
};

class AcDbLayout : public AcDbPlotSettings {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbLayout);
  AcDbLayout();
  ~AcDbLayout() override;
  Acad::ErrorStatus getLayoutName(const ACHAR*& name) const;
  Acad::ErrorStatus getLayoutName(AcString& name) const;
  Acad::ErrorStatus setLayoutName(const ACHAR* name);
  int getTabOrder() const { return m_tabOrder; }
  void setTabOrder(int order);
  bool getTabSelected() const { return false; }
  AcDbObjectId getBlockTableRecordId() const { return m_block; }
  Acad::ErrorStatus setBlockTableRecordId(AcDbObjectId id);
  Acad::ErrorStatus getLimits(AcGePoint2d& min, AcGePoint2d& max) const;
  Acad::ErrorStatus setLimits(const AcGePoint2d& min, const AcGePoint2d& max);
  Acad::ErrorStatus getExtents(AcGePoint3d& min, AcGePoint3d& max) const;
  // The viewports of the layout's block, the sheet's own first.
  AcDbObjectIdArray getViewportArray() const;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  void mapReferences(const std::function<void(AcDbObjectId&)>& fn) override;

 private:
  AcDbLayout(const AcDbLayout& o) = default;
  friend struct AcDbDatabaseImpl;
  std::wstring m_layoutName;
  AcDbObjectId m_block;
  AcDbObjectId m_lastViewport;
  AcGePoint2d m_limMin{0, 0};
  AcGePoint2d m_limMax{420, 297};
  AcGePoint3d m_extMin{1e20, 1e20, 1e20};
  AcGePoint3d m_extMax{-1e20, -1e20, -1e20};
  AcGePoint3d m_insBase;
  AcGePoint3d m_ucsOrigin;
  AcGeVector3d m_ucsXAxis{1, 0, 0};
  AcGeVector3d m_ucsYAxis{0, 1, 0};
  double m_elevation = 0.0;
  Adesk::Int16 m_layoutFlags = 1;  // group 70 of AcDbLayout
  Adesk::Int16 m_ucsType = 1;
  int m_tabOrder = 0;
};

// Layouts of a database: which one is current (CTAB), lookup, creation.
// A null database means the working database.
class AcDbLayoutManager {
 public:
  virtual ~AcDbLayoutManager();
  Acad::ErrorStatus getActiveLayoutName(AcString& name, bool allowModel, const AcDbDatabase* db = nullptr);
  AcDbObjectId getActiveLayoutBTRId(const AcDbDatabase* db = nullptr);
  AcDbObjectId findLayoutNamed(const ACHAR* name, const AcDbDatabase* db = nullptr);
  Acad::ErrorStatus getLayoutNamed(const ACHAR* name, AcDbLayout*& layout, AcDb::OpenMode mode = AcDb::kForRead,
                                   const AcDbDatabase* db = nullptr);
  bool layoutExists(const ACHAR* name, const AcDbDatabase* db = nullptr);
  virtual Acad::ErrorStatus setCurrentLayout(const ACHAR* name, AcDbDatabase* db = nullptr);
  virtual Acad::ErrorStatus setCurrentLayoutId(AcDbObjectId layoutId);
  int countLayouts(AcDbDatabase* db = nullptr);
  Acad::ErrorStatus createLayout(const ACHAR* name, AcDbObjectId& layoutId, AcDbObjectId& blockTableRecId,
                                 AcDbDatabase* db = nullptr);
  Acad::ErrorStatus deleteLayout(const ACHAR* name, AcDbDatabase* db = nullptr);
  Acad::ErrorStatus renameLayout(const ACHAR* oldName, const ACHAR* newName, AcDbDatabase* db = nullptr);
  // Layout ids ordered by tab order (model first).
  AcDbObjectIdArray layoutIds(const AcDbDatabase* db = nullptr, bool includeModel = true);
};

// Pairs of (source id, clone id) of a deep clone.
class AcDbIdPair {
 public:
  AcDbIdPair() = default;
  AcDbIdPair(AcDbObjectId key, AcDbObjectId value, bool isCloned, bool isPrimary = false,
             bool isOwnerXlated = true)
      : m_key(key), m_value(value), m_cloned(isCloned), m_primary(isPrimary), m_ownerXlated(isOwnerXlated) {}
  AcDbObjectId key() const { return m_key; }
  AcDbObjectId value() const { return m_value; }
  bool isCloned() const { return m_cloned; }
  bool isPrimary() const { return m_primary; }
  bool isOwnerXlated() const { return m_ownerXlated; }
  void setKey(AcDbObjectId id) { m_key = id; }
  void setValue(AcDbObjectId id) { m_value = id; }
  void setIsCloned(bool v) { m_cloned = v; }
  void setIsPrimary(bool v) { m_primary = v; }
  void setIsOwnerXlated(bool v) { m_ownerXlated = v; }

 private:
  AcDbObjectId m_key;
  AcDbObjectId m_value;
  bool m_cloned = false;
  bool m_primary = false;
  bool m_ownerXlated = true;
};

class AcDbIdMapping {
 public:
  AcDbIdMapping();
  ~AcDbIdMapping();
  Acad::ErrorStatus assign(const AcDbIdPair& pair);
  // Looks up pair.key(); true and the value filled in when mapped.
  bool compute(AcDbIdPair& pair) const;
  bool change(const AcDbIdPair& pair);
  bool del(AcDbObjectId key);
  Acad::ErrorStatus destDb(AcDbDatabase*& db) const { db = m_dest; return Acad::eOk; }
  Acad::ErrorStatus setDestDb(AcDbDatabase* db) { m_dest = db; return Acad::eOk; }
  Acad::ErrorStatus origDb(AcDbDatabase*& db) const { db = m_orig; return Acad::eOk; }
  void setOrigDb(AcDbDatabase* db) { m_orig = db; }
  AcDb::DeepCloneType deepCloneContext() const { return m_context; }
  void setDeepCloneContext(AcDb::DeepCloneType c) { m_context = c; }
  AcDb::DuplicateRecordCloning duplicateRecordCloning() const { return m_drc; }
  void setDuplicateRecordCloning(AcDb::DuplicateRecordCloning d) { m_drc = d; }
  // Pairs in the order they were assigned.
  const std::vector<AcDbIdPair>& pairs() const { return m_pairs; }

 private:
  std::vector<AcDbIdPair> m_pairs;
  std::map<AcDbObjectId, size_t> m_index;
  AcDbDatabase* m_dest = nullptr;
  AcDbDatabase* m_orig = nullptr;
  AcDb::DeepCloneType m_context = AcDb::kDcCopy;
  AcDb::DuplicateRecordCloning m_drc = AcDb::kDrcIgnore;
};

class AcDbIdMappingIter {
 public:
  explicit AcDbIdMappingIter(const AcDbIdMapping& map) : m_map(map) {}
  Acad::ErrorStatus iterateOn(const AcDbIdMapping&) { return Acad::eOk; }
  void start() { m_pos = 0; }
  bool done() const { return m_pos >= m_map.pairs().size(); }
  bool next() { ++m_pos; return !done(); }
  bool getMap(AcDbIdPair& pair) const {
    if (done()) return false;
    pair = m_map.pairs()[m_pos];
    return true;
  }

 private:
  const AcDbIdMapping& m_map;
  size_t m_pos = 0;
};

// Any other object kind, kept whole: its type name and group codes are
// written back as read.
class AcDbProxyObject : public AcDbObject {
 public:
  QOR_DB_DECLARE_MEMBERS(AcDbProxyObject);
  AcDbProxyObject();
  ~AcDbProxyObject() override;
  const ACHAR* originalDxfName() const { return m_dxfName->c_str(); }
  void setOriginalDxfName(const ACHAR* name);
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 protected:
  AcDbProxyObject(const AcDbProxyObject& o) = default;

 private:
  // One copy of each name for all the objects that carry it (a drawing
  // may hold thousands of one custom kind).
  const std::wstring* m_dxfName = &qorSharedName(L"");
};
