#include "afx/hex.h"

#include <gtest/gtest.h>

namespace {

TEST(Hex, EveryByteIsWrittenInUpperCaseAndReadsBack) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  std::string hex = "x";
  afx::AppendHex(hex, bytes);
  ASSERT_EQ(hex.size(), 1 + 512u);
  EXPECT_EQ(hex.substr(0, 7), "x000102");
  EXPECT_EQ(hex.substr(1 + 2 * 0x9F, 4), "9FA0");
  EXPECT_EQ(hex.substr(hex.size() - 4), "FEFF");
  for (int b = 0; b < 256; ++b) {
    const char hi = hex[1 + 2 * b], lo = hex[2 + 2 * b];
    EXPECT_EQ(afx::UpperHexValue(hi) * 16 + afx::UpperHexValue(lo), b);
    EXPECT_EQ(afx::HexValue(hi) * 16 + afx::HexValue(lo), b);
  }
}

TEST(Hex, OnlyDigitsHaveAValue) {
  // The neighbours of every range, and characters past a byte.
  for (const char32_t c : {U'/', U':', U'@', U'G', U'`', U'g', U' ', U'\0', U'\xFF', char32_t(0x130), char32_t(0xFF10)}) {
    EXPECT_EQ(afx::HexValue(c), -1) << static_cast<unsigned>(c);
    EXPECT_EQ(afx::UpperHexValue(c), -1) << static_cast<unsigned>(c);
  }
  EXPECT_EQ(afx::HexValue('\xC1'), -1);  // a char above 0x7F is no digit, whatever its sign
  EXPECT_EQ(afx::HexValue(L'f'), 15);
  EXPECT_EQ(afx::HexValue('a'), 10);
  EXPECT_EQ(afx::UpperHexValue('a'), -1);  // written back it would be "A"
  EXPECT_EQ(afx::UpperHexValue('F'), 15);
  EXPECT_EQ(afx::HexValue(U'9'), 9);
}

}  // namespace
