// The window side of the editor. Headless, the session uses NoWindow: the
// main frame's title and icons are kept but shown nowhere, and a prompt that
// finds no input never waits.
#pragma once

#include <wx/string.h>

#include <optional>

class AcDbEntity;

namespace editor {

class EditorUi {
 public:
  virtual ~EditorUi();
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void TitleChanged(const wxString& title) = 0;
  // big/small icon image data (empty: the default icon).
  virtual void IconsChanged(const std::string& bigIcon, const std::string& smallIcon) = 0;
  virtual void ProgressChanged(const wxString& label, int pos, int minPos, int maxPos, bool shown) = 0;
  virtual void DocumentsChanged() = 0;
  // Waits for the user to type or pick something at a prompt (a nested event
  // loop). The answer is queued as input; false when the user cancelled or
  // cannot answer.
  virtual bool WaitForUserInput(const wxString& prompt) = 0;
  // Esc pressed since the last call.
  virtual bool TakeUserBreak() = 0;
  virtual void ShowDragEntity(AcDbEntity* entity) = 0;
  // The drawing canvas's size in pixels of the display (SCREENSIZE); false
  // without a canvas.
  virtual bool CanvasPixels(int& /*width*/, int& /*height*/) const { return false; }
};

// (Tests derive windows of their own from it.)
class NoWindow : public EditorUi {
 public:
  bool IsVisible() const override { return false; }
  void SetVisible(bool) override {}
  void TitleChanged(const wxString&) override {}
  void IconsChanged(const std::string&, const std::string&) override {}
  void ProgressChanged(const wxString&, int, int, int, bool) override {}
  void DocumentsChanged() override {}
  bool WaitForUserInput(const wxString&) override { return false; }
  bool TakeUserBreak() override { return false; }
  void ShowDragEntity(AcDbEntity*) override {}
};

}  // namespace editor
