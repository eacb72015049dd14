// The bit codes and checksums on the worked examples of the format's
// documentation, and streams that end too early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../bits.h"

namespace qor::dwg {
namespace {

// Bytes from a string of '0' and '1' (spaces ignored), padded with zero bits.
std::vector<std::uint8_t> fromBits(const std::string& text) {
  std::vector<std::uint8_t> out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<std::uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

TEST(Bits, BitShortsAndLongsOfTheDocumentation) {
  const auto shorts = fromBits("0000000001000000011011010000111110");
  BitReader r(shorts.data(), shorts.size());
  for (int expected : {257, 0, 256, 15, 0}) EXPECT_EQ(r.BS(), expected);
  EXPECT_FALSE(r.overrun());

  const auto longs = fromBits("000000000100000001000000000000000010010000111110");
  BitReader l(longs.data(), longs.size());
  for (int expected : {257, 0, 15, 0}) EXPECT_EQ(l.BL(), expected);
  EXPECT_FALSE(l.overrun());

  // Negative numbers take the full form.
  const auto minusOne = fromBits("00 11111111 11111111");
  BitReader m(minusOne.data(), minusOne.size());
  EXPECT_EQ(m.BS(), -1);
}

TEST(Bits, ModularCharsAndShortsOfTheDocumentation) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::int64_t value;
  };
  const std::vector<Case> chars = {
      {{0x82, 0x24}, 4610},
      {{0xE9, 0x97, 0xE6, 0x35}, 112823273},
      {{0x85, 0x4B}, -1413},
      // Object maps hold offsets of more than four bytes.
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, std::int64_t(1) << 35},
  };
  for (const Case& c : chars) {
    BitReader r(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(r.MC(), c.value);
    EXPECT_FALSE(r.overrun());
  }
  const std::uint8_t unsignedChar[] = {0xC5, 0x40};  // 0x40 is a data bit when unsigned
  BitReader u(unsignedChar, sizeof unsignedChar);
  EXPECT_EQ(u.UMC(), 0x45u | (0x40u << 7));

  const std::uint8_t shortBytes[] = {0x31, 0xF4, 0x8D, 0x00};
  BitReader s(shortBytes, sizeof shortBytes);
  EXPECT_EQ(s.MS(), 4650033u);

  // A number that never ends is an overrun, not a loop.
  const std::vector<std::uint8_t> endless(20, 0xFF);
  BitReader e(endless.data(), endless.size());
  e.MC();
  EXPECT_TRUE(e.overrun());
}

TEST(Bits, HandleReferences) {
  // The documentation's layer reference 5.2.05E7.
  const auto bytes = fromBits("0101 0010 00000101 11100111");
  BitReader r(bytes.data(), bytes.size());
  const HandleRef h = r.H();
  EXPECT_EQ(h.code, 5);
  EXPECT_EQ(h.value, 0x5E7u);
  struct Offset {
    std::uint8_t code;
    std::uint64_t value, expected;
  };
  for (const Offset& o : {Offset{0x6, 0, 0x101}, Offset{0x8, 0, 0xFF}, Offset{0xA, 5, 0x105}, Offset{0xC, 5, 0xFB},
                          Offset{0x4, 0x42, 0x42}})
    EXPECT_EQ((HandleRef{o.code, o.value}.absolute(0x100)), o.expected) << int(o.code);
}

TEST(Bits, DoublesDefaultsThicknessAndExtrusion) {
  // BD: 01 is 1.0, 10 is 0.0, 00 a raw double.
  std::vector<std::uint8_t> bytes = fromBits("01 10 00");
  double raw = -2.5;
  std::uint8_t rawBytes[8];
  std::memcpy(rawBytes, &raw, 8);
  // Append the raw double after the six bits.
  std::vector<std::uint8_t> stream(10, 0);
  stream[0] = bytes[0];
  for (int i = 0; i < 8; ++i) {
    stream[i] |= static_cast<std::uint8_t>(rawBytes[i] >> 6);
    stream[i + 1] |= static_cast<std::uint8_t>(rawBytes[i] << 2);
  }
  BitReader r(stream.data(), stream.size());
  EXPECT_EQ(r.BD(), 1.0);
  EXPECT_EQ(r.BD(), 0.0);
  EXPECT_EQ(r.BD(), -2.5);

  // DD: 00 the default; 01 four bytes patch the low half; 10 six bytes
  // patch bytes 4-5 and 0-3; 11 a raw double.
  const double def = 123.456;
  std::uint8_t d[8];
  std::memcpy(d, &def, 8);
  const std::uint8_t four[4] = {1, 2, 3, 4};
  std::vector<std::uint8_t> dd(6, 0);
  dd[0] = 0x40;
  for (int i = 0; i < 4; ++i) {
    dd[i] |= static_cast<std::uint8_t>(four[i] >> 2);
    dd[i + 1] |= static_cast<std::uint8_t>(four[i] << 6);
  }
  BitReader p4(dd.data(), dd.size());
  double expected4;
  std::uint8_t e4[8];
  std::memcpy(e4, d, 8);
  std::memcpy(e4, four, 4);
  std::memcpy(&expected4, e4, 8);
  EXPECT_EQ(p4.DD(def), expected4);
  const std::uint8_t zeroCode[] = {0x00};
  BitReader p0(zeroCode, 1);
  EXPECT_EQ(p0.DD(def), def);

  const std::uint8_t six[6] = {0xAA, 0xBB, 1, 2, 3, 4};
  std::vector<std::uint8_t> dd6(8, 0);
  dd6[0] = 0x80;
  for (int i = 0; i < 6; ++i) {
    dd6[i] |= static_cast<std::uint8_t>(six[i] >> 2);
    dd6[i + 1] |= static_cast<std::uint8_t>(six[i] << 6);
  }
  BitReader p6(dd6.data(), dd6.size());
  std::uint8_t e6[8];
  std::memcpy(e6, d, 8);
  e6[4] = 0xAA;
  e6[5] = 0xBB;
  std::memcpy(e6, six + 2, 4);
  double expected6;
  std::memcpy(&expected6, e6, 8);
  EXPECT_EQ(p6.DD(def), expected6);

  // From 2000 a set bit stands for thickness 0 and extrusion (0,0,1); R14
  // stores both in full.
  const std::uint8_t ones[] = {0xC0};
  BitReader t(ones, 1);
  t.setVersion(AcDb::kDHL_1015);
  EXPECT_EQ(t.BT(), 0.0);
  double x, y, z;
  t.BE(x, y, z);
  EXPECT_EQ(z, 1.0);
  const std::uint8_t r14[] = {0x69};  // BD 1.0, then 3BD 0, 0, 1
  BitReader old(r14, sizeof r14);
  old.setVersion(AcDb::kDHL_1014);
  EXPECT_EQ(old.BT(), 1.0);
  old.BE(x, y, z);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  EXPECT_EQ(z, 1.0);
}

TEST(Bits, ObjectTypesTextsAndColours) {
  // 2010 object types: 00 a byte, 01 a byte plus 0x1F0, 10 a raw short.
  const auto types = fromBits("00 00010011 01 00000100 10 11110100 00000001");
  BitReader t(types.data(), types.size());
  t.setVersion(AcDb::kDHL_1024);
  EXPECT_EQ(t.OT(), 0x13);
  EXPECT_EQ(t.OT(), 0x1F4);
  EXPECT_EQ(t.OT(), 0x1F4);

  // T: a bit short length and the bytes; TU: UTF-16 units.
  std::vector<std::uint8_t> t1 = fromBits("01 00000010 01000001 01000010");
  BitReader tr(t1.data(), t1.size());
  EXPECT_EQ(tr.T(), "AB");
  // "中" (U+4E2D) and "A" as UTF-16.
  std::vector<std::uint8_t> tu = fromBits("01 00000010 00101101 01001110 01000001 00000000");
  BitReader ur(tu.data(), tu.size());
  EXPECT_EQ(ur.TU(), "\xE4\xB8\xAD" "A");

  // A true colour of 2004: BS 0, BL 0xC2FF8000, RC 0.
  std::vector<std::uint8_t> cmc = fromBits("10 00 00000000 10000000 11111111 11000010 00000000");
  BitReader cr(cmc.data(), cmc.size());
  cr.setVersion(AcDb::kDHL_1018);
  const Color c = cr.CMC();
  EXPECT_TRUE(c.hasRgb);
  EXPECT_EQ(c.rgb, 0xFF8000u);
  EXPECT_FALSE(cr.overrun());
}

TEST(Bits, ReadingPastTheEndIsMarkedNotFollowed) {
  const std::uint8_t one[] = {0xFF};
  BitReader r(one, 1);
  EXPECT_EQ(r.RL(), 0);
  EXPECT_TRUE(r.overrun());
  EXPECT_EQ(r.position(), 8u);
  // A text longer than the stream reads as empty.
  const auto longText = fromBits("00 11111111 01111111");
  BitReader t(longText.data(), longText.size());
  EXPECT_EQ(t.T(), "");
  EXPECT_TRUE(t.overrun());
}

TEST(Checksums, TablesAndKnownValues) {
  // The 16-bit CRC's table begins 0x0000, 0xC0C1, 0xC181 (as printed).
  const std::uint8_t one = 1;
  EXPECT_EQ(crc16(0, &one, 1), 0xC0C1);
  // CRC-32 of "123456789" is the standard check value.
  const char* check = "123456789";
  EXPECT_EQ(crc32(0, reinterpret_cast<const std::uint8_t*>(check), 9), 0xCBF43926u);
  // The 64-bit tables, at entries the documentation prints.
  EXPECT_EQ(crc64NormalTable(1), 0x42F0E1EBA9EA3693ull);
  EXPECT_EQ(crc64NormalTable(255), 0x9AFCE626CE85B507ull);
  EXPECT_EQ(crc64MirroredTable(1), 0x7AD870C830358979ull);
  EXPECT_EQ(crc64MirroredTable(255), 0x29B7D047EFEC8728ull);
  // The file header of the documentation's R14 drawing, up to its CRC
  // (0x5C2D): seed 0xC0C1.
  const std::uint8_t r14[0x46] = {
      0x41, 0x43, 0x31, 0x30, 0x31, 0x34, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x3F, 0x0C, 0x00, 0x00, 0x00,
      0x00, 0x1E, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x58, 0x00, 0x00, 0x00, 0xED, 0x01, 0x00, 0x00, 0x01, 0x45,
      0x02, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x02, 0x27, 0x0B, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x03, 0x77,
      0x0B, 0x00, 0x00, 0x35, 0x00, 0x00, 0x00, 0x04, 0x3B, 0x0C, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};
  EXPECT_EQ(crc16(0xC0C1, r14, sizeof r14), 0x5C2D);
  // The same in two pieces, split anywhere (runs of eight bytes and the
  // rest are taken differently).
  for (std::size_t split = 0; split <= sizeof r14; ++split)
    EXPECT_EQ(crc16(crc16(0xC0C1, r14, split), r14 + split, sizeof r14 - split), 0x5C2D) << split;
  // The page checksum: sums of bytes modulo 0xFFF1.
  const std::uint8_t page[] = {1, 2, 3};
  EXPECT_EQ(pageChecksum(0, page, 3), (10u << 16) | 6u);
}

}  // namespace
}  // namespace qor::dwg
