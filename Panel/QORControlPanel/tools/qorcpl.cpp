// qorcpl: the shell's side of Control Panel applets, for applet libraries
// (.cpl) on Linux: lists a library's applets, opens one as a double-click
// does, or puts a desktop entry for each into the user's applications menu.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/folders.h"
#include "cpl.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: qorcpl --list FILE             the applets of the library FILE (index, name, information)\n"
    "       qorcpl --open FILE N           opens applet N of FILE as a double-click does\n"
    "       qorcpl --install-desktop FILE  a desktop entry and icon for each applet of FILE under\n"
    "                                      $XDG_DATA_HOME (applications/, icons/hicolor/)\n";

// Turns zero-terminated UTF-16 into UTF-8, one code point per round. Looking at text[i + 1] stays
// inside the string, since text[i] is not the terminator and the next unit is at worst the
// terminator itself.
std::string Utf8(const char16_t* text) {
  std::string out;
  for (size_t i = 0; text[i]; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // A surrogate pair carries ten bits in each half: D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600. The second unit is then skipped.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes hold 4, 6 and 6 bits: U+914D becomes E9 85 8D.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Applet {
  std::string name;
  std::string info;
  // This is the library's own pointer and not a copy, so it may be used only while the
  // CAppletLibrary it came from exists.
  HCPLICON icon = nullptr;
  // The applet's own value, handed back to it unchanged with CPL_DBLCLK and CPL_STOP.
  std::intptr_t data = 0;
};

// One applet library, opened by its full path, initialised and ended as
// the shell does.
class CAppletLibrary {
 public:
  // Failure throws nothing but leaves a text in m_error, so callers must ask Ok() before they use
  // Applets or Send.
  explicit CAppletLibrary(const std::string& file) {
    std::error_code ec;
    // dlopen searches the system's library folders for a name without a slash; the absolute path
    // makes "x.cpl" mean the file in the current folder.
    const fs::path path = fs::absolute(file, ec);
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
      m_error = dlerror();
      return;
    }
    m_proc = reinterpret_cast<APPLET_PROC>(dlsym(m_handle, "_CPlApplet"));
    // An applet answers CPL_INIT with zero to refuse. m_initialised then stays false, so the
    // destructor unloads the library without sending CPL_EXIT.
    if (!m_proc) m_error = file + " exports no _CPlApplet";
    else if (!m_proc(nullptr, CPL_INIT, 0, 0)) m_error = file + " refused CPL_INIT";
    else m_initialised = true;
  }
  ~CAppletLibrary() {
    // CPL_EXIT must come before dlclose, since m_proc points into the library.
    if (m_initialised) m_proc(nullptr, CPL_EXIT, 0, 0);
    if (m_handle) dlclose(m_handle);
  }
  bool Ok() const { return m_initialised; }
  const std::string& Error() const { return m_error; }
  // Needs Ok(), as m_proc may be null otherwise. Every call asks the library anew, and a count of
  // zero or less gives an empty list.
  std::vector<Applet> Applets() {
    std::vector<Applet> applets;
    const LONG count = m_proc(nullptr, CPL_GETCOUNT, 0, 0);
    for (LONG i = 0; i < count; ++i) {
      // Fields the applet leaves alone stay zero, so they read as empty texts and a null icon.
      NEWCPLINFOW info{};
      info.dwSize = sizeof info;
      m_proc(nullptr, CPL_NEWINQUIRE, i, reinterpret_cast<LPARAM>(&info));
      applets.push_back({Utf8(info.szName), Utf8(info.szInfo), info.hIcon, info.lData});
    }
    return applets;
  }
  LONG Send(UINT message, LPARAM a, LPARAM b) { return m_proc(nullptr, message, a, b); }

 private:
  void* m_handle = nullptr;
  APPLET_PROC m_proc = nullptr;
  bool m_initialised = false;
  std::string m_error;
};

