// KVT_PLTHTK: replaces the block definitions whose names pass one text
// condition by a block of another drawing ("FileName", "BlockName"):
// every reference is pointed at the new block, its attributes handled by
// one of six modes, the old definition erased and the new one named after
// it (or "BlockName"). In the same pass the references can be moved,
// scaled, rotated or erased; with "NotReplace" only that is done. Each
// block is replaced whole or not at all. Leaves "Count", "Total" and
// "BatchInfo" in its profile.
#pragma once

#include <vector>

#include "afx/carray.h"
#include "afx/cstring.h"
#include "arx/db/db.h"
#include "module/kwtcmdbase.h"
#include "refchange.h"

class CBatBlockReplace : public CKWTCmdBase {
 public:
  CBatBlockReplace();
  ~CBatBlockReplace() override;
  BOOL Execute();

  static constexpr const wchar_t* kTempBlockName = L"QOR-KVT-TEMP-BLOCK-NAME";

 private:
  // What one block's replacement did, so that a failure can put it back.
  struct Undo;
  void ReadParams();
  BOOL ReplaceBlock(AcDbObjectId oldBlock);
  BOOL ImportBlock(AcDbObjectId& newBlock);
  static BOOL GetAttributeTags(AcDbObjectId block, CStringArray& tags);
  BOOL IsAttributeMatch(const CStringArray& oldTags, const CStringArray& newTags) const;
  BOOL RedirectReferences(AcDbObjectId oldBlock, AcDbObjectId newBlock, Undo* undo);
  void TransferAttributes(AcDbBlockReference* reference, AcDbObjectId newBlock, Undo* undo);
  static BOOL AddAttribute(AcDbBlockReference* reference, const AcDbAttributeDefinition* definition,
                           const CString* text, Undo* undo);
  void Fail(const wchar_t* message) { m_strBatchInfo = message; }

  int m_nAttribOperator = 1, m_nNameOperate = 0;
  CString m_strBlockName, m_strFileName, m_strFindName;
  int m_nNotReplace = 0, m_nReplaceName = 0;
  kvtedit::ReferenceChange m_change;
  int m_nCount = 0, m_nTotal = 0;
  CString m_strBatchInfo;
};
