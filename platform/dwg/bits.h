// The bit-level codes of DWG files: a reader of bit streams (bit codes,
// raw values, compressed integers and doubles, handles, texts, colours) and
// the checksums the format uses. Reading past the end never reads memory
// outside the data: it marks the stream as overrun and answers zeros, and
// the caller checks overrun() where a piece of data ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arx/db/dbmain.h"

namespace qor::dxf {
class Codec;
}

namespace qor::dwg {

// A handle reference: its code (the relation, or how an offset applies)
// and the handle or offset it holds.
struct HandleRef {
  std::uint8_t code = 0;
  std::uint64_t value = 0;
  // The handle it names, for references stored as offsets from the handle
  // of the object that holds them.
  std::uint64_t absolute(std::uint64_t base) const {
    switch (code) {
      case 0x6: return base + 1;
      case 0x8: return base - 1;
      case 0xA: return base + value;
      case 0xC: return base - value;
      default: return value;
    }
  }
};

// A colour of the file: an index (256 by layer, 0 by block), a true colour
// (0x00RRGGBB with hasRgb) and, from 2004, names and transparency.
struct Color {
  std::int16_t index = 256;
  std::uint32_t rgb = 0;
  bool hasRgb = false;
  std::uint32_t transparency = 0;
  bool hasTransparency = false;
  bool hasBookHandle = false;  // an entity colour whose DBCOLOR handle is in the handle stream
  std::string name;            // colour and book names (file encoding, or UTF-8 from 2007)
  std::string book;
};

// A colour value of 2004 and later: the method in the high byte (0xC0 by
// layer, 0xC1 by block, 0xC2 true colour, 0xC3 an index in the low byte).
void applyColorValue(Color& c, std::uint32_t value);
std::uint32_t colorValue(const Color& c);

class BitReader {
 public:
  BitReader() = default;
  BitReader(const std::uint8_t* data, std::size_t bytes) : m_data(data), m_endBit(bytes * 8) {}
  BitReader(std::string_view bytes)
      : BitReader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) {}

  // The release decides how some codes read (BT, BE, OT, texts).
  void setVersion(AcDb::AcDbDwgVersion version) { m_version = version; }
  AcDb::AcDbDwgVersion version() const { return m_version; }

  std::size_t position() const { return m_pos; }
  void seek(std::size_t bit) { m_pos = bit; }
  // Limits the stream to its first bits (the data of an object ends where
  // its handles begin).
  void setEnd(std::size_t bit) {
    if (bit < m_endBit) m_endBit = bit;
  }
  std::size_t end() const { return m_endBit; }
  std::size_t remaining() const { return m_pos < m_endBit ? m_endBit - m_pos : 0; }
  bool overrun() const { return m_overrun; }
  const std::uint8_t* data() const { return m_data; }
  void alignToByte() { m_pos = (m_pos + 7) & ~std::size_t(7); }

  // Raw bits and bytes.
  unsigned B();
  unsigned BB();
  unsigned B3();  // 3B: one to three bits
  std::uint8_t RC();
  std::int16_t RS();
  std::int32_t RL();
  double RD();
  std::uint64_t bits(unsigned n);  // n <= 64, most significant bit first
  // Copies n bytes from the stream (not aligned in general).
  void bytes(std::uint8_t* out, std::size_t n);

  // Compressed numbers.
  std::int16_t BS();
  std::int32_t BL();
  std::uint64_t BLL();
  double BD();
  double DD(double defaultValue);
  double BT();                    // thickness
  void BE(double& x, double& y, double& z);  // extrusion
  std::int64_t MC();               // modular char, signed
  std::uint64_t UMC();             // modular char, unsigned (sizes in the object map, bit counts)
  std::uint32_t MS();              // modular short
  std::int32_t OT();               // object type

  HandleRef H();

  // Texts: T as the file's code page bytes, TU (UTF-16) as UTF-8; TV is
  // either by the release.
  std::string T();
  std::string TU();
  std::string TV() { return m_version >= AcDb::kDHL_1021 ? TU() : T(); }

  // Colours: CMC of table records and header variables (names from the
  // string stream when there is one), ENC of entities.
  Color CMC(BitReader* strings = nullptr);
  Color ENC();

 private:
  bool take(std::size_t n) {
    if (m_pos + n > m_endBit || m_pos + n < m_pos) {
      m_overrun = true;
      m_pos = m_endBit;
      return false;
    }
    return true;
  }
  std::uint8_t byteAt(std::size_t bitPos) const;

  const std::uint8_t* m_data = nullptr;
  std::size_t m_endBit = 0;
  std::size_t m_pos = 0;
  bool m_overrun = false;
  AcDb::AcDbDwgVersion m_version = AcDb::kDHL_1015;
};

// The relation a handle reference states (its code when it is absolute).
// Each field of an object has its own; one written with another makes the
// program that reads the file drop the object.
enum class HandleKind : std::uint8_t { kSoftOwner = 2, kHardOwner = 3, kSoftPointer = 4, kHardPointer = 5 };
inline HandleRef handleOf(HandleKind kind, std::uint64_t handle) { return {static_cast<std::uint8_t>(kind), handle}; }

