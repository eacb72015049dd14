// The new plot's windows in qorgallery, each on sample values and lists
// (no drawing editor needed).
#include <wx/app.h>

#include <sstream>

#include "gallery.h"
#include "maincore/comcmdbase.h"
#include "mainplot/newplot.h"
#include "mainplotgui/plotdialogs.h"
#include "mainplotgui/plotpages.h"

namespace {

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }
std::string Result(int result) { return result == IDOK ? "IDOK" : "IDCANCEL"; }

// The lists a drawing editor with the standard devices gives.
class CSampleLists : public IPlotDeviceLists {
 public:
  BOOL GetPlotDeviceNames(CStringArray& names) override {
    for (const wchar_t* d : {L"None", L"DWG To PDF.pc3", L"PublishToWeb PNG.pc3", L"PublishToWeb JPG.pc3"}) names.Add(d);
    return TRUE;
  }
  BOOL GetPlotStyleTableNames(CStringArray& names) override {
    for (const wchar_t* t : {L"acad.ctb", L"monochrome.ctb", L"acad.stb"}) names.Add(t);
    return TRUE;
  }
  BOOL GetMediaNames(const CString& device, CStringArray* canonical, CStringArray& shown) override {
    if (device.StartsWith(L"DWG To PDF")) {
      for (const auto& [c, s] : {std::pair{L"ISO_full_bleed_A3_(420.00_x_297.00_MM)", L"ISO full bleed A3 (420.00 x 297.00 毫米)"},
                                 std::pair{L"ISO_full_bleed_A1_(841.00_x_594.00_MM)", L"ISO full bleed A1 (841.00 x 594.00 毫米)"},
                                 std::pair{L"ISO_A4_(210.00_x_297.00_MM)", L"ISO A4 (210.00 x 297.00 毫米)"}}) {
        if (canonical) canonical->Add(c);
        shown.Add(s);
      }
    } else if (device.StartsWith(L"PublishToWeb")) {
      if (canonical) canonical->Add(L"XGA_(1024.00_x_768.00_Pixels)");
      shown.Add(L"XGA (1024.00 x 768.00 像素)");
    }
    return TRUE;
  }
};

CNewPlotParams SampleParams() {
  CNewPlotParams p;
  p.m_nHasPaper = 1;
  p.m_nPaperPart = 1;
  p.m_nPlotArea = kAreaWindow;
  p.m_nFrameProp = 1;
  p.m_strDevice = L"DWG To PDF.pc3";
  p.m_strSize = L"ISO full bleed A3 (420.00 x 297.00 毫米)";
  p.m_strPlotMm = L"1";
  p.m_strPlotPu = L"100";
  p.m_nMult = 1;
  p.m_nToFile = 1;
  p.m_nFolderType = 1;
  p.m_strPlotPath = L"/home/user/图纸/输出";
  CPageSizeRuleItem a3;
  a3.m_strName = L"A3";
  a3.m_nPtPageSize = 1;
  a3.m_strPageSize = L"ISO full bleed A3 (420.00 x 297.00 毫米)";
  a3.m_nDirect = 1;
  CPageSizeRuleItem a1 = a3;
  a1.m_strName = L"*A";
  a1.m_nAnonymous = 1;
  a1.m_dSize1Min = 836;
  a1.m_dSize1Max = 846;
  a1.m_dSize2Min = 589;
  a1.m_dSize2Max = 599;
  a1.m_nPtPlotScale = 1;
  a1.m_strMM = a1.m_strPU = L"[*]";
  a1.m_nCheck = 0;
  p.m_aRules.Add(a3);
  p.m_aRules.Add(a1);
  return p;
}

std::string Sheet() {
  static CSampleLists lists;
  CNewPlotSheet sheet;
  sheet.m_params = SampleParams();
  sheet.m_pLists = &lists;
  sheet.m_strCaption = CString(L"批量打印文件") + CKWTComCmdBase::GetVersionText();
  CWxNewPlotUi ui;
  const int result = ui.EditSheet(sheet);
  std::ostringstream out;
  const CNewPlotParams& p = sheet.m_params;
  out << "result " << Result(result) << ", area " << p.m_nPlotArea << ", device \"" << Utf8(p.m_strDevice)
      << "\", paper \"" << Utf8(p.m_strTrueSize) << "\", scale " << Utf8(p.m_strPlotMm) << ":" << Utf8(p.m_strPlotPu)
      << ", to file " << p.m_nToFile << ", name \"" << Utf8(p.m_strPlotFile) << "\", rules " << p.m_aRules.GetSize()
      << "\n";
  return out.str();
}

template <typename Dialog>
std::string Modal(Dialog& dialog) {
  return "result " + Result(dialog.DoModal()) + "\n";
}

