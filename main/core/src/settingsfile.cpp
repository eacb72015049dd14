#include "maincore/settingsfile.h"

#include <cwchar>
#include <iterator>
#include <string>

#include "mainui/uiseams.h"

namespace {

constexpr CParamSet kParamSets[] = {
    {kParamSetPlot, 1, L"KVT_DYTXWJ", L"CAutoCADComPlot"},
    {kParamSetTotal, 1, L"KVT_TJTFGS", L"CAutoCADComTotal"},
    {kParamSetSplit, 1, L"KVT_CFTXWJ", L"CAutoCADComSplit"},
    {kParamSetExport, 1, L"KVT_SCTXWJ", L"CAutoCADComExport"},
    {kParamSetFrame, 2, L"KVT_CLTFXX", L"CAutoCADComFrame"},
    {kParamSetExtendFrame, 2, L"KVT_CJTFXX", L"CAutoCADComExtendFrame"},
    {kParamSetMark, 1, L"KVT_PLCLQM", L"CAutoCADComMark"},
    {kParamSetCatalog, 1, L"KVT_TQTZML", L"CAutoCADComCatalog"},
    {kParamSetPurge, 1, L"KVT_QLTXWJ", L"CAutoCADComPurge"},
    {kParamSetXrefMan, 2, L"KVT_WBCZGL", L"CAutoCADComXrefMan"},
    {kParamSetBlockReplace, 2, L"KVT_PLTHTK", L"CAutoCADComBlockReplace"},
    {kParamSetReplace, 1, L"KVT_THWBNR", L"CAutoCADComReplace"},
    {kParamSetStyle, 1, L"KVT_XGWBYS", L"CAutoCADComStyle"},
    {kParamSetText, 2, L"KVT_XGDHWB", L"CAutoCADComText"},
    {kParamSetMultFrame, 2, L"KVT_DGTFXX", L"CAutoCADComMultFrame"},
    {kParamSetAttrFrame, 1, L"KVT_SXTFXX", L"CAutoCADComAttrFrame"},
    {kParamSetAttrCatalog, 1, L"KVT_SXTZML", L"CAutoCADComAttrCatalog"},
    {kParamSetAttribTab, 1, L"KVT_TQTKSX", L"CAutoCADComAttribTab"},
    {kParamSetLayer, 1, L"KVT_XGTCCS", L"CAutoCADComLayer"},
    {kParamSetEntity, 2, L"KVT_XGSTSX", L"CAutoCADComEntity"},
    {kParamSetNewPlot, 1, L"KVT_PLDYEX", L"CAutoCADComNewPlot"},
    {kParamSetEnviron, 1, L"KVT_CJWDHJ", L"CAutoCADComEnviron"},
    {kParamSetAttribModify, 1, L"KVT_PLXGSX", L"CAutoCADComAttribModify"},
};

// Which page reads which id; since: the lowest file version with a block
// for the page (2 for pages added to a sheet after its first form).
struct PageRule {
  const wchar_t* page;
  int id;
  int since;
};
constexpr PageRule kPageRules[] = {
    {L"CBatPlotPage1", 1001, 1}, {L"CBatPlotPage2", 1001, 1}, {L"CBatPlotPage3", 1001, 1},
    {L"CBatExportPage1", 1002, 1}, {L"CTotalFileInfoPage", 1002, 1},
    {L"CBatExportPage1", 1003, 1}, {L"CBatExportPage2", 1003, 1},
    {L"CBatExportPage1", 1004, 1}, {L"CBatExportPage3", 1004, 1},
    {L"CBatExportPage1", 1005, 1}, {L"CBatEditPage2", 1005, 1}, {L"CBatEditPage3", 1005, 1},
    {L"CBatEditPage7", 1005, 2},
    {L"CBatExportPage1", 1006, 1}, {L"CBatEditPage3", 1006, 1}, {L"CBatEditPage7", 1006, 2},
    {L"CBatEditPage9", 1006, 1},
    {L"CBatExportPage1", 1007, 1}, {L"CBatMarkPage2", 1007, 1}, {L"CBatMarkPage3", 1007, 1},
    {L"CBatMarkPage4", 1007, 1}, {L"CBatMarkPage5", 1007, 1},
    {L"CBatExportPage1", 1008, 1}, {L"BatCatPage1", 1008, 1},
    {L"CBatPurgePage1", 1009, 1},
    {L"CBatEditRefPage1", 1010, 1}, {L"CBatEditRefPage2", 1010, 1}, {L"CBatEditRefPage3", 1010, 1},
    {L"CBatEditBlockPage1", 1011, 1}, {L"CBatEditRefPage2", 1011, 1}, {L"CBatEditRefPage3", 1011, 1},
    {L"CBatTxtReplacePage1", 1012, 1}, {L"CBatTxtReplacePage2", 1012, 1},
    {L"CBatEditStylePage1", 1013, 1}, {L"CBatEditStylePage2", 1013, 1},
    {L"CBatEditTextPage1", 1014, 1}, {L"CBatEditTextPage2", 1014, 1}, {L"CBatEditTextPage3", 1014, 1},
    {L"CBatEditTextPage4", 1014, 1}, {L"CBatEditTextPage5", 1014, 2},
    {L"CBatExportPage1", 1015, 1}, {L"CBatMultFramePage", 1015, 1},
    {L"CBatExportPage1", 1017, 1}, {L"CBatAttrFramePage", 1017, 1},
    {L"CBatExportPage1", 1018, 1}, {L"BatCatPage2", 1018, 1},
    {L"CAttribTabPage", 1019, 1}, {L"CAttribTabPage2", 1019, 1},
    {L"CBatEditLayerPage1", 1020, 1}, {L"CBatEditLayerPage2", 1020, 1}, {L"CBatEditLayerPage3", 1020, 1},
    {L"CBatEditLayerPage4", 1020, 1}, {L"CBatEditEntityPage1", 1020, 1}, {L"CBatEditEntityPage2", 1020, 1},
    {L"CBatEditEntityPage1", 1021, 1}, {L"CBatEditEntityPage2", 1021, 1},
    {L"CBatNewPlotPage1", 1022, 1}, {L"CBatNewPlotPage2", 1022, 1}, {L"CBatNewPlotPage3", 1022, 1},
    {L"CBatEnvironPage1", 1023, 1}, {L"CBatEnvironPage2", 1023, 1},
    {L"CEditAtrribPage1", 1024, 1}, {L"CEditAtrribPage2", 1024, 1}, {L"CEditAtrribPage3", 1024, 1},
};

constexpr int kNumberCodes[] = {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16, 17, 18};
constexpr int kTextCodes[] = {1, 2, 3, 4, 5, 6, 27, 28, 21, 22, 23, 24, 25, 26};

// Saves every page into memory, so that a failed import can put them back.
class CPagesSnapshot {
 public:
  CPagesSnapshot(const std::vector<IParamsPage*>& pages, int id, int version) : m_pages(pages), m_nId(id), m_nVersion(version) {
    for (IParamsPage* page : m_pages) {
      CMemFile mem;
      CArchive ar(&mem, CArchive::store);
      page->SaveParams(ar, id, version);
      m_blocks.push_back(mem.Bytes());
    }
  }
  void Restore() const {
    for (size_t i = 0; i < m_pages.size(); ++i) {
      CMemFile mem(m_blocks[i]);
      CArchive ar(&mem, CArchive::load);
      try {
        m_pages[i]->LoadParams(ar, m_nId, m_nVersion);
      } catch (const std::exception&) {
        // The page wrote this block itself a moment ago; nothing to add.
      }
    }
  }

