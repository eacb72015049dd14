// The bit codes and checksums on the worked examples of the format's
// documentation, and streams that end too early.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../bits.h"
#include "dxffiler.h"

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

// ---- writing ------------------------------------------------------------------------------------

// The bits written, as '0' and '1'.
std::string bitsOf(const BitWriter& w) {
  std::string out;
  for (std::size_t i = 0; i < w.position(); ++i)
    out.push_back((static_cast<std::uint8_t>(w.bytes()[i / 8]) >> (7 - i % 8)) & 1 ? '1' : '0');
  return out;
}
std::string plain(std::string bits) {
  std::erase(bits, ' ');
  return bits;
}

// The documentation's streams, written: each value in the form the
// documentation shows it in.
TEST(BitWriting, TheDocumentationsStreamsBitForBit) {
  BitWriter shorts;
  for (int v : {257, 0, 256, 15, 0}) shorts.BS(static_cast<std::int16_t>(v));
  EXPECT_EQ(bitsOf(shorts), plain("0000000001000000011011010000111110"));

  BitWriter longs;
  for (int v : {257, 0, 15, 0}) longs.BL(v);
  EXPECT_EQ(bitsOf(longs), plain("000000000100000001000000000000000010010000111110"));

  // Negative numbers in the full form.
  BitWriter minus;
  minus.BS(-1);
  minus.BL(-1);
  EXPECT_EQ(bitsOf(minus), plain("00 11111111 11111111 00 11111111 11111111 11111111 11111111"));

  // The object of one bit short (3) before its CRC.
  BitWriter three;
  three.BS(3);
  EXPECT_EQ(bitsOf(three), plain("01 00000011"));
  EXPECT_EQ(three.bytes(), std::string("\x40\xC0", 2));  // padded with zero bits

  struct Modular {
    std::int64_t value;
    std::vector<std::uint8_t> bytes;
  };
  for (const Modular& m : {Modular{4610, {0x82, 0x24}}, Modular{112823273, {0xE9, 0x97, 0xE6, 0x35}},
                           Modular{-1413, {0x85, 0x4B}}, Modular{0, {0x00}}, Modular{63, {0x3F}},
                           Modular{64, {0xC0, 0x00}}, Modular{-64, {0xC0, 0x40}},
                           Modular{std::int64_t(1) << 35, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}}}) {
    BitWriter w;
    w.MC(m.value);
    EXPECT_EQ(w.bytes(), std::string(m.bytes.begin(), m.bytes.end())) << m.value;
  }
  BitWriter ms;
  ms.MS(4650033);
  EXPECT_EQ(ms.bytes(), std::string("\x31\xF4\x8D\x00", 4));

  // The layer reference 5.2.05E7; the null handle has no bytes.
  BitWriter h;
  h.H(handleOf(HandleKind::kHardPointer, 0x5E7));
  h.H(handleOf(HandleKind::kSoftPointer, 0));
  EXPECT_EQ(bitsOf(h), plain("0101 0010 00000101 11100111 0100 0000"));

  // 2010 object types.
  BitWriter types;
  types.setVersion(AcDb::kDHL_1024);
  for (int t : {0x13, 0x1F4, 0x300}) types.OT(t);
  EXPECT_EQ(bitsOf(types), plain("00 00010011 01 00000100 10 00000000 00000011"));

  // From 2000 thickness 0 and extrusion (0,0,1) are one bit each; R14
  // stores them in full.
  BitWriter r2000, r14;
  r2000.setVersion(AcDb::kDHL_1015);
  r14.setVersion(AcDb::kDHL_1014);
  for (BitWriter* w : {&r2000, &r14}) {
    w->BT(0.0);
    w->BE(0, 0, 1);
  }
  EXPECT_EQ(bitsOf(r2000), "11");
  EXPECT_EQ(bitsOf(r14), plain("10 10 10 01"));

  // 3B: up to the first zero or the third bit.
  BitWriter b3;
  for (unsigned v : {0u, 2u, 6u, 7u}) b3.B3(v);
  EXPECT_EQ(bitsOf(b3), plain("0 10 110 111"));
}

