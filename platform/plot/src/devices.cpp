#include "plot/devices.h"

#include <cups/cups.h>
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "afx/crt.h"
#include "afx/cstring.h"
#include "afx/filename.h"

namespace plot {

namespace {

constexpr wchar_t kNoneDevice[] = L"None";
constexpr wchar_t kPdfDevice[] = L"DWG To PDF.pc3";
constexpr wchar_t kPngDevice[] = L"PublishToWeb PNG.pc3";
constexpr wchar_t kJpgDevice[] = L"PublishToWeb JPG.pc3";
constexpr wchar_t kPdfFactory[] = L"pdfFactory Pro";

std::wstring Shown(const std::wstring& canonical) {
  std::wstring s = canonical;
  std::replace(s.begin(), s.end(), L'_', L' ');
  return s;
}

std::wstring Format2(double v) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"%.2f", v);
  return buf;
}

Media Paper(const std::wstring& prefix, const std::wstring& sheet, double w, double h, bool inches, double margin) {
  Media m;
  const double k = inches ? 25.4 : 1.0;
  m.canonical = prefix + sheet + L"_(" + Format2(w) + L"_x_" + Format2(h) + (inches ? L"_Inches)" : L"_MM)");
  m.shown = Shown(m.canonical);
  m.width = w * k;
  m.height = h * k;
  m.left = m.right = m.top = m.bottom = margin;
  m.units = inches ? PaperUnits::Inches : PaperUnits::Millimetres;
  return m;
}

std::wstring Wide(const char* utf8) { return CString::FromUTF8(utf8 != nullptr ? utf8 : "").ToStdWstring(); }

// Papers a printer offers when CUPS names none (a queue without a driver).
std::vector<Media> GenericPrinterMedia() {
  auto paper = [](const wchar_t* pwg, const wchar_t* shown, double w, double h) {
    Media m;
    m.canonical = pwg;
    m.shown = shown;
    m.width = w;
    m.height = h;
    m.left = m.right = m.top = m.bottom = 4.23;
    return m;
  };
  return {paper(L"iso_a4_210x297mm", L"A4", 210, 297), paper(L"iso_a3_297x420mm", L"A3", 297, 420),
          paper(L"na_letter_8.5x11in", L"Letter", 215.9, 279.4)};
}

}  // namespace

const Media* Device::FindMedia(const std::wstring& canonical) const {
  for (const Media& m : media)
    if (m.canonical == canonical) return &m;
  return nullptr;
}

std::vector<Media> PdfMedia() {
  std::vector<Media> media;
  struct Sheet {
    const wchar_t* name;
    double w, h;
  };
  static const Sheet iso[] = {{L"A0", 1189, 841}, {L"A1", 841, 594}, {L"A2", 594, 420}, {L"A3", 420, 297}, {L"A4", 297, 210}};
  static const Sheet ansi[] = {{L"A", 11, 8.5}, {L"B", 17, 11}};
  // Full bleed (no margin) and plain (5 mm all round), each across and
  // upright.
  for (const wchar_t* kind : {L"ISO_full_bleed_", L"ISO_"}) {
    const double margin = std::wstring_view(kind) == L"ISO_" ? 5.0 : 0.0;
    for (const Sheet& s : iso) {
      media.push_back(Paper(kind, s.name, s.w, s.h, false, margin));
      media.push_back(Paper(kind, s.name, s.h, s.w, false, margin));
    }
  }
  for (const wchar_t* kind : {L"ANSI_full_bleed_", L"ANSI_"}) {
    const double margin = std::wstring_view(kind) == L"ANSI_" ? 5.0 : 0.0;
    for (const Sheet& s : ansi) {
      media.push_back(Paper(kind, s.name, s.w, s.h, true, margin));
      media.push_back(Paper(kind, s.name, s.h, s.w, true, margin));
    }
  }
  return media;
}

std::vector<Media> PixelMedia() {
  struct Sheet {
    const wchar_t* name;
    double w, h;
  };
  static const Sheet sheets[] = {{L"VGA", 640, 480},           {L"SVGA", 800, 600},   {L"XGA", 1024, 768},
                                 {L"Sun_Standard", 1152, 900}, {L"SXGA", 1280, 1024}, {L"UXGA", 1600, 1200},
                                 {L"Sun_Hi-Res", 1600, 1280},  {L"WUXGA", 1920, 1200}, {L"QXGA", 2048, 1536}};
  std::vector<Media> media;
  for (const Sheet& s : sheets) {
    Media m;
    m.canonical = std::wstring(s.name) + L"_(" + Format2(s.w) + L"_x_" + Format2(s.h) + L"_Pixels)";
    m.shown = Shown(m.canonical);
    m.width = s.w;
    m.height = s.h;
    m.units = PaperUnits::Pixels;
    media.push_back(m);
  }
  return media;
}

