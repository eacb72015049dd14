#include "batplot.h"

#include <cmath>
#include <memory>

#include "afx/crt.h"
#include "batexport.h"
#include "arx/plot/acplot.h"
#include "arx/services/acdocman.h"
#include "module/dbopen.h"
#include "settings/multthreadregedit.h"
#include "setlastplot.h"

using kvt::Opened;

namespace {

AcDbPlotSettingsValidator* Validator() { return acdbHostApplicationServices()->plotSettingsValidator(); }

double Number(const CString& text) { return _wtof(text.wc_str()); }

}  // namespace

CBatPlot::CBatPlot() {
  SetCommandName(kBatPlotProfile);
  ReadFrameSearchParams();
  m_params.Read(*this);
  m_strDevice = IsNoPlotDevice(m_params.m_strDevice) ? CString() : m_params.m_strDevice;
  m_nPlotType = PlotTypeOf(m_params.m_nPlotArea);
}

CBatPlot::~CBatPlot() {
  CBatPlotParams::WritePageIndex(*this, m_params.m_nPageIndex);
  CMultThreadRegedit::SetPageCount(0);
}

AcDbPlotSettings::PlotType CBatPlot::PlotTypeOf(int plotArea) {
  switch (plotArea) {
    case 0: return AcDbPlotSettings::kLimits;
    case 1: return AcDbPlotSettings::kLayout;
    case 2: return AcDbPlotSettings::kExtents;
    case 3: return AcDbPlotSettings::kDisplay;
    case kBatPlotAreaWindow: return AcDbPlotSettings::kWindow;
    default: return AcDbPlotSettings::kExtents;
  }
}

BOOL CBatPlot::Execute() {
  BOOL written = FALSE;
  SuppressLayerNotify(0);
  const CString path = GetPlotExchangePath(kPlotFramesFile);
  if (!path.IsEmpty() && LoadLayoutNames()) {
    m_aLayouts.RemoveAll();
    for (int i = 0; i < m_aLayoutNames.GetSize(); ++i) {
      if (IsLayoutSearched(i)) WriteLayout(i);
    }
    written = WriteOldPlotFile(path, m_aLayouts);
  }
  SetCommandWorking(0);
  return written;
}

void CBatPlot::WriteLayout(int index) {
  ClearFrames();
  SetCurrentLayout(index);
  const bool byFrames = m_params.m_nPlotArea == kBatPlotAreaWindow;
  const bool found = !byFrames || FindFrames(index);
  if (found && byFrames) {
    WcsToDcs(m_aMinPoints);
    WcsToDcs(m_aMaxPoints);
    SortFrames(m_nFrameSortType);
  }
  if (found && m_params.m_nPageType == kPagePrevious) CSetLastPlot().Apply();

  // The layout is opened once (after the finder and the previous plot
  // settings, which open it themselves): its tab order, then its plot
  // settings.
  LayoutInfo record;
  {
    Opened<AcDbLayout> layout;
    OpenLayout(index, layout, found ? AcDb::kForWrite : AcDb::kForRead);
    record.nLayout = layout ? layout->getTabOrder() : index;
    if (found && layout) {
      if (m_params.m_nPageType == kPageFromFile) ApplyPageSetupFile(layout.get());
      if (m_params.m_nPageType == kPageLocal) ApplyLocalPlotSettings(layout.get());
      else ApplyLayoutPlotSettings(layout.get());
    }
  }
  if (!found) {
    m_aLayouts.Add(record);
    return;
  }

  if (!byFrames) {
    PageInfo page{kWholeLayoutWindow[0], kWholeLayoutWindow[1], kWholeLayoutWindow[2], kWholeLayoutWindow[3],
                  MakePlotFileName()};
    record.aPages.Add(page);
    ++m_params.m_nPageIndex;
  } else {
    for (int i = 0; i < GetFrameCount(); ++i) {
      AcGePoint3d minPoint, maxPoint;
      GetFrameWindow(i, 1.0, minPoint, maxPoint);
      const double e = std::abs(maxPoint.x - minPoint.x) * CBatFrameFileBase::kWindowMarginShare;
      PageInfo page{minPoint.x - e, minPoint.y - e, maxPoint.x + e, maxPoint.y + e, MakePlotFileName()};
      record.aPages.Add(page);
      ++m_params.m_nPageIndex;
    }
  }
  m_aLayouts.Add(record);
}

CString CBatPlot::MakePlotFileName() const {
  // Named as the export and split commands name their files.
  const int index = m_params.m_nPageIndex;
  if (m_params.m_nIndexType == 1)
    return CBatFrameFileBase::DrawingStem(CBatFrameFileBase::CurrentDrawingName()) +
           CBatFrameFileBase::BesidePageText(index, L"plt");
  CString folder = m_params.m_strFilePath;
  if (!folder.EndsWith(L"/") && !folder.EndsWith(L"\\")) folder += L"/";
  CString title = m_params.m_strFileTitle;
  title.Replace(L"*", CBatFrameFileBase::PatternPageText(index, L"plt"));
  return folder + title;
}

