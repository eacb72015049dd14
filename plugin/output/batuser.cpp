#include "batuser.h"

#include <memory>

#include "afx/module.h"
#include "formula/fileinfo.h"

namespace {

const wchar_t kSection[] = L"KVT_YHDYML";

}  // namespace

CBatUser::CBatUser() { SetCommandName(kSection); }

CBatUser::~CBatUser() = default;

CString CBatUser::ExtensionModuleName(const CString& fileName) {
  CString name = qorformula::PathFileName(fileName);
  const CString folder = fileName.Left(fileName.GetLength() - name.GetLength());
  name.MakeUpper();
  for (const wchar_t* extension : {L".DLL", L".EXE", L".SO"}) {
    if (name.EndsWith(extension)) {
      name = name.Left(name.GetLength() - static_cast<int>(wcslen(extension)));
      break;
    }
  }
  return folder + name + L"X.arx";
}

CString CBatUser::FrameSection(const CString& fileName, int cmdIndex) {
  CString library = qorformula::PathFileName(fileName);
  library.MakeUpper();
  CString section;
  section.Format(L"%s\\%d", library, cmdIndex);
  return section;
}

void CBatUser::SaveResult(const CString& info, int mark) {
  SaveSValue(L"CmdInfo", info);
  SaveIValue(L"CmdMark", mark);
}

BOOL CBatUser::ReadParams() {
  ReadSValue(L"FileName", m_strFileName, L"");
  ReadIValue(L"CmdIndex", m_nCmdIndex, -1);
  ReadIValue(L"FileIndex", m_info.m_nFileIndex, 0);
  ReadIValue(L"FileCount", m_info.m_nFileCount, 10);
  ReadIValue(L"HasFrameInfo", m_nHasFrameInfo, 0);
  m_info.m_strDrawing = CurrentDrawingName();
  if (m_strFileName.IsEmpty() || m_nCmdIndex < 0) return FALSE;
  // Each user command keeps frame settings of its own.
  SetCommandName(FrameSection(m_strFileName, m_nCmdIndex));
  ReadFrameSearchParams();
  SetCommandName(kSection);
  return TRUE;
}

BOOL CBatUser::CollectFrames() {
  if (!LoadLayoutNames()) return FALSE;
  m_info.m_nFrameType = m_nFrameType;
  SearchLayouts(true, [this](int index) {
    m_info.m_ptMinArray.append(m_aMinPoints);
    m_info.m_ptMaxArray.append(m_aMaxPoints);
    for (int i = 0; i < GetFrameCount(); ++i) m_info.m_strLayoutArray.Add(m_aLayoutNames[index]);
  });
  return TRUE;
}

BOOL CBatUser::Execute() {
  if (!ReadParams()) {
    SaveResult(CString(), 2);
    return FALSE;
  }
  // Never loaded here: the user loads the extension into the editor.
  m_hModule = GetModuleHandle(ExtensionModuleName(m_strFileName).wc_str());
  if (m_hModule != nullptr)
    m_pCommand = reinterpret_cast<RMQ_OnCommandMessageProc>(GetProcAddress(m_hModule, "RMQ_OnCommandMessage"));
  if (m_pCommand == nullptr) {
    SaveResult(CString(), 3);
    return FALSE;
  }
  if (m_nHasFrameInfo != 0 && !CollectFrames()) {
    SaveResult(L"没有找到指定格式的图框", 2);
    return FALSE;
  }
  int mark = 3;
  wchar_t* text = nullptr;
  m_pCommand(m_nCmdIndex, &m_info, &text, &mark);
  const std::unique_ptr<wchar_t[]> answer(text);
  mark = mark == -1 ? -1 : mark == 1 ? 3 : 2;
  SaveResult(answer != nullptr ? CString(answer.get()) : CString(), mark);
  return TRUE;
}
