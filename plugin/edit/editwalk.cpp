#include "editwalk.h"

#include "module/dbopen.h"
#include "module/kwtcmdbase.h"
#include "arx/services/adslib.h"

namespace kvtedit {

BOOL WalkBlocks(AcDbDatabase* db, const EditSpaces& spaces, const std::function<void(AcDbBlockTableRecord*)>& visit) {
  if (db == nullptr) return FALSE;
  const AcDbObjectId modelLayout = CKWTCmdBase::GetModelSpaceLayoutId();
  std::vector<AcDbObjectId> ids;
  {
    kvt::Opened<AcDbBlockTable> table;
    if (db->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk || !table) return FALSE;
    for (const AcDbObjectId& id : table->recordIds())
      if (!id.isErased()) ids.push_back(id);
  }
  for (const AcDbObjectId& id : ids) {
    kvt::Opened<AcDbBlockTableRecord> record;
    if (!record.open(id, AcDb::kForRead)) continue;
    bool take = false;
    if (record->isLayout()) {
      take = record->getLayoutId() == modelLayout ? spaces.model : spaces.paper;
    } else {
      take = spaces.blocks && !record->isFromExternalReference();
    }
    if (take) visit(record.get());
  }
  return TRUE;
}

bool IsTextCode(int code) { return (code >= 1 && code <= 6) || (code >= 21 && code <= 28); }
bool IsNumberCode(int code) { return (code >= 1 && code <= 6) || code == 10 || (code >= 11 && code <= 18); }

void FilterCodes::Note(const wchar_t* valueName, bool inUse, int code, bool valid) {
  if (!inUse || valid || !m_badValue.IsEmpty()) return;
  m_badValue = valueName;
  m_badCode = code;
}
void FilterCodes::Text(const wchar_t* valueName, bool inUse, int code) {
  Note(valueName, inUse, code, IsTextCode(code));
}
void FilterCodes::Number(const wchar_t* valueName, bool inUse, int code) {
  Note(valueName, inUse, code, IsNumberCode(code));
}

BOOL FilterCodes::CheckAll() const {
  if (m_badValue.IsEmpty()) return TRUE;
  acutPrintf(L"\n条件运算代码无效（%ls = %d），没有修改任何内容。", m_badValue.GetString(), m_badCode);
  return FALSE;
}

CString ReplaceAll(const CString& text, const CString& oldText, const CString& newText, bool caseSensitive) {
  if (oldText.IsEmpty()) return text;
  CString searched = text;
  if (!caseSensitive) searched.MakeUpper();
  CString out;
  int at = 0;
  for (int found = searched.Find(oldText, 0); found >= 0; found = searched.Find(oldText, at)) {
    out += text.Mid(at, found - at);
    out += newText;
    at = found + oldText.GetLength();
  }
  if (at == 0) return text;
  out += text.Mid(at);
  return out;
}

}  // namespace kvtedit
