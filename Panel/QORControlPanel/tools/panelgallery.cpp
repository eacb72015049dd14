// The control panel's and the updater's windows in qorgallery: the panel
// with the staged plug-in, its about box, the two information sheets on a
// sample installation, the updater's prompt and its progress window.
#include <wx/bookctrl.h>
#include <wx/modalhook.h>
#include <wx/propdlg.h>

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

// Both spellings of OK are accepted because ShowModal answers with wxWidgets' ids, while DoModal
// of the update prompt answers IDOK or IDCANCEL. Any other result reads as IDCANCEL.
std::string Result(int result) { return result == wxID_OK || result == IDOK ? "IDOK" : "IDCANCEL"; }

// The folder of the running gallery program, which is taken as the staged bin folder. With the
// error code given, a failed lookup throws nothing and leaves the text empty.
CString StageBin() {
  std::error_code ec;
  return CString(afx::FileNameToText(std::filesystem::canonical("/proc/self/exe", ec).parent_path().string()));
}

// What a registered installation shows: the product with its values and
// the drawing-editor host as an AutoCAD release in the 64-bit view.
void SampleInstallation() {
  // The 64-bit view is named in each write because the entries that call this have marked the
  // process as a 32-bit one.
  const CString bin = StageBin();
  qreg::WriteString(HKEY_LOCAL_MACHINE, kQorProductKey, L"Version", L"5.50", KEY_WOW64_64KEY);
  qreg::WriteString(HKEY_LOCAL_MACHINE, kQorProductKey, L"Location", bin, KEY_WOW64_64KEY);
  const CString host = L"Software\\Autodesk\\AutoCAD\\R21.0\\ACAD-0001:804";
  // The editor folder is a sibling of bin: "/stage/bin" loses its last part and becomes
  // "/stage/editor".
  const CString editor = bin.BeforeLast(L'/') + L"/editor";
  for (const auto& [name, value] : {std::pair<const wchar_t*, CString>{L"AcadLocation", editor},
                                    {L"ProductName", L"AutoCAD 2017 - 简体中文 (Simplified Chinese)"},
                                    {L"Release", L"21.0.52.0"},
                                    {L"Language", L"简体中文 (Simplified Chinese)"}})
    qreg::WriteString(HKEY_LOCAL_MACHINE, host, name, value, KEY_WOW64_64KEY);
}

// Opens a sheet with one of its tabs in front (for each tab's picture).
class CStartPage : public wxModalDialogHook {
 public:
  // The hook works from construction to destruction, so the object has to live until the sheet's
  // modal call has returned.
  explicit CStartPage(int page) : m_page(page) { Register(); }
  ~CStartPage() override { Unregister(); }

 protected:
  // wxWidgets calls this before a modal dialog is shown. wxID_NONE lets the dialog go on; another
  // value would be taken as its result and it would not appear. ChangeSelection turns the page
  // without sending page-change events, and dialogs that are no property sheets pass untouched.
  int Enter(wxDialog* dialog) override {
    if (auto* sheet = dynamic_cast<wxPropertySheetDialog*>(dialog)) sheet->GetBookCtrl()->ChangeSelection(static_cast<size_t>(m_page));
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  int m_page;
};

// A name's position is the page number handed to CStartPage, so the order must follow the sheet's
// tabs and the loop bounds below must match the array lengths.
const char* const kSystemTabs[] = {"copyright", "system", "software", "platforms", "community"};
const char* const kCreditTabs[] = {"developers", "users"};

// The value itself carries nothing; the lambda is called as its initialiser, which registers the
// entries before any of them can be asked for.
const bool added = [] {
  qorgallery::AddEntry("controlpanel", "the control panel with the staged plug-in", [] {
    SetProcessBitness(ProcessBitness::Wow64Process32);
    CQORControlPanelDlg dlg(StageBin());
    dlg.OnInitDialog();
    std::ostringstream out;
    // The operands are evaluated from left to right, so the dialog has been shown and closed
    // before its records are counted.
    out << "result " << Result(dlg.ShowModal()) << ", " << dlg.Records().size() << " commands\n";
    return out.str();
  });
  qorgallery::AddEntry("panelabout", "the control panel's about box", [] {
    CAboutDlg about(nullptr);
    return "result " + Result(about.ShowModal()) + "\n";
  });
  // Each entry captures page by value, because it runs long after the loop has ended.
  for (int page = 0; page < 5; ++page)
    qorgallery::AddEntry(std::string("systeminfo-") + kSystemTabs[page], "a tab of the system-information sheet", [page] {
      SetProcessBitness(ProcessBitness::Wow64Process32);
      SampleInstallation();
      CStartPage start(page);
      return "result " + std::to_string(ShowSystemInfoSheet(nullptr)) + "\n";
    });
  for (int page = 0; page < 2; ++page)
    qorgallery::AddEntry(std::string("credits-") + kCreditTabs[page], "a tab of the acknowledgement sheet", [page] {
      CStartPage start(page);
      return "result " + std::to_string(ShowCreditsSheet(nullptr)) + "\n";
    });
  qorgallery::AddEntry("updateprompt", "the updater's question with the notes of two versions", [] {
    // The sample notes have Windows line ends and begin with an empty line, so the picture also
    // shows the prompt's clean-up of both.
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
    // 12.5 MB are 12800 blocks of 1024 bytes. After 6400 steps of 1 the position is 6400, and 6400
    // * 100 / 12801 in integers shows as 49 percent.
    dlg.SetRange(0, 12801);
    dlg.SetStep(1);
    for (int i = 0; i < 6400; ++i) dlg.StepIt();
    // The window is modeless and no modal call holds it open, so the picture has to be taken here,
    // before DestroyWindow.
    qorgallery::CaptureNow();
    std::ostringstream out;
    out << "position " << dlg.GetPos() << "\n";
    dlg.DestroyWindow();
    return out.str();
  });
  return true;
}();

}  // namespace
