// The development environment's custom-wizard framework as a project wizard
// sees it: the one custom wizard object a wizard library registers when it
// loads, its macro dictionary, the number of its steps, the standard steps
// it may borrow, and the resource chain its templates are found through.
#pragma once

#include <cstddef>
#include <map>
#include <string_view>

#include "afx/cstring.h"

class CAppWizStepDlg;

// Macro name -> text. A macro counts as set when it has an entry, whatever
// its text.
class CMapStringToString {
 public:
  explicit CMapStringToString(int /*blockSize*/ = 10) {}

  CString& operator[](const CString& key) { return m_map[key]; }
  void SetAt(const CString& key, const CString& value) { m_map[key] = value; }
  BOOL Lookup(const CString& key, CString& value) const;
  bool Contains(const CString& key) const { return m_map.count(key) != 0; }
  BOOL RemoveKey(const CString& key) { return m_map.erase(key) != 0; }
  void RemoveAll() { m_map.clear(); }
  int GetCount() const { return static_cast<int>(m_map.size()); }
  auto begin() const { return m_map.begin(); }
  auto end() const { return m_map.end(); }

 private:
  std::map<CString, CString> m_map;
};

// The base of a custom wizard. The framework calls InitCustomAppWiz when
// the wizard starts, Next and Back with the step being left (nullptr from
// the framework's project page) to learn the step to show (nullptr: back to
// the project page), CustomizeProject once the files are written, and
// ExitCustomAppWiz when the wizard ends.
class CCustomAppWiz {
 public:
  virtual ~CCustomAppWiz();
  virtual void InitCustomAppWiz() {}
  virtual void ExitCustomAppWiz() {}
  virtual CAppWizStepDlg* Next(CAppWizStepDlg* /*pDlg*/) { return nullptr; }
  virtual CAppWizStepDlg* Back(CAppWizStepDlg* /*pDlg*/) { return nullptr; }
  virtual void CustomizeProject() {}

  CMapStringToString m_Dictionary;
};

// The standard steps a custom wizard may show among its own.
enum AppWizDlgID { APWZDLG_DLLPROJOPTIONS = 1 };

// Registration, by the wizard library while it loads (nullptr when it
// unloads). The object stays the library's.
void SetCustomAppWizClass(CCustomAppWiz* wizard);
CCustomAppWiz* GetCustomAppWiz();

// How many steps the custom wizard has: after that many, Next leads to the
// confirmation.
void SetNumberOfSteps(int steps);
int GetNumberOfSteps();

// The framework's standard step of that id; it stays the framework's and
// lives until the wizard's run ends. FALSE for an id it does not know.
BOOL GetDialog(AppWizDlgID id, CAppWizStepDlg** step);
// Ends the standard steps' lives (the run's end).
void ReleaseStandardSteps();

// A module's resources (templates, pictures), by type and name: a library
// adds its table to the chain when it loads and takes it out when it
// unloads. The data stays the module's.
struct CAppWizResource {
  const char* type;  // "TEMPLATE"
  const char* name;  // "dllroot.cpp"
  const unsigned char* data;
  std::size_t size;
};
void AddResourceTable(const CAppWizResource* table, std::size_t count);
void RemoveResourceTable(const CAppWizResource* table);
// The bytes of a resource of the chain; false when none has that name.
bool FindAppWizResource(std::string_view type, std::string_view name, std::string_view& bytes);

// Messages for the user (a failed check, why nothing was generated): a box
// in the wizard's window, a line on the error output without one.
void AppWizMessageBox(const CString& text);
using AppWizMessageHandler = void (*)(const CString& text);
void SetAppWizMessageHandler(AppWizMessageHandler handler);
