#include "cffflatten.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace pdfmerge::cff {
namespace {

// Anything not as the CFF format describes it: the font is kept as it was.
struct Unreadable {};

class Bytes {
 public:
  explicit Bytes(std::string_view data) : m_data(data) {}
  uint32_t Byte(size_t at) const {
    if (at >= m_data.size()) throw Unreadable{};
    return static_cast<uint8_t>(m_data[at]);
  }
  uint32_t Card(size_t at, size_t size) const {
    uint32_t v = 0;
    for (size_t i = 0; i < size; ++i) v = v << 8 | Byte(at + i);
    return v;
  }
  std::string_view Slice(size_t at, size_t n) const {
    if (at > m_data.size() || n > m_data.size() - at) throw Unreadable{};
    return m_data.substr(at, n);
  }

 private:
  std::string_view m_data;
};

struct Index {
  std::vector<std::string_view> items;
  size_t end = 0;  // the offset just past it
};

Index ReadIndex(const Bytes& b, size_t at) {
  Index index;
  const uint32_t count = b.Card(at, 2);
  if (count == 0) {
    index.end = at + 2;
    return index;
  }
  const uint32_t offSize = b.Byte(at + 2);
  if (offSize < 1 || offSize > 4) throw Unreadable{};
  const size_t offsets = at + 3;
  // Offsets count from the byte before the first object.
  const size_t base = offsets + (size_t{count} + 1) * offSize - 1;
  uint32_t previous = b.Card(offsets, offSize);
  if (previous != 1) throw Unreadable{};
  index.items.reserve(count);
  for (uint32_t i = 1; i <= count; ++i) {
    const uint32_t next = b.Card(offsets + size_t{i} * offSize, offSize);
    if (next < previous) throw Unreadable{};
    index.items.push_back(b.Slice(base + previous, next - previous));
    previous = next;
  }
  index.end = base + previous;
  return index;
}

void WriteIndex(std::string& out, const std::vector<std::string>& items) {
  if (items.size() > 0xFFFF) throw Unreadable{};
  out += static_cast<char>(items.size() >> 8);
  out += static_cast<char>(items.size() & 0xFF);
  if (items.empty()) return;
  size_t last = 1;
  for (const std::string& s : items) last += s.size();
  const int offSize = last <= 0xFF ? 1 : last <= 0xFFFF ? 2 : last <= 0xFFFFFF ? 3 : 4;
  out += static_cast<char>(offSize);
  const auto put = [&](size_t v) {
    for (int i = offSize - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  size_t offset = 1;
  put(offset);
  for (const std::string& s : items) put(offset += s.size());
  for (const std::string& s : items) out += s;
}

// Escaped operators (12 x) are numbered 1200 + x.
constexpr int kCharset = 15, kEncoding = 16, kCharStrings = 17, kPrivate = 18, kSubrs = 19;
constexpr int kRos = 1230, kFdArray = 1236, kFdSelect = 1237;

struct DictEntry {
  int op = 0;
  std::string_view operands;   // as written
  std::vector<int64_t> values;  // integer operands (reals read as 0)
};
using Dict = std::vector<DictEntry>;

Dict ReadDict(std::string_view d) {
  const Bytes b(d);
  Dict dict;
  std::vector<int64_t> values;
  size_t start = 0, i = 0;
  while (i < d.size()) {
    const uint32_t c = b.Byte(i);
    if (c <= 21) {
      int op = static_cast<int>(c);
      size_t n = 1;
      if (c == 12) op = 1200 + static_cast<int>(b.Byte(i + 1)), n = 2;
      dict.push_back({op, d.substr(start, i - start), values});
      values.clear();
      start = i += n;
    } else if (c == 28) {
      values.push_back(static_cast<int16_t>(b.Card(i + 1, 2)));
      i += 3;
    } else if (c == 29) {
      values.push_back(static_cast<int32_t>(b.Card(i + 1, 4)));
      i += 5;
    } else if (c == 30) {
      // A real: nibbles up to the one that ends it.
      for (++i;; ++i) {
        const uint32_t pair = b.Byte(i);
        if ((pair & 0x0F) == 0x0F || (pair >> 4) == 0x0F) break;
      }
      ++i;
      values.push_back(0);
    } else if (c >= 32 && c <= 246) {
      values.push_back(static_cast<int64_t>(c) - 139);
      ++i;
    } else if (c >= 247 && c <= 250) {
      values.push_back((static_cast<int64_t>(c) - 247) * 256 + b.Byte(i + 1) + 108);
      i += 2;
    } else if (c >= 251 && c <= 254) {
      values.push_back(-(static_cast<int64_t>(c) - 251) * 256 - b.Byte(i + 1) - 108);
      i += 2;
    } else {
      throw Unreadable{};
    }
  }
  if (start != d.size()) throw Unreadable{};  // operands without their operator
  return dict;
}

const DictEntry* Find(const Dict& dict, int op) {
  for (const DictEntry& e : dict)
    if (e.op == op) return &e;
  return nullptr;
}

// An offset operand in the one form whose size does not depend on the
// value, so that a dict's size is known before where things go.
void PutFixed(std::string& out, size_t v) {
  if (v > 0x7FFFFFFF) throw Unreadable{};
  out += static_cast<char>(29);
  for (int i = 3; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The dict with the operands of the operators in placed written anew.
std::string WriteDict(const Dict& dict, const std::map<int, std::vector<size_t>>& placed) {
  std::string out;
  for (const DictEntry& e : dict) {
    const auto it = placed.find(e.op);
    if (it == placed.end()) {
      out += e.operands;
    } else {
      for (size_t v : it->second) PutFixed(out, v);
    }
    if (e.op >= 1200) {
      out += static_cast<char>(12);
      out += static_cast<char>(e.op - 1200);
    } else {
      out += static_cast<char>(e.op);
    }
  }
  return out;
}

size_t CharsetSize(const Bytes& b, size_t at, size_t glyphs) {
  const uint32_t format = b.Byte(at);
  if (format == 0) return 1 + 2 * (glyphs - 1);
  if (format != 1 && format != 2) throw Unreadable{};
  const size_t left = format == 1 ? 1 : 2;
  size_t covered = 0, p = at + 1;
  while (covered < glyphs - 1) {
    covered += 1 + b.Card(p + 2, left);
    p += 2 + left;
  }
  return p - at;
}

size_t EncodingSize(const Bytes& b, size_t at) {
  const uint32_t format = b.Byte(at);
  size_t p = at + 1;
  switch (format & 0x7F) {
    case 0: p += 1 + b.Byte(p); break;
    case 1: p += 1 + 2 * size_t{b.Byte(p)}; break;
    default: throw Unreadable{};
  }
  if (format & 0x80) p += 1 + 3 * size_t{b.Byte(p)};
  return p - at;
}

size_t FdSelectSize(const Bytes& b, size_t at, size_t glyphs) {
  switch (b.Byte(at)) {
    case 0: return 1 + glyphs;
    case 3: return 3 + 3 * size_t{b.Card(at + 1, 2)} + 2;
    default: throw Unreadable{};
  }
}

uint32_t FdOf(const Bytes& b, size_t at, uint32_t glyph) {
  if (b.Byte(at) == 0) return b.Byte(at + 1 + glyph);
  const uint32_t ranges = b.Card(at + 1, 2);
  for (uint32_t r = 0; r < ranges; ++r) {
    const size_t p = at + 3 + 3 * size_t{r};
    if (glyph >= b.Card(p, 2) && glyph < b.Card(p + 3, 2)) return b.Byte(p + 2);
  }
  throw Unreadable{};
}

int64_t Bias(size_t count) { return count < 1240 ? 107 : count < 33900 ? 1131 : 32768; }

// One glyph's Type 2 charstring with its subroutine calls replaced by the
// subroutines' code. Only what changes the byte stream is followed: the
// operands since the last operator (a stem hint's count, which fixes a
// hint mask's length) and the number a call takes.
class Flattener {
 public:
  Flattener(const Index& global, const Index& local) : m_global(global), m_local(local) {}

  std::string Flatten(std::string_view glyph) {
    m_out.clear();
    m_stems = m_operands = 0;
    m_ended = false;
    Run(glyph, 0);
    return m_out;
  }

 private:
  void Run(std::string_view code, int depth) {
    if (depth > 10) throw Unreadable{};  // the format's nesting limit
    const Bytes b(code);
    bool lastIsNumber = false;
    size_t numberAt = 0;
    int64_t number = 0;
    size_t i = 0;
    while (i < code.size() && !m_ended) {
      const uint32_t c = b.Byte(i);
      if (c == 28 || c >= 32) {
        size_t n = 1;
        if (c == 28) number = static_cast<int16_t>(b.Card(i + 1, 2)), n = 3;
        else if (c <= 246) number = static_cast<int64_t>(c) - 139;
        else if (c <= 250) number = (static_cast<int64_t>(c) - 247) * 256 + b.Byte(i + 1) + 108, n = 2;
        else if (c <= 254) number = -(static_cast<int64_t>(c) - 251) * 256 - b.Byte(i + 1) - 108, n = 2;
        else number = INT64_MIN, n = 5;  // 16.16 fixed: never a subroutine's number
        numberAt = m_out.size();
        m_out += b.Slice(i, n);
        ++m_operands;
        lastIsNumber = true;
        i += n;
        continue;
      }
      lastIsNumber = lastIsNumber && (c == 10 || c == 29);
      switch (c) {
        case 10:    // callsubr
        case 29: {  // callgsubr
          if (!lastIsNumber || number == INT64_MIN) throw Unreadable{};
          const Index& subrs = c == 10 ? m_local : m_global;
          const int64_t k = number + Bias(subrs.items.size());
          if (k < 0 || k >= static_cast<int64_t>(subrs.items.size())) throw Unreadable{};
          m_out.resize(numberAt);
          --m_operands;
          Run(subrs.items[static_cast<size_t>(k)], depth + 1);
          lastIsNumber = false;
          ++i;
          continue;
        }
        case 11:  // return
          return;
        case 14:  // endchar
          m_out += static_cast<char>(c);
          m_ended = true;
          return;
        case 1: case 3: case 18: case 23:  // stem hints
          m_stems += m_operands / 2;
          break;
        case 19: case 20: {  // hintmask, cntrmask: operands before are vertical stems
          m_stems += m_operands / 2;
          const size_t mask = (m_stems + 7) / 8;
          m_out += static_cast<char>(c);
          m_out += b.Slice(i + 1, mask);
          m_operands = 0;
          i += 1 + mask;
          continue;
        }
        case 12: {
          // Only flex: the arithmetic and storage operators leave numbers
          // this does not compute.
          const uint32_t e = b.Byte(i + 1);
          if (e < 34 || e > 37) throw Unreadable{};
          m_out += b.Slice(i, 2);
          m_operands = 0;
          i += 2;
          continue;
        }
        case 4: case 5: case 6: case 7: case 8: case 21: case 22:
        case 24: case 25: case 26: case 27: case 30: case 31:
          break;
        default:
          throw Unreadable{};  // reserved
      }
      m_out += static_cast<char>(c);
      m_operands = 0;
      ++i;
    }
  }

  const Index& m_global;
  const Index& m_local;
  std::string m_out;
  size_t m_stems = 0, m_operands = 0;
  bool m_ended = false;
};

// A Private DICT and its local subroutines.
struct Private {
  Dict dict;
  Index subrs;
};

Private ReadPrivate(const Bytes& b, const DictEntry* entry) {
  Private p;
  if (entry == nullptr || entry->values.size() != 2 || entry->values[0] < 0 || entry->values[1] < 0)
    throw Unreadable{};
  const size_t size = static_cast<size_t>(entry->values[0]), at = static_cast<size_t>(entry->values[1]);
  p.dict = ReadDict(b.Slice(at, size));
  if (const DictEntry* subrs = Find(p.dict, kSubrs)) {
    if (subrs->values.size() != 1 || subrs->values[0] < 0) throw Unreadable{};
    p.subrs = ReadIndex(b, at + static_cast<size_t>(subrs->values[0]));
  }
  std::erase_if(p.dict, [](const DictEntry& e) { return e.op == kSubrs; });
  return p;
}

size_t IndexSize(const std::vector<std::string>& items) {
  std::string out;
  WriteIndex(out, items);
  return out.size();
}

size_t OffsetOf(const DictEntry* e) {
  if (e == nullptr || e->values.size() != 1 || e->values[0] < 0) throw Unreadable{};
  return static_cast<size_t>(e->values[0]);
}

}  // namespace

std::optional<std::string> WithoutSubroutines(std::string_view font) {
  try {
    const Bytes b(font);
    if (b.Byte(0) != 1) return std::nullopt;  // CFF 1 only
    const size_t headerSize = b.Byte(2);
    const Index names = ReadIndex(b, headerSize);
    const Index tops = ReadIndex(b, names.end);
    if (tops.items.size() != 1) return std::nullopt;  // a PDF's program holds one font
    const Index strings = ReadIndex(b, tops.end);
    const Index global = ReadIndex(b, strings.end);
    const Dict top = ReadDict(tops.items[0]);
    const Index charStrings = ReadIndex(b, OffsetOf(Find(top, kCharStrings)));
    const size_t glyphs = charStrings.items.size();
    if (glyphs == 0) return std::nullopt;
    const bool cid = Find(top, kRos) != nullptr;

    // The parts kept as they are, and the Private DICTs (one per font DICT).
    std::string charset, encoding, fdSelect;
    if (const DictEntry* e = Find(top, kCharset); e != nullptr && (cid || OffsetOf(e) > 2))
      charset = b.Slice(OffsetOf(e), CharsetSize(b, OffsetOf(e), glyphs));
    if (const DictEntry* e = Find(top, kEncoding); e != nullptr && !cid && OffsetOf(e) > 1)
      encoding = b.Slice(OffsetOf(e), EncodingSize(b, OffsetOf(e)));
    std::vector<Dict> fontDicts;
    std::vector<Private> privates;
    size_t fdSelectAt = 0;
    if (cid) {
      const Index fdArray = ReadIndex(b, OffsetOf(Find(top, kFdArray)));
      if (fdArray.items.empty()) return std::nullopt;
      for (std::string_view fd : fdArray.items) {
        fontDicts.push_back(ReadDict(fd));
        privates.push_back(ReadPrivate(b, Find(fontDicts.back(), kPrivate)));
      }
      fdSelectAt = OffsetOf(Find(top, kFdSelect));
      fdSelect = b.Slice(fdSelectAt, FdSelectSize(b, fdSelectAt, glyphs));
    } else {
      privates.push_back(ReadPrivate(b, Find(top, kPrivate)));
    }

    std::vector<std::string> flat;
    flat.reserve(glyphs);
    std::vector<Flattener> flatteners;
    for (const Private& p : privates) flatteners.emplace_back(global, p.subrs);
    for (uint32_t g = 0; g < glyphs; ++g) {
      const uint32_t fd = cid ? FdOf(b, fdSelectAt, g) : 0;
      if (fd >= flatteners.size()) return std::nullopt;
      flat.push_back(flatteners[fd].Flatten(charStrings.items[g]));
    }

    // Where each part goes: the dicts' offsets are written in one size, so
    // the dicts' sizes are known first.
    std::vector<std::string> privateBytes;
    for (const Private& p : privates) privateBytes.push_back(WriteDict(p.dict, {}));
    const std::map<int, std::vector<size_t>> topPlaceholders = {
        {kCharset, {0}}, {kEncoding, {0}}, {kCharStrings, {0}}, {kPrivate, {0, 0}}, {kFdArray, {0}}, {kFdSelect, {0}}};
    const auto keptTopOps = [&](const std::map<int, std::vector<size_t>>& all) {
      std::map<int, std::vector<size_t>> placed;
      for (const auto& [op, v] : all) {
        const DictEntry* e = Find(top, op);
        if (e == nullptr) continue;
        // Predefined charsets and encodings are numbers, not offsets.
        if (op == kCharset && charset.empty()) continue;
        if (op == kEncoding && encoding.empty()) continue;
        placed.emplace(op, v);
      }
      return placed;
    };
    const size_t topSize = IndexSize({WriteDict(top, keptTopOps(topPlaceholders))});
    const std::string nameBytes(b.Slice(headerSize, names.end - headerSize));
    const std::string stringBytes(b.Slice(tops.end, strings.end - tops.end));
    size_t at = 4 + nameBytes.size() + topSize + stringBytes.size() + 2;  // 2: no global subroutines
    const size_t charsetAt = at;
    at += charset.size();
    const size_t encodingAt = at;
    at += encoding.size();
    const size_t fdSelectOut = at;
    at += fdSelect.size();
    const size_t charStringsAt = at;
    at += IndexSize(flat);
    const size_t fdArrayAt = at;
    std::vector<std::string> fdBytes;
    if (cid) {
      std::vector<std::string> placeholders;
      for (const Dict& d : fontDicts) placeholders.push_back(WriteDict(d, {{kPrivate, {0, 0}}}));
      at += IndexSize(placeholders);
      for (size_t i = 0; i < fontDicts.size(); ++i) {
        fdBytes.push_back(WriteDict(fontDicts[i], {{kPrivate, {privateBytes[i].size(), at}}}));
        at += privateBytes[i].size();
      }
    }
    const size_t topPrivateAt = at;

    std::string out;
    out.reserve(at + (cid ? 0 : privateBytes[0].size()));
    out += static_cast<char>(1);
    out += font.substr(1, 1);  // minor version
    out += static_cast<char>(4);
    out += static_cast<char>(4);
    out += nameBytes;
    WriteIndex(out, {WriteDict(top, keptTopOps({{kCharset, {charsetAt}},
                                                {kEncoding, {encodingAt}},
                                                {kCharStrings, {charStringsAt}},
                                                {kPrivate, {cid ? 0 : privateBytes[0].size(), topPrivateAt}},
                                                {kFdArray, {fdArrayAt}},
                                                {kFdSelect, {fdSelectOut}}}))});
    out += stringBytes;
    out += std::string(2, '\0');
    out += charset;
    out += encoding;
    out += fdSelect;
    WriteIndex(out, flat);
    if (cid) {
      WriteIndex(out, fdBytes);
      for (const std::string& p : privateBytes) out += p;
    } else {
      out += privateBytes[0];
    }
    if (out.size() >= font.size()) return std::nullopt;
    return out;
  } catch (const Unreadable&) {
    return std::nullopt;
  }
}

}  // namespace pdfmerge::cff