 private:
  const std::vector<IParamsPage*>& m_pages;
  int m_nId;
  int m_nVersion;
  std::vector<std::string> m_blocks;
};

}  // namespace

const CParamSet* FindParamSet(int id) {
  for (const CParamSet& set : kParamSets)
    if (set.id == id) return &set;
  return nullptr;
}

BOOL PageAcceptsParamSet(const wchar_t* pageClass, int id, int fileVersion) {
  if (!pageClass) return FALSE;
  for (const PageRule& rule : kPageRules)
    if (rule.id == id && std::wcscmp(rule.page, pageClass) == 0) return fileVersion >= rule.since;
  return FALSE;
}

int ReadPageVersion(CArchive& ar, int current) {
  int version = 0;
  ar >> version;
  if (version < 1 || version > current)
    throw CArchiveException(CArchiveException::badSchema, "unknown page version " + std::to_string(version));
  return version;
}

void ConvertMatchOperator(int& value, BOOL kind, BOOL direction) {
  const int* codes = kind ? kTextCodes : kNumberCodes;
  const int count = kind ? static_cast<int>(std::size(kTextCodes)) : static_cast<int>(std::size(kNumberCodes));
  if (!direction) {
    value = codes[(value < 0 || value >= count) ? 0 : value];
    return;
  }
  for (int i = 0; i < count; ++i)
    if (codes[i] == value) {
      value = i;
      return;
    }
  value = 0;
}

