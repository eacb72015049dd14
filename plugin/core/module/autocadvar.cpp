#include "autocadvar.h"

#include <utility>

#include "arx/db/adscodes.h"
#include "arx/services/aced.h"

namespace {

// One result buffer of the variable's type, released with acutRelRb.
class VarBuffer {
 public:
  explicit VarBuffer(int type) : m_rb(acutNewRb(type)) {}
  ~VarBuffer() { acutRelRb(m_rb); }
  VarBuffer(const VarBuffer&) = delete;
  VarBuffer& operator=(const VarBuffer&) = delete;
  resbuf* get() const { return m_rb; }
  // Reads the variable; true when the editor answered RTNORM with a value of
  // the expected type.
  bool Read(const CString& name, int type) {
    return m_rb != nullptr && acedGetVar(name.wc_str(), m_rb) == RTNORM && m_rb->restype == type;
  }

 private:
  resbuf* m_rb;
};

void SetVar(const CString& name, resbuf* rb) {
  if (rb != nullptr) acedSetVar(name.wc_str(), rb);
}

}  // namespace

CAutoCADVar::~CAutoCADVar() = default;

int CAutoCADVar::GetIntVar(const CString& name) {
  VarBuffer rb(RTSHORT);
  return rb.Read(name, RTSHORT) ? static_cast<int>(rb.get()->resval.rint) : 0;
}

double CAutoCADVar::GetDoubleVar(const CString& name) {
  VarBuffer rb(RTREAL);
  return rb.Read(name, RTREAL) ? rb.get()->resval.rreal : 0.0;
}

CString CAutoCADVar::GetStringVar(const CString& name) {
  VarBuffer rb(RTSTR);
  if (!rb.Read(name, RTSTR) || rb.get()->resval.rstring == nullptr) return CString();
  return CString(rb.get()->resval.rstring);
}

AcGePoint3d CAutoCADVar::GetPointVar(const CString& name) {
  VarBuffer rb(RT3DPOINT);
  if (!rb.Read(name, RT3DPOINT)) return AcGePoint3d(0, 0, 0);
  const ads_real* p = rb.get()->resval.rpoint;
  return AcGePoint3d(p[0], p[1], p[2]);
}

void CAutoCADVar::SetIntVar(const CString& name, int value) {
  VarBuffer rb(RTSHORT);
  if (rb.get() == nullptr) return;
  rb.get()->resval.rint = static_cast<short>(value);
  SetVar(name, rb.get());
}

void CAutoCADVar::SetDoubleVar(const CString& name, double value) {
  VarBuffer rb(RTREAL);
  if (rb.get() == nullptr) return;
  rb.get()->resval.rreal = value;
  SetVar(name, rb.get());
}

int CAutoCADVar::GetAttMode() { return GetIntVar(L"ATTMODE"); }
int CAutoCADVar::GetAuPrec() { return GetIntVar(L"AUPREC"); }
int CAutoCADVar::GetCvport() { return GetIntVar(L"CVPORT"); }
CString CAutoCADVar::GetCLayer() { return GetStringVar(L"CLAYER"); }

void CAutoCADVar::GetExtents(AcGePoint3d& minPoint, AcGePoint3d& maxPoint) {
  minPoint = GetPointVar(L"EXTMIN");
  maxPoint = GetPointVar(L"EXTMAX");
}

int CAutoCADVar::GetLwDefault() { return GetIntVar(L"LWDEFAULT"); }
int CAutoCADVar::GetDwgCheck() { return GetIntVar(L"DWGCHECK"); }
int CAutoCADVar::GetLayerNotify() { return GetIntVar(L"LAYERNOTIFY"); }
int CAutoCADVar::GetOsMode() { return GetIntVar(L"OSMODE"); }
int CAutoCADVar::GetOrthoMode() { return GetIntVar(L"ORTHOMODE"); }
CString CAutoCADVar::GetCProfile() { return GetStringVar(L"CPROFILE"); }
int CAutoCADVar::GetCmdEcho() { return GetIntVar(L"CMDECHO"); }
CString CAutoCADVar::GetAcadPrefix() { return GetStringVar(L"ACADPREFIX"); }
AcGePoint3d CAutoCADVar::GetTarget() { return GetPointVar(L"TARGET"); }
int CAutoCADVar::GetTileMode() { return GetIntVar(L"TILEMODE"); }
int CAutoCADVar::GetLuPrec() { return GetIntVar(L"LUPREC"); }

int CAutoCADVar::IsPaperSpace() { return GetTileMode() == 0 && GetCvport() == 1 ? 1 : 0; }

void CAutoCADVar::SetPdMode(int value) { SetIntVar(L"PDMODE", value); }
void CAutoCADVar::SetPdSize(double value) { SetDoubleVar(L"PDSIZE", value); }
void CAutoCADVar::SetDwgCheck(int value) { SetIntVar(L"DWGCHECK", value); }
void CAutoCADVar::SetLayerNotify(int value) { SetIntVar(L"LAYERNOTIFY", value); }
void CAutoCADVar::SetOsMode(int value) { SetIntVar(L"OSMODE", value); }
void CAutoCADVar::SetCmdEcho(int flag) { SetIntVar(L"CMDECHO", flag != 0 ? 1 : 0); }

void CAutoCADVar::SwapString(CString& a, CString& b) { std::swap(a, b); }

void CAutoCADVar::SwapPoint(AcGePoint3d& a, AcGePoint3d& b) { std::swap(a, b); }

CAutoCADDlgUI::CAutoCADDlgUI() : m_nFileDia(static_cast<short>(GetIntVar(L"FILEDIA"))) { SetIntVar(L"FILEDIA", 0); }

CAutoCADDlgUI::~CAutoCADDlgUI() { SetIntVar(L"FILEDIA", m_nFileDia); }
