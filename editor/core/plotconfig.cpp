#include "plotconfig.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <cerrno>
#include <unistd.h>

#include <wx/arrstr.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace editor {

const wchar_t* const PlotConfiguration::kPdfDevice = L"DWG To PDF.pc3";
const wchar_t* const PlotConfiguration::kPngDevice = L"PublishToWeb PNG.pc3";
const wchar_t* const PlotConfiguration::kNoDevice = L"None";

namespace {

MediaName Media(const wxString& canonical) {
  wxString shown = canonical;
  shown.Replace(L"_", L" ");
  return MediaName{canonical, shown};
}

std::vector<MediaName> PdfMedia() {
  std::vector<MediaName> media;
  struct Sheet {
    const wchar_t* name;
    const wchar_t* size;
  };
  static const Sheet sheets[] = {
      {L"A0", L"841.00_x_1189.00"}, {L"A1", L"841.00_x_594.00"}, {L"A2", L"594.00_x_420.00"},
      {L"A3", L"420.00_x_297.00"},  {L"A4", L"297.00_x_210.00"},
  };
  for (const Sheet& s : sheets) {
    media.push_back(Media(wxString::Format(L"ISO_full_bleed_%s_(%s_MM)", s.name, s.size)));
  }
  for (const Sheet& s : sheets) {
    media.push_back(Media(wxString::Format(L"ISO_%s_(%s_MM)", s.name, s.size)));
  }
  // Portrait forms of the smaller sheets.
  media.push_back(Media(L"ISO_full_bleed_A3_(297.00_x_420.00_MM)"));
  media.push_back(Media(L"ISO_full_bleed_A4_(210.00_x_297.00_MM)"));
  media.push_back(Media(L"ANSI_full_bleed_A_(11.00_x_8.50_Inches)"));
  media.push_back(Media(L"ANSI_full_bleed_B_(17.00_x_11.00_Inches)"));
  return media;
}

std::vector<MediaName> PngMedia() {
  return {Media(L"VGA_(640.00_x_480.00_Pixels)"), Media(L"SVGA_(800.00_x_600.00_Pixels)"),
          Media(L"XGA_(1024.00_x_768.00_Pixels)"), Media(L"Sun_Standard_(1152.00_x_900.00_Pixels)"),
          Media(L"SXGA_(1280.00_x_1024.00_Pixels)"), Media(L"UXGA_(1600.00_x_1200.00_Pixels)")};
}

// Runs a program (no shell) and answers what it wrote; nullopt when it
// cannot be run or fails.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv) {
  // Everything the child needs is made before the fork: other threads may
  // hold the allocator's lock.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(pipefd[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// The PageSize choices "lpoptions -l" lists for a printer
// ("PageSize/Media Size: *A4 A3 Letter").
std::vector<MediaName> PrinterMedia(const std::string& name) {
  std::vector<MediaName> media;
  if (std::optional<std::string> out = RunProgram({"lpoptions", "-p", name, "-l"})) {
    wxArrayString lines = wxSplit(wxString::FromUTF8(*out), L'\n', 0);
    for (const wxString& line : lines) {
      if (!line.StartsWith(L"PageSize/") && !line.StartsWith(L"PageSize:")) continue;
      int colon = line.Find(L':');
      if (colon == wxNOT_FOUND) continue;
      for (wxString choice : wxSplit(line.Mid(static_cast<size_t>(colon) + 1), L' ', 0)) {
        if (choice.StartsWith(L"*")) choice = choice.Mid(1);
        if (!choice.empty()) media.push_back(MediaName{choice, choice});
      }
    }
  }
  if (media.empty()) media = {{L"A4", L"A4"}, {L"A3", L"A3"}, {L"Letter", L"Letter"}};
  return media;
}

}  // namespace

const std::vector<Printer>& CupsPrinters() {
  static std::vector<Printer> printers;
  static std::once_flag once;
  std::call_once(once, [] {
    // "lpstat -e" names one destination per line; no CUPS, no printers.
    std::optional<std::string> out = RunProgram({"lpstat", "-e"});
    if (!out) return;
    for (const wxString& line : wxSplit(wxString::FromUTF8(*out), L'\n', 0)) {
      wxString name = line;
      name.Trim(true).Trim(false);
      if (name.empty() || name.Contains(L"/")) continue;
      printers.push_back(Printer{name, PrinterMedia(name.utf8_string())});
    }
    std::sort(printers.begin(), printers.end(), [](const Printer& a, const Printer& b) { return a.name < b.name; });
  });
  return printers;
}

std::vector<wxString> PlotConfiguration::DeviceNames() {
  std::vector<wxString> names = {kNoDevice};
  for (const Printer& p : CupsPrinters()) names.push_back(p.name);
  names.push_back(kPdfDevice);
  names.push_back(kPngDevice);
  return names;
}

std::vector<wxString> PlotConfiguration::PlotStyleTableNames() {
  return {L"acad.ctb", L"DWF Virtual Pens.ctb", L"Fill Patterns.ctb", L"Grayscale.ctb", L"monochrome.ctb",
          L"Screening 100%.ctb", L"Screening 25%.ctb", L"Screening 50%.ctb", L"Screening 75%.ctb"};
}

bool PlotConfiguration::IsDevice(const wxString& device) {
  std::vector<wxString> names = DeviceNames();
  return std::find(names.begin(), names.end(), device) != names.end();
}

std::vector<MediaName> PlotConfiguration::MediaNames(const wxString& device) {
  if (device == kPdfDevice) return PdfMedia();
  if (device == kPngDevice) return PngMedia();
  for (const Printer& p : CupsPrinters()) {
    if (p.name == device) return p.media;
  }
  return {};
}

std::optional<wxString> PlotConfiguration::LocaleMediaName(const wxString& device, const wxString& canonical) {
  for (const MediaName& m : MediaNames(device)) {
    if (m.canonical == canonical) return m.shown;
  }
  return std::nullopt;
}

}  // namespace editor