// Every code read back from what was written, at every bit offset: the
// value is the one written and the reader ends where the writer did.
TEST(BitWriting, EveryCodeReadsBackAtAnyOffset) {
  const double values[] = {0.0, -0.0, 1.0, -2.5, 123.456, 1e300, 0.1};
  for (AcDb::AcDbDwgVersion version : {AcDb::kDHL_1014, AcDb::kDHL_1015, AcDb::kDHL_1018, AcDb::kDHL_1024}) {
    for (unsigned lead = 0; lead < 8; ++lead) {
      BitWriter w;
      w.setVersion(version);
      w.bits(0x5A, lead);
      for (int v : {0, 1, 255, 256, 257, -1, 32767, -32768}) w.BS(static_cast<std::int16_t>(v));
      for (std::int32_t v : {0, 1, 255, 256, -1, 0x7FFFFFFF}) w.BL(v);
      for (std::uint64_t v : {0ull, 1ull, 0x1234ull, 0x00FFFFFFFFFFFFFFull}) w.BLL(v);
      for (double v : values) w.BD(v);
      for (double v : values) w.DD(v, 123.456);
      w.DD(0.5, 0.25);  // the upper bytes alike
      for (double v : values) w.BT(v);
      w.BE(0, 0, 1);
      w.BE(0.5, -0.5, 0.7);
      for (std::int64_t v : {0ll, 63ll, 64ll, -64ll, -1413ll, 1ll << 40, -(1ll << 40)}) w.MC(v);
      for (std::uint64_t v : {0ull, 127ull, 128ull, 1ull << 50}) w.UMC(v);
      for (std::uint32_t v : {0u, 0x7FFFu, 0x8000u, 4650033u}) w.MS(v);
      for (int t : {1, 0x1F3, 500, 0x2F0, 0x7FFF}) w.OT(t);
      w.H(HandleRef{0x3, 0x1F});
      w.H(HandleRef{0x5, 0x0123456789ull});
      w.H(HandleRef{0x6, 0});
      w.T("AB\xD6\xD0");
      w.TU("\xE4\xB8\xAD" "A\xF0\x9F\x98\x80");
      Color rgb;
      rgb.hasRgb = true;
      rgb.rgb = 0xFF8000;
      Color index;
      index.index = 5;
      Color named = index;
      named.name = "Red";
      named.book = "Book";
      Color seeThrough = rgb;
      seeThrough.hasTransparency = true;
      seeThrough.transparency = 0x0300007F;
      for (const Color& c : {rgb, index, named}) w.CMC(c);
      for (const Color& c : {rgb, index, seeThrough}) w.ENC(c);
      w.RC(0xA5);

      const std::string bytes = w.bytes();
      BitReader r(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      r.setVersion(version);
      EXPECT_EQ(r.bits(lead), 0x5Au & ((1u << lead) - 1));
      for (int v : {0, 1, 255, 256, 257, -1, 32767, -32768}) EXPECT_EQ(r.BS(), v);
      for (std::int32_t v : {0, 1, 255, 256, -1, 0x7FFFFFFF}) EXPECT_EQ(r.BL(), v);
      for (std::uint64_t v : {0ull, 1ull, 0x1234ull, 0x00FFFFFFFFFFFFFFull}) EXPECT_EQ(r.BLL(), v);
      auto same = [](double a, double b) { return std::memcmp(&a, &b, 8) == 0; };
      for (double v : values) EXPECT_TRUE(same(r.BD(), v)) << v;
      for (double v : values) EXPECT_TRUE(same(r.DD(123.456), v)) << v;
      EXPECT_EQ(r.DD(0.25), 0.5);
      for (double v : values) {
        const double t = r.BT();
        // Before 2000 and from it, -0.0 is a thickness of its own.
        EXPECT_TRUE(same(t, v)) << v << " " << int(version);
      }
      double x, y, z;
      r.BE(x, y, z);
      EXPECT_EQ(z, 1.0);
      r.BE(x, y, z);
      EXPECT_EQ(x, 0.5);
      EXPECT_EQ(y, -0.5);
      EXPECT_EQ(z, 0.7);
      for (std::int64_t v : {0ll, 63ll, 64ll, -64ll, -1413ll, 1ll << 40, -(1ll << 40)}) EXPECT_EQ(r.MC(), v);
      for (std::uint64_t v : {0ull, 127ull, 128ull, 1ull << 50}) EXPECT_EQ(r.UMC(), v);
      for (std::uint32_t v : {0u, 0x7FFFu, 0x8000u, 4650033u}) EXPECT_EQ(r.MS(), v);
      for (int t : {1, 0x1F3, 500, 0x2F0, 0x7FFF}) EXPECT_EQ(r.OT(), t) << int(version);
      HandleRef h = r.H();
      EXPECT_EQ(h.code, 3);
      EXPECT_EQ(h.value, 0x1Fu);
      h = r.H();
      EXPECT_EQ(h.code, 5);
      EXPECT_EQ(h.value, 0x0123456789ull);
      h = r.H();
      EXPECT_EQ(h.code, 6);
      EXPECT_EQ(h.value, 0u);
      EXPECT_EQ(r.T(), "AB\xD6\xD0");
      EXPECT_EQ(r.TU(), "\xE4\xB8\xAD" "A\xF0\x9F\x98\x80");
      const bool r2004 = version >= AcDb::kDHL_1018;
      const Color c1 = r.CMC(), c2 = r.CMC(), c3 = r.CMC();
      EXPECT_EQ(c1.hasRgb, r2004);
      if (r2004) {
        EXPECT_EQ(c1.rgb, 0xFF8000u);
        EXPECT_EQ(c3.name, "Red");
        EXPECT_EQ(c3.book, "Book");
      }
      EXPECT_EQ(c2.index, 5);
      const Color e1 = r.ENC(), e2 = r.ENC(), e3 = r.ENC();
      EXPECT_EQ(e1.hasRgb, r2004);
      EXPECT_EQ(e2.index, 5);
      EXPECT_EQ(e3.hasTransparency, r2004);
      if (r2004) {
        EXPECT_EQ(e3.rgb, 0xFF8000u);
        EXPECT_EQ(e3.transparency, 0x0300007Fu);
      }
      EXPECT_EQ(r.RC(), 0xA5);
      EXPECT_FALSE(r.overrun());
      EXPECT_EQ(r.position(), w.position()) << int(version) << " " << lead;
    }
  }
}

// Texts before 2007 go out in the drawing's code page; characters it
// cannot hold as \U+ escapes. From 2007 they are UTF-16.
TEST(BitWriting, TextsByTheRelease) {
  qor::dxf::Codec gbk;
  gbk.setCodePage("ANSI_936", false);
  BitWriter w;
  w.setVersion(AcDb::kDHL_1015);
  w.setCodec(&gbk);
  w.TV("\xE4\xB8\xAD" "\xC5\x91");  // 中 (in GBK), ő (not in GBK)
  const std::string bytes = w.bytes();
  BitReader r(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  r.setVersion(AcDb::kDHL_1015);
  EXPECT_EQ(r.T(), "\xD6\xD0\\U+0151");

  BitWriter u;
  u.setVersion(AcDb::kDHL_1021);
  u.setCodec(&gbk);
  u.TV("\xC3\xA9");
  EXPECT_EQ(bitsOf(u), plain("01 00000001 11101001 00000000"));

  // Bytes that are no UTF-8 become U+FFFD, one each.
  EXPECT_EQ(utf16Of("a\xFF"), std::string("a\0\xFD\xFF", 4));
}

TEST(BitWriting, StreamsJoinAtAnyBit) {
  for (unsigned lead = 0; lead < 8; ++lead) {
    BitWriter a, b;
    a.bits(0x55, lead);
    b.bits(0x5, 3);
    b.RC(0xC3);
    a.append(b);
    EXPECT_EQ(a.position(), lead + 11);
    std::string expected = bitsOf(b);
    std::string head;
    for (unsigned i = 0; i < lead; ++i) head.push_back((0x55 >> (lead - 1 - i)) & 1 ? '1' : '0');
    EXPECT_EQ(bitsOf(a), head + expected);
  }
}

// Raw bits, bytes and streams of every length at every bit offset, as one
// stream of '0' and '1' kept beside them: the writer moves whole bytes
// across a byte boundary at once, and the last byte's unused bits stay
// zero (a record's padding and the streams joined after it hang on them).
// A writer cleared starts again from nothing, its room kept.
TEST(BitWriting, RawBitsBytesAndStreamsAtEveryOffset) {
  std::mt19937_64 random(29);
  auto bitsText = [](std::uint64_t v, unsigned n) {
    std::string out;
    for (unsigned i = n; i-- > 0;) out.push_back((v >> i) & 1 ? '1' : '0');
    return out;
  };
  BitWriter w;
  for (int round = 0; round < 3; ++round) {
    std::string expected;
    for (int op = 0; op < 400; ++op) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", operation " << op << " at bit " << w.position());
      switch (random() % 5) {
        case 0: {
          const unsigned bit = random() & 1;
          w.B(bit);
          expected += bit ? '1' : '0';
          break;
        }
        case 1: {
          const auto n = static_cast<unsigned>(random() % 65);
          const std::uint64_t v = random();
          w.bits(v, n);
          expected += bitsText(n < 64 ? v & ((std::uint64_t(1) << n) - 1) : v, n);
          break;
        }
        case 2: {
          const auto v = static_cast<std::uint8_t>(random());
          w.RC(v);
          expected += bitsText(v, 8);
          break;
        }
        case 3: {
          std::vector<std::uint8_t> bytes(random() % 40);
          for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(random());
            expected += bitsText(b, 8);
          }
          w.bytes(bytes.data(), bytes.size());
          break;
        }
        default: {
          BitWriter other;
          const auto n = static_cast<unsigned>(random() % 200);
          for (unsigned i = 0; i < n; ++i) {
            const unsigned bit = random() & 1;
            other.B(bit);
            expected += bit ? '1' : '0';
          }
          w.append(other);
          break;
        }
      }
      ASSERT_EQ(w.position(), expected.size());
      ASSERT_EQ(w.bytes().size(), (expected.size() + 7) / 8);
      ASSERT_EQ(bitsOf(w), expected);
      if (w.position() % 8) {
        const auto last = static_cast<std::uint8_t>(w.bytes().back());
        EXPECT_EQ(last & (0xFF >> (w.position() % 8)), 0) << "the unused bits of the last byte";
      }
    }
    w.clear();
    EXPECT_EQ(w.position(), 0u);
    EXPECT_TRUE(w.bytes().empty());
    EXPECT_EQ(w.version(), BitWriter().version());
    EXPECT_EQ(w.codec(), nullptr);
  }
}

}  // namespace
}  // namespace qor::dwg
