// Loading linetypes from .lin files.
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "afx/filename.h"
#include "dbimpl.h"
#include "geomutil.h"

namespace {

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> splitTopLevel(const std::string& s) {
  // Commas inside [...] belong to the element.
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : s) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(trim(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(trim(cur));
  return out;
}

bool parseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  in >> v;
  return !in.fail() && in.eof();
}

struct LinDefinition {
  std::wstring name;
  std::wstring description;
  std::string pattern;  // after "A,"
};

// The definitions of a .lin file, by upper-case name.
std::vector<LinDefinition> readLinFile(const std::string& path, bool& ok) {
  std::vector<LinDefinition> defs;
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::string line;
  LinDefinition* current = nullptr;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line.rfind(";;", 0) == 0) continue;
    if (line[0] == '*') {
      const size_t comma = line.find(',');
      defs.push_back({qorWide(trim(line.substr(1, comma == std::string::npos ? std::string::npos : comma - 1))),
                      comma == std::string::npos ? L"" : qorWide(trim(line.substr(comma + 1))), ""});
      current = &defs.back();
    } else if (current && (line[0] == 'A' || line[0] == 'a') && current->pattern.empty()) {
      const size_t comma = line.find(',');
      current->pattern = comma == std::string::npos ? "" : line.substr(comma + 1);
    }
  }
  return defs;
}

// Fills a record from a pattern; false when it does not parse.
bool fillRecord(AcDbDatabase* db, AcDbLinetypeTableRecord* rec, const LinDefinition& def) {
  rec->setName(def.name.c_str());
  rec->setComments(def.description.c_str());
  double total = 0;
  auto& dashes = rec->dashes();
  for (const std::string& item : splitTopLevel(def.pattern)) {
    if (item.empty()) continue;
    if (item[0] == '[') {
      if (dashes.empty() || item.back() != ']') return false;
      // [text-or-shape, style-or-file, S=, R=/A=, X=, Y=]
      const auto parts = splitTopLevel(item.substr(1, item.size() - 2));
      if (parts.size() < 2) return false;
      auto& d = dashes.back();
      const bool text = parts[0].size() >= 2 && parts[0].front() == '"' && parts[0].back() == '"';
      AcDbObjectId style;
      auto* styles = qorPeekAs<AcDbTextStyleTable>(db->textStyleTableId());
      if (text) {
        d.kind = 2;
        d.text = qorWide(parts[0].substr(1, parts[0].size() - 2));
        if (styles) styles->getAt(qorWide(parts[1]).c_str(), style);
        if (style.isNull()) style = db->textstyle();
      } else {
        d.kind = 4;
        if (styles) styles->getAt(qorWide(parts[1]).c_str(), style);
      }
      d.style = style;
      for (size_t i = 2; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p.size() < 3 || p[1] != '=') return false;
        double v = 0;
        if (!parseNumber(trim(p.substr(2)), v)) return false;
        switch (std::toupper(static_cast<unsigned char>(p[0]))) {
          case 'S': d.scale = v; break;
          case 'R': d.rotation = v * qor::db::kPi / 180; break;
          case 'A': d.rotation = v * qor::db::kPi / 180; d.kind |= 1; break;
          case 'X': d.offset.x = v; break;
          case 'Y': d.offset.y = v; break;
          default: return false;
        }
      }
      continue;
    }
    double v = 0;
    if (!parseNumber(item, v)) return false;
    AcDbLinetypeTableRecord::Dash d;
    d.length = v;
    dashes.push_back(d);
    total += std::fabs(v);
  }
  rec->setPatternLength(total);
  return !dashes.empty() && dashes.size() <= 12;
}

}  // namespace

// The folder of this library: shipped support files (acad.lin …) lie
// beside it. Its name is taken by its bytes: the install folder may be named
// in GBK.
std::wstring qorLibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&qorLibraryFolder), &info) && info.dli_fname) {
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) return afx::FileNameToText(path.substr(0, slash));
  }
  return L".";
}

Acad::ErrorStatus AcDbDatabase::loadLineTypeFile(const ACHAR* linetypeName, const ACHAR* fileName) {
  if (!linetypeName || !*linetypeName || !fileName || !*fileName) return Acad::eInvalidInput;
  ACHAR found[4096];
  AcDbHostApplicationServices* services = acdbHostApplicationServices();
  Acad::ErrorStatus es = services->findFile(found, 4096, fileName, this);
  if (es != Acad::eOk) {
    // The library's own folder holds the shipped files.
    std::wstring name(fileName);
    const size_t slash = afx::LastPathSeparator(name);
    const std::wstring shipped = qorLibraryFolder() + L"/" + (slash == std::wstring::npos ? name : name.substr(slash + 1));
    if (FILE* f = std::fopen(afx::FileNameToBytes(shipped).c_str(), "rb")) {
      std::fclose(f);
      std::wcsncpy(found, shipped.c_str(), 4095);
      found[4095] = 0;
      es = Acad::eOk;
    }
  }
  if (es != Acad::eOk) return Acad::eFileNotFound;
  bool ok = false;
  const auto defs = readLinFile(afx::FileNameToBytes(found), ok);
  if (!ok) return Acad::eFileAccessErr;
  auto* table = qorPeekAs<AcDbLinetypeTable>(linetypeTableId());
  if (!table) return Acad::eMissingSymbolTable;
  const std::wstring wanted = qorUpper(linetypeName);
  const bool all = wanted == L"*";
  bool matched = false, added = false;
  for (const auto& def : defs) {
    if (!all && qorUpper(def.name) != wanted) continue;
    matched = true;
    if (table->has(def.name.c_str())) continue;
    auto* rec = new AcDbLinetypeTableRecord;
    if (!fillRecord(this, rec, def)) {
      delete rec;
      if (!all) return Acad::eInvalidInput;
      continue;
    }
    m_impl->addObject(rec, table->objectId(), false);
    AcDbTableAccess::appendRecord(table, rec->objectId());
    added = true;
    if (!all) break;
  }
  if (!matched) return Acad::eKeyNotFound;
  return added || all ? Acad::eOk : Acad::eDuplicateRecordName;
}