// Writes bit streams in the codes BitReader reads, each value in the
// shortest form the code has (the form the program that saves drawings
// chooses): what BitReader reads from a stream written here is what was
// written, bit for bit the same stream again.
class BitWriter {
 public:
  void setVersion(AcDb::AcDbDwgVersion version) { m_version = version; }
  AcDb::AcDbDwgVersion version() const { return m_version; }
  // Texts before 2007 go out in the drawing's code page through the codec
  // (a character it cannot hold as \U+XXXX); without one they are taken as
  // bytes of that code page already.
  void setCodec(const qor::dxf::Codec* codec) { m_codec = codec; }
  const qor::dxf::Codec* codec() const { return m_codec; }

  std::size_t position() const { return m_bits; }
  // The bytes written, the last one filled up with zero bits.
  const std::string& bytes() const { return m_bytes; }
  void alignToByte() { m_bits = m_bytes.size() * 8; }
  // Another stream's bits after these (the string and handle streams).
  void append(const BitWriter& other);
  // Empty again, as made, keeping the room of the bytes (but a large
  // one's) for the next record.
  void clear();

  // Raw bits and bytes.
  void B(unsigned bit);
  void BB(unsigned code);
  void B3(unsigned value);  // 3B: 0, 2 (10), 6 (110) or 7 (111)
  void RC(std::uint8_t v);
  void RS(std::int16_t v);
  void RL(std::int32_t v);
  void RD(double v);
  void bits(std::uint64_t v, unsigned n);  // n <= 64, most significant bit first
  void bytes(const std::uint8_t* p, std::size_t n);

  // Compressed numbers.
  void BS(std::int16_t v);
  void BL(std::int32_t v);
  void BLL(std::uint64_t v);
  void BD(double v);
  void DD(double v, double defaultValue);
  void BT(double thickness);
  void BE(double x, double y, double z);
  void MC(std::int64_t v);
  void UMC(std::uint64_t v);
  void MS(std::uint32_t v);
  void OT(std::int32_t type);

  void H(const HandleRef& h);

  // Texts: T of bytes in the file's code page, TU of UTF-8 as UTF-16, TV
  // of UTF-8 by the release (through the codec before 2007).
  void T(std::string_view bytes);
  void TU(std::string_view utf8);
  void TV(std::string_view utf8);

  // Colours as BitReader reads them: CMC (names into the string stream when
  // there is one) and ENC.
  void CMC(const Color& c, BitWriter* strings = nullptr);
  void ENC(const Color& c);

 private:
  std::string m_bytes;
  std::size_t m_bits = 0;
  AcDb::AcDbDwgVersion m_version = AcDb::kDHL_1015;
  const qor::dxf::Codec* m_codec = nullptr;
};

// UTF-8 to UTF-16LE code units (bytes that are no UTF-8 become U+FFFD).
std::string utf16Of(std::string_view utf8);

// UTF-16LE code units to UTF-8 (an unpaired surrogate becomes U+FFFD).
void appendUtf16(std::string& utf8, const std::uint8_t* units, std::size_t count);

// The checksums of the format.
// The 16-bit CRC (the format calls it 8-bit for its byte table).
std::uint16_t crc16(std::uint16_t seed, const std::uint8_t* p, std::size_t n);
// The 32-bit CRC of 2004 and later (the common CRC-32).
std::uint32_t crc32(std::uint32_t seed, const std::uint8_t* p, std::size_t n);
// The 64-bit CRCs of 2007: the normal one (ECMA-182, inverted at the end)
// and the mirrored one, both taking the bytes of each eight in the order
// 6 7 4 5 2 3 0 1.
std::uint64_t crc64Normal(std::uint64_t seed, const std::uint8_t* p, std::size_t n);
std::uint64_t crc64Mirrored(std::uint64_t seed, const std::uint8_t* p, std::size_t n);
// The seeds they start from, mixed from the file's seed and the length of
// the data: the first for pages and the maps, the second for the file
// header.
std::uint64_t crc64PageSeed(std::uint64_t seed, std::uint64_t n);
std::uint64_t crc64HeaderSeed(std::uint64_t seed, std::uint64_t n);
// The table entries, for checking them against the published tables.
std::uint64_t crc64NormalTable(unsigned i);
std::uint64_t crc64MirroredTable(unsigned i);
// Whether a checksum read from the file agrees with the one computed. The
// fuzz target and the replay of its findings turn checking off, so that
// changed bytes get past the checksums to the code behind them.
extern bool g_checkChecksums;
inline bool checksumAgrees(std::uint64_t computed, std::uint64_t read) { return !g_checkChecksums || computed == read; }
// Little-endian integers placed into a file's bytes at a place, or added
// at their end.
inline void putLE16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
inline void putLE32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
inline void appendLE32(std::string& s, std::uint32_t v) {
  s.append(4, '\0');
  putLE32(s, s.size() - 4, v);
}
inline void appendLE(std::string& s, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
// The page checksum of 2004 and later (an Adler-like sum).
std::uint32_t pageChecksum(std::uint32_t seed, const std::uint8_t* p, std::size_t n);
// The data page checksum of 2007: the same sums, from a seed mixed with
// the length, over the bytes of each eight in the order 6 7 4 5 2 3 0 1.
std::uint32_t r21PageChecksum(std::uint64_t seed, const std::uint8_t* p, std::size_t n);

}  // namespace qor::dwg
