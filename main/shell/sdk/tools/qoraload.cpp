// qoraload LIBRARY [LIST]
//
// Loads a plug-in library of the main program as a host does what its
// generated comments ask, beside a real list of drawings (the list file's
// entries in the list view the SDK hands out), and prints a transcript of
// every call: the name with the host's interface version 1, the count, the
// menu of each command, the optional functions the library exports, the
// command's windows and the four messages per listed file. Each index one
// beyond the count, and one message id no host sends, are asked as well:
// a plug-in must refuse them. Every text the library hands over is freed
// with delete[]. Ends with status 1 when the library cannot be loaded or
// breaks the contract.
#include <dlfcn.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <memory>
#include <string>

#include "KVTGlobeFunction.h"
#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/process.h"
#include "afx/terminal.h"
#include "mainshell/listfile.h"
#include "plenarsdkhost.h"

namespace {

constexpr const char* kUsage =
    "Usage: qoraload LIBRARY [LIST]\n"
    "Loads a plug-in library (QORA_ exports) as the main program would, with the drawings of the\n"
    "list file LIST in its list, calls every function of the plug-in contract and prints what each\n"
    "answered. Needs a display for the list. Exit status 1 when the library cannot be loaded or\n"
    "breaks the contract.\n";

constexpr int kHostInterfaceVersion = 1;

const char* Bool(BOOL value) { return value ? "TRUE" : "FALSE"; }

// A text the plug-in handed over, taken and freed as the SDK says.
std::string Take(char*& text) {
  if (!text) return "(null)";
  std::string taken = text;
  delete[] text;
  text = nullptr;
  return taken;
}

class CHost : public IPlenarSdkHost {
 public:
  wxFrame* GetMainWnd() override { return frame; }
  wxApp* GetWinApp() override { return wxTheApp; }
  wxListCtrl* GetMainList() override { return list; }
  int GetAutoCADIndex() override { return 0; }
  wxFrame* frame = nullptr;
  wxListCtrl* list = nullptr;
};

struct CPlugin {
  QORA_GetAddSoftNameFunc getAddSoftName = nullptr;
  QORA_GetCommandCountFunc getCommandCount = nullptr;
  QORA_GetCommandMenuInfoFunc getCommandMenuInfo = nullptr;
  QORA_GetCommandMenuTipFunc getCommandMenuTip = nullptr;
  QORA_GetCommandMenuEnableFunc getCommandMenuEnable = nullptr;
  QORA_GetCommandPrepFunc getCommandPrep = nullptr;
  QORA_GetCommandDoUIFunc getCommandDoUI = nullptr;
  QORA_OnCommandMessageFunc onCommandMessage = nullptr;
};

template <typename F>
void Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
}

class CTranscript {
 public:
  void Line(const std::string& text) { afx::PrintLine(stdout, text); }
  // A call whose answer breaks the contract.
  void Fault(const std::string& text) {
    Line(text + "  <- contract broken");
    m_faults++;
  }
  int Faults() const { return m_faults; }

 private:
  int m_faults = 0;
};

std::string Call(const char* function, int index) { return std::string(function) + "(" + std::to_string(index) + "): "; }