const bool kAdded = [] {
  using qorgallery::AddEntry;
  AddEntry("plot-sheet", "批量打印文件: the new plot's three pages on sample lists", [] { return Sheet(); });
  AddEntry("plot-layoutfilter", "布局过滤规则", [] {
    CLayoutNameDlg dialog;
    dialog.m_strLayoutName = L"布局1,布局2";
    const std::string result = Modal(dialog);
    return result + "type " + std::to_string(dialog.m_nLayoutType) + ", names \"" + Utf8(dialog.m_strLayoutName) + "\"\n";
  });
  AddEntry("plot-frameorder", "图框排列顺序 with its pictures", [] {
    CUIFrameSortDlg dialog;
    dialog.m_nSortType = 5;
    const std::string result = Modal(dialog);
    return result + "order " + std::to_string(dialog.m_nSortType) + "\n";
  });
  AddEntry("plot-frameadv", "图框检索设置", [] {
    CFrameAdvDlg dialog;
    dialog.m_nNotHide = dialog.m_nNotZero = dialog.m_nExtendArea = 1;
    dialog.m_dLOffset = 5;
    return Modal(dialog);
  });
  AddEntry("plot-layercolor", "颜色图层设置", [] {
    CLayerColorDlg dialog;
    dialog.m_nHasColor = dialog.m_nHasLayer = 1;
    dialog.m_aColors.Add(0);
    dialog.m_aColors.Add(8);
    for (const wchar_t* l : {L"TK", L"图框", L"0"}) dialog.m_aAllLayers.Add(l);
    dialog.m_aLayers.Add(L"TK");
    const std::string result = Modal(dialog);
    return result + "colours " + std::to_string(dialog.m_aColors.GetSize()) + ", layers " +
           std::to_string(dialog.m_aLayers.GetSize()) + "\n";
  });
  AddEntry("plot-copyframe", "拾取图框样板: how to copy a frame", [] {
    CShowCopyFrameDlg dialog;
    return Modal(dialog);
  });
  AddEntry("plot-rules", "多规格尺寸: the page-size rules", [] {
    CSampleLists lists;
    CMultSizeDlg dialog;
    dialog.m_aRules.Copy(SampleParams().m_aRules);
    lists.GetMediaNames(L"DWG To PDF.pc3", &dialog.m_aCanonical, dialog.m_aPapers);
    const std::string result = Modal(dialog);
    return result + "rules " + std::to_string(dialog.m_aRules.GetSize()) + "\n";
  });
  AddEntry("plot-rule", "尺寸规则: one rule", [] {
    CSampleLists lists;
    CSizeRuleDlg dialog;
    lists.GetMediaNames(L"DWG To PDF.pc3", &dialog.m_aCanonical, dialog.m_aPapers);
    CPageSizeRuleItem rule = SampleParams().m_aRules[1];
    rule.m_nPtPlotOffset = 1;
    rule.m_nCenter = 0;
    rule.m_dOffsetX = 10;
    dialog.LoadRule(rule);
    const std::string result = Modal(dialog);
    dialog.StoreRule(rule);
    return result + "name \"" + Utf8(rule.m_strName) + "\", paper \"" + Utf8(rule.m_strTrueSize) + "\"\n";
  });
  AddEntry("plot-pdf", "打印PDF文件", [] {
    CPrintPdfDlg dialog;
    dialog.m_nMode = 2;
    dialog.m_nHasPdfMark1 = 1;
    const std::string result = Modal(dialog);
    return result + "mode " + std::to_string(dialog.m_nMode) + "\n";
  });
  AddEntry("plot-pictname", "图名提取", [] {
    CPictNameDlg dialog;
    dialog.m_dNameSX = -100;
    dialog.m_dNameEY = 40;
    return Modal(dialog);
  });
  AddEntry("plot-info", "重要提示: the layer-notification notice", [] {
    CShowInfoDlg notice;
    notice.m_strCommandKey = L"Plot";
    notice.m_strText =
        L"图层协调会导致批量打印中断或卡住，建议关闭图层协调，操作方法如下：\n\n\n\n第1步：点击批量处理系统工具栏“设置与注册→控制参数”；\n"
        L"第2步：在弹出界面上切换到“平台”页；\n第3步：关闭批量打印中的图层协调通知。";
    notice.m_nCheck = 0;
    CWxNewPlotUi().ShowInfo(notice);
    return std::string("check ") + std::to_string(notice.m_nCheck) + "\n";
  });
  AddEntry("plot-tech", "应用技巧 after a run with drawings of no page", [] {
    CTechDlg tip;
    tip.m_strTip = L"部分dwg文件因无法按设置找到对应图框，所以打印结果为“共0页”，请比对dwg检查图框设置，如有需要可以查看以下应用技巧。";
    tip.m_strNumber = L"015";
    tip.OnInitDialog();
    CWxNewPlotUi().ShowTech(tip);
    return std::string("address \"") + Utf8(tip.m_strAddress) + "\"\n";
  });
  AddEntry("plot-pause", "暂停批量打印", [] { return "result " + Result(CWxNewPlotUi().ShowPause()) + "\n"; });
  AddEntry("plot-continue", "继续批量打印 with its countdown", [] {
    CContinuePlotDlg dialog(180);
    return "result " + Result(CWxNewPlotUi().ShowContinue(dialog)) + "\n";
  });
  AddEntry("plot-progress", "批量打印: the progress window of a run", [] {
    CProgressExDlg progress(std::make_unique<CProgressExWindow>());
    progress.Create();
    progress.SetWindowText(CString(L"批量打印文件") + CKWTComCmdBase::GetVersionText());
    progress.SetFileRange(10);
    progress.SetFilePos(3);
    progress.SetFilePath(L"/home/user/图纸/总平面图-01.dwg");
    progress.SetOperation(L"打印中...", 12);
    progress.SetPageRange(12);
    progress.SetPagePos(5);
    qorgallery::CaptureNow();
    progress.DestroyWindow();
    return std::string("shown\n");
  });
  return true;
}();

}  // namespace
