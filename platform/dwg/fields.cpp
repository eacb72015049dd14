#include "fields.h"

namespace qor::dwg {

void FieldWriter::marker(const char* name) {
  for (std::size_t seg = 1; seg + 1 < m_g.starts.size() && seg < m_g.segments.size(); ++seg) {
    if (m_g.segments[seg] != name) continue;
    m_begin = m_g.starts[seg];
    m_end = m_g.starts[seg + 1];
    return;
  }
  m_begin = m_end = 0;
  m_missedMarker = true;
}

const Tag* FieldWriter::take(int code) {
  for (std::size_t i = m_begin; i < m_end; ++i) {
    Tag& t = m_g.tags[i];
    if (t.code != code || t.used) continue;
    t.used = true;
    return &t;
  }
  return nullptr;
}

void GroupCollector::tag(int code, std::string_view value) {
  if (code == 100) {
    m_markers.emplace_back(value);
    m_s.marker(m_markers.back());
    return;
  }
  if (qor::dxf::kindOfCode(code) == qor::dxf::Kind::Handle) {
    Adesk::UInt64 h = 0;
    if (qorParseHandle(value, h)) return m_s.handle(code, h);
  }
  m_s.text(code, std::string(value));
}

}  // namespace qor::dwg
