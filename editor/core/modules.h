// Loading and unloading modules (shared objects with the editor's entry
// points) into the editor. A module is known by the canonical path of its
// file; loading one that is loaded already does nothing.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

namespace editor {

class EditorSession;

class ModuleLoader {
 public:
  explicit ModuleLoader(EditorSession& session);
  ~ModuleLoader();
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // dlopen, interface version check, the init message. False with the
  // reason when the file is missing, is no module, is built for another
  // interface version or refuses to initialise (it is then unloaded again).
  bool Load(const wxString& path, wxString* why);
  // The unload message, then dlclose, so that a later load starts afresh.
  // False with the reason when the module is not loaded or is locked.
  bool Unload(const wxString& path, wxString* why);
  // At the end of the session: the quit and unload messages to every
  // module, locked or not, the latest first.
  void UnloadAll();
  bool IsLoaded(const wxString& path) const;
  std::vector<wxString> LoadedPaths() const;

  struct Module;

 private:
  void Release(Module& module);
  EditorSession& m_session;
  std::vector<std::unique_ptr<Module>> m_modules;
};

}  // namespace editor
