#include "profile/framesearchparams.h"

#include <gtest/gtest.h>

#include "registry/winreg.h"

#if defined(QOR_MAIN_BUILD)
#define FrameSearchParams MainFrameSearchParams
#else
#define FrameSearchParams PluginFrameSearchParams
#endif

namespace {

struct Profile : CQORCommandProfile {
  explicit Profile(const wchar_t* section) { SetCommandName(CString(L"KVT_FRAMESEARCH_") + section); }
};

TEST(FrameSearchParams, DefaultsRoundTripAndNames) {
  Profile profile(L"roundtrip");
  CFrameSearchParams empty;
  empty.m_nHasMode = 9;
  empty.ReadFrameSearch(profile);
  EXPECT_EQ(empty.m_nHasMode, 1);
  EXPECT_EQ(empty.m_nPlotArea, 3);
  EXPECT_EQ(empty.m_nFrameSize, 1);
  EXPECT_EQ(empty.m_nLayoutType, 1);
  EXPECT_EQ(empty.m_nLayoutNameAlpha, 1);
  EXPECT_EQ(empty.m_strTKWidth, CString(L"385"));
  EXPECT_EQ(empty.m_strTKHeigh, CString(L"277"));
  EXPECT_EQ(empty.m_strLeft, CString(L"10"));

  CFrameSearchParams p;
  p.m_nHasPaper = 1;
  p.m_nFrameType = -2;
  p.m_strTKHeigh = L"12abc";
  p.m_strLayoutName = L"布局1,布局2";
  p.m_nLayoutNameEuqal = 1;
  p.WriteFrameSearch(profile);
  // The value names as the plug-in reads them, spelling included.
  DWORD v = 0;
  ASSERT_EQ(qreg::ReadDword(HKEY_CURRENT_USER, profile.GetProfileKey().wc_str(), L"LayoutNameEuqal", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  CString text;
  ASSERT_EQ(qreg::ReadString(HKEY_CURRENT_USER, profile.GetProfileKey().wc_str(), L"TKHeigh", text), ERROR_SUCCESS);
  EXPECT_EQ(text, CString(L"12abc"));
  CFrameSearchParams back;
  back.ReadFrameSearch(profile);
  EXPECT_EQ(back.m_nHasPaper, 1);
  EXPECT_EQ(back.m_nFrameType, -2);
  EXPECT_EQ(back.m_strLayoutName, CString(L"布局1,布局2"));
}

TEST(FrameSearchParams, ClipDescriptions) {
  struct Case {
    const wchar_t* text;
    FrameClipParse result;
    const wchar_t* missing;
    int type = 0;
    const wchar_t* block = L"";
    const wchar_t* file = L"";
    const wchar_t* rest = L"";
  };
  const Case cases[] = {
      {L"QORBatch1:2[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]", FrameClipParse::kOk, L"", 2, L"", L"", L""},
      {L"QORBatch1:2[*|*]420[*|*]297[*|*]7[*|*]TK", FrameClipParse::kMissingField, L"信息错误，没有图框层名称！"},
      {L"QORBatch1:0[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]", FrameClipParse::kMissingField, L"信息错误，没有图框块名！"},
      {L"QORBatch1:[*|*]420[*|*]", FrameClipParse::kMissingField, L"信息错误，没有图框类型！"},
      {L"QORBatch1:0[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]A3[*|*]", FrameClipParse::kOk, L"", 0, L"A3", L"", L""},
      // The file may run to the end of the text.
      {L"QORBatch1:1[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]A3[*|*]图框.dwg", FrameClipParse::kOk, L"", 1, L"A3",
       L"图框.dwg", L""},
      {L"qorbatch1:2[*|*]", FrameClipParse::kNoPrefix, L""},
      {L"", FrameClipParse::kNoPrefix, L""},
      {L"QORBatch2:2[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]3[*|*]-35[*|*]-20[*|*]-10[*|*]-10[*|*]",
       FrameClipParse::kNoPrefix, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToStdString());
    CFrameClipDescription d;
    CString missing;
    ASSERT_EQ(ParseFrameClipText(c.text, kFrameClipPrefix, d, missing), c.result);
    EXPECT_EQ(missing, CString(c.missing));
    if (c.result != FrameClipParse::kOk) continue;
    EXPECT_EQ(d.m_nFrameType, c.type);
    EXPECT_EQ(d.m_strWidth, CString(L"420"));
    EXPECT_EQ(d.m_nColor, 7);
    EXPECT_EQ(d.m_strLayer, CString(L"TK"));
    EXPECT_EQ(d.m_strBlock, CString(c.block));
    EXPECT_EQ(d.m_strFile, CString(c.file));
    EXPECT_EQ(d.m_strRest, CString(c.rest));
  }
  // The area after the frame of "QORBatch2:" is the rest.
  CFrameClipDescription d;
  CString missing;
  ASSERT_EQ(ParseFrameClipText(L"QORBatch2:0[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]A3[*|*]3[*|*]-35[*|*]-20[*|*]",
                               kAreaClipPrefix, d, missing),
            FrameClipParse::kOk);
  EXPECT_EQ(d.m_strRest, CString(L"3[*|*]-35[*|*]-20[*|*]"));
  CFrameSearchParams p;
  p.m_nFrameSize = 0;
  ApplyFrameClipDescription(d, p);
  EXPECT_EQ(p.m_nFrameType, 0);
  EXPECT_EQ(p.m_strBlock, CString(L"A3"));
  EXPECT_EQ(p.m_strFile, CString());
  EXPECT_EQ(p.m_nFrameColor, 7);
  EXPECT_EQ(p.m_nFrameSize, 0);
}

TEST(FrameSearchParams, TextParamsWithAndWithoutIndex) {
  Profile profile(L"text");
  CFrameTextParams read;
  read.Read(profile);
  EXPECT_EQ(read.m_strHasInfo, CString(L"100000000000"));
  EXPECT_EQ(read.m_nAlign, 10);
  EXPECT_EQ(read.m_nOrginPoint, 1);
  CFrameTextParams p;
  p.m_strFrameInfo = L"{ri}/{ic}";
  p.m_nMoveText = 1;
  p.m_nTextType = 1;
  p.m_strRoat = L"1.5708";
  p.Write(profile);
  p.m_strFrameInfo = L"第二项";
  p.Write(profile, 2);
  CFrameTextParams back, second;
  back.Read(profile);
  second.Read(profile, 2);
  EXPECT_EQ(back.m_strFrameInfo, CString(L"{ri}/{ic}"));
  EXPECT_EQ(second.m_strFrameInfo, CString(L"第二项"));
  // Stored as typed; the move counts with the modify kind alone.
  EXPECT_EQ(back.m_nMoveText, 1);
  EXPECT_FALSE(back.MovesText());
  back.m_nTextType = 2;
  EXPECT_TRUE(back.MovesText());
  EXPECT_EQ(back.m_strRoat, CString(L"1.5708"));
}

}  // namespace
