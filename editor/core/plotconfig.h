// The plot devices, plot-style tables and paper names the editor offers. A
// fixed configuration for now: a PDF device, a PNG device and the printers
// that CUPS knows (none when CUPS is not there).
#pragma once

#include <wx/string.h>

#include <optional>
#include <vector>

namespace editor {

struct MediaName {
  wxString canonical;  // "ISO_full_bleed_A3_(420.00_x_297.00_MM)"
  wxString shown;      // "ISO full bleed A3 (420.00 x 297.00 MM)"
};

class PlotConfiguration {
 public:
  // The device names, "None" first.
  static std::vector<wxString> DeviceNames();
  static std::vector<wxString> PlotStyleTableNames();
  // The paper names of a device (empty for "None" or an unknown device).
  static std::vector<MediaName> MediaNames(const wxString& device);
  static bool IsDevice(const wxString& device);
  // The name shown for a canonical paper name of the device; nullopt when
  // the device has no such paper.
  static std::optional<wxString> LocaleMediaName(const wxString& device, const wxString& canonical);

  static const wchar_t* const kPdfDevice;
  static const wchar_t* const kPngDevice;
  static const wchar_t* const kNoDevice;
};

// The printers CUPS lists, and the paper sizes each accepts (its PPD's
// PageSize choices). Empty when CUPS is not running; asked once per process.
struct Printer {
  wxString name;
  std::vector<MediaName> media;
};
const std::vector<Printer>& CupsPrinters();

}  // namespace editor
