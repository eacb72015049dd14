#include "input.h"

#include <algorithm>
#include <cmath>

#include <wx/arrstr.h>

#include "arx/ge/ge.h"

namespace editor {

wxString InputItem::Echo() const {
  switch (kind) {
    case Text: return text;
    case Lisp: return text;
    case Cancel: return L"*Cancel*";
    case Pause: return L"<pause>";
    case Number: return wxString::FromCDouble(number);
    case Point:
      return wxString::FromCDouble(point[0]) + L"," + wxString::FromCDouble(point[1]) + L"," +
             wxString::FromCDouble(point[2]);
    case Entity: return text.empty() ? wxString(L"<entity>") : text;
    case SelectionSet: return L"<selection set>";
  }
  return wxString();
}

InputSource::InputSource(const wxString& text) : m_text(text.ToStdWstring()), m_isText(true) {}
InputSource::InputSource(std::deque<InputItem> items) : m_items(std::move(items)), m_isText(false) {}

bool InputSource::Exhausted() const { return m_isText ? m_pos >= m_text.size() : m_items.empty(); }

namespace {

bool IsTerminator(wchar_t c) { return c == L' ' || c == L'\n' || c == L'\r' || c == L'\t'; }

// From an opening "(" to its matching ")", strings and escapes respected.
size_t LispEnd(const std::wstring& text, size_t pos) {
  int depth = 0;
  bool inString = false;
  for (size_t i = pos; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (inString) {
      if (c == L'\\') {
        ++i;
      } else if (c == L'"') {
        inString = false;
      }
      continue;
    }
    if (c == L'"') {
      inString = true;
    } else if (c == L';') {
      while (i < text.size() && text[i] != L'\n') ++i;
    } else if (c == L'(') {
      ++depth;
    } else if (c == L')') {
      if (--depth == 0) return i + 1;
    }
  }
  return text.size();
}

}  // namespace

std::optional<InputItem> InputSource::Next(ReadMode mode) {
  const bool wholeLine = mode == ReadMode::Line;
  if (!m_isText) {
    if (m_items.empty()) return std::nullopt;
    InputItem item = std::move(m_items.front());
    m_items.pop_front();
    return item;
  }
  if (m_pos >= m_text.size()) return std::nullopt;
  if (!wholeLine && m_text[m_pos] == L'(') {
    size_t end = LispEnd(m_text, m_pos);
    InputItem item;
    item.kind = InputItem::Lisp;
    item.text = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    // The blank or line end after the expression belongs to it.
    if (m_pos < m_text.size() && IsTerminator(m_text[m_pos])) ++m_pos;
    return item;
  }
  if (mode == ReadMode::FileName && m_text[m_pos] == L'"') {
    // A quoted name: blanks belong to it; the quotes do not.
    size_t close = m_text.find(L'"', m_pos + 1);
    size_t end = close == std::wstring::npos ? m_text.size() : close;
    std::wstring name = m_text.substr(m_pos + 1, end - m_pos - 1);
    m_pos = std::min(m_text.size(), end + 1);
    if (m_pos < m_text.size() && IsTerminator(m_text[m_pos])) {
      if (m_text[m_pos] == L'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == L'\n') ++m_pos;
      ++m_pos;
    }
    return InputItem::MakeText(name);
  }
  size_t start = m_pos;
  while (m_pos < m_text.size()) {
    wchar_t c = m_text[m_pos];
    if (c == L'\n' || c == L'\r' || (!wholeLine && (c == L' ' || c == L'\t'))) break;
    ++m_pos;
  }
  std::wstring token = m_text.substr(start, m_pos - start);
  if (m_pos < m_text.size()) {
    // A CR LF pair ends one line.
    if (m_text[m_pos] == L'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == L'\n') ++m_pos;
    ++m_pos;
  }
  if (token == L"^C" || token == L"^c") return InputItem::MakeCancel();
  return InputItem::MakeText(token);
}

bool InputSource::TakeCancel() {
  if (!m_isText) {
    if (m_items.empty() || m_items.front().kind != InputItem::Cancel) return false;
    m_items.pop_front();
    return true;
  }
  if (m_text.compare(m_pos, 2, L"^C") != 0 && m_text.compare(m_pos, 2, L"^c") != 0) return false;
  if (m_pos + 2 < m_text.size() && !IsTerminator(m_text[m_pos + 2])) return false;
  m_pos = std::min(m_text.size(), m_pos + 3);
  return true;
}

std::optional<wxString> InputSource::TakeTextIf(const std::function<bool(const wxString&)>& accept) {
  if (!m_isText) {
    if (m_items.empty() || m_items.front().kind != InputItem::Text || !accept(m_items.front().text)) return std::nullopt;
    wxString text = m_items.front().text;
    m_items.pop_front();
    return text;
  }
  const size_t start = m_pos;
  std::optional<InputItem> item = Next(ReadMode::Token);
  if (item && item->kind == InputItem::Text && accept(item->text)) return item->text;
  m_pos = start;
  return std::nullopt;
}

bool InputContext::TakeCancel() { return !Empty() && m_sources.back()->TakeCancel(); }

std::optional<wxString> InputContext::TakeTextIf(const std::function<bool(const wxString&)>& accept) {
  if (Empty()) return std::nullopt;
  return m_sources.back()->TakeTextIf(accept);
}

std::optional<InputItem> InputContext::Next(ReadMode mode) {
  while (!m_sources.empty()) {
    InputSource& top = *m_sources.back();
    if (top.Exhausted()) {
      m_sources.pop_back();
      continue;
    }
    std::optional<InputItem> item = top.Next(mode);
    // A quoted file name given as one argument of a command call.
    if (item && mode == ReadMode::FileName && item->kind == InputItem::Text && item->text.length() >= 2 &&
        item->text.StartsWith(L"\"") && item->text.EndsWith(L"\""))
      item->text = item->text.Mid(1, item->text.length() - 2);
    return item;
  }
  return std::nullopt;
}

bool InputContext::RunsScript() const {
  return std::any_of(m_sources.begin(), m_sources.end(), [](const auto& s) { return s->IsScript(); });
}

bool InputContext::DropScript() {
  for (auto it = m_sources.rbegin(); it != m_sources.rend(); ++it) {
    if ((*it)->IsScript()) {
      m_sources.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

bool InputContext::Empty() {
  while (!m_sources.empty() && m_sources.back()->Exhausted()) m_sources.pop_back();
  return m_sources.empty();
}

std::optional<double> ParseReal(const wxString& text) {
  wxString t = text;
  t.Trim(true).Trim(false);
  double v = 0;
  if (t.empty() || !t.ToCDouble(&v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long> ParseInteger(const wxString& text) {
  wxString t = text;
  t.Trim(true).Trim(false);
  long v = 0;
  if (t.empty() || !t.ToCLong(&v)) return std::nullopt;
  return v;
}

std::optional<AcGePoint3d> ParsePoint(const wxString& text, const AcGePoint3d& last) {
  wxString t = text;
  t.Trim(true).Trim(false);
  if (t.empty()) return std::nullopt;
  bool relative = t[0] == L'@';
  if (relative) t = t.Mid(1);
  AcGePoint3d base = relative ? last : AcGePoint3d::kOrigin;
  if (relative && t.empty()) return last;
  int lt = t.Find(L'<');
  if (lt != wxNOT_FOUND) {
    std::optional<double> dist = ParseReal(t.Left(static_cast<size_t>(lt)));
    std::optional<double> angle = ParseReal(t.Mid(static_cast<size_t>(lt) + 1));
    if (!dist || !angle) return std::nullopt;
    double a = *angle * M_PI / 180.0;
    return AcGePoint3d(base.x + *dist * std::cos(a), base.y + *dist * std::sin(a), base.z);
  }
  wxArrayString parts = wxSplit(t, L',', 0);
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  double c[3] = {0, 0, 0};
  for (size_t k = 0; k < parts.size(); ++k) {
    std::optional<double> v = ParseReal(parts[k]);
    if (!v) return std::nullopt;
    c[k] = *v;
  }
  if (!relative && parts.size() == 2) c[2] = 0;
  return AcGePoint3d(base.x + c[0], base.y + c[1], base.z + c[2]);
}

}  // namespace editor
