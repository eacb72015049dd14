// Solids, regions and bodies of the solid modeler: their data kept whole,
// their wire edges read from it.
#include "arx/db/dbsolid3d.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "dxffiler.h"
#include "geomutil.h"

using qor::db::kPi;

namespace {

constexpr std::string_view kModelerMarker = "AcDbModelerGeometry";

// The modeler's text is stored with each character c but the space as
// 159 - c.
std::string decoded(std::string_view line) {
  std::string out(line);
  for (char& c : out)
    if (c != ' ') c = static_cast<char>(159 - static_cast<unsigned char>(c));
  return out;
}

// One record of the modeler's text: its type, references ($n) and numbers
// in their order, and its words.
struct Record {
  std::string type;
  std::vector<long> refs;
  std::vector<double> numbers;
  std::vector<std::string> words;
};

// Splits the records after the three lines of the header; strings
// ("@n text") are taken whole.
std::vector<Record> recordsOf(const std::string& text, bool& withIds) {
  std::vector<Record> records;
  size_t at = 0;
  for (int line = 0; line < 3 && at != std::string::npos; ++line) {
    const size_t end = text.find('\n', at);
    if (line == 0) withIds = std::atoi(text.c_str() + at) >= 700;
    at = end == std::string::npos ? end : end + 1;
  }
  if (at == std::string::npos) return records;
  Record current;
  bool started = false;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at >= text.size()) break;
    if (text[at] == '#') {
      if (started) records.push_back(std::move(current));
      current = Record();
      started = false;
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '#') ++end;
    const std::string token = text.substr(at, end - at);
    at = end;
    if (!started) {
      current.type = token;
      started = true;
      if (token.rfind("End-of-", 0) == 0) break;
      continue;
    }
    if (token[0] == '@') {
      // A string of that many characters after one space.
      const long n = std::atol(token.c_str() + 1);
      if (n > 0 && at + 1 + static_cast<size_t>(n) <= text.size()) {
        current.words.push_back(text.substr(at + 1, static_cast<size_t>(n)));
        at += 1 + static_cast<size_t>(n);
      }
      continue;
    }
    if (token[0] == '$') {
      current.refs.push_back(std::atol(token.c_str() + 1));
      continue;
    }
    char* rest = nullptr;
    const double v = std::strtod(token.c_str(), &rest);
    if (rest != nullptr && *rest == 0) current.numbers.push_back(v);
    else current.words.push_back(token);
  }
  return records;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

