#pragma once
// A modeless window that stands for a modal one (a progress window the run
// keeps updating) keeps its owner disabled while it is up and gives it back
// enabled and raised when it goes.
#include <wx/window.h>

namespace maingui {

class COwnerLock {
 public:
  // owner may be null; one that is disabled already stays so afterwards.
  void Take(wxWindow* owner) {
    m_owner = owner;
    m_disabled = owner != nullptr && owner->IsEnabled();
    if (m_disabled) owner->Disable();
  }
  // Destroys the window (when there is one) and gives the owner back.
  template <class Window>
  void Release(Window*& window) {
    if (m_disabled && m_owner) m_owner->Enable();
    m_disabled = false;
    if (window) {
      window->Destroy();
      window = nullptr;
    }
    if (m_owner) m_owner->Raise();
  }
  wxWindow* Owner() const { return m_owner; }

 private:
  wxWindow* m_owner = nullptr;
  bool m_disabled = false;
};

}  // namespace maingui