// A word of an Exec line, quoted as freedesktop.org's desktop entry format wants.
std::string ExecWord(const std::string& word) {
  // A word without reserved characters goes out bare. Otherwise it is quoted first and then
  // escaped as a string value: a$b becomes "a\$b" in the first pass and "a\\$b" in the second.
  if (word.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) return word;
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // A backslash in a desktop entry's string value is itself escaped.
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The width a PNG's header gives (0 when it is no PNG).
unsigned PngWidth(const unsigned char* png, size_t bytes) {
  // 24 bytes cover the signature (8), the first chunk's length and type (8), and the width and
  // height (4 each).
  if (!png || bytes < 24 || png[1] != 'P' || png[2] != 'N' || png[3] != 'G') return 0;
  // The width is big-endian: 00 00 00 80 gives 128. The casts keep a high first byte from being
  // shifted into the sign of an int.
  return (unsigned(png[16]) << 24) | (unsigned(png[17]) << 16) | (unsigned(png[18]) << 8) | png[19];
}

std::string DataHome() {
  // An unset, empty or relative XDG_DATA_HOME is passed over in favour of .local/share in the home
  // folder.
  const char* data = getenv("XDG_DATA_HOME");
  return data && *data == '/' ? std::string(data) : afx::GetHomeFolder() + "/.local/share";
}

int InstallDesktop(const std::string& file, CAppletLibrary& library) {
  std::error_code ec;
  // The entry is started later from some other working folder, so both the library and this
  // program go into it with full paths.
  const std::string cpl = fs::canonical(file, ec).string();
  const std::string self = fs::canonical("/proc/self/exe", ec).string();
  const std::string stem = fs::path(cpl).stem().string();
  const std::vector<Applet> applets = library.Applets();
  for (size_t i = 0; i < applets.size(); ++i) {
    const Applet& a = applets[i];
    // The id depends only on the library's file name and the applet's index, so installing again
    // overwrites the same files instead of adding more.
    const std::string id = "qorcpl-" + stem + "-" + std::to_string(i);
    // A general theme icon stands in unless the applet's own picture is a PNG and its file could
    // be opened and written.
    std::string icon = "preferences-system";
    if (a.icon && a.icon->png) {
      if (const unsigned size = PngWidth(a.icon->png, a.icon->bytes)) {
        // The theme's size folder is named after the width alone, for example 128x128.
        const fs::path folder = fs::path(DataHome()) / "icons/hicolor" / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(folder, ec);
        std::ofstream out(folder / (id + ".png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(a.icon->png), static_cast<std::streamsize>(a.icon->bytes));
        if (out) icon = id;
      }
    }
    const fs::path folder = fs::path(DataHome()) / "applications";
    fs::create_directories(folder, ec);
    const fs::path entry = folder / (id + ".desktop");
    std::ofstream out(entry);
    // The index written at the end of Exec is the one --list prints and --open takes.
    out << "[Desktop Entry]\nType=Application\nName=" << a.name << "\nComment=" << a.info
        << "\nCategories=Settings;\nIcon=" << icon << "\nExec=" << ExecWord(self) << " --open " << ExecWord(cpl) << " " << i
        << "\nTerminal=false\n";
    // The first entry that fails ends the run; entries written before it stay in place.
    if (!out) {
      std::fprintf(stderr, "qorcpl: cannot write %s\n", entry.c_str());
      return 1;
    }
    std::printf("%s\n", entry.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  const std::string command = argc > 1 ? argv[1] : "";
  const bool open = command == "--open";
  // argc counts the program's name, so --open with its file and index makes 4 and the other
  // commands make 3.
  if (!(command == "--list" || command == "--install-desktop" || open) || argc != (open ? 4 : 3))
    return afx::UsageError("qorcpl", command.empty() ? "needs a command" : "cannot use " + command + " so", kUsage);
  // The library stays open until main returns, so CPL_EXIT goes out after the last message on
  // every path below.
  CAppletLibrary library(argv[2]);
  if (!library.Ok()) {
    std::fprintf(stderr, "qorcpl: %s\n", library.Error().c_str());
    return 1;
  }
  if (command == "--list") {
    const std::vector<Applet> applets = library.Applets();
    for (size_t i = 0; i < applets.size(); ++i)
      std::printf("%zu\t%s\t%s\ticon %d\n", i, applets[i].name.c_str(), applets[i].info.c_str(),
                  applets[i].icon ? applets[i].icon->id : 0);
    return 0;
  }
  if (command == "--install-desktop") return InstallDesktop(argv[2], library);
  char* end = nullptr;
  const long n = std::strtol(argv[3], &end, 10);
  const std::vector<Applet> applets = library.Applets();
  // Trailing characters such as "1x" are refused. A number too large for long comes back as the
  // largest long and fails the range check, which also guards the indexing below.
  if (*end || n < 0 || n >= static_cast<long>(applets.size())) {
    std::fprintf(stderr, "qorcpl: %s has no applet %s\n", argv[2], argv[3]);
    return 1;
  }
  // The applet gets its index and its own data value with the double-click, then the same pair
  // with CPL_STOP. The answers are not looked at, so the exit code is 0 once both have been sent.
  library.Send(CPL_DBLCLK, n, applets[static_cast<size_t>(n)].data);
  library.Send(CPL_STOP, n, applets[static_cast<size_t>(n)].data);
  return 0;
}
