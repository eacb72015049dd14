// Script files: text read as if typed on the command line, line by line.
// A script is UTF-8 (with or without a byte-order mark) or GBK, with CR LF
// or LF line ends; a line that begins with ";" is a comment, a blank line
// is an Enter. SCRIPT reads one within the command-line call that runs it;
// a nested SCRIPT replaces the script that runs; Esc between lines stops it.
#include <wx/filename.h>

#include "afx/filename.h"
#include "afx/textfile.h"
#include "session.h"

namespace editor {

bool EditorSession::LoadScript(const wxString& name, wxString& text, wxString& why) const {
  wxFileName file(name);
  if (!file.HasExt()) file.SetExt(L"scr");
  wxString path = file.GetFullPath();
  // A relative name: the working folder, else the drawing's folder.
  if (!file.IsAbsolute() && !afx::IsFile(CString(path))) {
    if (EditorDocument* doc = m_docs.Current(); doc != nullptr && !doc->Path().empty()) {
      wxFileName beside(file);
      beside.MakeAbsolute(wxFileName(doc->Path()).GetPath());
      if (afx::IsFile(CString(beside.GetFullPath()))) path = beside.GetFullPath();
    }
  }
  if (!afx::IsFile(CString(path))) {
    why = L"Script file not found: " + path;
    return false;
  }
  CStringArray lines;
  CString error;
  if (!afx::ReadUserTextFileLines(CString(path), lines, &error)) {
    why = L"Cannot read script file: " + error;
    return false;
  }
  text.clear();
  for (int i = 0; i < lines.GetSize(); ++i) {
    if (lines[i].StartsWith(L";")) continue;
    text += lines[i];
    text += L"\n";
  }
  return true;
}

void EditorSession::CmdScript() {
  std::optional<InputItem> item = ReadInput(L"Enter script file name: ", ReadMode::FileName);
  if (!item || item->IsEnter()) return;
  wxString text;
  wxString why;
  if (!LoadScript(item->text, text, why)) {
    FailCommand(why);
    return;
  }
  for (auto it = m_contexts.rbegin(); it != m_contexts.rend(); ++it) {
    if ((*it)->DropScript()) break;
  }
  auto source = std::make_unique<InputSource>(text);
  source->SetScript();
  m_contexts.back()->Push(std::move(source));
}

bool EditorSession::RunScriptFile(const wxString& path, wxString* why) {
  wxString text;
  wxString reason;
  if (!LoadScript(path, text, reason)) {
    PrintLine(reason);
    if (why) *why = reason;
    return false;
  }
  auto source = std::make_unique<InputSource>(text);
  source->SetScript();
  RunCall(std::move(source), false);
  return true;
}

}  // namespace editor
