#include "batxrefmanger.h"

#include <vector>

#include "afx/crt.h"
#include "arx/services/aced.h"
#include "arx/services/adslib.h"
#include "editwalk.h"
#include "formula/matching.h"
#include "module/autocadvar.h"
#include "module/dbopen.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The folders and the file of a path, and its root ("/", "X:" or "" for a
// relative path).
struct SplitPath {
  CString root;
  std::vector<CString> parts;
};

SplitPath Split(const CString& path) {
  SplitPath out;
  int at = 0;
  if (path.GetLength() >= 1 && IsSeparator(path[0])) {
    out.root = L"/";
    at = 1;
  } else if (path.GetLength() >= 3 && path[1] == L':' && IsSeparator(path[2])) {
    out.root = path.Left(2);
    out.root.MakeUpper();
    at = 3;
  }
  CString part;
  for (int i = at; i < path.GetLength(); ++i) {
    if (IsSeparator(path[i])) {
      if (!part.IsEmpty()) out.parts.push_back(part);
      part.Empty();
    } else {
      part += path[i];
    }
  }
  if (!part.IsEmpty()) out.parts.push_back(part);
  return out;
}

// The file name without folder and without ".DWG" or ".DXF".
CString FileStem(const CString& path) {
  int cut = -1;
  for (int i = 0; i < path.GetLength(); ++i)
    if (IsSeparator(path[i])) cut = i;
  return CKWTCmdBase::DrawingStem(path.Mid(cut + 1));
}

}  // namespace

CBatXrefManger::CBatXrefManger() {
  SetCommandName(L"KVT_WBCZGL");
  ReadParams();
}

CBatXrefManger::~CBatXrefManger() {
  SaveIValue(L"Count", m_nCount);
  SaveIValue(L"Total", m_nTotal);
  SaveIValue(L"ReferenceCount", m_nReferenceCount);
}

void CBatXrefManger::ReadParams() {
  ReadIValue(L"XrefType", m_nXrefType, 0);
  ReadIValue(L"XrefDo", m_nXrefDo, 0);
  ReadSValue(L"XrefName", m_strXrefName, L"");
  ReadSValue(L"XrefFile", m_strXrefFile, L"");
  ReadSValue(L"NewFile", m_strNewFile, L"");
  ReadIValue(L"RefNameOperator", m_nRefNameOperator, 1);
  ReadIValue(L"RefFileOperator", m_nRefFileOperator, 1);
  m_change.Read(*this);
  m_strXrefFile = CKWTCmdBase::DrawingStem(m_strXrefFile);
}

BOOL CBatXrefManger::MakeRelativePath(CString& path, const CString& drawing) {
  const SplitPath target = Split(path);
  const SplitPath from = Split(drawing);
  if (target.root.IsEmpty() || target.root != from.root || from.parts.empty() || target.parts.empty()) return FALSE;
  const size_t folders = from.parts.size() - 1;
  size_t common = 0;
  while (common < folders && common + 1 < target.parts.size() &&
         target.parts[common].CompareNoCase(from.parts[common]) == 0)
    ++common;
  CString relative;
  for (size_t i = common; i < folders; ++i) relative += L"../";
  for (size_t i = common; i < target.parts.size(); ++i) {
    relative += target.parts[i];
    if (i + 1 < target.parts.size()) relative += L"/";
  }
  path = relative;
  return TRUE;
}

BOOL CBatXrefManger::IsSelected(const CString& name, const CString& path) const {
  if (m_nXrefType == 1) return CINMatchingString::IsMatch(name, m_strXrefName, FALSE, m_nRefNameOperator);
  if (m_nXrefType == 2) return CINMatchingString::IsMatch(FileStem(path), m_strXrefFile, FALSE, m_nRefFileOperator);
  return TRUE;
}