CSettingsFileTransfer::Result CSettingsFileTransfer::Import() {
  CString path;
  if (!qorui::ChooseFile(TRUE, L"cfg", CString(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter,
                         L"打开设置文件（" + m_strCaption + L"）", path))
    return kCancelled;
  return ImportFile(path);
}

CSettingsFileTransfer::Result CSettingsFileTransfer::Export() {
  CString path;
  if (!qorui::ChooseFile(FALSE, L"cfg", CString(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter,
                         L"保存设置文件（" + m_strCaption + L"）", path))
    return kCancelled;
  return ExportFile(path);
}

CSettingsFileTransfer::Result CSettingsFileTransfer::ImportFile(const CString& path) {
  Result result = kDone;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) {
    result = kCannotOpen;
  } else {
    CArchive ar(&file, CArchive::load);
    try {
      DWORD id = 0;
      DWORD version = 0;
      ar >> id;
      if (static_cast<int>(id) != m_nId) {
        result = kWrongCommand;
      } else {
        ar >> version;
        if (version > static_cast<DWORD>(m_nVersion)) {
          result = kTooNew;
        } else {
          const CPagesSnapshot before(m_pages, m_nId, m_nVersion);
          try {
            for (IParamsPage* page : m_pages) page->LoadParams(ar, m_nId, static_cast<int>(version));
          } catch (...) {
            before.Restore();
            throw;
          }
        }
      }
    } catch (...) {
      // An early end, a broken text, an unknown page version or anything a
      // page raised: nothing of the file is kept.
      result = kCorrupted;
    }
    file.Close();
  }
  Show(result);
  return result;
}

CSettingsFileTransfer::Result CSettingsFileTransfer::ExportFile(const CString& path) {
  CFile file;
  Result result = kDone;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    result = kCannotSave;
  } else {
    try {
      CArchive ar(&file, CArchive::store);
      ar << static_cast<DWORD>(m_nId) << static_cast<DWORD>(m_nVersion);
      for (size_t i = 0; i < m_pages.size() && result == kDone; ++i) {
        if (!m_pages[i]->SaveParams(ar, m_nId, m_nVersion)) {
          // A file without this page's block would read back as complete.
          m_nRefusedPage = static_cast<int>(i);
          result = kPageRefused;
        }
      }
      if (result == kPageRefused) file.Abort();
      else if (!file.Close()) result = kCannotSave;
    } catch (...) {
      file.Abort();
      result = kCannotSave;
    }
  }
  Show(result);
  return result;
}

void CSettingsFileTransfer::Show(Result result) const {
  CString text;
  const wchar_t* caption = L"";
  switch (result) {
    case kCancelled:
    case kDone:
    case kPageRefused:
      return;
    case kCannotOpen:
      text = L"所选设置文件无法打开！";
      caption = L"无法打开";
      break;
    case kWrongCommand:
      text.Format(L"所选设置文件不是本命令（%s）对应设置文件！", m_strCaption);
      caption = L"文件错误";
      break;
    case kTooNew:
      text = L"所选设置文件版本超过本系统所支持本版，需要升级QOR批量处理系统！";
      caption = L"版本过高";
      break;
    case kCorrupted:
      text = L"所选设置文件已损坏或不完整，没有输入任何设置！";
      caption = L"文件错误";
      break;
    case kCannotSave:
      text = L"保存设置文件失败，请检查文件是否被保护！";
      caption = L"无法保存";
      break;
  }
  qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
}
