#include "plot/styletable.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>

#include "afx/atomicfile.h"
#include "afx/crt.h"
#include "afx/encoding.h"

namespace plot {

namespace {

constexpr char kCtbSignature[] = "PIAFILEVERSION_2.0,CTBVER1,compress\r\npmzlibcodec";
constexpr char kStbSignature[] = "PIAFILEVERSION_2.0,STBVER1,compress\r\npmzlibcodec";
constexpr size_t kSignatureLength = sizeof kCtbSignature - 1;  // 48
constexpr int32_t kObjectColourOther = -1006632961;               // 0xC3FFFFFF

const double kDefaultLineweights[] = {0.00, 0.05, 0.09, 0.10, 0.13, 0.15, 0.18, 0.20, 0.25,
                                      0.30, 0.35, 0.40, 0.45, 0.50, 0.53, 0.60, 0.65, 0.70,
                                      0.80, 0.90, 1.00, 1.06, 1.20, 1.40, 1.58, 2.00, 2.11};

uint32_t ReadLe32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}

void WriteLe32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The text of a table: "name=value" lines and "name{" … "}" groups.
struct Node {
  std::string value;
  std::vector<std::pair<std::string, std::unique_ptr<Node>>> children;
  bool isGroup = false;
  const Node* Find(std::string_view key) const {
    for (const auto& [k, n] : children)
      if (k == key) return n.get();
    return nullptr;
  }
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Parses lines from i into group; false when a group never ends.
bool ParseGroup(const std::vector<std::string_view>& lines, size_t& i, Node& group, bool top) {
  while (i < lines.size()) {
    std::string_view line = Trim(lines[i]);
    ++i;
    if (line.empty()) continue;
    if (line == "}") {
      if (top) return false;
      return true;
    }
    if (line.back() == '{') {
      auto child = std::make_unique<Node>();
      child->isGroup = true;
      std::string key(Trim(line.substr(0, line.size() - 1)));
      if (!ParseGroup(lines, i, *child, false)) return false;
      group.children.emplace_back(std::move(key), std::move(child));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    auto child = std::make_unique<Node>();
    std::string_view value = line.substr(eq + 1);
    // Texts are written with an opening quote only.
    if (!value.empty() && value.front() == '"') value.remove_prefix(1);
    child->value = std::string(value);
    group.children.emplace_back(std::string(Trim(line.substr(0, eq))), std::move(child));
  }
  return top;
}

std::optional<double> Number(const Node* n) {
  if (n == nullptr) return std::nullopt;
  std::string_view s = Trim(n->value);
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return d;
}

std::optional<bool> Boolean(const Node* n) {
  if (n == nullptr) return std::nullopt;
  std::string v(Trim(n->value));
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (v == "TRUE") return true;
  if (v == "FALSE") return false;
  return std::nullopt;
}

// Texts are UTF-8; a byte that is none keeps its own value.
std::wstring Text(const Node* n) {
  if (n == nullptr) return std::wstring();
  CString text;
  if (afx::Utf8Decode(n->value, text)) return text.ToStdWstring();
  std::wstring bytes;
  for (unsigned char c : n->value) bytes.push_back(static_cast<wchar_t>(c));
  return bytes;
}

// Reads a style's fields; false when a number is broken.
bool ReadStyle(const Node& n, PlotStyle& s) {
  s.name = Text(n.Find("name"));
  s.localizedName = Text(n.Find("localized_name"));
  s.description = Text(n.Find("description"));
  bool ok = true;
  auto number = [&](const char* key, auto& field) {
    const Node* c = n.Find(key);
    if (c == nullptr) return;
    if (auto v = Number(c)) field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
    else ok = false;
  };
  number("color", s.colour);
  s.modeColour = s.colour;
  number("mode_color", s.modeColour);
  number("color_policy", s.colourPolicy);
  number("physical_pen_number", s.physicalPen);
  number("virtual_pen_number", s.virtualPen);
  number("screen", s.screening);
  number("linepattern_size", s.linePatternSize);
  number("linetype", s.linetype);
  number("lineweight", s.lineweight);
  number("fill_style", s.fillStyle);
  number("end_style", s.endStyle);
  number("join_style", s.joinStyle);
  if (const Node* c = n.Find("adaptive_linetype")) {
    if (auto b = Boolean(c)) s.adaptiveLinetype = *b;
    else ok = false;
  }
  s.screening = std::clamp(s.screening, 0, 100);
  return ok;
}

std::string Utf8(const std::wstring& s) { return afx::Utf8Encode(s); }

std::string FormatDouble(double v, const char* format) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Python's str() of a float, as the files write linepattern_size.
std::string ShortDouble(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string s = buf;
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

void WriteStyle(std::string& out, size_t index, const PlotStyle& s) {
  out += " " + std::to_string(index) + "{\n";
  out += "  name=\"" + Utf8(s.name) + "\n";
  out += "  localized_name=\"" + Utf8(s.localizedName) + "\n";
  out += "  description=\"" + Utf8(s.description) + "\n";
  out += "  color=" + std::to_string(s.colour) + "\n";
  if (!s.UsesObjectColour()) out += "  mode_color=" + std::to_string(s.modeColour) + "\n";
  out += "  color_policy=" + std::to_string(s.colourPolicy) + "\n";
  out += "  physical_pen_number=" + std::to_string(s.physicalPen) + "\n";
  out += "  virtual_pen_number=" + std::to_string(s.virtualPen) + "\n";
  out += "  screen=" + std::to_string(s.screening) + "\n";
  out += "  linepattern_size=" + ShortDouble(s.linePatternSize) + "\n";
  out += "  linetype=" + std::to_string(s.linetype) + "\n";
  out += std::string("  adaptive_linetype=") + (s.adaptiveLinetype ? "TRUE" : "FALSE") + "\n";
  out += "  lineweight=" + std::to_string(s.lineweight) + "\n";
  out += "  fill_style=" + std::to_string(s.fillStyle) + "\n";
  out += "  end_style=" + std::to_string(s.endStyle) + "\n";
  out += "  join_style=" + std::to_string(s.joinStyle) + "\n";
  out += " }\n";
}

std::wstring ColourName(int colourIndex) { return L"Color_" + std::to_wstring(colourIndex); }

}  // namespace

bool PlotStyle::UsesObjectColour() const { return colour == kObjectColour || colour == kObjectColourOther; }

std::optional<uint32_t> PlotStyle::Rgb() const {
  if (UsesObjectColour()) return std::nullopt;
  return static_cast<uint32_t>(modeColour) & 0xFFFFFF;
}

void PlotStyle::SetRgb(uint32_t rgb) {
  colour = modeColour = static_cast<int32_t>(0xC2000000u | (rgb & 0xFFFFFF));
}

PlotStyleTable::PlotStyleTable(Kind kind) : m_kind(kind) {
  lineweights.assign(std::begin(kDefaultLineweights), std::end(kDefaultLineweights));
  if (kind == Kind::ColourDependent) {
    for (int i = 0; i < 255; ++i) {
      PlotStyle s;
      s.name = s.localizedName = ColourName(i + 1);
      styles.push_back(s);
    }
  } else {
    PlotStyle normal;
    normal.name = normal.localizedName = L"Normal";
    styles.push_back(normal);
  }
}

const PlotStyle* PlotStyleTable::StyleForColour(int colourIndex) const {
  if (m_kind != Kind::ColourDependent || colourIndex < 1 || colourIndex > static_cast<int>(styles.size()))
    return nullptr;
  return &styles[static_cast<size_t>(colourIndex - 1)];
}

const PlotStyle* PlotStyleTable::StyleNamed(const std::wstring& name) const {
  if (m_kind != Kind::Named || styles.empty()) return nullptr;
  const std::wstring wanted = afx::ToUpper(name);
  for (const PlotStyle& s : styles)
    if (afx::ToUpper(s.name) == wanted) return &s;
  return &styles.front();
}

std::optional<double> PlotStyleTable::LineweightOf(const PlotStyle& style) const {
  if (style.lineweight < 0 || style.lineweight >= static_cast<int>(lineweights.size())) return std::nullopt;
  // A weight of 0 is how some writers say "the object's lineweight".
  const double mm = lineweights[static_cast<size_t>(style.lineweight)];
  if (!(mm > 0)) return std::nullopt;
  return mm;
}

std::optional<PlotStyleTable> PlotStyleTable::Parse(const std::string& bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<PlotStyleTable> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() < kSignatureLength + 12 ||
      (bytes.compare(0, kSignatureLength, kCtbSignature) != 0 &&
       bytes.compare(0, kSignatureLength, kStbSignature) != 0))
    return fail("not a plot-style table (no table signature)");
  // The three numbers after the signature are 32-bit; some writers put
  // them as 64-bit numbers. The compressed length tells which.
  size_t bodyAt = 0;
  uint32_t textLength = 0;
  if (ReadLe32(bytes, kSignatureLength + 8) == bytes.size() - (kSignatureLength + 12)) {
    bodyAt = kSignatureLength + 12;
    textLength = ReadLe32(bytes, kSignatureLength + 4);
  } else if (bytes.size() >= kSignatureLength + 24 &&
             ReadLe32(bytes, kSignatureLength + 16) == bytes.size() - (kSignatureLength + 24)) {
    bodyAt = kSignatureLength + 24;
    textLength = ReadLe32(bytes, kSignatureLength + 8);
  } else {
    return fail("the table is damaged (its compressed part is not as long as its header says)");
  }
  if (textLength == 0 || textLength > (64u << 20)) return fail("the table is damaged (text length " +
                                                               std::to_string(textLength) + ")");
  std::string text(textLength, '\0');
  uLongf outLength = textLength;
  const int rc = uncompress(reinterpret_cast<Bytef*>(text.data()), &outLength,
                            reinterpret_cast<const Bytef*>(bytes.data() + bodyAt), bytes.size() - bodyAt);
  if (rc != Z_OK || outLength != textLength) return fail("the table is damaged (its compressed text cannot be read)");
  while (!text.empty() && text.back() == '\0') text.pop_back();

  std::vector<std::string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
  Node root;
  size_t i = 0;
  if (!ParseGroup(lines, i, root, true)) return fail("the table is damaged (a group of its text does not end)");
  const std::optional<bool> aciTable = Boolean(root.Find("aci_table_available"));
  const Node* stylesNode = root.Find("plot_style");
  if (!aciTable || stylesNode == nullptr || !stylesNode->isGroup)
    return fail("the table is damaged (no style list)");
  PlotStyleTable table(*aciTable ? Kind::ColourDependent : Kind::Named);
  table.description = Text(root.Find("description"));
  if (auto v = Number(root.Find("scale_factor"))) table.scaleFactor = *v;
  if (auto v = Boolean(root.Find("apply_factor"))) table.applyFactor = *v;
  if (auto v = Number(root.Find("custom_lineweight_display_units"))) table.customLineweightDisplayUnits = static_cast<int>(*v);
  if (const Node* lw = root.Find("custom_lineweight_table"); lw != nullptr && lw->isGroup) {
    std::map<int, double> weights;
    for (const auto& [key, n] : lw->children) {
      int index = -1;
      auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
      const std::optional<double> mm = Number(n.get());
      if (ec != std::errc() || end != key.data() + key.size() || index < 0 || index > 1000 || !mm)
        return fail("the table is damaged (lineweight " + key + ")");
      weights[index] = *mm;
    }
    table.lineweights.assign(weights.empty() ? 0 : static_cast<size_t>(weights.rbegin()->first) + 1, 0.0);
    for (const auto& [index, mm] : weights) table.lineweights[static_cast<size_t>(index)] = mm;
  }
  if (table.kind() == Kind::Named) table.styles.clear();
  for (const auto& [key, n] : stylesNode->children) {
    int index = -1;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (ec != std::errc() || end != key.data() + key.size() || !n->isGroup)
      return fail("the table is damaged (style " + key + ")");
    PlotStyle style;
    if (!ReadStyle(*n, style)) return fail("the table is damaged (a value of style " + key + ")");
    if (table.kind() == Kind::ColourDependent) {
      if (index < 0 || index >= 255) return fail("the table is damaged (style " + key + ")");
      table.styles[static_cast<size_t>(index)] = style;
    } else {
      table.styles.push_back(style);
    }
  }
  if (table.kind() == Kind::Named) {
    // "Normal" always comes first.
    auto normal = std::find_if(table.styles.begin(), table.styles.end(),
                               [](const PlotStyle& s) { return afx::ToUpper(s.name) == L"NORMAL"; });
    if (normal == table.styles.end()) {
      PlotStyle s;
      s.name = s.localizedName = L"Normal";
      table.styles.insert(table.styles.begin(), s);
    } else {
      std::rotate(table.styles.begin(), normal, normal + 1);
    }
  }
  return table;
}

std::optional<PlotStyleTable> PlotStyleTable::Read(const std::string& path, std::string* error) {
  std::string bytes;
  if (!afx::ReadWholeFile(path, bytes, error)) return std::nullopt;
  return Parse(bytes, error);
}

std::string PlotStyleTable::Serialize() const {
  std::string text;
  text += "description=\"" + Utf8(description) + "\n";
  text += std::string("aci_table_available=") + (m_kind == Kind::ColourDependent ? "TRUE" : "FALSE") + "\n";
  text += "scale_factor=" + FormatDouble(scaleFactor, "%.1f") + "\n";
  text += std::string("apply_factor=") + (applyFactor ? "TRUE" : "FALSE") + "\n";
  text += "custom_lineweight_display_units=" + std::to_string(customLineweightDisplayUnits) + "\n";
  if (m_kind == Kind::ColourDependent) {
    text += "aci_table{\n";
    for (size_t i = 0; i < styles.size(); ++i)
      text += " " + std::to_string(i) + "=\"" + Utf8(ColourName(static_cast<int>(i) + 1)) + "\n";
    text += "}\n";
  }
  text += "plot_style{\n";
  for (size_t i = 0; i < styles.size(); ++i) WriteStyle(text, i, styles[i]);
  text += "}\n";
  text += "custom_lineweight_table{\n";
  for (size_t i = 0; i < lineweights.size(); ++i)
    text += " " + std::to_string(i) + "=" + FormatDouble(lineweights[i], "%.2f") + "\n";
  text += "}\n";
  text.push_back('\0');

  uLongf compressedLength = compressBound(text.size());
  std::string body(compressedLength, '\0');
  compress2(reinterpret_cast<Bytef*>(body.data()), &compressedLength, reinterpret_cast<const Bytef*>(text.data()),
            text.size(), Z_DEFAULT_COMPRESSION);
  body.resize(compressedLength);
  std::string out(m_kind == Kind::ColourDependent ? kCtbSignature : kStbSignature);
  WriteLe32(out, static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
  WriteLe32(out, static_cast<uint32_t>(text.size()));
  WriteLe32(out, static_cast<uint32_t>(body.size()));
  out += body;
  return out;
}

bool PlotStyleTable::Write(const std::string& path, std::string* error) const {
  std::string why;
  if (afx::WriteFileAtomically(path, Serialize(), &why)) return true;
  if (error) *error = "plot-style table " + path + ": " + why;
  return false;
}

std::vector<std::pair<std::string, PlotStyleTable>> StockPlotStyleTables() {
  using Kind = PlotStyleTable::Kind;
  std::vector<std::pair<std::string, PlotStyleTable>> tables;
  auto ctb = [&](const std::string& file, const std::wstring& description, auto&& shape) {
    PlotStyleTable t(Kind::ColourDependent);
    t.description = description;
    for (size_t i = 0; i < t.styles.size(); ++i) shape(static_cast<int>(i) + 1, t.styles[i]);
    tables.emplace_back(file, std::move(t));
  };
  ctb("acad.ctb", L"", [](int, PlotStyle&) {});
  // One virtual pen per colour, as pen plotters that emulate them expect.
  ctb("DWF Virtual Pens.ctb", L"Virtual pens for DWF", [](int aci, PlotStyle& s) { s.virtualPen = aci; });
  // Colours 1-8 fill with the eight patterns, the rest solid.
  ctb("Fill Patterns.ctb", L"", [](int aci, PlotStyle& s) {
    if (aci <= 9) s.fillStyle = 64 + aci - 1;
  });
  ctb("Grayscale.ctb", L"", [](int, PlotStyle& s) { s.colourPolicy |= PlotStyle::kGreyscale; });
  ctb("monochrome.ctb", L"", [](int, PlotStyle& s) { s.SetRgb(0x000000); });
  for (int screen : {100, 25, 50, 75}) {
    ctb("Screening " + std::to_string(screen) + "%.ctb", L"", [screen](int, PlotStyle& s) { s.screening = screen; });
  }
  PlotStyleTable named(Kind::Named);
  tables.emplace_back("acad.stb", named);
  PlotStyleTable mono(Kind::Named);
  PlotStyle black;
  black.name = black.localizedName = L"Style 1";
  black.SetRgb(0x000000);
  mono.styles.front().SetRgb(0x000000);
  mono.styles.push_back(black);
  tables.emplace_back("monochrome.stb", std::move(mono));
  return tables;
}

}  // namespace plot
