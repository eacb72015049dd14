// One run of the registered custom wizard, as the development environment
// drives it: the project page (name and folder), the custom wizard's steps
// through its Next and Back, the confirmation, and the project's files
// generated from its templates. The window front end and the one without
// windows both go through it, so the same choices give the same files.
#pragma once

#include <string>
#include <vector>

#include "afx/cstring.h"
#include "appwiz/customappwiz.h"
#include "appwiz/stepdlg.h"

class wxWizard;

// Why a project name cannot be used; empty when it can: letters, digits,
// "_" and "-", a letter first (the name becomes file, target and class
// names).
CString CheckProjectName(const CString& name);

// The framework's macros of a project: "root" (as typed), "Root" (first
// letter upper), "ROOT", "safe_root" (a C identifier), "APP_CLASS",
// "APP_BASE_CLASS" (empty) and "FULL_DIR_PATH" (the folder, with a final
// "/").
void SetProjectMacros(CMapStringToString& dictionary, const CString& name, const CString& folder);

class CAppWizRun {
 public:
  enum class Page { Project, Step, Confirm };

  // Starts the wizard (InitCustomAppWiz). window: the wizard's window whose
  // pages the steps become; nullptr for a run without windows.
  CAppWizRun(CCustomAppWiz& wizard, wxWizard* window);
  // Ends it (ExitCustomAppWiz) and the standard steps.
  ~CAppWizRun();
  CAppWizRun(const CAppWizRun&) = delete;
  CAppWizRun& operator=(const CAppWizRun&) = delete;

  CCustomAppWiz& Wizard() { return m_wizard; }
  Page CurrentPage() const { return m_page; }
  // The step shown (nullptr on the project page and the confirmation).
  CAppWizStepDlg* CurrentStep() const { return m_page == Page::Step ? m_pStep : nullptr; }

  // What the project page holds.
  void SetProject(const CString& name, const CString& folder);
  const CString& ProjectName() const { return m_strName; }
  const CString& ProjectFolder() const { return m_strFolder; }

  // Next and Back from the page shown. False (the reason told the user)
  // when the page cannot be left.
  bool Next();
  bool Back();

  // The confirmation's text: confirm.inf expanded, then the files the
  // project gets. False with the reason when a template cannot be expanded.
  bool ConfirmationText(CString& text, CString& error);

  // Writes the project's files (newproj.inf: "template<TAB>file name" per
  // line) into the folder, then CustomizeProject. Nothing is written when a
  // template fails or one of the files exists already; a run that fails
  // while writing removes what it wrote. written: the paths, in list order.
  bool Generate(std::vector<std::string>& written, CString& error);

 private:
  struct CTarget {
    CString templateName;
    CString fileName;
  };
  bool ReadFileList(std::vector<CTarget>& targets, CString& error);
  bool LandOn(CAppWizStepDlg* step);

  CCustomAppWiz& m_wizard;
  wxWizard* m_pWindow;
  Page m_page = Page::Project;
  CAppWizStepDlg* m_pStep = nullptr;
  int m_nStep = 0;  // 1 for the first step
  CString m_strName;
  CString m_strFolder;
};

// A template of the resource chain as text (templates are UTF-8); false
// with the reason when it is missing.
bool LoadTemplate(const CString& name, CString& text, CString& error);
