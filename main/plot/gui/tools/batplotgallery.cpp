// The older plot's sheet and its page-setup choice in qorgallery, on
// sample lists (no drawing editor needed).
#include <sstream>

#include "gallery.h"
#include "maincore/comcmdbase.h"
#include "mainplot/autocadcomplot.h"
#include "mainplot/batplotpages.h"
#include "mainplotgui/batplotwindows.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
std::string Result(int result) { return result == IDOK ? "IDOK" : "IDCANCEL"; }

void Add(CStringArray& names, std::initializer_list<const wchar_t*> items) {
  for (const wchar_t* item : items) names.Add(item);
}

// What the editor lists with a plotter, the PDF device and a page-setup
// drawing of two setups.
class CSampleBatLists : public IBatPlotLists {
 public:
  BOOL GetPlotDeviceNames(CStringArray& names) override {
    Add(names, {L"None", L"DWG To PDF.pc3", L"DesignJet 750C C3196A.pc3"});
    return TRUE;
  }
  BOOL GetPlotStyleTableNames(CStringArray& names) override {
    Add(names, {L"acad.ctb", L"monochrome.ctb"});
    return TRUE;
  }
  BOOL GetMediaNames(const CString& device, CStringArray*, CStringArray& shown) override {
    if (device.StartsWith(L"DWG To PDF")) Add(shown, {L"ISO full bleed A3 (420.00 x 297.00 毫米)", L"ISO A4 (210.00 x 297.00 毫米)"});
    else if (device.StartsWith(L"DesignJet")) Add(shown, {L"A3", L"A1", L"A0"});
    return TRUE;
  }
  BOOL GetPageSetupNames(const CString&, CStringArray& names) override {
    Add(names, {L"A3横向", L"A1出图"});
    return TRUE;
  }
};

std::string Sheet(int pageType) {
  static CSampleBatLists lists;
  CBatPlotSheet sheet;
  sheet.m_pLists = &lists;
  sheet.m_strCaption = CString(L"批量打印文件") + CKWTComCmdBase::GetVersionText();
  CBatPlotParams& p = sheet.m_params;
  p.m_nHasPaper = 1;
  p.m_nPlotArea = kBatPlotAreaWindow;
  p.m_nFrameType = 2;
  p.m_nPageType = pageType;
  p.m_strFileName = L"/home/user/图纸/页面设置.dwg";
  p.m_strPageName = L"A3横向";
  p.m_strDevice = L"DWG To PDF.pc3";
  p.m_strPageSize = L"ISO full bleed A3 (420.00 x 297.00 毫米)";
  p.m_nToFile = 1;
  const int result = EditBatPlotSheetWindow(sheet);
  std::ostringstream out;
  out << "result " << Result(result) << ", area " << p.m_nPlotArea << ", frame type " << p.m_nFrameType
      << ", page type " << p.m_nPageType << ", setup \"" << Utf8(p.m_strPageName) << "\", device \""
      << Utf8(p.m_strDevice) << "\", paper \"" << Utf8(p.m_strPageSize) << "\", scale " << Utf8(p.m_strMM) << ":"
      << Utf8(p.m_strPicUnit) << ", file \"" << Utf8(p.m_strFileTitle) << "\" in \"" << Utf8(p.m_strFilePath)
      << "\"\n";
  return out.str();
}

const bool kAdded = [] {
  using qorgallery::AddEntry;
  AddEntry("batplot-sheet", "批量打印文件: the older plot's three pages, page setup read from a drawing",
           [] { return Sheet(kPageFromFile); });
  AddEntry("batplot-sheet-local", "批量打印文件: the older plot's three pages with local page settings",
           [] { return Sheet(kPageLocal); });
  AddEntry("batplot-pagesetups", "选择页面设置: the page setups of a drawing", [] {
    CSelectPageSetDlg dialog;
    CStringArray names;
    Add(names, {L"A3横向", L"A1出图"});
    dialog.m_aNames.Copy(PageSetupChoices(names));
    const std::string result = "result " + Result(dialog.DoModal()) + "\n";
    return result + "setup \"" + Utf8(dialog.m_strName) + "\"\n";
  });
  return true;
}();

}  // namespace