AcDbPlotSettings* CBatPlot::FindPageSetup(AcDbDatabase* database, const CString& name) {
  Opened<AcDbDictionary> dictionary;
  AcDbPlotSettings* setup = nullptr;
  if (name == kDefaultPageSetup) {
    if (database->getLayoutDictionary(dictionary.out(), AcDb::kForRead) != Acad::eOk || !dictionary) return nullptr;
    AcDbLayout* model = nullptr;
    if (dictionary->getAt(L"Model", model, AcDb::kForRead) != Acad::eOk) return nullptr;
    return model;
  }
  if (database->getPlotSettingsDictionary(dictionary.out(), AcDb::kForRead) != Acad::eOk || !dictionary) return nullptr;
  if (dictionary->getAt(name.wc_str(), setup, AcDb::kForRead) != Acad::eOk) return nullptr;
  return setup;
}

BOOL CBatPlot::ApplyPageSetupFile(AcDbLayout* layout) {
  auto side = std::make_unique<AcDbDatabase>(false, true);
  if (m_params.m_strFileName.IsEmpty() ||
      side->readDwgFile(m_params.m_strFileName.wc_str(), AcDbDatabase::kForReadAndReadShare) != Acad::eOk) {
    return FALSE;
  }
  Opened<AcDbPlotSettings> setup(FindPageSetup(side.get(), m_params.m_strPageName));
  if (!setup) return FALSE;
  AcDbPlotSettingsValidator* v = Validator();
  if (v == nullptr) return FALSE;
  const AcDbPlotSettings::Data& from = setup->data();
  v->refreshLists(layout);
  v->setPlotCfgName(layout, from.plotCfgName.c_str());
  v->setCurrentStyleSheet(layout, from.currentStyleSheet.c_str());
  v->setCanonicalMediaName(layout, from.canonicalMediaName.c_str());
  v->setCustomPrintScale(layout, from.customScaleNumerator, from.customScaleDenominator);
  // The page setup's choice between a standard scale (to fit, say) and its
  // custom one goes with it, or a setup that fits would plot at 1:1.
  v->setUseStandardScale(layout, setup->useStandardScale());
  if (setup->useStandardScale()) v->setStdScaleType(layout, setup->stdScaleType());
  v->setPlotType(layout, m_nPlotType);
  v->setPlotCentered(layout, setup->plotCentered());
  v->setPlotOrigin(layout, from.originX, from.originY);
  v->setPlotPaperUnits(layout, setup->plotPaperUnits());
  v->setPlotRotation(layout, setup->plotRotation());
  return TRUE;
}

BOOL CBatPlot::ApplyLocalPlotSettings(AcDbLayout* layout) {
  AcDbPlotSettingsValidator* v = Validator();
  if (v == nullptr) return FALSE;
  v->setPlotCfgName(layout, m_strDevice.wc_str());
  v->refreshLists(layout);
  v->setCurrentStyleSheet(layout, m_params.m_strStyleTable.wc_str());
  AcArray<const ACHAR*> papers;
  v->canonicalMediaNameList(layout, papers);
  for (int i = 0; i < papers.length(); ++i) {
    const ACHAR* local = nullptr;
    if (v->getLocaleMediaName(layout, papers[i], local) == Acad::eOk && local != nullptr &&
        m_params.m_strPageSize == local) {
      v->setCanonicalMediaName(layout, papers[i]);
      break;
    }
  }
  if (m_params.ScalesToFit()) {
    v->setUseStandardScale(layout, true);
    v->setStdScaleType(layout, AcDbPlotSettings::kScaleToFit);
  } else {
    v->setCustomPrintScale(layout, Number(m_params.m_strMM), Number(m_params.m_strPicUnit));
    v->setUseStandardScale(layout, false);
  }
  v->setPlotWindowArea(layout, 0, 0, 1, 1);
  v->setPlotType(layout, m_nPlotType);
  v->setPlotCentered(layout, m_params.m_nPCenter != 0);
  const double ox = Number(m_params.m_strOX);
  const double oy = Number(m_params.m_strOY);
  const bool upright = m_params.m_nDirect != 0;
  v->setPlotOrigin(layout, upright ? ox : oy, upright ? oy : ox);
  v->setPlotPaperUnits(layout, AcDbPlotSettings::kMillimeters);
  v->setPlotRotation(layout, upright ? AcDbPlotSettings::k0degrees : AcDbPlotSettings::k90degrees);
  return TRUE;
}

BOOL CBatPlot::ApplyLayoutPlotSettings(AcDbLayout* layout) {
  if (m_strDevice.IsEmpty()) return FALSE;
  AcDbPlotSettingsValidator* v = Validator();
  if (v == nullptr) return FALSE;
  const AcDbPlotSettings::Data kept = layout->data();
  const bool centered = layout->plotCentered();
  v->refreshLists(layout);
  v->setPlotCfgName(layout, m_strDevice.wc_str());
  v->setCanonicalMediaName(layout, kept.canonicalMediaName.c_str());
  v->setPlotCentered(layout, centered);
  v->setPlotOrigin(layout, kept.originX, kept.originY);
  v->setPlotPaperUnits(layout, static_cast<AcDbPlotSettings::PlotPaperUnits>(kept.paperUnits));
  v->setPlotRotation(layout, static_cast<AcDbPlotSettings::PlotRotation>(kept.rotation));
  return TRUE;
}
