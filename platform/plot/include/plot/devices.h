// The plot devices: one catalogue for the validator, the engine and the
// editor's automation members.
//
//   "None"                     cannot plot (papers as the PDF device, so
//                              that a page setup keeps its paper)
//   each CUPS destination      a printer: takes a PDF job; plotted to a
//                              file, the ".plt" holds that job (lp prints
//                              it later). A cups-pdf queue is offered as
//                              "pdfFactory Pro". Papers from CUPS: the PWG
//                              name is the canonical name, the localized
//                              name is shown, with CUPS's margins.
//   "DWG To PDF.pc3"           PDF; ISO A0-A4 full bleed and plain and ANSI
//                              A and B, each in both orientations
//   "PublishToWeb PNG.pc3"     PNG on pixel papers
//   "PublishToWeb JPG.pc3"     JPEG on pixel papers
// The three built-in devices must plot to a file. Destinations are read
// from the CUPS server (no network discovery) once, and again on Refresh;
// without a server there are no printers and nothing fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plot {

enum class DeviceKind { None, Pdf, Png, Jpeg, Printer };
enum class PaperUnits { Millimetres = 1, Inches = 0, Pixels = 2 };  // AcDbPlotSettings' codes

struct Media {
  std::wstring canonical;  // "ISO_full_bleed_A3_(420.00_x_297.00_MM)", or a PWG name
  std::wstring shown;      // the name shown for it
  // Size and printable margins, in millimetres (pixels for pixel papers),
  // as fed: width across, height along.
  double width = 0, height = 0;
  double left = 0, bottom = 0, right = 0, top = 0;
  PaperUnits units = PaperUnits::Millimetres;  // the units it is described in
  bool pixels() const { return units == PaperUnits::Pixels; }
};

struct Device {
  std::wstring name;
  DeviceKind kind = DeviceKind::None;
  enum ToFile { kNoFile = 0, kFileAllowed = 1, kFileRequired = 2 };
  ToFile toFile = kNoFile;
  std::wstring extension;  // of its plot files, without the point
  std::vector<Media> media;
  std::string destination;  // the CUPS destination of a printer

  const Media* FindMedia(const std::wstring& canonical) const;
};

class DeviceCatalogue {
 public:
  // The catalogue of the process.
  static DeviceCatalogue& Get();

  // "None" first, then the printers by name, then the built-in devices.
  std::vector<Device> Devices();
  std::optional<Device> Find(const std::wstring& name);
  // Reads the printers again.
  void Refresh();

  // The folder the plot-style tables are in (the editor's "Plot Styles");
  // empty until set.
  void SetPlotStylesFolder(const std::string& folder);
  std::string PlotStylesFolder();
  // The tables in that folder (*.ctb, *.stb), sorted without case.
  std::vector<std::wstring> PlotStyleTableNames();

 private:
  DeviceCatalogue() = default;
  struct State;
  State& state();
};

// The papers of the built-in devices.
std::vector<Media> PdfMedia();
std::vector<Media> PixelMedia();

// The printers of the CUPS server now (empty without one): one device per
// destination, with its papers.
std::vector<Device> ReadCupsPrinters();

}  // namespace plot
