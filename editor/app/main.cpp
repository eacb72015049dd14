// draweditor: the drawing-editor host.
//
//   draweditor --register     writes the host's entries into the registry
//                             store (idempotent) and ends
//   draweditor [/Automation] [--visible] [--headless] [--] [drawing …]
//   draweditor --headless --script FILE [--lisp-timeout SECONDS] drawing …
//                             opens each drawing, runs the script on it,
//                             closes it and ends (exit code 1 when a
//                             drawing, the script or a line of it failed;
//                             LISP that runs longer than the time limit on
//                             one line, 600 s unless given, is cancelled)
//
// With a reachable display the host runs with a window (hidden until the
// application object is made visible, or shown at once with --visible);
// without one, or with --headless, it runs as a console program with the
// same automation loop. Either way it registers itself and announces its
// application object in the running object table.
#include <wx/init.h>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "afx/process.h"
#include "afx/terminal.h"
#include "com/server.h"
#include "host.h"
#include "registration.h"
#include "registry/winreg.h"
#include "window.h"

namespace {

std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p(path);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

std::atomic<editor::Host*> g_host{nullptr};

// Termination signals end the host in order (the announcement in the
// running object table is withdrawn), through a thread of their own.
void StartSignalThread() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int sig = 0;
      if (sigwait(&set, &sig) != 0) continue;
      if (editor::Host* host = g_host.load()) {
        host->RequestQuit();
      } else {
        std::_Exit(128 + sig);
      }
    }
  }).detach();
}

constexpr const char* kUsage =
    "usage: draweditor --register\n"
    "       draweditor [/Automation] [--visible] [--headless] [--] [drawing ...]\n"
    "       draweditor --headless --script FILE [--lisp-timeout SECONDS] drawing ...\n"
    "The drawing-editor host. --register writes its entries into the registry store and\n"
    "ends. --script runs the script on each drawing in turn and ends (exit code 1 when a\n"
    "drawing, the script or a line of it failed); LISP that runs longer than\n"
    "--lisp-timeout seconds (600 unless given) on one line is cancelled. Otherwise it opens the drawings and\n"
    "serves automation calls, with a window where a display can be used (hidden until\n"
    "made visible, or shown at once with --visible), else, or with --headless, as a\n"
    "console program.\n";

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != 0) || (w != nullptr && *w != 0);
}

// Every plotted PDF has cairo read the whole CFF table of each font face it
// shows (16 to 19 MB of the Noto collections) and free it again. Left to
// the C library, such blocks are mapped and unmapped, or the heap's top is
// handed back, for every page: a fifth of a batch plot's processor time
// went to the page faults and unmapping. Blocks up to 32 MiB come from the
// heap, and up to 64 MiB free at its top are kept. Settings the process
// was started with are left as they are.
void KeepLargeBlocksForTheNextPage() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (std::getenv("MALLOC_MMAP_THRESHOLD_") == nullptr && (tunables == nullptr || !std::strstr(tunables, "mmap_threshold")))
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
  if (std::getenv("MALLOC_TRIM_THRESHOLD_") == nullptr && (tunables == nullptr || !std::strstr(tunables, "trim_threshold")))
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  SetProcessBitness(ProcessBitness::Native64);
  KeepLargeBlocksForTheNextPage();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  bool registerOnly = false;
  bool headless = false;
  bool visible = false;
  wxString script;
  // Long enough for any real routine; an endless loop still ends.
  std::chrono::milliseconds lispTimeLimit = std::chrono::seconds(600);
  bool optionsEnd = false;
  std::vector<wxString> drawings;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (!optionsEnd && a == "--") optionsEnd = true;
    else if (!optionsEnd && a == "--register") registerOnly = true;
    else if (!optionsEnd && a == "--headless") headless = true;
    else if (!optionsEnd && a == "--visible") visible = true;
    else if (!optionsEnd && a == "--script" && i + 1 < argc) script = wxString(afx::FileNameToText(argv[++i]));
    else if (!optionsEnd && a == "--lisp-timeout" && i + 1 < argc) {
      char* end = nullptr;
      const double seconds = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != 0 || !(seconds > 0) || seconds > 1e6)
        return afx::UsageError("draweditor", std::string("--lisp-timeout takes seconds, not ") + argv[i], kUsage);
      lispTimeLimit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    else if (!optionsEnd && com::IsAutomationSwitch(argv[i])) continue;
    else if (!optionsEnd && a.size() > 1 && a[0] == '-') return afx::UsageError("draweditor", "unknown option " + a, kUsage);
    else drawings.push_back(wxString(afx::FileNameToText(argv[i])));
  }
  const std::string folder = ProgramFolder();

  if (registerOnly) {
    wxInitializer init;
    wxString why;
    if (!editor::RegisterHost(wxString(afx::FileNameToText(folder)), &why)) {
      std::fprintf(stderr, "draweditor: registration failed: %s\n", why.utf8_str().data());
      return 1;
    }
    return 0;
  }

  StartSignalThread();
  editor::Host::Options options;
  options.startedByAutomation = com::IsStartedByAutomation(argc, argv);
  options.folder = folder;

  // A script runs in the console form, display or not.
  if (script.empty() && !headless && HasDisplay()) {
    int rc = 0;
    if (editor::RunWindowed(options, visible, drawings, argv[0], g_host, &rc)) return rc;
    // No usable display after all: the console form.
  }

  wxInitializer init;
  if (!init.IsOk()) {
    std::fprintf(stderr, "draweditor: cannot initialise\n");
    return 1;
  }
  // wxWidgets' file functions take a name that is not UTF-8 by its bytes:
  // a module asks the desktop to open its log in a temporary folder that
  // may be named in GBK (copied from Windows).
  afx::UseFileNameBytesInWx();
  editor::Host host(options);
  if (!script.empty()) {
    // SIGTERM ends a script run as Quit would: the LISP that runs and the
    // rest of the script and drawings are given up, the drawing closed.
    g_host.store(&host);
    const int code = host.RunScript(script, drawings, lispTimeLimit);
    g_host.store(nullptr);
    return code;
  }
  std::string why;
  if (!host.Begin(drawings, &why)) {
    // The reason may name the runtime folder, whose name may not be UTF-8.
    afx::PrintLine(stderr, "draweditor: cannot serve automation calls: " + why);
    return 1;
  }
  g_host.store(&host);
  host.RunConsole();
  g_host.store(nullptr);
  host.Stop();
  return 0;
}