qarx::ModelerWires qarx::WiresOfModelerText(const std::vector<std::string>& text) {
  ModelerWires wires;
  std::string joined;
  for (const std::string& line : text) joined += line + "\n";
  bool withIds = false;
  std::vector<Record> records = recordsOf(joined, withIds);
  // From 7.0 on each record's numbers start with an id (-1): dropped.
  if (withIds)
    for (Record& r : records)
      if (!r.numbers.empty()) r.numbers.erase(r.numbers.begin());
  auto at = [&](long ref) -> const Record* {
    return ref >= 0 && static_cast<size_t>(ref) < records.size() ? &records[static_cast<size_t>(ref)] : nullptr;
  };
  auto firstRef = [&](const Record& r, auto&& is) -> const Record* {
    for (long ref : r.refs)
      if (const Record* target = at(ref); target && is(*target)) return target;
    return nullptr;
  };
  // The body's placement: rows of a 3 × 3 matrix, a translation and a
  // scale, applied to points as rows (p · M + t) · s.
  AcGeMatrix3d place;
  for (const Record& r : records) {
    if (r.type != "body") continue;
    const Record* t = firstRef(r, [](const Record& x) { return x.type == "transform"; });
    if (t && t->numbers.size() >= 13) {
      const std::vector<double>& n = t->numbers;
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) place.entry[col][row] = n[static_cast<size_t>(row * 3 + col)] * n[12];
      for (int k = 0; k < 3; ++k) place.entry[k][3] = n[static_cast<size_t>(9 + k)] * n[12];
    }
    break;
  }
  auto pointOf = [&](const Record* vertex, AcGePoint3d& p) {
    const Record* point = vertex ? firstRef(*vertex, [](const Record& x) { return x.type == "point"; }) : nullptr;
    if (!point || point->numbers.size() < 3) return false;
    p = place * AcGePoint3d(point->numbers[0], point->numbers[1], point->numbers[2]);
    return true;
  };
  for (const Record& edge : records) {
    if (!endsWith(edge.type, "edge") || edge.type == "coedge" || endsWith(edge.type, "-coedge")) continue;
    std::vector<const Record*> vertices;
    for (long ref : edge.refs)
      if (const Record* v = at(ref); v && endsWith(v->type, "vertex") && vertices.size() < 2) vertices.push_back(v);
    const Record* curve = firstRef(edge, [](const Record& x) { return endsWith(x.type, "curve"); });
    AcGePoint3d a, b;
    if (vertices.size() < 2 || !curve || !pointOf(vertices[0], a) || !pointOf(vertices[1], b)) {
      ++wires.undrawnEdges;
      continue;
    }
    const bool reversed = std::find(edge.words.begin(), edge.words.end(), "reversed") != edge.words.end();
    if (curve->type == "straight-curve") {
      wires.strokes.push_back({a, b});
      continue;
    }
    if (curve->type != "ellipse-curve" || curve->numbers.size() < 10) {
      ++wires.undrawnEdges;
      continue;
    }
    const std::vector<double>& n = curve->numbers;
    const AcGePoint3d c = place * AcGePoint3d(n[0], n[1], n[2]);
    const AcGeVector3d normal = (place * AcGeVector3d(n[3], n[4], n[5])).normal();
    const AcGeVector3d major = place * AcGeVector3d(n[6], n[7], n[8]);
    const AcGeVector3d minor = normal.crossProduct(major) * n[9];
    if (major.isZeroLength() || minor.isZeroLength()) {
      ++wires.undrawnEdges;
      continue;
    }
    auto angle = [&](const AcGePoint3d& p) {
      const AcGeVector3d d = p - c;
      return std::atan2(d.dotProduct(minor) / minor.lengthSqrd(), d.dotProduct(major) / major.lengthSqrd());
    };
    const double from = angle(a);
    double sweep = angle(b) - from;
    // The edge runs along the curve (counter-clockwise about its normal),
    // or against it when reversed; a closed edge all the way round.
    if (reversed) {
      while (sweep >= 0) sweep -= 2 * kPi;
    } else {
      while (sweep <= 0) sweep += 2 * kPi;
    }
    if (a.isEqualTo(b)) sweep = reversed ? -2 * kPi : 2 * kPi;
    std::vector<AcGePoint3d>& stroke = wires.strokes.emplace_back();
    const int chords = 64;
    for (int k = 0; k <= chords; ++k) {
      const double t = from + sweep * k / chords;
      stroke.push_back(c + major * std::cos(t) + minor * std::sin(t));
    }
  }
  return wires;
}

bool QorModelerGeometry::isNull() const { return modelerText().empty(); }

std::vector<std::string> QorModelerGeometry::modelerText() const {
  // Lines (1), each continued by the 3 groups after it.
  std::vector<std::string> lines;
  for (const auto& [code, text] : qor::dxf::keptTextsOf(keptData(), kModelerMarker)) {
    if (code == 1) lines.push_back(decoded(text));
    else if (code == 3 && !lines.empty()) lines.back() += decoded(text);
  }
  return lines;
}

Acad::ErrorStatus QorModelerGeometry::subTransformBy(const AcGeMatrix3d&) { return Acad::eNotApplicable; }

Acad::ErrorStatus QorModelerGeometry::subGetGeomExtents(AcDbExtents& ext) const {
  const qarx::ModelerWires wires = qarx::WiresOfModelerText(modelerText());
  if (wires.strokes.empty()) return Acad::eInvalidExtents;
  for (const auto& stroke : wires.strokes)
    for (const AcGePoint3d& p : stroke) ext.addPoint(p);
  return Acad::eOk;
}

AcDb3dSolid::AcDb3dSolid() = default;
AcDb3dSolid::~AcDb3dSolid() = default;
AcDbRegion::AcDbRegion() = default;
AcDbRegion::~AcDbRegion() = default;
AcDbBody::AcDbBody() = default;
AcDbBody::~AcDbBody() = default;
