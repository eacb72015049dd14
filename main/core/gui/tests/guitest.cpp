#include "guitest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/popupwin.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <deque>
#include <sstream>

#include "testsupport/testenv.h"

namespace guitest {
namespace {

// wxWidgets for the whole test process.
class CWxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "main_gui_test";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp);  // a GUI application, not the console one wxEntryStart makes
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display (the window tests run under tests/support/xserver-run)";
    wxInitAllImageHandlers();
  }
  void TearDown() override { wxEntryCleanup(); }
};
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new CWxEnvironment);

// Hands each modal window that opens its script.
class CScriptHook : public wxModalDialogHook {
 public:
  explicit CScriptHook(std::vector<std::function<void(wxDialog*)>> scripts) : m_scripts(scripts.begin(), scripts.end()) {
    Register();
  }
  ~CScriptHook() override { Unregister(); }
  size_t Remaining() const { return m_scripts.size(); }

 protected:
  int Enter(wxDialog* dialog) override {
    if (m_scripts.empty()) {
      ADD_FAILURE() << "a modal window without a script: " << dialog->GetTitle().utf8_str().data();
      dialog->CallAfter([dialog] { dialog->EndModal(wxID_CANCEL); });
      return wxID_NONE;
    }
    auto script = m_scripts.front();
    m_scripts.pop_front();
    dialog->CallAfter([dialog, script] {
      if (!WaitUntilDrawn(dialog)) {
        ADD_FAILURE() << "the window was not drawn within 5 s: " << dialog->GetTitle().utf8_str().data();
        dialog->EndModal(wxID_CANCEL);
        return;
      }
      Settle();
      script(dialog);
      // A script that stopped early (a failed assertion) leaves its window
      // open: it is closed, so that the test ends.
      if (dialog->IsModal()) {
        ADD_FAILURE() << "the script left its window open: " << dialog->GetTitle().utf8_str().data();
        dialog->EndModal(wxID_CANCEL);
      }
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  std::deque<std::function<void(wxDialog*)>> m_scripts;
};

// Whether the window it is bound to got a paint event.
struct PaintSeen {
  void OnPaint(wxPaintEvent& event) {
    seen = true;
    event.Skip();
  }
  bool seen = false;
};

wxPoint ClickPoint(wxWindow* window) {
  const wxSize size = window->GetSize();
  // A check box or radio button reacts on its box and label; the box is at
  // the left.
  if (dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxRadioButton*>(window)) return wxPoint(size.y / 2, size.y / 2);
  return wxPoint(size.x / 2, size.y / 2);
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const wxLongLong until = wxGetLocalTimeMillis() + timeoutMs;
  while (!condition()) {
    if (wxGetLocalTimeMillis() > until) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  return true;
}

bool WaitUntilDrawn(wxWindow* window, int timeoutMs) {
  PaintSeen paint;
  window->Bind(wxEVT_PAINT, &PaintSeen::OnPaint, &paint);
  window->Refresh();
  const bool drawn = WaitFor([&paint] { return paint.seen; }, timeoutMs);
  window->Unbind(wxEVT_PAINT, &PaintSeen::OnPaint, &paint);
  return drawn;
}

void Settle() {
  for (int i = 0; i < 3; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
  }
}

int RunModal(const std::function<int()>& open, std::vector<std::function<void(wxDialog*)>> scripts) {
  CScriptHook hook(std::move(scripts));
  const int result = open();
  EXPECT_EQ(hook.Remaining(), 0u) << "a scripted window never opened";
  return result;
}

void MoveTo(wxWindow* window, const wxPoint& point) {
  wxUIActionSimulator sim;
  const wxPoint target = window->ClientToScreen(point);
  sim.MouseMove(target);
  EXPECT_TRUE(WaitFor([&] { return wxGetMousePosition() == target; }, 2000))
      << "the pointer did not reach " << target.x << "," << target.y << " within 2 s";
  Settle();
}

void ClickAt(wxWindow* window, const wxPoint& point) {
  MoveTo(window, point);
  // A balloon shown for the control the pointer was on before lies 20 pixels
  // below it, often over the next row, until the balloon's poll (every
  // 0.1 s) sees the pointer on another control: a click before that goes to
  // the balloon.
  const wxPoint target = window->ClientToScreen(point);
  EXPECT_TRUE(WaitFor(
      [&] {
        wxWindow* at = wxFindWindowAtPoint(target);
        wxWindow* top = at ? wxGetTopLevelParent(at) : nullptr;
        return dynamic_cast<wxPopupWindow*>(top) == nullptr || top == wxGetTopLevelParent(window);
      },
      2000))
      << "a popup lay over the place to click for 2 s";
  wxUIActionSimulator sim;
  sim.MouseClick();
  Settle();
}

void Click(wxWindow* window) { ClickAt(window, ClickPoint(window)); }

void TypeInto(wxWindow* window, const std::string& text) {
  Click(window);
  EXPECT_TRUE(WaitFor([window] { return window->HasFocus() || window->IsDescendant(wxWindow::FindFocus()); }, 2000))
      << "the window clicked to type into did not take the focus within 2 s";
  wxUIActionSimulator sim;
  sim.Char('a', wxMOD_CONTROL);
  Settle();
  if (text.empty()) {
    sim.Char(WXK_DELETE);
  } else {
    sim.Text(text.c_str());
  }
  Settle();
}

void PressKey(int key, int modifiers) {
  wxUIActionSimulator sim;
  sim.Char(key, modifiers);
  Settle();
}

namespace {

// The screen's cairo surface is the root window's, which GDK keeps for the
// life of the process; cairo keeps the picture it read of it the first time
// and answers it again unless the surface is marked as changed (the X
// server's drawing does not go through it). The two functions are the
// toolkit's own, looked up so that no test needs cairo's headers.
void ForgetScreenPicture(wxScreenDC& screen) {
  using GetTarget = void* (*)(void*);
  using MarkDirty = void (*)(void*);
  static const auto getTarget = reinterpret_cast<GetTarget>(dlsym(RTLD_DEFAULT, "cairo_get_target"));
  static const auto markDirty = reinterpret_cast<MarkDirty>(dlsym(RTLD_DEFAULT, "cairo_surface_mark_dirty"));
  wxGraphicsContext* gc = screen.GetGraphicsContext();
  if (!gc || !getTarget || !markDirty || !gc->GetNativeContext()) return;
  markDirty(getTarget(gc->GetNativeContext()));
}

}  // namespace

wxImage CaptureClient(wxWindow* window, const std::function<bool(const wxImage&)>& shown, int timeoutMs) {
  wxImage image;
  WaitFor(
      [&] {
        window->Update();
        const wxSize size = window->GetClientSize();
        const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
        wxBitmap bitmap(size);
        wxScreenDC screen;
        ForgetScreenPicture(screen);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
        memory.SelectObject(wxNullBitmap);
        image = bitmap.ConvertToImage();
        return shown(image);
      },
      timeoutMs);
  return image;
}

void Choose(wxWindow* parent, int id, int entry) {
  auto* choice = dynamic_cast<wxChoice*>(parent->FindWindow(id));
  ASSERT_NE(choice, nullptr) << "no choice " << id;
  choice->SetSelection(entry);
  wxCommandEvent event(wxEVT_CHOICE, id);
  event.SetEventObject(choice);
  event.SetInt(entry);
  choice->GetEventHandler()->ProcessEvent(event);
  Settle();
}

wxWindow* ShowPage(wxDialog* sheet, int page) {
  auto* book = dynamic_cast<wxPropertySheetDialog*>(sheet)->GetBookCtrl();
  book->SetSelection(static_cast<size_t>(page));
  Settle();
  return book->GetPage(static_cast<size_t>(page));
}

wxWindow* FindChild(wxWindow* parent, int id) {
  for (wxWindow* child : parent->GetChildren())
    if (child->GetId() == id) return child;
  ADD_FAILURE() << "no child " << id;
  return nullptr;
}

wxWindow* Find(wxWindow* root, int id) {
  wxWindow* window = root->FindWindow(id);
  EXPECT_NE(window, nullptr) << "no window " << id;
  return window;
}

std::string QorregQueryText() {
  std::string out;
  qortest::RunCommand(
      qortest::ShellQuoted(qortest::StageDir() + "/bin/qorreg") + " query 'HKCU\\SOFTWARE\\QOR工作室' /s", &out);
  return out;
}

std::map<std::string, std::string> QorregDump() {
  std::map<std::string, std::string> values;
  std::istringstream lines(QorregQueryText());
  std::string line, key;
  while (std::getline(lines, line)) {
    if (line.rfind("HKEY_", 0) == 0) {
      key = line;
      continue;
    }
    if (line.rfind("    ", 0) != 0) continue;
    const std::string rest = line.substr(4);
    const size_t a = rest.find("    ");
    if (a == std::string::npos) continue;
    const size_t b = rest.find("    ", a + 4);
    const std::string name = rest.substr(0, a);
    const std::string type = rest.substr(a + 4, b == std::string::npos ? std::string::npos : b - a - 4);
    const std::string data = b == std::string::npos ? std::string() : rest.substr(b + 4);
    values[key.substr(key.find_last_of('\\') + 1) + "\\" + name] = type + " " + data;
  }
  return values;
}

}  // namespace guitest