std::vector<Device> ReadCupsPrinters() {
  std::vector<Device> printers;
  // The configured server only (a socket or a host), never a search of
  // the network; a missing server is no failure.
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
  if (http == nullptr) return printers;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http, &dests);
  bool factoryNamed = false;
  for (int i = 0; i < count; ++i) {
    cups_dest_t* dest = &dests[i];
    if (dest->instance != nullptr) continue;
    Device d;
    d.kind = DeviceKind::Printer;
    d.toFile = Device::kFileAllowed;
    d.extension = L"plt";
    d.destination = dest->name;
    d.name = Wide(dest->name);
    const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
    if (uri != nullptr && std::string_view(uri).rfind("cups-pdf:", 0) == 0 && !factoryNamed) {
      d.name = kPdfFactory;
      factoryNamed = true;
    }
    if (cups_dinfo_t* info = cupsCopyDestInfo(http, dest)) {
      const unsigned flags = CUPS_MEDIA_FLAGS_DEFAULT;
      cups_size_t def{};
      const bool hasDefault = cupsGetDestMediaDefault(http, dest, info, flags, &def) != 0;
      const int n = cupsGetDestMediaCount(http, dest, info, flags);
      for (int k = 0; k < n; ++k) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(http, dest, info, k, flags, &size)) continue;
        Media m;
        m.canonical = Wide(size.media);
        const char* shown = cupsLocalizeDestMedia(http, dest, info, flags, &size);
        m.shown = shown != nullptr && *shown ? Wide(shown) : m.canonical;
        m.width = size.width / 100.0;
        m.height = size.length / 100.0;
        m.left = size.left / 100.0;
        m.right = size.right / 100.0;
        m.bottom = size.bottom / 100.0;
        m.top = size.top / 100.0;
        if (!(m.width > 0 && m.height > 0)) continue;
        // The printer's default paper first.
        if (hasDefault && std::string_view(size.media) == def.media) d.media.insert(d.media.begin(), m);
        else d.media.push_back(m);
      }
      cupsFreeDestInfo(info);
    }
    if (d.media.empty()) d.media = GenericPrinterMedia();
    printers.push_back(std::move(d));
  }
  cupsFreeDests(count, dests);
  httpClose(http);
  std::sort(printers.begin(), printers.end(), [](const Device& a, const Device& b) { return a.name < b.name; });
  return printers;
}

namespace {

// "None", the printers given, then the built-in devices.
std::vector<Device> ListOfDevices(const std::vector<Device>& printers) {
  std::vector<Device> devices;
  Device none;
  none.name = kNoneDevice;
  none.kind = DeviceKind::None;
  none.media = PdfMedia();
  devices.push_back(none);
  devices.insert(devices.end(), printers.begin(), printers.end());
  Device pdf;
  pdf.name = kPdfDevice;
  pdf.kind = DeviceKind::Pdf;
  pdf.toFile = Device::kFileRequired;
  pdf.extension = L"pdf";
  pdf.media = PdfMedia();
  devices.push_back(pdf);
  Device png;
  png.name = kPngDevice;
  png.kind = DeviceKind::Png;
  png.toFile = Device::kFileRequired;
  png.extension = L"png";
  png.media = PixelMedia();
  devices.push_back(png);
  Device jpg = png;
  jpg.name = kJpgDevice;
  jpg.kind = DeviceKind::Jpeg;
  jpg.extension = L"jpg";
  devices.push_back(jpg);
  return devices;
}

// The devices with their names upper-cased once, for lookups without case
// (as configuration file names compare).
struct DeviceList {
  std::vector<Device> devices;
  std::vector<std::wstring> keys;  // keys[i] is devices[i]'s name upper-cased
};

DeviceList ListedByName(std::vector<Device> devices) {
  DeviceList list;
  list.keys.reserve(devices.size());
  for (const Device& d : devices) list.keys.push_back(afx::ToUpper(d.name));
  list.devices = std::move(devices);
  return list;
}

}  // namespace

struct DeviceCatalogue::State {
  std::mutex mutex;
  // Made when first asked for and again on Refresh; every lookup between
  // uses it as it stands.
  std::optional<DeviceList> list;
  std::string stylesFolder;

  // The list; the caller holds the mutex.
  const DeviceList& Current() {
    if (!list) list = ListedByName(ListOfDevices(ReadCupsPrinters()));
    return *list;
  }
};

DeviceCatalogue& DeviceCatalogue::Get() {
  static DeviceCatalogue* catalogue = new DeviceCatalogue;
  return *catalogue;
}

DeviceCatalogue::State& DeviceCatalogue::state() {
  static State* s = new State;
  return *s;
}

std::vector<Device> DeviceCatalogue::Devices() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.Current().devices;
}

std::optional<Device> DeviceCatalogue::Find(const std::wstring& name) {
  const std::wstring wanted = afx::ToUpper(name);
  State& s = state();
  std::lock_guard lock(s.mutex);
  const DeviceList& list = s.Current();
  const auto at = std::find(list.keys.begin(), list.keys.end(), wanted);
  if (at == list.keys.end()) return std::nullopt;
  return list.devices[static_cast<size_t>(at - list.keys.begin())];
}

void DeviceCatalogue::Refresh() {
  DeviceList list = ListedByName(ListOfDevices(ReadCupsPrinters()));
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.list = std::move(list);
}

void DeviceCatalogue::SetPlotStylesFolder(const std::string& folder) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.stylesFolder = folder;
}

std::string DeviceCatalogue::PlotStylesFolder() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.stylesFolder;
}

std::vector<std::wstring> DeviceCatalogue::PlotStyleTableNames() {
  std::vector<std::wstring> names;
  const std::string folder = PlotStylesFolder();
  if (folder.empty()) return names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* e = readdir(dir)) {
    // By the name's bytes: a table copied from Windows may be named in GBK.
    const std::wstring name = afx::FileNameToText(e->d_name);
    const std::wstring upper = afx::ToUpper(name);
    if (upper.size() > 4 && (upper.ends_with(L".CTB") || upper.ends_with(L".STB"))) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const std::wstring ua = afx::ToUpper(a), ub = afx::ToUpper(b);
    return ua != ub ? ua < ub : a < b;
  });
  return names;
}

}  // namespace plot
