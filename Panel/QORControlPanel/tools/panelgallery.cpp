// The control panel's and the updater's windows in qorgallery: the panel
// with the staged plug-in, its about box, the two information sheets on a
// sample installation, the updater's prompt and its progress window.
#include <filesystem>
#include <sstream>

#include "afx/filename.h"
#include "mainui/uiseams.h"
#include "gallery.h"
#include "qorpanel/panelwindows.h"
#include "registry/winreg.h"
#include "settings/productkey.h"
#include "updategui/updatewindows.h"

namespace {

using qorupdate::CProgressDlg;
using qorupdate::CQORUpdateDlg;

std::string Result(int result) { return result == wxID_OK || result == IDOK ? "IDOK" : "IDCANCEL"; }

CString StageBin() {
  std::error_code ec;
  return CString(afx::FileNameToText(std::filesystem::canonical("/proc/self/exe", ec).parent_path().string()));
}

// What a registered installation shows: the product with its values and
// the drawing-editor host as an AutoCAD release in the 64-bit view.
void SampleInstallation() {
  const CString bin = StageBin();
  qreg::WriteString(HKEY_LOCAL_MACHINE, kQorProductKey, L"Version", L"5.50", KEY_WOW64_64KEY);
  qreg::WriteString(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", bin, KEY_WOW64_64KEY);
  const CString host = L"Software\\Autodesk\\AutoCAD\\R21.0\\ACAD-0001:804";
  const CString editor = bin.BeforeLast(L'/') + L"/editor";
  for (const auto& [name, value] : {std::pair<const wchar_t*, CString>{L"AcadLocation", editor},
                                    {L"ProductName", L"AutoCAD 2017 - 简体中文 (Simplified Chinese)"},
                                    {L"Release", L"21.0.52.0"},
                                    {L"Language", L"简体中文 (Simplified Chinese)"}})
    qreg::WriteString(HKEY_LOCAL_MACHINE, host, name, value, KEY_WOW64_64KEY);
}

const bool added = [] {
  qorgallery::AddEntry("controlpanel", "the control panel with the staged plug-in", [] {
    SetProcessBitness(ProcessBitness::Wow64Process32);
    CQORControlPanelDlg dlg(StageBin());
    dlg.OnInitDialog();
    std::ostringstream out;
    out << "result " << Result(dlg.ShowModal()) << ", " << dlg.Records().size() << " commands\n";
    return out.str();
  });
  qorgallery::AddEntry("panelabout", "the control panel's about box", [] {
    CAboutDlg about(nullptr);
    return "result " + Result(about.ShowModal()) + "\n";
  });
  qorgallery::AddEntry("systeminfo", "the system-information sheet (--page 0 to 4)", [] {
    SetProcessBitness(ProcessBitness::Wow64Process32);
    SampleInstallation();
    return "result " + std::to_string(ShowSystemInfoSheet(nullptr)) + "\n";
  });
  qorgallery::AddEntry("credits", "the acknowledgement sheet (--page 0 and 1)", [] {
    return "result " + std::to_string(ShowCreditsSheet(nullptr)) + "\n";
  });
  qorgallery::AddEntry("updateprompt", "the updater's question with the notes of two versions", [] {
    CUpdatePrompt prompt{L"QOR批量处理系统", L"5.70", L"5.5",
                         L"\r\nVer 5.60\r\n（1）修正批量打印时页面设置丢失的问题\r\n（2）图框识别更快\r\n\r\n\r\nVer 5.70\r\n（1）新增文件编号命令"};
    CQORUpdateDlg dlg(prompt);
    return "result " + Result(dlg.DoModal()) + "\n";
  });
  qorgallery::AddEntry("updateprogress", "the updater's progress window half way", [] {
    CProgressDlg dlg;
    dlg.Create(nullptr);
    dlg.SetTitle(L"升级 QOR批量处理系统5.70");
    dlg.SetStatus(L"正在下载升级程序（12.5 MB）......");
    dlg.SetRange(0, 12801);
    dlg.SetStep(1);
    for (int i = 0; i < 6400; ++i) dlg.StepIt();
    qorgallery::CaptureNow();
    std::ostringstream out;
    out << "position " << dlg.GetPos() << "\n";
    dlg.DestroyWindow();
    return out.str();
  });
  return true;
}();

}  // namespace
