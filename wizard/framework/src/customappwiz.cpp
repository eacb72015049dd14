#include "appwiz/customappwiz.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "afx/terminal.h"
#include "dllstepdlg.h"

BOOL CMapStringToString::Lookup(const CString& key, CString& value) const {
  const auto found = m_map.find(key);
  if (found == m_map.end()) return FALSE;
  value = found->second;
  return TRUE;
}

CCustomAppWiz::~CCustomAppWiz() = default;

namespace {

CCustomAppWiz* g_wizard = nullptr;
int g_steps = 0;
std::unique_ptr<CDllOptionsStepDlg> g_dllStep;
// Made on first use: a module adds its table while the program's statics
// are made and takes it out while they go, so the chain must be made
// before, and go after, the first module that uses it.
std::vector<std::pair<const CAppWizResource*, std::size_t>>& Resources() {
  static std::vector<std::pair<const CAppWizResource*, std::size_t>> resources;
  return resources;
}

void PrintMessage(const CString& text) { afx::PrintLine(stderr, std::wstring_view(text.wc_str(), text.length())); }
AppWizMessageHandler g_messages = PrintMessage;

}  // namespace

void SetCustomAppWizClass(CCustomAppWiz* wizard) { g_wizard = wizard; }
CCustomAppWiz* GetCustomAppWiz() { return g_wizard; }

void SetNumberOfSteps(int steps) { g_steps = steps; }
int GetNumberOfSteps() { return g_steps; }

BOOL GetDialog(AppWizDlgID id, CAppWizStepDlg** step) {
  if (id != APWZDLG_DLLPROJOPTIONS || !step) return FALSE;
  if (!g_dllStep) g_dllStep = std::make_unique<CDllOptionsStepDlg>();
  *step = g_dllStep.get();
  return TRUE;
}

void ReleaseStandardSteps() { g_dllStep.reset(); }

void AddResourceTable(const CAppWizResource* table, std::size_t count) { Resources().emplace_back(table, count); }

void RemoveResourceTable(const CAppWizResource* table) {
  std::erase_if(Resources(), [table](const auto& entry) { return entry.first == table; });
}

bool FindAppWizResource(std::string_view type, std::string_view name, std::string_view& bytes) {
  // The module added last is searched first, as a resource chain is.
  for (auto it = Resources().rbegin(); it != Resources().rend(); ++it) {
    for (std::size_t i = 0; i < it->second; ++i) {
      const CAppWizResource& r = it->first[i];
      if (type == r.type && name == r.name) {
        bytes = std::string_view(reinterpret_cast<const char*>(r.data), r.size);
        return true;
      }
    }
  }
  return false;
}

void AppWizMessageBox(const CString& text) { g_messages(text); }
void SetAppWizMessageHandler(AppWizMessageHandler handler) { g_messages = handler ? handler : PrintMessage; }
