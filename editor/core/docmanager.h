// The document manager of the editor: the open documents, the current one
// (whose database is the working database), and the notifications to the
// document reactors.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

#include "arx/services/acdocman.h"
#include "document.h"

namespace editor {

class EditorDocManager final : public AcApDocManager {
 public:
  using QueueListener = std::function<void(EditorDocument*)>;

  EditorDocManager();
  ~EditorDocManager() override;

  AcApDocument* curDocument() const override { return m_current; }
  AcApDocument* mdiActiveDocument() const override { return m_current; }
  AcApDocument* document(const AcDbDatabase* db) const override;
  int documentCount() const override { return static_cast<int>(m_documents.size()); }
  AcApDocumentIterator* newAcApDocumentIterator() override;
  Acad::ErrorStatus setCurDocument(AcApDocument* doc, AcAp::DocLockMode mode = AcAp::kNone,
                                   bool activate = false) override;
  Acad::ErrorStatus activateDocument(AcApDocument* doc, bool passScript = false) override;
  Acad::ErrorStatus sendStringToExecute(AcApDocument* doc, const ACHAR* text, bool activate = true,
                                        bool wrapUpInactiveDoc = false, bool echoString = true) override;

  EditorDocument* Current() const { return m_current; }
  const std::vector<std::unique_ptr<EditorDocument>>& Documents() const { return m_documents; }
  EditorDocument* FindByPath(const wxString& fullPath) const;
  EditorDocument* Find(const AcApDocument* doc) const;

  // Opens a drawing (it becomes current; documentCreated goes out).
  // nullptr with the reason when it cannot be read.
  EditorDocument* Open(const wxString& path, bool readOnly, wxString* why);
  // The open document of that file (made current), else Open.
  EditorDocument* OpenOrActivate(const wxString& path, bool readOnly, wxString* why);
  // A new drawing "DrawingN.dwg", empty or a copy of a template drawing
  // (nullptr with the reason when the template cannot be read).
  EditorDocument* New();
  EditorDocument* NewFromTemplate(const wxString& templatePath, wxString* why = nullptr);
  // Closes a document (documentToBeDestroyed, documentDestroyed); the next
  // one becomes current.
  void Close(EditorDocument* doc);

  // Called when text is queued for a document outside a command-line call.
  void SetQueueListener(QueueListener listener) { m_queueListener = std::move(listener); }
  // Called after the set of documents or the current one changed.
  void SetChangeListener(std::function<void()> listener) { m_changeListener = std::move(listener); }
  // The shape (width / height) of the canvas that documents opened from now
  // on fit their first views to.
  void SetViewAspect(std::function<double()> aspect) { m_viewAspect = std::move(aspect); }

 private:
  EditorDocument* Adopt(std::unique_ptr<EditorDocument> doc);
  wxString NextNewName();
  void MakeCurrent(EditorDocument* doc);

  std::vector<std::unique_ptr<EditorDocument>> m_documents;
  EditorDocument* m_current = nullptr;
  int m_newCount = 0;
  QueueListener m_queueListener;
  std::function<void()> m_changeListener;
  std::function<double()> m_viewAspect;
};

}  // namespace editor
