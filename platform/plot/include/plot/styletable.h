// Plot-style tables: the colour-dependent (.ctb) and named (.stb) files the
// plot applies when its settings plot with styles. A file is a 60-byte
// header (the signature, then three 32-bit little-endian numbers: the
// Adler-32 sum of the compressed body, the length of the text and the
// length of the compressed body) followed by the zlib-compressed text of
// the table, which ends with a NUL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plot {

// One style: what a plotted object of that colour (.ctb) or style name
// (.stb) becomes.
struct PlotStyle {
  static constexpr int32_t kObjectColour = -1;
  static constexpr int kObjectLinetype = 31;
  static constexpr int kObjectLineweight = 255;
  static constexpr int kObjectFill = 73;
  // Colour policy bits.
  static constexpr int kDithering = 1;
  static constexpr int kGreyscale = 2;
  static constexpr int kNamedColour = 4;

  std::wstring name;
  std::wstring localizedName;
  std::wstring description;
  // kObjectColour (or the other spelling of it, -1006632961) for the
  // object's own colour; else the colour as the file writes it: the
  // negated 32-bit value of (type << 24 | red << 16 | green << 8 | blue).
  int32_t colour = kObjectColour;
  int32_t modeColour = kObjectColour;
  int colourPolicy = kDithering;
  int physicalPen = 0;
  int virtualPen = 0;
  int screening = 100;  // per cent of the colour's intensity, 100 unchanged
  double linePatternSize = 0.5;
  int linetype = kObjectLinetype;
  bool adaptiveLinetype = true;
  int lineweight = kObjectLineweight;  // index into the table's lineweights
  int fillStyle = kObjectFill;
  int endStyle = 4;
  int joinStyle = 5;

  bool UsesObjectColour() const;
  // The style's own colour (0xRRGGBB); nullopt for the object's colour.
  std::optional<uint32_t> Rgb() const;
  void SetRgb(uint32_t rgb);
  bool Greyscale() const { return (colourPolicy & kGreyscale) != 0; }
};

class PlotStyleTable {
 public:
  enum class Kind { ColourDependent, Named };

  // A table of the kind with its default styles: 255 styles that keep
  // every object property (.ctb), or the one style "Normal" (.stb).
  explicit PlotStyleTable(Kind kind);

  Kind kind() const { return m_kind; }
  std::wstring description;
  double scaleFactor = 1.0;
  bool applyFactor = false;
  int customLineweightDisplayUnits = 0;
  // Lineweights in millimetres, by index.
  std::vector<double> lineweights;
  // .ctb: 255 styles, style i for colour index i + 1. .stb: "Normal"
  // first, then the named styles.
  std::vector<PlotStyle> styles;

  // The style for a colour index 1-255 (.ctb); nullptr otherwise.
  const PlotStyle* StyleForColour(int colourIndex) const;
  // The style of that name (.stb, names compared without case); "Normal"
  // when there is none of that name; nullptr for a .ctb.
  const PlotStyle* StyleNamed(const std::wstring& name) const;
  // The lineweight a style gives in millimetres; nullopt when the style
  // keeps the object's lineweight.
  std::optional<double> LineweightOf(const PlotStyle& style) const;

  // Reads a table file; the kind comes from the file's own text (its ACI
  // table). nullopt with *error saying the fault when the file cannot be
  // read, is no table or is broken (the caller names the file).
  static std::optional<PlotStyleTable> Read(const std::string& path, std::string* error);
  // Parses the file's bytes (for tests and for Read).
  static std::optional<PlotStyleTable> Parse(const std::string& bytes, std::string* error);
  // The file's bytes; Write writes them atomically (a temporary file, then
  // a rename). False with *error when the file cannot be written.
  std::string Serialize() const;
  bool Write(const std::string& path, std::string* error) const;

 private:
  Kind m_kind;
};

// The tables a new installation has in its "Plot Styles" folder, by file
// name: acad.ctb, DWF Virtual Pens.ctb, Fill Patterns.ctb, Grayscale.ctb,
// monochrome.ctb, Screening 100%.ctb, Screening 25%.ctb, Screening 50%.ctb,
// Screening 75%.ctb, acad.stb, monochrome.stb.
std::vector<std::pair<std::string, PlotStyleTable>> StockPlotStyleTables();

}  // namespace plot