BOOL CBatXrefManger::Execute() {
  kvtedit::FilterCodes codes;
  codes.Text(L"RefNameOperator", m_nXrefType == 1, m_nRefNameOperator);
  codes.Text(L"RefFileOperator", m_nXrefType == 2, m_nRefFileOperator);
  if (!codes.CheckAll()) return FALSE;
  std::vector<AcDbObjectId> ids;
  {
    kvt::Opened<AcDbBlockTable> table;
    if (m_pWorkDb == nullptr || m_pWorkDb->getBlockTable(table.out(), AcDb::kForRead) != Acad::eOk || !table)
      return FALSE;
    for (const AcDbObjectId& id : table->recordIds())
      if (!id.isErased()) ids.push_back(id);
  }
  const CString drawing = CurrentDrawingName();
  for (const AcDbObjectId& id : ids) {
    CString name, path;
    {
      kvt::Opened<AcDbBlockTableRecord> block;
      if (!block.open(id, AcDb::kForWrite) || !block->isFromExternalReference()) continue;
      name = block->name();
      const ACHAR* stored = nullptr;
      block->pathName(stored);
      path = stored != nullptr ? stored : L"";
      if (!IsSelected(name, path)) continue;
      ++m_nTotal;
      CString newPath = path;
      bool set = false;
      switch (m_nXrefDo) {
        case 0: {
          int cut = -1;
          for (int i = 0; i < path.GetLength(); ++i)
            if (IsSeparator(path[i])) cut = i;
          if (cut >= 0) {
            newPath = path.Mid(cut + 1);
            set = true;
          }
          break;
        }
        case 1: set = MakeRelativePath(newPath, drawing) != FALSE; break;
        case 2:
        case 4:
          newPath = m_strNewFile;
          set = true;
          break;
        case 3:
          newPath = m_strNewFile;
          set = MakeRelativePath(newPath, drawing) != FALSE;
          break;
        default: break;
      }
      if (m_nXrefDo >= 0 && m_nXrefDo <= 4) {
        if (set && block->setPathName(newPath.wc_str()) == Acad::eOk) ++m_nCount;
        continue;
      }
    }
    switch (m_nXrefDo) {
      // Bind as the labels say: 5 binds (NAME$n$record), 6 inserts (the
      // reference's own names).
      case 5:
      case 6:
        CAutoCADVar::SetIntVar(L"BINDTYPE", m_nXrefDo == 5 ? 0 : 1);
        if (RunXrefCommand(L"B", name, id)) ++m_nCount;
        break;
      case 7:
        if (RunXrefCommand(L"D", name, id)) ++m_nCount;
        break;
      default: TransformReferences(id); break;
    }
  }
  return TRUE;
}

bool CBatXrefManger::RunXrefCommand(const wchar_t* option, const CString& name, AcDbObjectId id) {
  acedCommandS(RTSTR, L"-XREF", RTSTR, option, RTSTR, name.wc_str(), RTNONE);
  bool done = false;
  if (*option == L'D') {
    done = id.isErased();
  } else {
    kvt::Opened<AcDbBlockTableRecord> block;
    done = block.open(id, AcDb::kForRead) && !block->isFromExternalReference();
  }
  if (!done)
    acutPrintf(L"\n外部参照%ls无法%ls。\n", name.GetString(), *option == L'D' ? L"拆离" : L"绑定");
  return done;
}

BOOL CBatXrefManger::TransformReferences(AcDbObjectId xref) {
  if (!m_change.Any()) return TRUE;
  AcDbObjectIdArray ids;
  {
    kvt::Opened<AcDbBlockTableRecord> block;
    if (!block.open(xref, AcDb::kForRead)) return FALSE;
    block->getBlockReferenceIds(ids);
  }
  for (const AcDbObjectId& id : ids) {
    kvt::Opened<AcDbBlockReference> reference;
    if (!reference.open(id, AcDb::kForWrite)) continue;
    m_change.Apply(reference.get());
    ++m_nReferenceCount;
  }
  return TRUE;
}
