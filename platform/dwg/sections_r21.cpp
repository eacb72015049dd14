// The container of 2007 files: Reed-Solomon coded pages (read by taking
// the data bytes of each code word, without correcting), the R21 LZ77
// variant, the page map and the section map.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "bits.h"
#include "sections.h"

namespace qor::dwg {

namespace {

std::uint64_t le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
const std::uint8_t* bytesOf(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// The data bytes of Reed-Solomon code words of 255 bytes with k data
// bytes each: interleaved (byte j of word b at j * words + b) or one word
// after the other.
std::string deinterleave(std::string_view coded, std::size_t words, std::size_t k, bool interleaved) {
  std::string out(words * k, '\0');
  for (std::size_t b = 0; b < words; ++b)
    for (std::size_t j = 0; j < k; ++j)
      out[b * k + j] = interleaved ? coded[j * words + b] : coded[b * 255 + j];
  return out;
}

// How the literal bytes of a run land in the output: for runs of 1 to 32
// bytes the file keeps them in blocks (count, source index) in the order
// the table gives.
struct Block {
  std::uint8_t count, from;
};
constexpr Block kLiteralBlocks[33][5] = {
    {},
    {{1, 0}},
    {{1, 1}, {1, 0}},
    {{1, 2}, {1, 1}, {1, 0}},
    {{1, 0}, {1, 1}, {1, 2}, {1, 3}},
    {{1, 4}, {4, 0}},
    {{1, 5}, {4, 1}, {1, 0}},
    {{2, 5}, {4, 1}, {1, 0}},
    {{4, 0}, {4, 4}},
    {{1, 8}, {8, 0}},
    {{1, 9}, {8, 1}, {1, 0}},
    {{2, 9}, {8, 1}, {1, 0}},
    {{4, 8}, {8, 0}},
    {{1, 12}, {4, 8}, {8, 0}},
    {{1, 13}, {4, 9}, {8, 1}, {1, 0}},
    {{2, 13}, {4, 9}, {8, 1}, {1, 0}},
    {{8, 8}, {8, 0}},
    {{8, 9}, {1, 8}, {8, 0}},
    {{1, 17}, {16, 1}, {1, 0}},
    {{3, 16}, {16, 0}},
    {{4, 16}, {16, 0}},
    {{1, 20}, {4, 16}, {16, 0}},
    {{2, 20}, {4, 16}, {16, 0}},
    {{3, 20}, {4, 16}, {16, 0}},
    {{8, 16}, {16, 0}},
    {{8, 17}, {1, 16}, {16, 0}},
    {{1, 25}, {8, 17}, {1, 16}, {16, 0}},
    {{2, 25}, {8, 17}, {1, 16}, {16, 0}},
    {{4, 24}, {8, 16}, {16, 0}},
    {{1, 28}, {4, 24}, {8, 16}, {16, 0}},
    {{2, 28}, {4, 24}, {8, 16}, {16, 0}},
    {{1, 30}, {4, 26}, {8, 18}, {16, 2}, {2, 0}},
    {{16, 16}, {16, 0}},
};

// Where each literal of a run of 1 to 32 lands: byte j of the output is
// byte order[n][j] of the file's run. A block of more than one byte is
// itself laid out in its own order.
struct LiteralOrder {
  std::array<std::array<std::uint8_t, 32>, 33> order{};
  LiteralOrder() {
    for (std::size_t n = 1; n <= 32; ++n) {
      std::size_t j = 0;
      place(n, 0, order[n], j);
    }
  }
  static void place(std::size_t n, std::size_t base, std::array<std::uint8_t, 32>& to, std::size_t& j) {
    for (const Block& b : kLiteralBlocks[n]) {
      if (b.count == 0) break;
      if (b.count == 1) to[j++] = static_cast<std::uint8_t>(base + b.from);
      else place(b.count, base + b.from, to, j);
    }
  }
};
const std::array<std::uint8_t, 32>& literalOrder(std::size_t n) {
  static const LiteralOrder orders;
  return orders.order[n];
}

void copyLiteralBlock(const std::uint8_t* src, std::size_t n, std::string& out) {
  const auto& order = literalOrder(n);
  for (std::size_t j = 0; j < n; ++j) out.push_back(static_cast<char>(src[order[j]]));
}

}  // namespace

bool decompressR21(std::string_view input, std::size_t outSize, std::string& out) {
  out.clear();
  out.reserve(outSize);
  const std::uint8_t* src = bytesOf(input);
  const std::size_t n = input.size();
  std::size_t i = 0;
  bool ok = true;
  auto next = [&]() -> std::uint32_t {
    if (i >= n) {
      ok = false;
      return 0;
    }
    return src[i++];
  };
  if (n == 0) return outSize == 0;
  std::uint32_t op = next();
  std::uint32_t length = 0;
  if ((op >> 4) == 2) {
    i += 2;
    length = next() & 7;
  }
  // The instructions of a back reference: its length and how far back.
  std::uint32_t offset = 0;
  auto instructions = [&]() {
    switch (op >> 4) {
      case 0:
        length = (op & 0x0F) + 0x13;
        offset = next();
        op = next();
        length += (op >> 3) & 0x10;
        offset += ((op & 0x78) << 5) + 1;
        break;
      case 1:
        length = (op & 0x0F) + 3;
        offset = next();
        op = next();
        offset += ((op & 0xF8) << 5) + 1;
        break;
      case 2:
        offset = next();
        offset |= (next() << 8) & 0xFF00;
        length = op & 7;
        if ((op & 8) == 0) {
          op = next();
          length += op & 0xF8;
        } else {
          ++offset;
          length += next() << 3;
          op = next();
          length += ((op & 0xF8) << 8) + 0x100;
        }
        break;
      default:
        length = op >> 4;
        offset = op & 0x0F;
        op = next();
        offset += ((op & 0xF8) << 1) + 1;
        break;
    }
  };
  while (ok && i < n) {
    if (length == 0) {
      // A literal run whose length the current opcode starts.
      length = op + 8;
      if (length == 0x17) {
        std::uint32_t more = next();
        length += more;
        if (more == 0xFF) {
          do {
            more = next();
            more |= next() << 8;
            length += more;
          } while (ok && more == 0xFFFF && length < (1u << 30));
        }
      }
    }
    if (length > n - i || out.size() + length > outSize) return false;
    for (std::uint32_t done = 0; done < length;) {
      const std::uint32_t chunk = length - done >= 32 ? 32 : length - done;
      copyLiteralBlock(src + i + done, chunk, out);
      done += chunk;
    }
    i += length;
    if (i >= n) break;
    // Back references until an opcode says literals follow.
    op = next();
    instructions();
    while (ok) {
      if (offset > out.size() || out.size() + length > outSize) return false;
      const std::size_t from = out.size() - offset;
      for (std::uint32_t k = 0; k < length; ++k) out.push_back(out[from + k]);
      length = op & 7;
      if (length != 0 || i >= n) break;
      op = next();
      if ((op >> 4) == 0) break;
      if ((op >> 4) == 15) op &= 15;
      instructions();
    }
  }
  return ok;
}

namespace {

void put(std::string& out, std::size_t byte) { out.push_back(static_cast<char>(byte)); }

// A run's literals laid out so that the decompressor's block order gives
// them back.
void putLiterals(std::string& out, std::string_view run) {
  for (std::size_t done = 0; done < run.size(); done += 32) {
    const std::size_t n = std::min<std::size_t>(32, run.size() - done);
    const auto& order = literalOrder(n);
    const std::size_t at = out.size();
    out.append(n, '\0');
    for (std::size_t j = 0; j < n; ++j) out[at + order[j]] = run[done + j];
  }
}

// The opcode of a run of eight literals and more (and its long count).
void putRunLength(std::string& out, std::size_t n) {
  if (n < 0x17) {
    put(out, n - 8);
    return;
  }
  put(out, 0x0F);
  std::size_t more = n - 0x17;
  if (more < 0xFF) {
    put(out, more);
    return;
  }
  put(out, 0xFF);
  more -= 0xFF;
  for (;;) {
    const std::size_t word = std::min<std::size_t>(more, 0xFFFF);
    put(out, word & 0xFF);
    put(out, word >> 8);
    more -= word;
    if (word != 0xFFFF) break;
  }
}

// The references, each in the shortest form that holds it, its last byte
// counting the one to seven literals that follow: two bytes for 3 to 14
// bytes up to 0x200 back (opcodes 0x30-0xEX), three for 3 to 18 up to
// 0x2000 back (0x1X) and for 19 to 50 up to 0x1000 back (0x0X, 0xFX after
// a reference without literals), else four for up to 0xFF bytes up to
// 0xFFFF back (0x2X). Only the short forms make small pages (the classes
// and the header of a drawing written from nothing) shorter: a real save
// packs every interleaved page but the tiniest, and other readers take a
// page stored as it is, longer than one code word, for one piece.
constexpr std::size_t kWindowR21 = 0xFFFF;
constexpr std::size_t kLongestReference = 0xFF;

// The bytes a reference of count bytes from distance back takes.
std::size_t referenceCost(std::size_t count, std::size_t distance) {
  if (count < 3) return 4;
  if (count <= 14 && distance <= 0x200) return 2;
  if ((count <= 18 && distance <= 0x2000) || (count <= 50 && distance <= 0x1000)) return 3;
  return 4;
}

// A reference of at most kLongestReference bytes, then its literals'
// count when one to seven; afterLiterals: literals come before it (a
// reference without literals is followed by its opcode's other meaning
// of 0x0X and 0xFX).
void putReference(std::string& out, std::size_t count, std::size_t distance, std::size_t literals, bool afterLiterals) {
  const std::size_t inline_ = literals < 8 ? literals : 0;
  const std::size_t o = distance - 1;
  switch (referenceCost(count, distance)) {
    case 2:
      put(out, (count << 4) | (o & 0x0F));
      put(out, ((o >> 4) << 3) | inline_);
      return;
    case 3:
      if (count <= 18 && distance <= 0x2000) {
        put(out, 0x10 | (count - 3));
        put(out, o & 0xFF);
        put(out, ((o >> 8) << 3) | inline_);
      } else {
        const std::size_t more = count - 0x13;
        put(out, (afterLiterals ? 0x00 : 0xF0) | (more & 0x0F));
        put(out, o & 0xFF);
        put(out, ((more & 0x10) << 3) | (((o >> 8) & 0x0F) << 3) | inline_);
      }
      return;
    default:
      put(out, 0x20 | (count & 7));
      put(out, distance & 0xFF);
      put(out, distance >> 8);
      put(out, (count & 0xF8) | inline_);
  }
}

}  // namespace

std::optional<std::string> compressR21(std::string_view in) {
  // The first run is eight literals at least.
  if (in.size() < 8) return std::nullopt;
  // A match is worth a reference whose opcodes are shorter than it.
  auto worth = [](std::size_t count, std::size_t distance) { return count > referenceCost(count, distance); };
  const std::vector<LzReference> references = findReferences(in, 8, kWindowR21, worth);
  std::string out;
  out.reserve(in.size());
  const std::size_t first = references.empty() ? in.size() : references.front().at;
  putRunLength(out, first);
  putLiterals(out, in.substr(0, first));
  bool afterLiterals = true;
  for (std::size_t i = 0; i < references.size(); ++i) {
    const LzReference& r = references[i];
    const std::size_t end = r.at + r.count;
    const std::size_t literals = (i + 1 < references.size() ? references[i + 1].at : in.size()) - end;
    // A longer match is written as references of the same distance.
    for (std::size_t done = 0; done < r.count; done += kLongestReference) {
      const std::size_t count = std::min(kLongestReference, r.count - done);
      const bool last = done + count == r.count;
      putReference(out, count, r.distance, last ? literals : 0, afterLiterals);
      afterLiterals = last && literals > 0;
    }
    if (literals >= 8) putRunLength(out, literals);
    putLiterals(out, in.substr(end, literals));
    if (out.size() >= in.size()) return std::nullopt;
  }
  if (out.size() >= in.size()) return std::nullopt;
  return out;
}

namespace {

// The CRC of a page's data (of system and data pages alike).
std::uint64_t pageCrc(std::uint64_t seed, std::string_view data) {
  return crc64Mirrored(crc64PageSeed(seed, data.size()), bytesOf(data), data.size());
}

// A system page as the file header gives it: where it lies, its sizes,
// how often its data is repeated, the CRCs of its data as stored and as
// unpacked.
struct SystemPage {
  std::uint64_t at, compressedSize, size, factor, compressedCrc, crc;
};

// A system page: the data repeated `factor` times, Reed-Solomon coded
// (255, 239) and interleaved; the first copy, decompressed when smaller.
bool systemPage(std::string_view file, const SystemPage& page, std::uint64_t crcSeed, const char* what,
                std::string& data, std::string& why) {
  const auto [at, compressedSize, size, factor, compressedCrc, crc] = page;
  if (compressedSize > (16u << 20) || size > (64u << 20) || factor == 0 || factor > 64) {
    why = std::string(what) + " has impossible sizes";
    return false;
  }
  const std::uint64_t aligned = (compressedSize + 7) & ~std::uint64_t(7);
  const std::uint64_t words = (aligned * factor + 238) / 239;
  if (at > file.size() || words * 255 > file.size() - at) {
    why = std::string(what) + " lies outside the file";
    return false;
  }
  const std::string plain = deinterleave(file.substr(at, words * 255), words, 239, true);
  const std::string_view body = std::string_view(plain).substr(0, compressedSize);
  if (!checksumAgrees(pageCrc(crcSeed, body), compressedCrc)) {
    why = std::string(what) + " has a wrong CRC";
    return false;
  }
  if (compressedSize < size) {
    if (!decompressR21(body, size, data) || data.size() != size) {
      why = std::string(what) + " does not decompress";
      return false;
    }
  } else {
    data.assign(body.substr(0, size));
  }
  if (!checksumAgrees(pageCrc(crcSeed, data), crc)) {
    why = std::string(what) + " has a wrong CRC once unpacked";
    return false;
  }
  return true;
}

}  // namespace

bool readR21FileHeader(std::string_view file, R21FileHeader& out, std::string& why) {
  if (file.size() < 0x480) {
    why = "the file header is cut short";
    return false;
  }
  // Three code words, interleaved.
  const std::string coded = deinterleave(file.substr(0x80, 3 * 255), 3, 239, true);
  const auto* c = bytesOf(coded);
  const auto compressedLength = static_cast<std::int32_t>(c[0x18] | (c[0x19] << 8) | (c[0x1A] << 16) |
                                                          (static_cast<std::uint32_t>(c[0x1B]) << 24));
  const std::size_t length = static_cast<std::size_t>(compressedLength < 0 ? -std::int64_t(compressedLength)
                                                                            : compressedLength);
  if (length > coded.size() - 0x20) {
    why = "the file header is broken";
    return false;
  }
  out.lead = coded.substr(0, 0x20);
  std::string& header = out.data;
  const std::string_view body = std::string_view(coded).substr(0x20, length);
  if (compressedLength > 0) {
    if (!decompressR21(body, 0x110, header) || header.size() != 0x110) {
      why = "the file header does not decompress";
      return false;
    }
  } else {
    header.assign(body);
    header.resize(0x110, '\0');
  }
  // The header's own CRC, taken with the field zero.
  std::string zeroed = header;
  std::memset(zeroed.data() + 0x108, 0, 8);
  if (!checksumAgrees(crc64Normal(crc64HeaderSeed(0, zeroed.size()), bytesOf(zeroed), zeroed.size()),
                      le64(bytesOf(header) + 0x108))) {
    why = "the file header's CRC does not match";
    return false;
  }
  return true;
}

bool readR21(std::string_view file, FileSections& out, std::string& why) {
  const std::uint8_t* f = bytesOf(file);
  R21FileHeader fileHeader;
  if (!readR21FileHeader(file, fileHeader, why)) return false;
  out.codepage = f[0x13] | (f[0x14] << 8);
  out.securityFlags = f[0x18] | (f[0x19] << 8) | (f[0x1A] << 16) | (static_cast<std::uint32_t>(f[0x1B]) << 24);
  out.fileHeader.assign(file.substr(0, 0x480));
  const std::string& header = fileHeader.data;
  const auto* h = bytesOf(header);
  {
    // The header's own CRC, taken with the field zero.
    std::string zeroed = header;
    std::memset(zeroed.data() + 0x108, 0, 8);
    if (!checksumAgrees(crc64Normal(crc64HeaderSeed(0, zeroed.size()), bytesOf(zeroed), zeroed.size()), le64(h + 0x108))) {
      why = "the file header's CRC does not match";
      return false;
    }
  }
  const std::uint64_t pageMapCorrection = le64(h + 0x18);
  const std::uint64_t pageMapOffset = le64(h + 0x38);
  const std::uint64_t pageMapCompressed = le64(h + 0x50);
  const std::uint64_t pageMapSize = le64(h + 0x58);
  const std::uint64_t sectionMapCompressed = le64(h + 0xB0);
  const std::uint64_t sectionMapId = le64(h + 0xC0);
  const std::uint64_t sectionMapSize = le64(h + 0xC8);
  const std::uint64_t sectionMapCorrection = le64(h + 0xD8);
  const std::uint64_t crcSeed = le64(h + 0xF0);

  std::string pageMap;
  const SystemPage pageMapPage{pageMapOffset + 0x480, pageMapCompressed, pageMapSize, pageMapCorrection,
                               le64(h + 0x10), le64(h + 0x80)};
  if (pageMapOffset > file.size()) {
    why = "the page map lies outside the file";
    return false;
  }
  if (!systemPage(file, pageMapPage, crcSeed, "the page map", pageMap, why)) return false;
  struct Page {
    std::uint64_t address, size;
  };
  std::map<std::uint64_t, Page> pages;
  std::uint64_t offset = 0;
  for (std::size_t k = 0; k + 16 <= pageMap.size(); k += 16) {
    const std::uint64_t size = le64(bytesOf(pageMap) + k);
    const auto id = static_cast<std::int64_t>(le64(bytesOf(pageMap) + k + 8));
    pages[static_cast<std::uint64_t>(id < 0 ? -id : id)] = {offset + 0x480, size};
    offset += size;
    if (offset > file.size()) break;
  }
  const auto sectionMapPage = pages.find(sectionMapId);
  if (sectionMapPage == pages.end()) {
    why = "the page map does not list the section map";
    return false;
  }
  std::string sectionMap;
  const SystemPage sectionMapAt{sectionMapPage->second.address, sectionMapCompressed, sectionMapSize,
                                sectionMapCorrection, le64(h + 0xD0), le64(h + 0xA8)};
  if (!systemPage(file, sectionMapAt, crcSeed, "the section map", sectionMap, why)) return false;

  const auto* m = bytesOf(sectionMap);
  std::size_t k = 0;
  std::string plain, page;
  while (k + 64 <= sectionMap.size()) {
    const std::uint64_t dataSize = le64(m + k);
    const std::uint64_t maxSize = le64(m + k + 8);
    const std::uint64_t encryption = le64(m + k + 16);
    const std::uint64_t nameLength = le64(m + k + 32);
    const std::uint64_t encoding = le64(m + k + 48);
    const std::uint64_t pageCount = le64(m + k + 56);
    k += 64;
    if (nameLength > 512 || dataSize > (1ull << 31) || maxSize > (1u << 24) || pageCount > (1u << 20)) {
      why = "the section map is broken";
      return false;
    }
    Section s;
    // The name: UTF-16, its length in bytes with the terminating zero.
    if (k + nameLength > sectionMap.size()) {
      why = "the section map is cut short";
      return false;
    }
    appendUtf16(s.name, m + k, nameLength / 2);
    while (!s.name.empty() && s.name.back() == '\0') s.name.pop_back();
    k += nameLength;
    if (encryption == 1) {
      why = "the drawing is protected with a password; encrypted drawings cannot be read";
      return false;
    }
    // Unpacked, a file's pages give at most this many bytes for each of
    // theirs (real drawings give a few): a broken map's size is not made
    // room for (a small file would otherwise claim gigabytes).
    constexpr std::uint64_t kMostUnpackedPerFileByte = 1024;
    if (dataSize / kMostUnpackedPerFileByte > file.size()) {
      why = "section " + s.name + " declares more data than the file can hold";
      return false;
    }
    char* const target = out.unpackTarget(s, dataSize);
    if (!target) {
      why = "there is no memory for section " + s.name;
      return false;
    }
    for (std::uint64_t j = 0; j < pageCount; ++j) {
      if (k + 56 > sectionMap.size()) {
        why = "the section map is cut short in section " + s.name;
        return false;
      }
      const std::uint64_t start = le64(m + k);
      const std::uint64_t id = le64(m + k + 16);
      const std::uint64_t size = le64(m + k + 24);
      const std::uint64_t compressed = le64(m + k + 32);
      const std::uint64_t checksum = le64(m + k + 40);
      const std::uint64_t crc = le64(m + k + 48);
      k += 56;
      const auto found = pages.find(id);
      if (found == pages.end()) {
        why = "section " + s.name + " names page " + std::to_string(id) + ", which the page map lacks";
        return false;
      }
      const std::uint64_t at = found->second.address;
      // Interleaved pages spread the data over their code words; the others
      // keep it in one piece before the parity bytes.
      const bool interleaved = encoding == 4;
      const std::uint64_t words = found->second.size / 255;
      if (at > file.size() || found->second.size > file.size() - at ||
          compressed > (interleaved ? words * 251 : found->second.size) || start > dataSize) {
        why = "page " + std::to_string(id) + " of section " + s.name + " is broken";
        return false;
      }
      std::string_view data = file.substr(at, compressed);
      if (interleaved) {
        plain = deinterleave(file.substr(at, words * 255), words, 251, true);
        data = std::string_view(plain).substr(0, compressed);
      }
      // The CRC of the data as stored, before it is unpacked.
      if (!checksumAgrees(pageCrc(crcSeed, data), crc)) {
        why = "page " + std::to_string(id) + " of section " + s.name + " has a wrong CRC";
        return false;
      }
      std::string_view unpacked = data;
      if (compressed < size) {
        if (!decompressR21(data, size, page) || page.size() != size) {
          why = "page " + std::to_string(id) + " of section " + s.name + " does not decompress";
          return false;
        }
        unpacked = page;
      }
      // The checksum of the page's data. Which seed it starts from is not
      // written down; the files seen start from zero, as the file's own
      // seed is: either is taken.
      const std::size_t checked = std::min<std::size_t>(unpacked.size(), size);
      const std::uint32_t sum = r21PageChecksum(0, bytesOf(unpacked), checked);
      if (!checksumAgrees(sum, checksum) &&
          !checksumAgrees(r21PageChecksum(crcSeed, bytesOf(unpacked), checked), checksum)) {
        why = "page " + std::to_string(id) + " of section " + s.name + " has a wrong checksum";
        return false;
      }
      // The last page may hold more than the section's end.
      const std::size_t held = std::min<std::size_t>(std::min<std::size_t>(unpacked.size(), size), dataSize - start);
      std::memcpy(target + start, unpacked.data(), held);
      if (s.name == "AcDb:AcDbObjects") {
        AcDbDwgRecords::Page& kept = out.objectPages.emplace_back();
        kept.start = start;
        kept.size = static_cast<std::uint32_t>(held);
        kept.unpacked = static_cast<std::uint32_t>(size);
        kept.packing = compressed < size ? AcDbDwgRecords::Packing::kR21 : AcDbDwgRecords::Packing::kStored;
        kept.bytes.assign(data);
      }
    }
    out.sections.push_back(std::move(s));
  }
  // The section map as read, which a save in the release follows (the
  // sections' names, page sizes, coding and hash codes).
  Section map;
  map.name = "AcDb:SectionMap";
  map.id = 0xFFFD;
  map.data = std::move(sectionMap);
  out.sections.push_back(std::move(map));
  return true;
}

}  // namespace qor::dwg
