// The older plot sheet's rules as tables: the range page's enabling rules,
// checks and pasted frame parameters, the frame configuration file (bytes,
// round trip, refusals), the scale list, the page-setup and file checks,
// and each page's settings block (and a whole .cfg through the settings
// file transfer).
#include "mainplot/batplotpages.h"

#include <gtest/gtest.h>

#include "maincore/settingsfile.h"
#include "mainui/uiseams.h"
#include "testsupport/testenv.h"

using namespace std::string_literals;

namespace {

struct BatPlotPages : ::testing::Test {
  void SetUp() override { previous = qorui::SetMessageBoxUi(&boxes); }
  void TearDown() override { qorui::SetMessageBoxUi(previous); }
  std::string Box() { return boxes.TakeOnlyBox(); }
  qorui::CScriptedMessageBoxUi boxes;
  qorui::IMessageBoxUi* previous = nullptr;
};

TEST_F(BatPlotPages, RangeRulesAndEnables) {
  struct Case {
    int mode, paper, part, area;
    int wantPart, wantArea;
  } cases[] = {
      {1, 0, 1, 1, 0, 0},   // paper space cleared: no filter, no layout area
      {1, 1, 1, 0, 1, 2},   // both: at least the extents
      {0, 1, 0, 0, 0, 1},   // paper alone: no limits
      {0, 0, 0, 3, 0, -1},  // neither: no plot area
      {1, 0, 0, -1, 0, 0},  // none left over becomes limits
      {1, 1, 0, 4, 0, 4},
  };
  for (const Case& c : cases) {
    CBatPlotParams p;
    p.m_nHasMode = c.mode;
    p.m_nHasPaper = c.paper;
    p.m_nPaperPart = c.part;
    p.m_nPlotArea = c.area;
    ApplyBatRangeRules(p);
    EXPECT_EQ(p.m_nPaperPart, c.wantPart) << c.mode << c.paper << c.area;
    EXPECT_EQ(p.m_nPlotArea, c.wantArea) << c.mode << c.paper << c.area;
  }
  CBatPlotParams p;
  p.m_nPlotArea = 4;
  for (int type = 0; type < 4; ++type) {
    p.m_nFrameType = type;
    p.m_nFrameProp = 1;
    const CBatRangeEnables e = BatRangeEnables(p);
    EXPECT_TRUE(e.window && e.size && !e.layerColor && e.limits && !e.layoutArea);
    EXPECT_EQ(e.frameProp, type <= 1);
    EXPECT_EQ(e.block, type <= 1);
    EXPECT_EQ(e.file, type == 1);
    EXPECT_EQ(e.offsets, type >= 2);
  }
  p.m_nPlotArea = 3;
  const CBatRangeEnables none = BatRangeEnables(p);
  EXPECT_FALSE(none.window || none.size || none.frameProp || none.offsets || none.paperPart || none.filterButton);
}

TEST_F(BatPlotPages, RangeChecksInTheirOrder) {
  struct Case {
    int mode, paper, area, type, size;
    const wchar_t* width;
    int answer;  // to the frame-size question
    bool ok;
    const char* box;
  } cases[] = {
      {0, 0, 3, 0, 1, L"385", 0, false, "没有选择打印布局，模型空间和图纸空间至少需要选择一个 / 没有布局"},
      {1, 0, -1, 0, 1, L"385", 0, false, "没有选择打印区域，请在打印区域选项中选择一项 / 没有打印区域"},
      {1, 0, 3, -1, 1, L"385", 0, true, ""},
      {1, 0, 4, -1, 1, L"385", 0, false, "没有选择图框类型，请在图框类型中选择一项 / 没有图框类型"},
      {1, 0, 4, 0, 1, L"0", 0, false, "图框宽度错误，图框宽度必须大于0 / 图框宽度错误"},
      {1, 0, 4, 2, 0, L"385", 0, false, "当图框为多线图框或单线图框时，为保证正常出图，必须设置图框大小 / 没有设置图框大小"},
      {1, 0, 4, 1, 0, L"385", IDNO, false, "当图框为图框图框或外部引用时，为保证正常出图，建议设置图框大小，是否需要继续？ / 建议设置图框大小"},
      {1, 0, 4, 0, 0, L"385", IDYES, true, "当图框为图框图框或外部引用时，为保证正常出图，建议设置图框大小，是否需要继续？ / 建议设置图框大小"},
      {1, 0, 4, 3, 1, L"420", 0, true, ""},
  };
  for (const Case& c : cases) {
    CBatPlotParams p;
    p.m_nHasMode = c.mode;
    p.m_nHasPaper = c.paper;
    p.m_nPlotArea = c.area;
    p.m_nFrameType = c.type;
    p.m_nFrameSize = c.size;
    p.m_strTKWidth = c.width;
    if (c.answer) boxes.QueueAnswer(c.answer);
    EXPECT_EQ(CheckBatRangePage(p) != FALSE, c.ok) << c.box;
    EXPECT_EQ(Box(), c.box);
  }
  CBatPlotParams p;
  p.m_nPlotArea = 4;
  p.m_strTKHeigh = L"-1";
  EXPECT_FALSE(CheckBatRangePage(p));
  EXPECT_EQ(Box(), "图框高度错误，图框高度必须大于0 / 图框高度错误");
}

TEST_F(BatPlotPages, PastedFrameParameters) {
  const std::string howTo = "请在QOR批量处理系统启动（或关联）的AutoCAD中执行以下操作：";
  struct Case {
    const wchar_t* clip;
    const char* box;  // "" when taken
    int type;
    const wchar_t *layer, *block, *file;
  } cases[] = {
      {L"QORBatch1:2[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]", "", 2, L"TK", L"", L""},
      {L"QORBatch1:2[*|*]420[*|*]297[*|*]7[*|*]TK", "信息错误，没有图框层名称！ / 信息错误", 0, L"*", L"*", L"*"},
      {L"QORBatch1:0[*|*]385[*|*]277[*|*]1[*|*]图框[*|*]A3[*|*]", "", 0, L"图框", L"A3", L""},
      {L"QORBatch1:0[*|*]385[*|*]277[*|*]1[*|*]图框[*|*]A3", "信息错误，没有图框块名！ / 信息错误", 0, L"*", L"*", L"*"},
      {L"QORBatch1:1[*|*]385[*|*]277[*|*]256[*|*]0[*|*]TB[*|*]d:/x/tk.dwg", "", 1, L"0", L"TB", L"d:/x/tk.dwg"},
      {L"QORBatch1:1[*|*]385[*|*]277[*|*]256[*|*]0[*|*]TB[*|*]tk.dwg[*|*]", "", 1, L"0", L"TB", L"tk.dwg"},
      {L"QORBatch1:[*|*]385", "信息错误，没有图框类型！ / 信息错误", 0, L"*", L"*", L"*"},
      {L"QORBatch1:2[*|*]420[*|*]297", "信息错误，没有图框高度！ / 信息错误", 0, L"*", L"*", L"*"},
      {L"QORBatch1:2[*|*]420[*|*]297[*|*]7", "信息错误，没有图框颜色！ / 信息错误", 0, L"*", L"*", L"*"},
      {L"QORBatch2:2[*|*]", "how-to", 0, L"*", L"*", L"*"},
  };
  for (const Case& c : cases) {
    CBatPlotParams p;
    const bool taken = PasteBatFrameParams(c.clip, p) != FALSE;
    const std::string box = Box();
    if (std::string(c.box) == "how-to") {
      EXPECT_EQ(box.rfind(howTo, 0), 0u) << box;
      EXPECT_NE(box.find(" / 没有信息"), std::string::npos);
    } else {
      EXPECT_EQ(box, c.box) << CString(c.clip).utf8_string();
    }
    EXPECT_EQ(taken, *c.box == '\0');
    EXPECT_EQ(p.m_nFrameType, c.type);
    EXPECT_EQ(p.m_strLayer, CString(c.layer));
    EXPECT_EQ(p.m_strBlock, CString(c.block));
    EXPECT_EQ(p.m_strFile, CString(c.file));
  }
  CBatPlotParams p;
  ASSERT_TRUE(PasteBatFrameParams(L"QORBatch1:2[*|*]420[*|*]297[*|*]7[*|*]TK[*|*]", p));
  EXPECT_EQ(p.m_strTKWidth, CString(L"420"));
  EXPECT_EQ(p.m_strTKHeigh, CString(L"297"));
  EXPECT_EQ(p.m_nFrameColor, 7);
}

TEST_F(BatPlotPages, FrameConfigFileBytesRoundTripAndRefusals) {
  const std::string dir = qortest::MakeTempSubdir("kwc");
  const CString path = CString(dir) + L"/frame.kwc";
  CBatPlotParams p;
  p.m_nFrameType = 2;
  p.m_strLayer = L"TK";
  p.m_nFrameColor = 7;
  p.m_strLeft = L"5";
  ASSERT_TRUE(WriteFrameConfigFile(path, p));
  const std::string bytes = qortest::ReadFile(path.ToUtf8String());
  // 80124, 1, 10, FrameType 2, FrameSize 1, FrameLC 0, FrameProp 0, FrameSortType 0, "385".
  const std::string head = "\xFC\x38\x01\x00"s + "\x01\x00\x00\x00"s + "\x0A\x00\x00\x00"s + "\x02\x00\x00\x00"s +
                           "\x01\x00\x00\x00"s + std::string(12, '\0') + "\xFF\xFE\xFF\x03" "3\0" "8\0" "5\0"s;
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  CBatPlotParams back;
  ASSERT_TRUE(ReadFrameConfigFile(path, back));
  EXPECT_EQ(back.m_nFrameType, 2);
  EXPECT_EQ(back.m_strLayer, CString(L"TK"));
  EXPECT_EQ(back.m_nFrameColor, 7);
  EXPECT_EQ(back.m_strLeft, CString(L"5"));
  EXPECT_EQ(Box(), "");

  auto with = [&](size_t at, const std::string& four) {
    std::string b = bytes;
    b.replace(at, 4, four);
    return b;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* box;
  } cases[] = {
      {"not ours", with(0, "\x01\x02\x03\x04"s), "所选文件不是QOR批量处理系统配置文件！ / 文件错误"},
      {"higher version", with(4, "\x02\x00\x00\x00"s), "配置文件版本太高，必须升级QOR批量处理系统才能读取！ / 版本太高"},
      {"kind 11", with(8, "\x0B\x00\x00\x00"s), "本配置文件是QOR标准配置文件，但不是图框配置文件！ / 文件不匹配"},
      {"cut short", bytes.substr(0, bytes.size() - 3), "所选配置文件已损坏或不完整，没有读入任何参数！ / 文件错误"},
      {"empty", "", "所选配置文件已损坏或不完整，没有读入任何参数！ / 文件错误"},
  };
  for (const Case& c : cases) {
    qortest::WriteFile(path.ToUtf8String(), c.bytes);
    CBatPlotParams kept;
    kept.m_strLayer = L"kept";
    EXPECT_FALSE(ReadFrameConfigFile(path, kept)) << c.what;
    EXPECT_EQ(Box(), c.box) << c.what;
    EXPECT_EQ(kept.m_strLayer, CString(L"kept")) << c.what;
    EXPECT_EQ(kept.m_nFrameType, 0) << c.what;
  }
  EXPECT_FALSE(ReadFrameConfigFile(CString(dir) + L"/missing.kwc", back));
  EXPECT_EQ(Box(), "所选文件无法打开，请确认文件名称正确且文件存在！ / 文件错误");
  EXPECT_FALSE(WriteFrameConfigFile(CString(dir) + L"/no/such/folder/a.kwc", p));
  EXPECT_EQ(Box(), "所选文件无法保存，请确认文件名称正确且可写入！ / 文件错误");
}

TEST_F(BatPlotPages, ScaleListAndPageSetupChecks) {
  EXPECT_EQ(BatScaleEntries().size(), 18u);
  struct Scale {
    const wchar_t *mm, *unit;
    int entry;
  } scales[] = {{L"2", L"1", 13}, {L"3", L"7", kBatScaleCustom}, {L"0", L"5", kBatScaleFit}, {L"1", L"100", 12}, {L"1", L"1", 2}};
  for (const Scale& s : scales) EXPECT_EQ(SelectBatScaleEntry(s.mm, s.unit), s.entry) << CString(s.mm).utf8_string();
  CString mm = L"3", unit = L"7";
  BatScaleEntryTexts(kBatScaleCustom, mm, unit);
  EXPECT_EQ(mm + L":" + unit, CString(L"3:7"));
  BatScaleEntryTexts(kBatScaleFit, mm, unit);
  EXPECT_EQ(mm + L":" + unit, CString(L"0:0"));
  BatScaleEntryTexts(17, mm, unit);
  EXPECT_EQ(mm + L":" + unit, CString(L"100:1"));

  CBatPlotParams p;
  p.m_nPageType = kPageLocal;
  EXPECT_TRUE(BatPageSetupEnables(p, kBatScaleCustom).scaleEdits);
  EXPECT_FALSE(BatPageSetupEnables(p, kBatScaleFit).scaleEdits);
  EXPECT_FALSE(BatPageSetupEnables(p, 0).pageSetupFile);
  p.m_nPCenter = 1;
  EXPECT_FALSE(BatPageSetupEnables(p, 0).offsetEdits);

  CBatPageSetupLists lists;
  for (const wchar_t* d : {L"None", L"DWG To PDF.pc3"}) lists.devices.Add(d);
  lists.styles.Add(L"acad.ctb");
  lists.papers.Add(L"A3");
  EXPECT_EQ(SelectListEntry(lists.devices, L"DWG To PDF.pc3"), 1);
  EXPECT_EQ(SelectListEntry(lists.devices, L"无"), 0);
  EXPECT_EQ(SelectListEntry(CStringArray(), L"x"), -1);
  struct Check {
    int pageType;
    const wchar_t* fileName;
    int device, style, paper;
    bool ok;
    const char* box;
  } checks[] = {
      {-1, L"", 1, 0, 0, false, "请选择页面设置方式，推荐使用读入页面设置 / 没有选择页面设置"},
      {2, L"", 1, 0, 0, false, "请选择读入页面设置的文件及页面设置名称，通过读入按钮操作 / 没有选择页面设置文件"},
      {2, L"/a.dwg", -1, 0, 0, false, ""},
      {3, L"", 0, 0, 0, false, "采用本地页面设置情况下必须选择打印机，请在打印设备列表中选择打印机 / 没有选择打印设备"},
      {3, L"", 1, -1, 0, false, "采用本地页面设置情况下必须选择打印样式，请在打印样式列表中选择打印样式 / 没有选择打印样式"},
      {3, L"", 1, 0, -1, false, "采用本地页面设置情况下必须选择纸张大小，请在纸张大小列表中选择型号 / 没有选择纸张大小"},
      {3, L"", 1, 0, 0, true, ""},
      {0, L"", 0, -1, -1, true, ""},
  };
  for (const Check& c : checks) {
    CBatPlotParams q;
    q.m_nPageType = c.pageType;
    q.m_strFileName = c.fileName;
    lists.device = c.device;
    lists.style = c.style;
    lists.paper = c.paper;
    EXPECT_EQ(CheckBatPageSetupPage(q, lists) != FALSE, c.ok) << c.box;
    EXPECT_EQ(Box(), c.box);
    if (c.ok) {
      EXPECT_EQ(q.m_strDevice, lists.devices[c.device]);
      EXPECT_EQ(q.m_strStyleTable, CString(L"acad.ctb"));
    }
  }
  CStringArray names;
  names.Add(L"PDF-A3");
  const CStringArray choices = PageSetupChoices(names);
  ASSERT_EQ(choices.GetSize(), 2);
  EXPECT_EQ(choices[0], CString(L"缺省"));
}

TEST_F(BatPlotPages, FileChecks) {
  struct Case {
    int toFile, indexType;
    const wchar_t *title, *path;
    bool ok;
    const char* box;
  } cases[] = {
      {0, -1, L"", L"", true, ""},
      {1, -1, L"QOR_*", L"/p", false, "请选择打印文件命名方式，推荐文件名称＋序号方式 / 没有选择打印文件"},
      {1, 0, L"QOR_", L"/p", false, "打印文件命名错误，文件名称中找不到代表序号的符号* / 文件命名错误"},
      {1, 0, L"QOR_*", L"", false, "打印文件路径错误，请重新输入打印文件路径 / 文件路径错误"},
      {1, 1, L"", L"", true, ""},
      {1, 0, L"*", L"/p", true, ""},
  };
  for (const Case& c : cases) {
    CBatPlotParams p;
    p.m_nToFile = c.toFile;
    p.m_nIndexType = c.indexType;
    p.m_strFileTitle = c.title;
    p.m_strFilePath = c.path;
    EXPECT_EQ(CheckBatFilePage(p) != FALSE, c.ok) << c.box;
    EXPECT_EQ(Box(), c.box);
    EXPECT_EQ(BatFileEnables(p).folder, c.toFile && c.indexType == 0);
  }
}

// The three blocks as one .cfg through the settings-file transfer.
struct BlockPage : IParamsPage {
  BlockPage(CBatPlotParams& p, int which) : params(p), kind(which) {}
  BOOL LoadParams(CArchive& ar, int id, int) override {
    return kind == 0 ? LoadBatRangeBlock(ar, id, params)
                     : kind == 1 ? LoadBatPageSetupBlock(ar, id, params) : LoadBatFileBlock(ar, id, params);
  }
  BOOL SaveParams(CArchive& ar, int, int) override {
    if (kind == 0) SaveBatRangeBlock(ar, params);
    if (kind == 1) SaveBatPageSetupBlock(ar, params);
    if (kind == 2) SaveBatFileBlock(ar, params);
    return TRUE;
  }
  CBatPlotParams& params;
  int kind;
};

TEST_F(BatPlotPages, SettingsBlocksRoundTripAndRefusals) {
  const std::string dir = qortest::MakeTempSubdir("cfg");
  const CString path = CString(dir) + L"/plot.cfg";
  CBatPlotParams out;
  out.m_nHasPaper = 1;
  out.m_strLayoutName = L"布局*";
  out.m_nFrameSortType = 5;
  out.m_nPageType = 3;
  out.m_strOY = L"8";
  out.m_nDirect = 1;
  out.m_strFileTitle = L"P_*";
  out.m_nIndexType = 1;
  BlockPage o1(out, 0), o2(out, 1), o3(out, 2);
  CSettingsFileTransfer save({&o1, &o2, &o3}, kBatPlotParamSet, 1, L"批量打印文件");
  ASSERT_EQ(save.ExportFile(path), CSettingsFileTransfer::kDone);
  const std::string bytes = qortest::ReadFile(path.ToUtf8String());
  // Id, settings version, then the range block's version and HasMode.
  EXPECT_EQ(bytes.substr(0, 16), "\xE9\x03\x00\x00"s + "\x01\x00\x00\x00"s + "\x01\x00\x00\x00"s + "\x01\x00\x00\x00"s);

  CBatPlotParams in;
  BlockPage i1(in, 0), i2(in, 1), i3(in, 2);
  CSettingsFileTransfer load({&i1, &i2, &i3}, kBatPlotParamSet, 1, L"批量打印文件");
  ASSERT_EQ(load.ImportFile(path), CSettingsFileTransfer::kDone);
  EXPECT_EQ(in.m_nHasPaper, 1);
  EXPECT_EQ(in.m_strLayoutName, CString(L"布局*"));
  EXPECT_EQ(in.m_nFrameSortType, 5);
  EXPECT_EQ(in.m_nPageType, 3);
  EXPECT_EQ(in.m_strOY, CString(L"8"));
  EXPECT_EQ(in.m_nDirect, 1);
  EXPECT_EQ(in.m_strFileTitle, CString(L"P_*"));
  EXPECT_EQ(in.m_nIndexType, 1);

  // Another command's id reads nothing; a block of version 2 or one cut
  // short changes nothing.
  CMemFile file(bytes.substr(8));
  CArchive ar(&file, CArchive::load);
  CBatPlotParams kept;
  EXPECT_FALSE(LoadBatRangeBlock(ar, 1022, kept));
  EXPECT_EQ(file.GetPosition(), 0u);
  for (const std::string& block : {"\x02\x00\x00\x00"s + bytes.substr(12), bytes.substr(8, 40)}) {
    CMemFile broken(block);
    CArchive in2(&broken, CArchive::load);
    EXPECT_THROW(LoadBatRangeBlock(in2, kBatPlotParamSet, kept), CArchiveException);
    EXPECT_EQ(kept.m_nHasPaper, 0);
  }
}

}  // namespace