int Run(void* library, const CDwgFileArray& files, wxFrame* frame) {
  CPlugin p;
  Find(library, "QORA_GetAddSoftName", p.getAddSoftName);
  Find(library, "QORA_GetCommandCount", p.getCommandCount);
  Find(library, "QORA_GetCommandMenuInfo", p.getCommandMenuInfo);
  Find(library, "QORA_GetCommandMenuTip", p.getCommandMenuTip);
  Find(library, "QORA_GetCommandMenuEnable", p.getCommandMenuEnable);
  Find(library, "QORA_GetCommandPrep", p.getCommandPrep);
  Find(library, "QORA_GetCommandDoUI", p.getCommandDoUI);
  Find(library, "QORA_OnCommandMessage", p.onCommandMessage);
  CTranscript out;
  const std::pair<const char*, bool> required[] = {{"QORA_GetAddSoftName", p.getAddSoftName != nullptr},
                                                   {"QORA_GetCommandCount", p.getCommandCount != nullptr},
                                                   {"QORA_GetCommandMenuInfo", p.getCommandMenuInfo != nullptr},
                                                   {"QORA_GetCommandDoUI", p.getCommandDoUI != nullptr}};
  for (const auto& [name, found] : required) {
    if (!found) {
      out.Line(std::string("not a plug-in: ") + name + " is not exported");
      return 1;
    }
  }
  for (const auto& [name, found] : {std::pair{"QORA_GetCommandMenuTip", p.getCommandMenuTip != nullptr},
                                    std::pair{"QORA_GetCommandMenuEnable", p.getCommandMenuEnable != nullptr},
                                    std::pair{"QORA_GetCommandPrep", p.getCommandPrep != nullptr},
                                    std::pair{"QORA_OnCommandMessage", p.onCommandMessage != nullptr}})
    out.Line(std::string(name) + (found ? ": exported" : ": not exported"));

  char* name = nullptr;
  int version = kHostInterfaceVersion;
  const BOOL loaded = p.getAddSoftName(name, version);
  out.Line(std::string("QORA_GetAddSoftName: ") + Bool(loaded) + " version " + std::to_string(version) + " name " +
           Take(name));
  if (!loaded) {
    out.Line("not loaded");
    return 0;
  }
  const int count = p.getCommandCount();
  out.Line("QORA_GetCommandCount: " + std::to_string(count));
  if (count < 0) {
    out.Fault("a negative count");
    return 1;
  }

  // The menu; a command whose menu info is FALSE is dropped. The index
  // after the last is asked too: it must be refused.
  std::vector<int> commands;
  for (int index = 0; index <= count; ++index) {
    char* menu = nullptr;
    char* tip = nullptr;
    const BOOL answer = p.getCommandMenuInfo(index, menu, tip);
    const bool empty = answer && (!menu || !*menu || !tip || !*tip);
    const std::string line = Call("QORA_GetCommandMenuInfo", index) + Bool(answer) +
                             (answer ? " " + Take(menu) + " | " + Take(tip) : (Take(menu), Take(tip), std::string()));
    if (index == count) {
      if (answer) out.Fault(line + " (beyond the count)");
      else out.Line(line + " (beyond the count)");
    } else if (empty) {
      out.Fault(line + " (an empty name or tip)");
    } else {
      out.Line(line + (answer ? "" : " (dropped)"));
      if (answer) commands.push_back(index);
    }
  }

  std::vector<int> asked = commands;
  asked.push_back(count);
  for (int index : asked) {
    const bool beyond = index == count;
    const std::string note = beyond ? " (beyond the count)" : "";
    const auto expectRefusal = [&out, beyond](const std::string& line, BOOL answer) {
      if (beyond && answer) out.Fault(line);
      else out.Line(line);
    };
    if (p.getCommandMenuTip) {
      char* tip = nullptr;
      const BOOL answer = p.getCommandMenuTip(index, tip);
      expectRefusal(Call("QORA_GetCommandMenuTip", index) + Bool(answer) + (answer ? " " + Take(tip) : (Take(tip), "")) + note,
                    answer);
    }
    if (p.getCommandMenuEnable) {
      const BOOL answer = p.getCommandMenuEnable(index);
      expectRefusal(Call("QORA_GetCommandMenuEnable", index) + Bool(answer) + (answer || beyond ? "" : " (greyed out)") + note,
                    answer);
    }
    if (beyond) {
      const BOOL answer = p.getCommandDoUI(index, frame, nullptr);
      expectRefusal(Call("QORA_GetCommandDoUI", index) + Bool(answer) + note, answer);
      continue;
    }
    // The command's run: preparation, its windows, then every listed file.
    if (p.getCommandPrep) {
      const BOOL ready = p.getCommandPrep(index);
      out.Line(Call("QORA_GetCommandPrep", index) + Bool(ready) + (ready ? "" : " (stopped)"));
      if (!ready) continue;
    }
    const BOOL shown = p.getCommandDoUI(index, frame, nullptr);
    out.Line(Call("QORA_GetCommandDoUI", index) + Bool(shown) + (shown ? "" : " (stopped)"));
    if (!shown || !p.onCommandMessage) continue;
    const std::pair<UINT, const char*> messages[] = {{KVTMESSAGE_OPENPR, "KVTMESSAGE_OPENPR"},
                                                     {KVTMESSAGE_OPENED, "KVTMESSAGE_OPENED"},
                                                     {KVTMESSAGE_CLOSEPR, "KVTMESSAGE_CLOSEPR"},
                                                     {KVTMESSAGE_CLOSEED, "KVTMESSAGE_CLOSEED"}};
    bool stopped = false;
    for (int file = 0; file < files.GetSize() && !stopped; ++file) {
      const CString path = files[file].GetFullPath();
      for (const auto& [id, message] : messages) {
        BOOL success = FALSE;
        char* text = nullptr;
        const BOOL answer = p.onCommandMessage(id, file, path, success, text);
        out.Line("QORA_OnCommandMessage(" + std::to_string(index) + ", " + message + ", " + std::to_string(file) + ", " +
                 afx::FileNameToBytes(path) + "): " + Bool(answer) + " success " + Bool(success) + " " + Take(text) +
                 (answer ? "" : " (stopped)"));
        if (!answer) {
          stopped = true;
          break;
        }
      }
    }
    // A message no host sends.
    BOOL success = FALSE;
    char* text = nullptr;
    const BOOL answer = p.onCommandMessage(0, -1, CString(), success, text);
    const std::string line = "QORA_OnCommandMessage(" + std::to_string(index) + ", 0 (no message), -1, ): " + Bool(answer) +
                             " " + Take(text);
    if (answer) out.Fault(line);
    else out.Line(line);
  }
  return out.Faults() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] == '-') return afx::UsageError("qoraload", std::string("unknown option ") + argv[i], kUsage);
  if (argc < 2 || argc > 3) return afx::UsageError("qoraload", "give the library and at most one list file", kUsage);

  CDwgFileArray files;
  if (argc == 3) {
    CListFileReadResult result;
    const CString list = AbsoluteListPath(CString(afx::FileNameToText(argv[2])));
    if (!ReadListFile(list, files, &result)) {
      afx::PrintLine(stderr, L"qoraload: " + result.m_strError.ToStdWstring());
      return 1;
    }
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    afx::PrintLine(stderr, "qoraload: needs a display (the list the library sees is a window)");
    return 1;
  }
  int rc = 1;
  {
    CHost host;
    host.frame = new wxFrame(nullptr, wxID_ANY, L"QOR批量处理系统");
    host.list = new wxListCtrl(host.frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    host.list->AppendColumn(L"文件名称");
    host.list->AppendColumn(L"文件路径");
    for (int row = 0; row < files.GetSize(); ++row) {
      host.list->InsertItem(row, files[row].m_strName);
      host.list->SetItem(row, 1, files[row].m_strFolder.IsEmpty() ? CString(L"/") : files[row].m_strFolder);
    }
    SetPlenarSdkHost(&host);
    afx::PrintLine(stdout, std::string("qoraload: ") + argv[1] + " (" + std::to_string(files.GetSize()) + " listed files)");
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      afx::PrintLine(stderr, std::string("qoraload: cannot load the library: ") + dlerror());
    } else {
      rc = Run(library, files, host.frame);
      dlclose(library);
    }
    SetPlenarSdkHost(nullptr);
    host.frame->Destroy();
  }
  wxEntryCleanup();
  return rc;
}
