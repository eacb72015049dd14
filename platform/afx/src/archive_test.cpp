#include "afx/archive.h"

#include <gtest/gtest.h>

#include "afx/hex.h"
#include "testsupport/testenv.h"

namespace {

// The bytes as hexadecimal pairs apart, as a dump shows them.
std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out.append(afx::kHexPairs[c].data(), 2);
  }
  return out;
}

std::string Store(const CString& s) {
  CMemFile f;
  CArchive ar(&f, CArchive::store);
  ar << s;
  return f.Bytes();
}

CString Load(const std::string& bytes) {
  CMemFile f(bytes);
  CArchive ar(&f, CArchive::load);
  CString s;
  ar >> s;
  EXPECT_EQ(f.Remaining(), 0u) << "string form left bytes unread";
  return s;
}

TEST(ArchiveString, GoldenBytesOfTheShortUnicodeForm) {
  EXPECT_EQ(Hex(Store(L"")), "FF FE FF 00");
  EXPECT_EQ(Hex(Store(L"A图")), "FF FE FF 02 41 00 FE 56");
}

TEST(ArchiveString, LengthPrefixSwitchesAt255AndAt0xFFFE) {
  struct Case {
    int length;
    std::string prefix;
  } cases[] = {
      {254, "FF FE FF FE"},
      {255, "FF FE FF FF FF 00"},
      {0xFFFD, "FF FE FF FF FD FF"},
      {0xFFFE, "FF FE FF FF FF FF FE FF 00 00"},
      {70000, "FF FE FF FF FF FF 70 11 01 00"},
  };
  for (const Case& c : cases) {
    const CString s(L'x', c.length);
    const std::string bytes = Store(s);
    EXPECT_EQ(Hex(bytes.substr(0, (c.prefix.size() + 1) / 3)), c.prefix) << c.length;
    EXPECT_EQ(bytes.size(), (c.prefix.size() + 1) / 3 + 2u * c.length) << c.length;
    EXPECT_EQ(Load(bytes), s) << c.length;
  }
}

TEST(ArchiveString, CharactersBeyondTheBasicPlaneCountTwoUnits) {
  const CString s(L"\U0001F600");
  EXPECT_EQ(Hex(Store(s)), "FF FE FF 02 3D D8 00 DE");
  EXPECT_EQ(Load(Store(s)), s);
}

TEST(ArchiveString, ReadsTheOldAnsiFormInGbk) {
  // "图框" in GBK: CD BC BF F2.
  EXPECT_EQ(Load(std::string("\x04\xCD\xBC\xBF\xF2", 5)), CString(L"图框"));
  EXPECT_EQ(Load(std::string("\xFF\x05\x00hello", 8)), CString(L"hello"));
}

TEST(ArchiveString, BrokenInputIsAClearError) {
  struct Case {
    const char* name;
    std::string bytes;
    CArchiveException::Cause cause;
  } cases[] = {
      {"empty", "", CArchiveException::endOfFile},
      {"length past end", std::string("\xFF\xFE\xFF\x05\x41\x00", 6), CArchiveException::endOfFile},
      {"huge length", std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xF0\xFF\xFF\x7F", 10), CArchiveException::endOfFile},
      {"cut length word", std::string("\xFF\xFE", 2), CArchiveException::endOfFile},
      {"two markers", std::string("\xFF\xFE\xFF\xFF\xFE\xFF\x00", 7), CArchiveException::genericException},
      {"bad gbk", std::string("\x02\xFF\x30", 3), CArchiveException::genericException},
  };
  for (const Case& c : cases) {
    CMemFile f(c.bytes);
    CArchive ar(&f, CArchive::load);
    CString s;
    try {
      ar >> s;
      ADD_FAILURE() << c.name << ": no error";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.name << ": " << e.what();
    }
  }
}

TEST(ArchiveScalars, LittleEndianGoldenBytesAndRoundTrip) {
  CMemFile f;
  {
    CArchive ar(&f, CArchive::store);
    ar << BYTE{0x12} << WORD{0x3456} << 80124 << DWORD{0xCA0E} << 1.5 << -7;
  }
  EXPECT_EQ(Hex(f.Bytes()), "12 56 34 FC 38 01 00 0E CA 00 00 00 00 00 00 00 00 F8 3F F9 FF FF FF");
  CMemFile in(f.Bytes());
  CArchive ar(&in, CArchive::load);
  BYTE b;
  WORD w;
  int i, n;
  DWORD d;
  double x;
  ar >> b >> w >> i >> d >> x >> n;
  EXPECT_EQ(b, 0x12);
  EXPECT_EQ(w, 0x3456);
  EXPECT_EQ(i, 80124);
  EXPECT_EQ(d, 0xCA0Eu);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(n, -7);
  EXPECT_THROW(ar >> b, CArchiveException);
}

TEST(ArchiveFile, AWrittenFileReplacesTheOldOneOnlyWhenClosed) {
  const std::string dir = qortest::MakeTempSubdir("archive");
  const std::string path = dir + "/settings.cfg";
  qortest::WriteFile(path, "old");
  {
    CFile f;
    ASSERT_TRUE(f.Open(CString(path), CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&f, CArchive::store);
    ar << 1001 << CString(L"参数");
    EXPECT_EQ(qortest::ReadFile(path), "old");
    // Destroyed without Close: the run stopped, the old file stays.
  }
  EXPECT_EQ(qortest::ReadFile(path), "old");
  CFile f;
  ASSERT_TRUE(f.Open(CString(path), CFile::modeCreate | CFile::modeWrite));
  {
    CArchive ar(&f, CArchive::store);
    ar << 1001 << CString(L"参数");
  }
  ASSERT_TRUE(f.Close());
  CFile in;
  ASSERT_TRUE(in.Open(CString(path), CFile::modeRead));
  CArchive ar(&in, CArchive::load);
  int id;
  CString s;
  ar >> id >> s;
  EXPECT_EQ(id, 1001);
  EXPECT_EQ(s, CString(L"参数"));
}

}  // namespace
