#include "batframecommands.h"

namespace {

// The profile readers by value name, indexed ("%s%d") for list entries.
class IndexedReader {
 public:
  IndexedReader(const CQORCommandProfile& profile, int index) : m_profile(profile), m_index(index) {}
  void Int(const wchar_t* name, int& value, int def) const {
    if (m_index < 0) m_profile.ReadIValue(name, value, def);
    else m_profile.ReadIndexIValue(name, m_index, value, def);
  }
  void Text(const wchar_t* name, CString& value, const wchar_t* def) const {
    if (m_index < 0) m_profile.ReadSValue(name, value, def);
    else m_profile.ReadIndexSValue(name, m_index, value, def);
  }

 private:
  const CQORCommandProfile& m_profile;
  int m_index;
};

}  // namespace

void CFrameTextParams::Read(const CQORCommandProfile& profile, int index) {
  const IndexedReader read(profile, index);
  read.Text(L"XS", m_strXS, L"0");
  read.Text(L"YS", m_strYS, L"0");
  read.Text(L"XE", m_strXE, L"0");
  read.Text(L"YE", m_strYE, L"0");
  read.Int(L"OrginPoint", m_nOrginPoint, 1);
  read.Text(L"FrameInfo", m_strFrameInfo, L"");
  read.Int(L"NumShow", m_nNumShow, 0);
  read.Int(L"NumLen", m_nNumLen, 0);
  read.Int(L"TextType", m_nTextType, 0);
  read.Text(L"HasInfo", m_strHasInfo, L"100000000000");
  read.Text(L"Style", m_strStyle, L"standard");
  read.Text(L"Font", m_strFont, L"宋体");
  read.Text(L"High", m_strHigh, L"5.0");
  read.Text(L"Fact", m_strFact, L"0.85");
  read.Text(L"Roat", m_strRoat, L"0");
  read.Text(L"Obql", m_strObql, L"0");
  read.Int(L"EColor", m_nEColor, 0);
  read.Text(L"ELayer", m_strELayer, L"0");
  read.Int(L"Align", m_nAlign, 10);
  read.Text(L"AX", m_strAX, L"0");
  read.Text(L"AY", m_strAY, L"0");
  read.Text(L"AZ", m_strAZ, L"0");
  read.Int(L"MoveText", m_nMoveText, 0);
  read.Text(L"TranX", m_strTranX, L"0");
  read.Text(L"TranY", m_strTranY, L"0");
  read.Text(L"TranZ", m_strTranZ, L"0");
  // Moving a found text belongs to the modify kind alone.
  if (m_nTextType != 2) m_nMoveText = 0;
}

// ---------------------------------------------------------------- information commands

void CBatFrameInfoBase::ReadRunProfile(const CString& section, bool readFrameType) {
  SetCommandName(section);
  ReadFrameSearchParams(readFrameType);
  ReadIValue(L"FileCount", m_run.m_nFileCount, 1000);
  ReadIValue(L"FileIndex", m_run.m_nFileIndex, 100);
  ReadIValue(L"FrameIndex", m_run.m_nFrameIndex, 1);
  ReadIValue(L"LayoutIndex", m_run.m_nLayoutIndex, 1);
  ReadIValue(L"ClassPageCount", m_nClassPageCount, 0);
  ReadIValue(L"ClassPageIndex", m_nClassPageIndex, 1);
  ReadIValue(L"ClassLayoutCount", m_nClassLayoutCount, 0);
  ReadIValue(L"ClassLayoutIndex", m_nClassLayoutIndex, 1);
}

void CBatFrameInfoBase::SaveRunResults(bool errors) {
  SaveIValue(L"FrameIndex", m_run.m_nFrameIndex);
  SaveIValue(L"LayoutIndex", m_run.m_nLayoutIndex);
  SaveIValue(L"DoCount", m_nDoCount);
  if (!errors) return;
  SaveIValue(L"ErrorCode", m_nErrorCode);
  SaveSValue(L"ErrorInfo", m_strErrorInfo);
}

CBatFrame::CBatFrame() {
  ReadRunProfile(L"KVT_CLTFXX", true);
  m_text.Read(*this);
  ReadIValue(L"NextType", m_nNextType, 0);
}

CBatFrame::~CBatFrame() { SaveRunResults(false); }

CBatFrameAttr::CBatFrameAttr() {
  ReadRunProfile(L"KVT_SXTFXX", false);
  m_nFrameType = 0;
  ReadIValue(L"NextType", m_nNextType, 0);
  int count = 0;
  ReadIValue(L"FrameInfoCount", count, 0);
  for (int i = 0; i < count; ++i) {
    CSTFrameInfo2 item;
    const IndexedReader read(*this, i);
    read.Text(L"InfoMark", item.m_strInfoMark, L"0");
    read.Int(L"InfoCheck", item.m_nInfoCheck, 0);
    read.Int(L"InfoClass", item.m_nInfoClass, 0);
    read.Text(L"FrameInfo", item.m_strFrameInfo, L"");
    read.Int(L"NumLen", item.m_nNumLen, 0);
    read.Int(L"NumShow", item.m_nNumShow, 0);
    m_aItems.Add(item);
  }
}

CBatFrameAttr::~CBatFrameAttr() { SaveRunResults(true); }

CBatFrameExtend::CBatFrameExtend() {
  ReadRunProfile(L"KVT_CJTFXX", true);
  m_text.Read(*this);
}

CBatFrameExtend::~CBatFrameExtend() { SaveRunResults(true); }

CBatFrameMult::CBatFrameMult() {
  ReadRunProfile(L"KVT_DGTFXX", true);
  ReadIValue(L"NextType", m_nNextType, 0);
  int count = 0;
  ReadIValue(L"FrameInfoCount", count, 0);
  for (int i = 0; i < count; ++i) {
    CSTFrameInfo item;
    const IndexedReader read(*this, i);
    read.Text(L"InfoName", item.m_strInfoName, L"0");
    read.Int(L"InfoCheck", item.m_nInfoCheck, 0);
    read.Int(L"InfoClass", item.m_nInfoClass, 0);
    read.Int(L"NextType", item.m_nNextType, 0);
    item.m_text.Read(*this, i);
    m_aItems.Add(item);
  }
}

CBatFrameMult::~CBatFrameMult() { SaveRunResults(true); }

// ---------------------------------------------------------------- sheet total

CBatTotal::CBatTotal() {
  SetCommandName(L"KVT_TJTFGS");
  ReadFrameSearchParams();
}

// Written in every case, also when the layout list could not be built.
CBatTotal::~CBatTotal() { SaveIValue(L"PageIndex", m_nPageCount); }

BOOL CBatTotal::Execute() {
  return RunFrameSearch([this](int) { m_nPageCount += GetFrameCount(); });
}
