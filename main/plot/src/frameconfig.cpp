#include "mainplot/frameconfig.h"

#include "afx/archive.h"
#include "mainui/uiseams.h"

namespace {

BOOL Refuse(BOOL messages, const CString& text, const CString& caption) {
  if (messages) qorui::MessageBox(text, caption, MB_OK | MB_ICONINFORMATION);
  return FALSE;
}

// The record bodies in file order, one visit for reading and writing.
struct CStore {
  CArchive& ar;
  void Int(const int& v) const { ar << v; }
  void Text(const CString& v) const { ar << v; }
};
struct CLoad {
  CArchive& ar;
  void Int(int& v) const { ar >> v; }
  void Text(CString& v) const { v = ar.ReadCString(); }
};

const wchar_t* WrongKindText(int kind) {
  return kind == kFrameConfigSearchKind ? L"本配置文件是QOR标准配置文件，但不是图框配置文件！"
                                        : L"本配置文件是QOR标准配置文件，但不是图幅配置文件！";
}

// The head's checks, then the body into read. FALSE after the refusal's
// message; read is then partly filled and must be dropped.
template <typename Record, typename Body>
BOOL ReadRecord(const CString& path, int kind, Record& read, Body body) {
  CFile file;
  if (!file.Open(path.wc_str(), CFile::modeRead)) {
    return Refuse(TRUE, L"所选文件无法打开，请确认文件名称正确且文件存在！", L"文件错误");
  }
  try {
    CArchive ar(&file, CArchive::load);
    int magic = 0, version = 0, fileKind = 0;
    ar >> magic;
    if (static_cast<unsigned>(magic) != kFrameConfigMagic)
      return Refuse(TRUE, L"所选文件不是QOR批量处理系统配置文件！", L"文件错误");
    ar >> version;
    if (version > kFrameConfigVersion)
      return Refuse(TRUE, L"配置文件版本太高，必须升级QOR批量处理系统才能读取！", L"版本太高");
    ar >> fileKind;
    if (fileKind != kind) return Refuse(TRUE, WrongKindText(kind), L"文件不匹配");
    body(read, CLoad{ar});
  } catch (const CArchiveException&) {
    return Refuse(TRUE, L"所选配置文件已损坏或不完整，没有读入任何参数！", L"文件错误");
  }
  return TRUE;
}

template <typename Record, typename Body>
BOOL WriteRecord(const CString& path, int kind, const Record& p, Body body) {
  CFile file;
  bool written = file.Open(path.wc_str(), CFile::modeCreate | CFile::modeWrite);
  if (written) {
    try {
      CArchive ar(&file, CArchive::store);
      ar << static_cast<int>(kFrameConfigMagic) << kFrameConfigVersion << kind;
      body(p, CStore{ar});
    } catch (const std::exception&) {
      file.Abort();
      written = false;
    }
    written = written && file.Close();
  }
  return written ? TRUE : Refuse(TRUE, L"所选文件无法保存，请确认文件名称正确且可写入！", L"文件错误");
}

}  // namespace

BOOL PasteFrameParams(const CString& clipText, const CString& prefix, BOOL messages, const CString& commandName,
                      CFrameSearchParams& p, CString* rest, const wchar_t* lastStep) {
  CFrameClipDescription d;
  CString missing;
  switch (ParseFrameClipText(clipText, prefix, d, missing)) {
    case FrameClipParse::kNoPrefix: {
      CString text;
      text.Format(L"请在QOR批量处理系统启动（或关联）的AutoCAD中执行以下操作：\n\n1.打开您的dwg文件（注意不是图框定义文件）\n"
                  L"2.运行%s命令并按提示选中图框\n3.系统提示是否复制图框信息时选择是\n4.关闭该dwg文件\n5.回到本界面并%s",
                  commandName, lastStep);
      return Refuse(messages, text, L"没有信息");
    }
    case FrameClipParse::kMissingField: return Refuse(messages, missing, L"信息错误");
    case FrameClipParse::kOk: break;
  }
  ApplyFrameClipDescription(d, p);
  if (rest) *rest = d.m_strRest;
  return TRUE;
}

BOOL ReadFrameConfigFile(const CString& path, CFrameSearchParams& p) {
  CFrameSearchParams read = p;
  if (!ReadRecord(path, kFrameConfigSearchKind, read, [](auto& r, const auto& io) { VisitFrameSelectionFields(r, io); }))
    return FALSE;
  p = read;
  return TRUE;
}

BOOL WriteFrameConfigFile(const CString& path, const CFrameSearchParams& p) {
  return WriteRecord(path, kFrameConfigSearchKind, p, [](auto& r, const auto& io) { VisitFrameSelectionFields(r, io); });
}

BOOL ReadFrameConfigFile(const CString& path, CFrameTextParams& p, bool numberStyle) {
  CFrameTextParams read = p;
  if (!ReadRecord(path, kFrameConfigAreaKind, read, [](auto& r, const auto& io) { VisitInformationAreaFields(r, io); })) return FALSE;
  if (!numberStyle) {
    read.m_nNumLen = p.m_nNumLen;
    read.m_nNumShow = p.m_nNumShow;
  }
  p = read;
  return TRUE;
}

BOOL WriteFrameConfigFile(const CString& path, const CFrameTextParams& p, bool numberStyle) {
  CFrameTextParams written = p;
  if (!numberStyle) written.m_nNumLen = written.m_nNumShow = 0;
  return WriteRecord(path, kFrameConfigAreaKind, written, [](auto& r, const auto& io) { VisitInformationAreaFields(r, io); });
}
