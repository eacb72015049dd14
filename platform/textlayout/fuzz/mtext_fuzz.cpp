// libFuzzer target: MTEXT contents of any bytes (read as UTF-8 where they
// are, byte by byte elsewhere) are parsed, laid out with wrapping at two
// attachment points and stripped to plain text; none of it may crash, hang
// or answer a non-finite box.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "textlayout/textlayout.h"

namespace {

std::u32string Decode(const uint8_t* data, size_t size) {
  std::u32string out;
  for (size_t i = 0; i < size;) {
    uint8_t b = data[i];
    if (b >= 0xF0 && i + 3 < size) {
      out.push_back((b & 0x07u) << 18 | (data[i + 1] & 0x3Fu) << 12 | (data[i + 2] & 0x3Fu) << 6 | (data[i + 3] & 0x3Fu));
      i += 4;
    } else if (b >= 0xE0 && i + 2 < size) {
      out.push_back((b & 0x0Fu) << 12 | (data[i + 1] & 0x3Fu) << 6 | (data[i + 2] & 0x3Fu));
      i += 3;
    } else if (b >= 0xC0 && i + 1 < size) {
      out.push_back((b & 0x1Fu) << 6 | (data[i + 1] & 0x3Fu));
      i += 2;
    } else {
      out.push_back(b);
      i += 1;
    }
  }
  return out;
}

void CheckBox(const textlayout::Box& box) {
  if (!box.empty && !(std::isfinite(box.minX) && std::isfinite(box.maxX) && std::isfinite(box.minY) &&
                      std::isfinite(box.maxY))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::u32string contents = Decode(data, size);
  const textlayout::ResolvedFont font{textlayout::Face::Sans, textlayout::Metrics::Shx};
  textlayout::MTextParams params;
  params.height = 2.5;
  params.referenceWidth = size % 2 ? 20 : 0;
  params.attachment = static_cast<int>(size % 9) + 1;
  const textlayout::MTextLayout layout = textlayout::LayoutMText(contents, font, params);
  CheckBox(layout.box);
  CheckBox(layout.inkBox);
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) {
      for (const auto& glyph : run.glyphs) {
        if (!std::isfinite(glyph.x) || !std::isfinite(glyph.y)) std::abort();
      }
    }
  }
  const std::wstring wide(contents.begin(), contents.end());
  (void)textlayout::MTextPlainText(wide);
  (void)textlayout::LayoutText(wide, font, textlayout::TextParams{});
  return 0;
}
