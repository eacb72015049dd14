#include "setlastplot.h"

#include "arx/plot/acplot.h"
#include "arx/services/aced.h"
#include "module/autocadvar.h"
#include "module/dbopen.h"

namespace {

// The profile manager's keys may begin with the name of the current
// user's root; the values lie under that root, so the name is cut, and
// only when it is there.
constexpr wchar_t kUserRoot[] = L"HKEY_CURRENT_USER\\";

}  // namespace

CSetLastPlot::CSetLastPlot() = default;
CSetLastPlot::~CSetLastPlot() = default;

BOOL CSetLastPlot::OpenCurrentLayout(kvt::Opened<AcDbLayout>& layout) {
  const CString name = CAutoCADVar::GetStringVar(L"CTAB");
  return kvt::OpenLayout(acdbHostApplicationServices()->workingDatabase(), name.wc_str(), layout, AcDb::kForWrite)
             ? TRUE
             : FALSE;
}

int CSetLastPlot::IsModelSpace() {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  AcDbLayoutManager* lm = acdbHostApplicationServices()->layoutManager();
  if (db == nullptr || lm == nullptr) return 1;
  AcDbBlockTableRecord* block = nullptr;
  if (acdbOpenObject(block, lm->getActiveLayoutBTRId(db), AcDb::kForRead) != Acad::eOk) return 1;
  const bool isLayout = block->isLayout();
  const AcDbObjectId layoutId = block->getLayoutId();
  block->close();
  if (!isLayout) return 1;
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk) return 1;
  const bool model = layout->modelType();
  layout->close();
  return model ? 1 : 0;
}

CString CSetLastPlot::GetProfileKey() {
  CString key;
  acProfileManagerPtr()->ProfileRegistryKey(key, CAutoCADVar::GetStringVar(L"CPROFILE").wc_str());
  key += L"\\Previous plot settings\\";
  key += IsModelSpace() ? L"Model" : L"Layout";
  if (key.StartsWith(kUserRoot)) key = key.Mid(std::size(kUserRoot) - 1);
  return key;
}

BOOL CSetLastPlot::ReadString(const CString& name, CString& value) const {
  return CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegText, &value);
}
BOOL CSetLastPlot::ReadInt(const CString& name, int& value) const {
  return CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegInteger, &value);
}
BOOL CSetLastPlot::ReadNumber(const CString& name, double& value) const {
  return CQORRegeditBase::ReadKeyVal(HKEY_CURRENT_USER, m_strKeyPath, name, kRegDouble, &value);
}

BOOL CSetLastPlot::Apply() {
  kvt::Opened<AcDbLayout> held;
  if (!OpenCurrentLayout(held)) return FALSE;
  AcDbLayout* layout = held.get();
  m_strKeyPath = GetProfileKey();
  AcDbPlotSettingsValidator* v = acdbHostApplicationServices()->plotSettingsValidator();
  if (v == nullptr) return TRUE;
  v->refreshLists(layout);
  // Each value is applied only when the key holds it; the validator's
  // answers are not used.
  CString text;
  int n = 0;
  double a = 0, b = 0, c = 0, d = 0;
  if (ReadString(L"Style sheet", text)) v->setCurrentStyleSheet(layout, text.wc_str());
  if (ReadNumber(L"Print scale denominator", b) && ReadNumber(L"Print scale numerator", a))
    v->setCustomPrintScale(layout, a, b);
  if (ReadInt(L"Plot centered", n)) v->setPlotCentered(layout, n != 0);
  if (ReadNumber(L"Origin X", a) && ReadNumber(L"Origin Y", b)) v->setPlotOrigin(layout, a, b);
  if (ReadString(L"Cfg Name", text)) v->setPlotCfgName(layout, text.wc_str());
  if (ReadString(L"Papersize desc", text)) v->setCanonicalMediaName(layout, text.wc_str());
  if (ReadInt(L"Paper units", n)) v->setPlotPaperUnits(layout, static_cast<AcDbPlotSettings::PlotPaperUnits>(n));
  if (ReadInt(L"Plot rotation", n)) v->setPlotRotation(layout, static_cast<AcDbPlotSettings::PlotRotation>(n));
  if (ReadInt(L"Plot type", n)) v->setPlotType(layout, static_cast<AcDbPlotSettings::PlotType>(n));
  if (ReadString(L"View name", text)) v->setPlotViewName(layout, text.wc_str());
  if (ReadNumber(L"Window XMax", c) && ReadNumber(L"Window YMax", d) && ReadNumber(L"Window XMin", a) &&
      ReadNumber(L"Window YMin", b))
    v->setPlotWindowArea(layout, a, b, c, d);
  if (ReadNumber(L"Standard scale", a)) v->setStdScale(layout, a);
  if (ReadInt(L"Scale type", n)) v->setStdScaleType(layout, static_cast<AcDbPlotSettings::StdScaleType>(n));
  if (ReadInt(L"Use standard scale", n)) v->setUseStandardScale(layout, n != 0);
  if (ReadInt(L"Plot hidden", n)) layout->setPlotHidden(n != 0);
  if (ReadInt(L"Plot plotstyles", n)) layout->setPlotPlotStyles(n != 0);
  if (ReadInt(L"Viewports first", n)) layout->setDrawViewportsFirst(n != 0);
  if (ReadInt(L"Viewport borders", n)) layout->setPlotViewportBorders(n != 0);
  if (ReadInt(L"Print lineweights", n)) layout->setPrintLineweights(n != 0);
  if (ReadInt(L"Scale lineweights", n)) layout->setScaleLineweights(n != 0);
  if (ReadInt(L"Show plotstyles", n)) layout->setShowPlotStyles(n != 0);
  return TRUE;
}

CStepStatus::~CStepStatus() = default;

int CStepStatus::Start(const CString& label, int minimum, int maximum) {
  return acedSetStatusBarProgressMeter(label.wc_str(), minimum, maximum);
}

int CStepStatus::Step(int position) { return acedSetStatusBarProgressMeterPos(position); }

void CStepStatus::End() { acedRestoreStatusBar(); }
