#include "tooltip/markup.h"

#include <cwctype>
#include <string_view>

namespace qortip {
namespace {

// towlower follows the process locale, yet no locale changes which tag is
// read: the tags and colours are ASCII (br, hr, ct=, al_l/c/r, 0x and hex
// digits), the only characters outside ASCII that lower-case into it are
// U+0130 (to i) and U+212A (to k), and the Turkish I -> dotless i touches
// no tag's letter. So this stays plain code, without afx::ToLower.
std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// "0xRRGGBB", "#RRGGBB" or "RRGGBB"; false when it is no colour.
bool ParseColour(std::wstring value, std::uint32_t& rgb) {
  if (value.rfind(L"0x", 0) == 0) value.erase(0, 2);
  else if (value.rfind(L"#", 0) == 0) value.erase(0, 1);
  if (value.empty() || value.size() > 6) return false;
  std::uint32_t v = 0;
  for (wchar_t c : value) {
    int digit;
    if (c >= L'0' && c <= L'9') digit = c - L'0';
    else if (c >= L'a' && c <= L'f') digit = c - L'a' + 10;
    else return false;
    v = v * 16 + static_cast<std::uint32_t>(digit);
  }
  rgb = v;
  return true;
}

// "100%" or "100"; false when it is no percentage.
bool ParsePercent(std::wstring value, int& percent) {
  if (!value.empty() && value.back() == L'%') value.pop_back();
  if (value.empty() || value.size() > 3) return false;
  int v = 0;
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') return false;
    v = v * 10 + (c - L'0');
  }
  if (v < 1) return false;
  percent = v > 100 ? 100 : v;
  return true;
}

class Parser {
 public:
  TipMarkup Run(const std::wstring& markup) {
    size_t i = 0;
    while (i < markup.size()) {
      const wchar_t c = markup[i];
      if (c == L'<') {
        const size_t close = markup.find(L'>', i + 1);
        if (close != std::wstring::npos) {
          Tag(Lower(markup.substr(i + 1, close - i - 1)));
          i = close + 1;
          continue;
        }
      }
      if (c == L'\n') EndLine();
      else if (c != L'\r') Text(c);
      ++i;
    }
    if (!m_line.runs.empty() || m_out.lines.empty() || m_pendingBreak) EndLine();
    return std::move(m_out);
  }

 private:
  void Tag(const std::wstring& tag) {
    if (tag == L"br" || tag == L"br/" || tag == L"br /") {
      EndLine();
    } else if (tag == L"al_l" || tag == L"al_c" || tag == L"al_r") {
      m_align = tag == L"al_l" ? Align::Left : tag == L"al_c" ? Align::Centre : Align::Right;
      m_line.align = m_align;
    } else if (tag.rfind(L"ct=", 0) == 0) {
      ParseColour(tag.substr(3), m_rgb);
    } else if (tag.rfind(L"hr=", 0) == 0 || tag == L"hr") {
      int percent = 100;
      if (tag.size() > 3 && !ParsePercent(tag.substr(3), percent)) return;
      // A rule stands on a line of its own: text before it ends its line.
      if (!m_line.runs.empty()) EndLine();
      TipLine rule;
      rule.align = m_align;
      rule.rule = true;
      rule.rulePercent = percent;
      rule.ruleRgb = m_rgb;
      m_out.lines.push_back(rule);
      m_afterRule = true;
      m_pendingBreak = false;
    }
    // Anything else ("</font>", "<b>" …) is dropped.
  }

  void Text(wchar_t c) {
    if (m_line.runs.empty() || m_line.runs.back().rgb != m_rgb) m_line.runs.push_back({std::wstring(), m_rgb});
    m_line.runs.back().text.push_back(c);
    m_pendingBreak = false;
  }

  // A break right after a rule only ends the rule's line; any other break
  // ends the text line (an empty one too, which keeps its height).
  void EndLine() {
    if (m_afterRule && m_line.runs.empty()) {
      m_afterRule = false;
      return;
    }
    m_afterRule = false;
    m_out.lines.push_back(std::move(m_line));
    m_line = TipLine();
    m_line.align = m_align;
    m_pendingBreak = true;
  }

  TipMarkup m_out;
  TipLine m_line;
  Align m_align = Align::Left;
  std::uint32_t m_rgb = kDefaultTipTextRgb;
  bool m_afterRule = false;
  bool m_pendingBreak = false;
};

}  // namespace

std::wstring TipLine::Text() const {
  std::wstring s;
  for (const TipRun& r : runs) s += r.text;
  return s;
}

std::wstring TipMarkup::PlainText() const {
  std::wstring s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += L'\n';
    s += lines[i].rule ? std::wstring(L"---") : lines[i].Text();
  }
  return s;
}

TipMarkup ParseTipMarkup(const std::wstring& markup) { return Parser().Run(markup); }

bool IsClosingPunctuation(wchar_t c) {
  static constexpr std::wstring_view kClosing = L"，。、：；！？）」』》〉】”’…,.:;!?)";
  return kClosing.find(c) != std::wstring_view::npos;
}

}  // namespace qortip

namespace qortip {

TipBox PlaceTip(int anchorX, int anchorY, int anchorTop, int width, int height, const TipBox& area) {
  TipBox box{anchorX, anchorY, width, height};
  if (box.x + width > area.x + area.width) box.x = area.x + area.width - width;
  if (box.y + height > area.y + area.height) box.y = anchorTop - height;
  if (box.x < area.x) box.x = area.x;
  if (box.y < area.y) box.y = area.y;
  return box;
}

}  // namespace qortip
