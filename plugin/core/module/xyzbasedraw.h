// Operations of the commands on the drawing database: appending entities
// to model space, to the active layout or to a given block; layers, text
// styles, groups and blocks; deep cloning into a space; importing a block
// from another drawing file; loading linetypes; lookups by name; and the
// texts of attributes and single-line texts.
//
// CXYZBaseObject keeps the text of the last failure ("操作成功返回" after a
// success) and, when its show flag is set, also shows each failure in a
// message box owned by the editor's main window (inside the host a message
// box never blocks: it goes to the command line and answers OK).
#pragma once

#include "afx/cstring.h"
#include "arx/db/db.h"
#include "arx/services/aced.h"
#include "dbopen.h"

class CXYZBaseObject {
 public:
  CXYZBaseObject();
  virtual ~CXYZBaseObject();

  CString GetMessage() const { return m_strMessage; }
  // Copies the message into text; answers its length.
  int GetMessage(CString& text) const;
  void SetParentWindow(CAcadMainFrame* parent) { m_pParentWnd = parent; }
  // Stores 0 or 1 and answers it.
  int SetShowError(int show);
  int IsShowError() const { return m_nShowError; }
  void SetSuccessMessage();
  // store: the message becomes text. The box is shown when the show flag is
  // set.
  void ShowError(const CString& text, int store);

 private:
  CAcadMainFrame* m_pParentWnd;
  CString m_strMessage;
  CString m_strTitle;
  int m_nShowError;
};

class CXYZBaseDraw : public CXYZBaseObject {
 public:
  // Works on the host's working database of the moment.
  CXYZBaseDraw();
  ~CXYZBaseDraw() override;

  // Where AppendEntity puts an entity.
  enum AppendMode {
    kModelSpace = 0,   // "*Model_Space"
    kCurrentSpace = 1,  // the active layout's paper space when it is active, else model space
    kGivenBlock = 2,   // the block record passed in
  };
  // Appends entity and sets id; the entity stays open for the caller. FALSE
  // when the space cannot be opened or the append fails (the entity then
  // still belongs to the caller).
  BOOL AppendEntity(AcDbEntity* entity, AcDbObjectId& id, int mode = kModelSpace,
                    AcDbObjectId blockId = AcDbObjectId::kNull);
  BOOL AddEntity(AcDbEntity* entity, int mode = kModelSpace, AcDbObjectId blockId = AcDbObjectId::kNull);

  // The layer of that name, made when missing with colour index 1 to 255
  // (other values keep the default colour); an existing layer is left as it
  // is.
  BOOL CreateLayer(const CString& name, AcDbObjectId& id, int colorIndex);
  BOOL CreateLayer(const CString& name, int colorIndex);
  // The text style of that name, made when missing: a font text containing
  // ".shx" makes a shape-font style with shapeFontFile as its font file and
  // the (lower-cased) font text as its big-font file; any other font text is
  // a TrueType typeface (GB2312, variable pitch, prior size 0.7).
  BOOL CreateTextStyle(const CString& name, const CString& font, AcDbObjectId& id, double widthFactor,
                       const CString& shapeFontFile);
  BOOL CreateTextStyle(const CString& name, const CString& font, const CString& shapeFontFile);

  // Lookups; the null id or an empty text when missing.
  AcDbObjectId GetBlockId(const CString& name);
  AcDbObjectId GetLayerId(const CString& name);
  CString GetLinetypeName(AcDbObjectId linetypeId);
  AcDbObjectId GetModelSpaceId();
  BOOL GetTextStyleId(AcDbObjectId& id, const CString& name);
  BOOL GetTextStyleName(AcDbObjectId id, CString& name);

  // A block of that name (made with its origin at basePoint and deep clones
  // of the entities when missing).
  BOOL CreateBlock(const CString& name, AcDbObjectId& id, const AcGePoint3d& basePoint,
                   const AcDbObjectIdArray& entityIds);
  // The group of that name, added to the group dictionary when missing.
  BOOL CreateGroup(const CString& name, AcDbObjectId& id);
  // Deep-clones the entities into the active layout's block (mode 1) or model
  // space (any other mode). The second form replaces the ids with the clones'.
  BOOL DeepCloneToSpace(const AcDbObjectIdArray& ids, AcDbIdMapping& mapping, int mode);
  BOOL DeepCloneToSpace(AcDbObjectIdArray& ids, int mode);

  // Every name of the table or dictionary appended to names (emptied first
  // when clear is set); the list's size, 0 when the table cannot be read.
  int GetBlockNames(CStringArray& names, BOOL clear);
  int GetGroupNames(CStringArray& names, BOOL clear);
  int GetLayerNames(CStringArray& names, BOOL clear);
  int GetLinetypeNames(CStringArray& names, BOOL clear);
  int GetTextStyleNames(CStringArray& names, BOOL clear);
  BOOL BlockExists(const CString& name);
  BOOL GroupExists(const CString& name);
  BOOL LayerExists(const CString& name);
  BOOL LinetypeExists(const CString& name);
  BOOL TextStyleExists(const CString& name);

  BOOL GetLayerNameById(AcDbObjectId id, CString& name);
  // The colour index; 0 when there is no such layer.
  int GetLayerColorById(AcDbObjectId id);
  // The lineweight; LWDEFAULT for "by default" or when there is no such
  // layer.
  int GetLayerLineWeightById(AcDbObjectId id);
  BOOL GetTextStyleSize(const CString& name, double& height, double& widthFactor);
  int GetTextStyleTypefaceLength(AcDbObjectId styleId);

  BOOL IsLayoutBlock(AcDbObjectId blockId, BOOL modelAllowed);
  BOOL IsModelSpaceCurrent();
  // Makes "Model" current; whether model space is current afterwards.
  BOOL MakeModelSpaceCurrent();
  AcDbObjectId GetActiveLayoutBlockId();

  // Reads blockName from the drawing file into this drawing as the block
  // targetName (blockName when empty). FALSE, with a message, when the
  // target exists already or a step fails; the drawing is then unchanged.
  BOOL InsertBlockFromFile(const CString& drawingFile, const CString& blockName, AcDbObjectId& id,
                           const CString& targetName);
  // The linetype of that name, loaded from linetypeFile when the drawing
  // lacks it. BYLAYER, BYBLOCK and CONTINUOUS answer TRUE at once (id unset).
  BOOL LoadLinetype(const CString& name, AcDbObjectId& id, const CString& linetypeFile);

  // When point lies within EXTMIN and EXTMAX (x and y), prints it with the
  // extents and answers TRUE.
  BOOL PrintPointIfInExtents(const AcGePoint3d& point);

  AcDbDatabase* Database() const { return m_pDb; }

 private:
  BOOL OpenModelSpace(AcDbBlockTableRecord*& record);
  // The layer of that id, with the messages of the lookups by id.
  BOOL OpenLayerById(AcDbObjectId id, kvt::Opened<AcDbLayerTableRecord>& layer);
  AcDbDatabase* m_pDb;
};

// Texts of entities.
CString GetAttributeTag(const AcDbAttribute* attribute);
CString GetAttDefTagText(const AcDbAttributeDefinition* definition);
// The text of the first visible attribute of the reference whose tag equals
// tag (case-sensitive); text stays as it is when there is none.
void GetBlockAttributeText(CString& text, AcDbObjectId referenceId, const CString& tag);
// An attribute definition gives its tag, a text or attribute its text, a
// block reference the text of its first visible attribute with that tag (or
// of its first visible attribute when tag is empty).
void GetEntityLabelText(CString& text, AcDbObjectId entityId, const CString& tag);
