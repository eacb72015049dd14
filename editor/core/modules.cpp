#include "modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <exception>

#include "afx/filename.h"
#include "arx/services/arxapp.h"
#include "session.h"

namespace editor {

struct ModuleLoader::Module {
  wxString path;
  void* handle = nullptr;
  void* base = nullptr;  // where the module is mapped
  AcRxEntryPointFunc entry = nullptr;
};

namespace {

// By the name's own bytes (afx/filename.h): the main program's install
// folder, where its plug-in lies, may be named in GBK.
wxString CanonicalPath(const wxString& path) {
  char resolved[PATH_MAX];
  if (::realpath(afx::FileNameToBytes(path).c_str(), resolved) == nullptr) return wxString();
  return wxString(afx::FileNameToText(resolved));
}

// A message to a module; an exception thrown out of it counts as a refusal.
AcRx::AppRetCode Send(AcRxEntryPointFunc entry, AcRx::AppMsgCode msg, void* pkt, wxString* error = nullptr) {
  try {
    return entry(msg, pkt);
  } catch (const std::exception& e) {
    if (error) *error = wxString::FromUTF8(e.what());
  } catch (...) {
    if (error) *error = L"unknown exception";
  }
  return AcRx::kRetError;
}

void* MappedBase(const void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

}  // namespace

ModuleLoader::ModuleLoader(EditorSession& session) : m_session(session) {}

ModuleLoader::~ModuleLoader() = default;

bool ModuleLoader::IsLoaded(const wxString& path) const {
  wxString canonical = CanonicalPath(path);
  return std::any_of(m_modules.begin(), m_modules.end(), [&](const auto& m) { return m->path == canonical; });
}

std::vector<wxString> ModuleLoader::LoadedPaths() const {
  std::vector<wxString> paths;
  for (const auto& m : m_modules) paths.push_back(m->path);
  return paths;
}

bool ModuleLoader::Load(const wxString& path, wxString* why) {
  wxString canonical = CanonicalPath(path);
  if (canonical.empty()) {
    if (why) *why = path + L": file not found";
    return false;
  }
  if (IsLoaded(canonical)) return true;
  void* handle = ::dlopen(afx::FileNameToBytes(canonical).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* err = ::dlerror();
    // The loader's reason names the file by its bytes.
    if (why) *why = canonical + L": cannot be loaded: " + wxString(afx::FileNameToText(err ? err : "unknown error"));
    return false;
  }
  auto version = reinterpret_cast<AcRxGetApiVersionFunc>(::dlsym(handle, "acrxGetApiVersion"));
  auto entry = reinterpret_cast<AcRxEntryPointFunc>(::dlsym(handle, "acrxEntryPoint"));
  if (version == nullptr || entry == nullptr) {
    ::dlclose(handle);
    if (why) *why = canonical + L": not a module of the editor (no acrxEntryPoint / acrxGetApiVersion)";
    return false;
  }
  if (version() != QOR_ARX_API_VERSION) {
    int v = version();
    ::dlclose(handle);
    if (why) {
      *why = wxString::Format(L"%s: built for interface version %d, the editor has %d", canonical, v,
                              QOR_ARX_API_VERSION);
    }
    return false;
  }
  auto module = std::make_unique<Module>();
  module->path = canonical;
  module->handle = handle;
  module->entry = entry;
  module->base = MappedBase(reinterpret_cast<const void*>(entry));
  Module& m = *module;
  m_modules.push_back(std::move(module));
  wxString error;
  if (Send(m.entry, AcRx::kInitAppMsg, &m, &error) != AcRx::kRetOK) {
    if (why) *why = canonical + L": the module refused to initialise" + (error.empty() ? L"" : L": " + error);
    Release(m);
    m_modules.pop_back();
    return false;
  }
  // The module learns of the drawings that are open already.
  for (const auto& doc : m_session.Docs().Documents()) Send(m.entry, AcRx::kLoadDwgMsg, doc.get());
  return true;
}

bool ModuleLoader::Unload(const wxString& path, wxString* why) {
  wxString canonical = CanonicalPath(path);
  auto it = std::find_if(m_modules.begin(), m_modules.end(),
                         [&](const auto& m) { return !canonical.empty() && m->path == canonical; });
  if (it == m_modules.end()) {
    if (why) *why = path + L": the module is not loaded";
    return false;
  }
  Module& m = **it;
  if (acrxApplicationIsLocked(&m)) {
    if (why) *why = canonical + L": the module is locked and cannot be unloaded";
    return false;
  }
  Send(m.entry, AcRx::kUnloadAppMsg, &m);
  Release(m);
  m_modules.erase(it);
  return true;
}

void ModuleLoader::UnloadAll() {
  while (!m_modules.empty()) {
    Module& m = *m_modules.back();
    Send(m.entry, AcRx::kQuitMsg, &m);
    Send(m.entry, AcRx::kUnloadAppMsg, &m);
    Release(m);
    m_modules.pop_back();
  }
}

void ModuleLoader::Release(Module& m) {
  // What the module left behind would point into code that is about to go:
  // commands and document reactors of its own are removed with a warning.
  std::vector<std::pair<std::wstring, std::wstring>> stale;
  if (m.base != nullptr) {
    std::unique_ptr<AcEdCommandIterator> it(acedRegCmds->iterator());
    for (; !it->done(); it->next()) {
      const AcEdCommand* c = it->command();
      if (MappedBase(reinterpret_cast<const void*>(c->functionAddr())) == m.base) {
        stale.emplace_back(c->groupName(), c->globalName());
      }
    }
    for (const auto& [group, name] : stale) {
      m_session.PrintLine(wxString::Format(L"Warning: command %s left registered by %s removed", name, m.path));
      acedRegCmds->removeCmd(group.c_str(), name.c_str());
    }
    for (AcApDocManagerReactor* r : m_session.Docs().reactorList()) {
      if (MappedBase(*reinterpret_cast<void**>(r)) == m.base) {
        m_session.PrintLine(wxString::Format(L"Warning: document reactor left by %s removed", m.path));
        m_session.Docs().removeReactor(r);
      }
    }
  }
  acrxForgetApplication(&m);
  ::dlclose(m.handle);
  m.handle = nullptr;
}

}  // namespace editor
