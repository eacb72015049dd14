#include "profile/batplotparams.h"

#include "afx/crt.h"
#include "afx/filename.h"
#include "afx/folders.h"
#include "profile/paramvisitor.h"

namespace {

constexpr const wchar_t* kPageIndex = L"PageIndex";

// The set in the order the sheet's OK writes it, for every direction.
template <typename Params, typename Io>
void VisitParams(Params& s, const Io& io) {
  CFrameSearchParams::Visit(s, io);
  io.Int(L"PageType", s.m_nPageType, kPageFromFile);
  io.Int(L"ToFile", s.m_nToFile, 0);
  io.Int(L"IndexType", s.m_nIndexType, 0);
  io.Text(L"FileName", s.m_strFileName, L"");
  io.Text(L"PageName", s.m_strPageName, L"");
  io.Text(L"FileTitle", s.m_strFileTitle, L"QOR_*");
  io.Text(L"FilePath", s.m_strFilePath, CBatPlotParams::DefaultPlotFolder());
  io.Text(L"Device", s.m_strDevice, L"无");
  io.Text(L"StyleTable", s.m_strStyleTable, L"acad.ctb");
  io.Text(L"PageSize", s.m_strPageSize, L"A3");
  io.Text(L"MM", s.m_strMM, L"1");
  io.Text(L"PicUnit", s.m_strPicUnit, L"1");
  io.Text(L"OX", s.m_strOX, L"15");
  io.Text(L"OY", s.m_strOY, L"5");
  io.Int(L"PCenter", s.m_nPCenter, 0);
  io.Int(L"Direct", s.m_nDirect, 0);
  io.Int(kPageIndex, s.m_nPageIndex, 0);
}

}  // namespace

CBatPlotParams::CBatPlotParams() { VisitParams(*this, CParamDefaults{}); }

void CBatPlotParams::Read(const CQORCommandProfile& profile) { VisitParams(*this, CProfileParamReader{profile}); }

void CBatPlotParams::Write(const CQORCommandProfile& profile) const { VisitParams(*this, CProfileParamWriter{profile}); }

int CBatPlotParams::ReadPageIndex(const CQORCommandProfile& profile) {
  int index = 0;
  profile.ReadIValue(kPageIndex, index, 0);
  return index;
}

void CBatPlotParams::WritePageIndex(const CQORCommandProfile& profile, int index) {
  profile.SaveIValue(kPageIndex, index);
}

bool CBatPlotParams::ScalesToFit() const { return _wtof(m_strMM.wc_str()) == 0 || _wtof(m_strPicUnit.wc_str()) == 0; }

CString CBatPlotParams::DefaultPlotFolder() { return CString(afx::FileNameToText(afx::GetHomeFolder() + "/QORPlot")); }

bool IsNoPlotDevice(const CString& device) {
  return device.IsEmpty() || device == L"无" || device.CmpNoCase(L"none") == 0;
}
