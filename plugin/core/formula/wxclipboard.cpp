#include "formula/wxclipboard.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/thread.h>

#include "formula/clipboarddata.h"

namespace qorformula {
namespace {

class CWxClipboard : public CQORClipboardData::Backend {
 public:
  bool GetText(CString& text) override {
    Session session;
    if (!session.IsOpen() || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return false;
    text = data.GetText();
    return true;
  }
  bool SetText(const CString& text) override {
    Session session;
    if (!session.IsOpen()) return false;
    wxTheClipboard->Clear();
    return wxTheClipboard->SetData(new wxTextDataObject(text));
  }
  bool HasText() override {
    Session session;
    return session.IsOpen() && wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
  }
  // Enhanced metafiles are a Windows clipboard format; no clipboard here
  // carries one.
  bool HasMetafile() override { return false; }

 private:
  // The clipboard is open for the life of a session and closed on every
  // path. wxClipboard needs the GUI toolkit running on this thread; without
  // it the clipboard counts as one that cannot be opened.
  class Session {
   public:
    // Asked of the console application base: a headless host runs a
    // console application, which wxTheApp would wrongly cast to a GUI one.
    Session()
        : m_open(wxAppConsole::GetInstance() != nullptr && wxAppConsole::GetInstance()->IsGUI() && wxThread::IsMain() &&
                 wxTheClipboard->Open()) {}
    ~Session() {
      if (m_open) wxTheClipboard->Close();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool IsOpen() const { return m_open; }

   private:
    bool m_open;
  };
};

}  // namespace

void InstallWxClipboard() {
  static CWxClipboard clipboard;
  CQORClipboardData::SetBackend(&clipboard);
}

}  // namespace qorformula
