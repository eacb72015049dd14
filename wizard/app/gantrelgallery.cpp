// Gantrel's wizard pages in qorgallery, each opened directly on a sample
// project (nothing is generated: the gallery closes the window as Cancel).
#include <vector>

#include "appwiz/wizarddialog.h"
#include "gallery.h"

namespace {

std::string Page(int page) {
  CCustomAppWiz* wizard = GetCustomAppWiz();
  if (!wizard) return "no custom wizard registered\n";
  std::vector<std::string> written;
  const bool generated = RunAppWizDialog(*wizard, nullptr, L"demo", L"/home/用户/工程", written, page);
  return generated ? "generated\n" : "result cancelled\n";
}

const bool added = [] {
  using qorgallery::AddEntry;
  AddEntry("gantrel-project", "新建插件工程: the wizard's project page", [] { return Page(0); });
  AddEntry("gantrel-dll", "新建插件工程: the DLL step", [] { return Page(1); });
  AddEntry("gantrel-step", "新建插件工程: the plug-in step (dialog 129)", [] { return Page(2); });
  AddEntry("gantrel-confirm", "新建插件工程: the confirmation", [] { return Page(3); });
  return true;
}();

}  // namespace
