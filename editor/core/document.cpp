#include "document.h"

#include <wx/filename.h>

#include "afx/filename.h"
#include "arx/services/adslib.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Why a drawing did not read or save: the database's text names the file;
// without one, the status does.
wxString ErrorText(AcDbDatabase* db, const wxString& path, Acad::ErrorStatus es) {
  wxString why = db->lastFileError();
  if (why.empty()) why = path + L": " + acadErrorStatusText(es);
  return why;
}

// File names are kept as text that turns back into the bytes they were
// (afx/filename.h): wxFileName's file-system calls would lose a name that
// is not UTF-8.
wxString AbsolutePath(const wxString& path) { return wxString(afx::AbsoluteFileName(path.ToStdWstring())); }

}  // namespace

EditorDocument::EditorDocument(std::unique_ptr<AcDbDatabase> db, const wxString& path, bool readOnly, bool isNew)
    : m_db(std::move(db)), m_path(path), m_readOnly(readOnly), m_isNew(isNew) {
  m_title = wxFileName(path).GetFullName();
}

EditorDocument::~EditorDocument() = default;

std::unique_ptr<EditorDocument> EditorDocument::Open(const wxString& path, bool readOnly, wxString* why) {
  const wxString full = AbsolutePath(path);
  auto db = std::make_unique<AcDbDatabase>(false, true);
  Acad::ErrorStatus es = db->readDwgFile(full.wc_str());
  if (es != Acad::eOk) {
    if (why) *why = ErrorText(db.get(), full, es);
    return nullptr;
  }
  // External references are loaded as the drawing opens; one that cannot
  // be is reported and its block stays empty.
  std::vector<std::wstring> problems;
  db->resolveXrefs(&problems);
  for (const std::wstring& line : problems) acutPrintf(L"\n%s\n", line.c_str());
  return std::unique_ptr<EditorDocument>(new EditorDocument(std::move(db), full, readOnly, false));
}

std::unique_ptr<EditorDocument> EditorDocument::New(const wxString& name) {
  auto db = std::make_unique<AcDbDatabase>(true, true);
  return std::unique_ptr<EditorDocument>(new EditorDocument(std::move(db), name, false, true));
}

std::unique_ptr<EditorDocument> EditorDocument::NewFromTemplate(const wxString& name, const wxString& templatePath,
                                                                wxString* why) {
  std::unique_ptr<EditorDocument> source = Open(templatePath, true, why);
  if (!source) return nullptr;
  return std::unique_ptr<EditorDocument>(new EditorDocument(std::move(source->m_db), name, false, true));
}

bool EditorDocument::Save(wxString* why) {
  if (m_readOnly) {
    if (why) *why = m_path + L": the drawing is open read-only";
    return false;
  }
  if (m_isNew) {
    if (why) *why = m_title + L": the drawing has no file yet";
    return false;
  }
  return SaveAs(m_path, why);
}

bool EditorDocument::SaveAs(const wxString& path, wxString* why) {
  const wxString full = AbsolutePath(path);
  if (m_readOnly && full == m_path) {
    if (why) *why = m_path + L": the drawing is open read-only";
    return false;
  }
  Acad::ErrorStatus es = m_db->saveAs(full.wc_str());
  if (es != Acad::eOk) {
    if (why) *why = ErrorText(m_db.get(), full, es);
    return false;
  }
  if (full != m_path) m_readOnly = false;
  m_path = full;
  m_title = wxFileName(full).GetFullName();
  m_isNew = false;
  return true;
}

std::optional<VarValue> EditorDocument::GetHeaderVariable(const wchar_t* name, short type) const {
  resbuf rb{};
  Acad::ErrorStatus es = m_db->getHeaderVariable(name, rb);
  if (es == Acad::eOk) {
    std::optional<VarValue> v = VarValue::FromResbuf(&rb, type);
    if (rb.restype == RTSTR) acutDelString(rb.resval.rstring);
    return v;
  }
  auto it = m_ownVars.find(name);
  if (it != m_ownVars.end()) return it->second;
  return std::nullopt;
}

bool EditorDocument::SetHeaderVariable(const wchar_t* name, const VarValue& value) {
  resbuf rb{};
  value.ToResbuf(&rb);
  Acad::ErrorStatus es = m_db->setHeaderVariable(name, rb);
  if (rb.restype == RTSTR) acutDelString(rb.resval.rstring);
  if (es == Acad::eOk) return true;
  if (es != Acad::eKeyNotFound) return false;
  m_ownVars[name] = value;
  return true;
}

wxString EditorDocument::CurrentLayoutName() const {
  std::optional<VarValue> ctab = GetHeaderVariable(L"CTAB", RTSTR);
  return ctab ? ctab->s : wxString(L"Model");
}

bool EditorDocument::IsModelSpaceCurrent() const { return m_db->tilemode(); }

ViewState& EditorDocument::CurrentView() {
  bool model = IsModelSpaceCurrent();
  std::wstring key = model ? std::wstring(L"*Model") : CurrentLayoutName().ToStdWstring();
  ViewState& view = m_views[key];
  if (!view.initialized) InitializeView(view, model);
  return view;
}

void EditorDocument::InitializeView(ViewState& view, bool modelSpace) const {
  // The space's extents, or its limits while it has none.
  AcGePoint3d lo = modelSpace ? m_db->extmin() : m_db->pextmin();
  AcGePoint3d hi = modelSpace ? m_db->extmax() : m_db->pextmax();
  if (!(lo.x <= hi.x && lo.y <= hi.y)) {
    const AcGePoint2d a = modelSpace ? m_db->limmin() : m_db->plimmin();
    const AcGePoint2d b = modelSpace ? m_db->limmax() : m_db->plimmax();
    lo.set(a.x, a.y, 0);
    hi.set(b.x, b.y, 0);
  }
  view.center.set((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
  double h = std::max(hi.y - lo.y, 1e-6);
  view.height = h > 0 ? h : 1.0;
  view.initialized = true;
}

}  // namespace editor
