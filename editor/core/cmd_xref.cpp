// -XREF (XREF runs it too): the external references of the drawing.
//
//   Enter an option [?/Bind/Detach]:
//   ?       Enter xref(s) to list <*>:        name and stored path of each
//   Bind    Enter xref name(s) to bind:       the drawing read into the
//           block, which becomes an ordinary one (BINDTYPE 0: records
//           named NAME$n$record; 1: inserted, the drawing's records win)
//   Detach  Enter xref name(s) to detach:     the block, its references and
//           its NAME|… records go
//
// Names as -PURGE takes them (namepattern.h). A reference that cannot be
// bound stays as it was, with a line saying why, and the command call that
// ran the command answers RTREJ.
#include "namepattern.h"
#include "session.h"

namespace editor {

void EditorSession::CmdXref() {
  EditorDocument* doc = m_docs.Current();
  std::optional<wxString> option = ReadKeyword(L"Enter an option [?/Bind/Detach]: ", {L"?", L"Bind", L"Detach"});
  if (!option) return;
  const bool list = *option == L"?";
  std::optional<InputItem> typed = ReadInput(list                   ? L"Enter xref(s) to list <*>: "
                                             : *option == L"Bind" ? L"Enter xref name(s) to bind: "
                                                                  : L"Enter xref name(s) to detach: ");
  if (!typed) return;
  if (doc == nullptr) {
    FailCommand(L"No drawing is open.");
    return;
  }
  const wxString names = typed->IsEnter() && list ? wxString(L"*") : typed->text;
  AcDbDatabase* db = doc->database();
  // The drawing's own references (not those loaded inside them).
  std::vector<AcDbObjectId> ids;
  std::vector<wxString> xrefNames;
  std::vector<wxString> paths;
  AcDbBlockTable* table = nullptr;
  if (db->getBlockTable(table, AcDb::kForRead) == Acad::eOk) {
    for (AcDbObjectId id : table->recordIds()) {
      if (id.isErased() || qorIsXrefContent(id)) continue;
      AcDbBlockTableRecord* block = nullptr;
      if (acdbOpenObject(block, id, AcDb::kForRead) != Acad::eOk) continue;
      if (block->isFromExternalReference() && !block->isLayout()) {
        const ACHAR* path = nullptr;
        block->pathName(path);
        ids.push_back(id);
        xrefNames.push_back(block->name());
        paths.push_back(path ? path : L"");
      }
      block->close();
    }
    table->close();
  }
  const std::vector<size_t> chosen = SelectNames(names, xrefNames);
  if (list) {
    for (size_t i : chosen) PrintLine(wxString::Format(L"%-20s %s", xrefNames[i], paths[i]));
    PrintLine(wxString::Format(L"Total Xref(s): %d", static_cast<int>(chosen.size())));
    return;
  }
  if (chosen.empty()) {
    FailCommand(L"No matching xref names found.");
    return;
  }
  bool failed = false;
  if (*option == L"Bind") {
    VarValue bindType;
    m_vars.Get(L"BINDTYPE", nullptr, bindType);
    for (size_t i : chosen) {
      AcDbObjectIdArray one;
      one.append(ids[i]);
      std::vector<std::wstring> problems;
      if (db->bindXrefs(one, bindType.i == 1, &problems) == Acad::eOk) {
        PrintLine(wxString::Format(L"Xref \"%s\" bound.", xrefNames[i]));
      } else {
        for (const std::wstring& p : problems) PrintLine(p);
        PrintLine(wxString::Format(L"Xref \"%s\" was not bound and stays as it was.", xrefNames[i]));
        failed = true;
      }
    }
  } else {
    for (size_t i : chosen) {
      if (db->detachXref(ids[i]) == Acad::eOk) {
        PrintLine(wxString::Format(L"Xref \"%s\" detached.", xrefNames[i]));
      } else {
        PrintLine(wxString::Format(L"Xref \"%s\" cannot be detached.", xrefNames[i]));
        failed = true;
      }
    }
  }
  if (failed) FailCommand(wxString());
  m_ui->DocumentsChanged();
}

}  // namespace editor
