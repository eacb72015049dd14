/*
 * Drives the rules behind a plot dialog as plain functions, without opening any window, and checks
 * the settings blocks that store the same values. A CNewPlotParams carries the state: a test sets
 * some fields, leaves the rest at their defaults, and compares what the check, enable, paste or
 * load function returns or writes back. Questions that would stop for the user go through a
 * scripted message box, which takes queued answers and records what was shown. The settings tests
 * build their input bytes by hand, load them, and save them again to compare, so reader and writer
 * must agree on field order.
 */
#include "mainplot/newplotpages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "maincore/settingsfile.h"
#include "mainui/uiseams.h"

namespace {

// --------------------------------------------------------------- range page

TEST(RangePage, PlotAreaFollowsTheSpaces) {
  // Limits goes with m_nHasMode alone and Layout with m_nHasPaper alone; with both set, either one
  // turns into Extents. Window and Display stay as they are while one of the two flags is set.
  // With neither set the result is -1, and a later -1 is turned back into Limits or Layout once a
  // flag is set again.
  struct Case {
    int hasMode, hasPaper, area, expected;
  } cases[] = {
      {1, 0, kAreaLimits, kAreaLimits},    {0, 1, kAreaLimits, kAreaLayout},  {1, 1, kAreaLimits, kAreaExtents},
      {1, 1, kAreaLayout, kAreaExtents},   {1, 0, kAreaLayout, kAreaLimits},  {1, 1, kAreaWindow, kAreaWindow},
      {0, 1, kAreaDisplay, kAreaDisplay},  {0, 0, kAreaWindow, -1},           {1, 0, -1, kAreaLimits},
      {0, 1, -1, kAreaLayout},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizePlotArea(c.hasMode, c.hasPaper, c.area), c.expected)
        << c.hasMode << c.hasPaper << " " << c.area;
  }
  CNewPlotParams p;
  p.m_nHasMode = 1;
  p.m_nHasPaper = 0;
  p.m_nPaperPart = 1;
  ApplyRangeRules(p);
  EXPECT_EQ(p.m_nPaperPart, 0);  // no paper space: no filter
}

// Works on one struct changed step by step, so the order counts: each RangeEnables call sees the
// earlier changes too. The frame flags are set from the start, which shows that Display as the
// plot area is what keeps the frame controls off until Window is chosen.
TEST(RangePage, FrameControlsOnlyForWindowPlots) {
  CNewPlotParams p;
  p.m_nHasMode = 1;
  p.m_nHasPaper = 1;
  p.m_nPaperPart = 1;
  p.m_nPlotArea = kAreaDisplay;
  p.m_nFrameProp = 1;
  p.m_nFrameLC = 1;
  CRangeEnables e = RangeEnables(p);
  EXPECT_TRUE(e.paperPart);
  EXPECT_TRUE(e.filterButton);
  EXPECT_FALSE(e.limits);
  EXPECT_FALSE(e.layoutArea);
  EXPECT_TRUE(e.otherAreas);
  EXPECT_FALSE(e.window || e.frameProp || e.blockName || e.fileName || e.colorLayer);
  p.m_nPlotArea = kAreaWindow;
  e = RangeEnables(p);
  EXPECT_TRUE(e.window && e.frameProp && e.blockName && e.fileName && e.colorLayer);
  // Dropping the xref type takes away the file name but not the block name, since m_nHasBlock is
  // still on by default.
  p.m_nHasXref = 0;
  e = RangeEnables(p);
  EXPECT_TRUE(e.blockName);
  EXPECT_FALSE(e.fileName);
  // Block and xref are now both off, so the frame properties go as well, even though the default
  // m_nHasPoly is still 1.
  p.m_nHasBlock = 0;
  e = RangeEnables(p);
  EXPECT_FALSE(e.frameProp || e.blockName);
  // Limits becomes available as soon as the paper flag is gone, while the plot area itself is
  // still Window.
  p.m_nHasPaper = 0;
  e = RangeEnables(p);
  EXPECT_FALSE(e.paperPart || e.filterButton);
  EXPECT_TRUE(e.limits);
}

TEST(RangePage, Checks) {
  // The bounds are inclusive: ratios 1.0 and 10.0 pass while 0.99 and 10.01 fail, and height 0.1
  // passes while 0.09 fails. Minimum and maximum may be equal, as with 0.1 and 0.1, but not
  // reversed. The Display row has bad heights, bad ratios and no frame type and still passes,
  // because these checks apply to Window plots.
  struct Case {
    int hasMode, hasPaper, area, block, poly;
    double minH, maxH, minF, maxF;
    const wchar_t* caption;
  } cases[] = {
      {1, 0, kAreaWindow, 1, 0, 270, 2700, 1.0, 10.0, L""},
      {1, 0, kAreaWindow, 1, 0, 270, 2700, 0.99, 5.7, L"长宽比错误"},
      {1, 0, kAreaWindow, 1, 0, 270, 2700, 1.0, 10.01, L"长宽比错误"},
      {1, 0, kAreaWindow, 1, 0, 270, 2700, 3.0, 2.0, L"长宽比错误"},
      {1, 0, kAreaWindow, 0, 1, 0.1, 0.1, 1.0, 5.7, L""},
      {1, 0, kAreaWindow, 1, 0, 0.09, 100, 1.0, 5.7, L"高度错误"},
      {1, 0, kAreaWindow, 1, 0, 300, 200, 1.0, 5.7, L"高度错误"},
      {1, 0, kAreaWindow, 0, 0, 270, 2700, 1.0, 5.7, L"缺乏图框类型"},
      {1, 0, kAreaDisplay, 0, 0, 0.09, 0, 0.5, 99, L""},
      {0, 0, -1, 1, 0, 270, 2700, 1.0, 5.7, L"缺乏布局"},
  };
  for (const Case& c : cases) {
    CNewPlotParams p;
    p.m_nHasMode = c.hasMode;
    p.m_nHasPaper = c.hasPaper;
    p.m_nPlotArea = c.area;
    p.m_nHasBlock = c.block;
    // Xref and line are switched off so that the block and poly columns alone decide whether a
    // frame type is chosen.
    p.m_nHasXref = 0;
    p.m_nHasPoly = c.poly;
    p.m_nHasLine = 0;
    p.m_dMinH = c.minH;
    p.m_dMaxH = c.maxH;
    p.m_dMinF = c.minF;
    p.m_dMaxF = c.maxF;
    EXPECT_EQ(CheckRangeParams(p).caption, CString(c.caption)) << c.minH << " " << c.minF << " " << c.maxF;
  }
  // The message quotes both limits although just the minimum, 0.5, is out of range, and prints
  // them without padding zeros.
  CNewPlotParams p;
  p.m_nPlotArea = kAreaWindow;
  p.m_dMinF = 0.5;
  p.m_dMaxF = 2.25;
  EXPECT_EQ(CheckRangeParams(p).text,
            CString(L"图框的“长宽比”最小值（0.5）应大于1.0，最大值（2.25）应小于10.0，且最大值不得小于最小值"));
}

// Builds clipboard text for the paste tests: the prefix, then the fields with a separator after
// each. The fields 0 and 594 give QORBatch1:0[*|*]594[*|*]; with lastSeparator false the text ends
// right after 594.
CString Template(std::initializer_list<const wchar_t*> fields, bool lastSeparator = true) {
  CString text = L"QORBatch1:";
  size_t i = 0;
  for (const wchar_t* f : fields) {
    text += f;
    // The counter is raised before the comparison, so it equals the field count at the last field,
    // and there lastSeparator decides.
    if (++i < fields.size() || lastSeparator) text += L"[*|*]";
  }
  return text;
}

TEST(RangePage, PastedTemplates) {
  CNewPlotParams p;
  p.m_nHasPoly = 1;
  p.m_aLayers.Add(L"0");
  CPlotCheck msg;
  // The fields are frame type, width, height, colour and layer, followed here by the block name.
  // Type 0 selects block and must clear the other types, including the poly flag set above.
  ASSERT_EQ(PasteFrameTemplate(Template({L"0", L"594", L"420", L"256", L"TK", L"A2"}), 1, p, msg),
            PasteResult::kPasted);
  EXPECT_EQ(p.m_nHasBlock, 1);
  EXPECT_EQ(p.m_nHasXref + p.m_nHasPoly + p.m_nHasLine, 0);
  EXPECT_EQ(p.m_strBlock, CString(L"A2"));
  // With the fit argument 1 the old range is replaced by one about 5 percent either side of the
  // pasted size: 420 gives 399 to 441, and the ratio 594/420, about 1.414, gives 1.34 to 1.48.
  EXPECT_EQ(p.m_dMinH, 399.0);
  EXPECT_EQ(p.m_dMaxH, 441.0);
  EXPECT_EQ(p.m_dMinF, 1.34);
  EXPECT_EQ(p.m_dMaxF, 1.48);
  ASSERT_EQ(p.m_aAllLayers.GetSize(), 1);
  EXPECT_EQ(p.m_aAllLayers[0], CString(L"TK"));
  // The pasted layer is appended behind the existing entry, so the user's earlier choice survives
  // a paste.
  ASSERT_EQ(p.m_aLayers.GetSize(), 2);
  EXPECT_EQ(p.m_aLayers[1], CString(L"TK"));
  ASSERT_EQ(p.m_aColors.GetSize(), 1);
  // The colour field 256 is stored as position 0, not as the number itself.
  EXPECT_EQ(p.m_aColors[0], 0);
  // Again: nothing is added twice; colour 7 is position 8 ("黑白").
  ASSERT_EQ(PasteFrameTemplate(Template({L"1", L"420", L"297", L"7", L"TK", L"TK", L"图框.dwg"}), 1, p, msg),
            PasteResult::kPasted);
  EXPECT_EQ(p.m_nHasXref, 1);
  EXPECT_EQ(p.m_nHasBlock, 0);
  EXPECT_EQ(p.m_strFile, CString(L"图框.dwg"));
  EXPECT_EQ(p.m_aLayers.GetSize(), 2);
  ASSERT_EQ(p.m_aColors.GetSize(), 2);
  EXPECT_EQ(p.m_aColors[1], 8);
  // The file name may end the text, or be empty.
  ASSERT_EQ(PasteFrameTemplate(Template({L"1", L"420", L"297", L"7", L"TK", L"TK", L"x.dwg"}, false), 1, p, msg),
            PasteResult::kPasted);
  EXPECT_EQ(p.m_strFile, CString(L"x.dwg"));
  ASSERT_EQ(PasteFrameTemplate(Template({L"1", L"420", L"297", L"7", L"TK", L"TK", L""}), 1, p, msg),
            PasteResult::kPasted);
  EXPECT_EQ(p.m_strFile, CString(L""));
}

TEST(RangePage, PasteWithoutFitWidensAndHeightZeroKeepsSizes) {
  CNewPlotParams p;
  // These ranges are chosen so that the pasted frame lies outside one end of each: height 594 is
  // above 300, and ratio 841/594, about 1.416, is below 1.5.
  p.m_dMinH = 270;
  p.m_dMaxH = 300;
  p.m_dMinF = 1.5;
  p.m_dMaxF = 1.6;
  CPlotCheck msg;
  // With the fit argument 0 the ranges only stretch to take in the new frame, without a tolerance.
  // The maximum height rises to 594 and the minimum ratio drops to 841/594, while the ends that
  // already cover the frame, 270 and 1.6, stay.
  ASSERT_EQ(PasteFrameTemplate(Template({L"2", L"841", L"594", L"1", L"L1"}), 0, p, msg), PasteResult::kPasted);
  EXPECT_EQ(p.m_nHasPoly, 1);
  EXPECT_EQ(p.m_dMinH, 270.0);
  EXPECT_EQ(p.m_dMaxH, 594.0);
  EXPECT_DOUBLE_EQ(p.m_dMinF, 841.0 / 594.0);
  EXPECT_EQ(p.m_dMaxF, 1.6);
  // A height of 0 gives no usable ratio, so the sizes are left alone even with fit 1. Type and
  // layer are still taken over: line replaces poly, and L2 joins L1.
  ASSERT_EQ(PasteFrameTemplate(Template({L"3", L"420", L"0", L"256", L"L2"}), 1, p, msg), PasteResult::kPasted);
  EXPECT_EQ(p.m_nHasLine, 1);
  EXPECT_EQ(p.m_nHasPoly, 0);
  EXPECT_EQ(p.m_dMaxH, 594.0);
  EXPECT_EQ(p.m_aLayers.GetSize(), 2);
}

TEST(RangePage, BrokenTemplatesChangeNothing) {
  // Fields are checked in reading order, so the message names the first one that is missing. In
  // the first row the block name is there but has no separator after it, which counts as missing;
  // a file name at the end of the text is accepted without one.
  struct Case {
    CString text;
    const wchar_t* message;
  } cases[] = {
      {Template({L"0", L"594", L"420", L"256", L"TK", L"A2"}, false), L"信息错误，没有图框块名！"},
      {L"QORBatch1:", L"信息错误，没有图框类型！"},
      {L"QORBatch1:[*|*]594[*|*]", L"信息错误，没有图框类型！"},
      {Template({L"0"}), L"信息错误，没有图框宽度！"},
      {Template({L"0", L"594"}), L"信息错误，没有图框高度！"},
      {Template({L"0", L"594", L"420"}), L"信息错误，没有图框颜色！"},
      {Template({L"0", L"594", L"420", L"7"}), L"信息错误，没有图框层名称！"},
  };
  for (const Case& c : cases) {
    CNewPlotParams p;
    CPlotCheck msg;
    EXPECT_EQ(PasteFrameTemplate(c.text, 1, p, msg), PasteResult::kBroken) << c.text;
    EXPECT_EQ(msg.text, CString(c.message)) << c.text;
    EXPECT_EQ(msg.caption, CString(L"信息错误"));
    // These are the struct's defaults. The first row breaks at its very last field, so nothing may
    // be stored until the whole text has been read.
    EXPECT_EQ(p.m_nHasPoly, 1);
    EXPECT_EQ(p.m_dMinH, 270.0);
    EXPECT_EQ(p.m_aLayers.GetSize(), 0);
  }
  CNewPlotParams p;
  CPlotCheck msg;
  // A different prefix is reported as not being a template at all, which callers can tell apart
  // from a template that is damaged.
  EXPECT_EQ(PasteFrameTemplate(L"QORBatch2:0[*|*]", 1, p, msg), PasteResult::kNotATemplate);
  EXPECT_EQ(PasteFrameTemplate(L"", 1, p, msg), PasteResult::kNotATemplate);
}

// ----------------------------------------------------------- page setup

TEST(PageSetup, ScaleList) {
  // 1:25 is not in the list, so it falls to entry 0 with the custom flag set. A * in either text
  // is enough for entry 1, and it wins over [*], as the pair * and [*] shows.
  struct Case {
    const wchar_t* mm;
    const wchar_t* pu;
    int entry;
    bool custom;
  } cases[] = {
      {L"1", L"50", 11, false}, {L"1", L"25", 0, true},   {L"*", L"3", 1, false},  {L"2", L"*", 1, false},
      {L"*", L"[*]", 1, false}, {L"[*]", L"1", 18, false}, {L"100", L"1", 17, false}, {L"1", L"1", 2, false},
  };
  for (const Case& c : cases) {
    bool custom = false;
    EXPECT_EQ(SelectScaleEntry(c.mm, c.pu, &custom), c.entry) << CString(c.mm) << ":" << CString(c.pu);
    EXPECT_EQ(custom, c.custom);
  }
  EXPECT_EQ(ScaleEntries().size(), 19u);
  CString mm, pu;
  // Entry 0 yields the texts 1 and 1, yet selecting 1:1 leads to entry 2, so this entry does not
  // survive a round trip.
  ScaleEntryTexts(0, mm, pu);
  EXPECT_EQ(mm + L"|" + pu, CString(L"1|1"));
  ScaleEntryTexts(1, mm, pu);
  EXPECT_EQ(mm + L"|" + pu, CString(L"*|*"));
  ScaleEntryTexts(18, mm, pu);
  EXPECT_EQ(mm + L"|" + pu, CString(L"[*]|[*]"));
  ScaleEntryTexts(12, mm, pu);
  EXPECT_EQ(mm + L"|" + pu, CString(L"1|100"));
  ScaleEntryTexts(16, mm, pu);
  EXPECT_EQ(mm + L"|" + pu, CString(L"10|1"));
}

TEST(PageSetup, OffsetsAndPdfModes) {
  CString x, y;
  // A first argument of 1 hides both numbers behind *; with 0 they are printed without trailing
  // zeros.
  FormatOffsetTexts(1, 10, 5.5, x, y);
  EXPECT_EQ(x + L"|" + y, CString(L"*|*"));
  FormatOffsetTexts(0, 10, 5.5, x, y);
  EXPECT_EQ(x + L"|" + y, CString(L"10|5.5"));

  // The device name is compared without regard to case. For the DWG To PDF device printing to a
  // file, merge values 0, 1 and 2 give modes 1, 2 and 4; the same device not printing to a file
  // gives mode 0.
  struct Case {
    const wchar_t* device;
    int toFile, merge, mode;
  } cases[] = {
      {L"DWG To PDF.pc3", 1, 0, 1}, {L"dwg to pdf.PC3", 1, 1, 2}, {L"DWG To PDF.pc3", 1, 2, 4},
      {L"DWG To PDF.pc3", 0, 2, 0}, {L"pdfFactory Pro", 1, 0, 3}, {L"HP LaserJet", 1, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PresetPdfMode(c.device, c.toFile, c.merge), c.mode) << CString(c.device);

  EXPECT_EQ(PdfModeEffect(0).toFile, -1);
  EXPECT_EQ(PdfModeEffect(0).mergePdf, -1);
  EXPECT_TRUE(PdfModeEffect(0).deviceKey.IsEmpty());
  // Modes 1, 2 and 4 lead back to the merge values 0, 1 and 2 from which PresetPdfMode derives
  // them, so the two functions must be changed together.
  EXPECT_EQ(PdfModeEffect(1).toFile, 1);
  EXPECT_EQ(PdfModeEffect(1).mergePdf, 0);
  EXPECT_EQ(PdfModeEffect(2).mergePdf, 1);
  EXPECT_EQ(PdfModeEffect(3).toFile, 0);
  EXPECT_EQ(PdfModeEffect(3).mergePdf, -1);
  EXPECT_EQ(PdfModeEffect(4).toFile, -1);
  EXPECT_EQ(PdfModeEffect(4).mergePdf, 2);

  CStringArray devices;
  for (const wchar_t* d : {L"None", L"PublishToWeb PNG.pc3", L"DWG To PDF.pc3", L"pdfFactory Pro"}) devices.Add(d);
  // The device key of a mode is a part of a device name; the result is the position in the list,
  // here 2 and 3.
  EXPECT_EQ(FindDeviceContaining(devices, PdfModeEffect(2).deviceKey), 2);
  EXPECT_EQ(FindDeviceContaining(devices, PdfModeEffect(3).deviceKey), 3);
  EXPECT_EQ(FindDeviceContaining(devices, L""), -1);
  devices.RemoveAt(3);
  EXPECT_EQ(FindDeviceContaining(devices, L"PDFFACTORY"), -1);
}

// ------------------------------------------------------------- file page

struct FilePage : ::testing::Test {
  // Must be declared before the scoped member, which takes its address. Members are destroyed in
  // reverse order, so the scripted box outlives the object pointing to it.
  qorui::CScriptedMessageBoxUi boxes;
  qorui::CScopedMessageBoxUi scoped{&boxes};
};

TEST_F(FilePage, NamingQuestions) {
  // Each answer belongs to one question, and the first IDNO ends the check with FALSE. With folder
  // type 1 and merge 0, {F} raises three questions, while adding {ri} raises none. Forbidden
  // characters show one box and fail without needing an answer; the * inside {*} is part of a
  // placeholder and is not counted as one.
  struct Case {
    const wchar_t* plotFile;
    int folderType, merge;
    std::vector<int> answers;
    int expectedBoxes;
    BOOL result;
  } cases[] = {
      {L"{F}{ri}", 1, 0, {}, 0, TRUE},
      {L"{F}-{*}", 1, 0, {}, 0, TRUE},
      {L"{fi}-{ii}", 1, 0, {}, 0, TRUE},
      {L"{F}", 1, 0, {IDYES, IDYES, IDYES}, 3, TRUE},
      {L"{F}", 1, 0, {IDYES, IDYES, IDNO}, 3, FALSE},
      {L"{F}", 1, 0, {IDNO}, 1, FALSE},
      {L"{F}", 1, 1, {IDYES}, 1, TRUE},
      {L"{F}", 0, 2, {}, 0, TRUE},
      {L"{F}-{T}-{yi}", 0, 0, {}, 0, TRUE},
      {L"{F}-{ti}", 0, 0, {IDYES}, 1, TRUE},
      {L"a?b", 0, 0, {}, 1, FALSE},
      {L"a/b{ri}", 0, 0, {}, 1, FALSE},
  };
  for (const Case& c : cases) {
    // Clearing here makes the box count below cover this row alone.
    boxes.Clear();
    for (int a : c.answers) boxes.QueueAnswer(a);
    EXPECT_EQ(CheckFileNaming(c.plotFile, c.folderType, c.merge), c.result) << CString(c.plotFile);
    EXPECT_EQ(static_cast<int>(boxes.Boxes().size()), c.expectedBoxes) << CString(c.plotFile);
  }
  boxes.Clear();
  CheckFileNaming(L"a?b", 0, 0);
  EXPECT_EQ(boxes.Boxes()[0].text, CString(L"文件名称中不得含有以下符号：\n\n*?:\\/|<>\""));
  EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"文件命名错误"));
  boxes.Clear();
  // Three Yes answers are needed to reach the third question, whose text is read at index 2 below.
  boxes.QueueAnswer(IDYES);
  boxes.QueueAnswer(IDYES);
  boxes.QueueAnswer(IDYES);
  CheckFileNaming(L"{F}", 1, 0);
  EXPECT_EQ(boxes.Boxes()[0].caption, CString(L"重名风险"));
  EXPECT_EQ(boxes.Boxes()[0].type & MB_DEFMASK, MB_DEFBUTTON1);
  EXPECT_EQ(boxes.Boxes()[2].text, CString(L"文件名称没有布局内图幅序号，可能会导致文件重名，是否需要继续？"));
}

TEST_F(FilePage, FolderAndDeviceQuestions) {
  // The folder is missing here, and the same call passes once the second argument is 0. With the
  // first argument 0 nothing is checked, so even a?b, which NamingQuestions rejects, goes through
  // without a box.
  EXPECT_FALSE(CheckFileParams(1, 1, L"", L"{F}{ri}", 0));
  EXPECT_EQ(boxes.Boxes().back().caption, CString(L"文件路径错误"));
  boxes.Clear();
  EXPECT_TRUE(CheckFileParams(1, 0, L"", L"{F}{ri}", 0));
  EXPECT_TRUE(CheckFileParams(0, 1, L"", L"a?b", 0));
  EXPECT_TRUE(boxes.Boxes().empty());

  boxes.QueueAnswer(IDNO);
  EXPECT_FALSE(ConfirmPrintWithoutFile(L" DWG To PDF.pc3 "));
  // The device name is quoted exactly as given, including the spaces around it.
  EXPECT_EQ(boxes.Boxes().back().text, CString(L"设备“ DWG To PDF.pc3 ”可能是虚拟打印机，确定不打印到文件吗？"));
  // The second button is the default here, whereas the naming questions default to the first.
  EXPECT_EQ(boxes.Boxes().back().type & MB_DEFMASK, MB_DEFBUTTON2);
  boxes.QueueAnswer(IDYES);
  EXPECT_TRUE(ConfirmPrintWithoutFile(L"PublishToWeb PNG.pc3"));
  // Remembering the count proves that the next two devices raise no question, pdfFactory included,
  // although PresetPdfMode gives it a PDF mode of its own.
  const size_t asked = boxes.Boxes().size();
  EXPECT_TRUE(ConfirmPrintWithoutFile(L"HP LaserJet"));
  EXPECT_TRUE(ConfirmPrintWithoutFile(L"pdfFactory Pro"));
  EXPECT_EQ(boxes.Boxes().size(), asked);
}

TEST(NewPlotSheet, ChecksAcrossThePages) {
  CNewPlotParams defaults;  // PlotArea 3 with Direct 2
  EXPECT_EQ(CheckNewPlotSheet(defaults).caption, CString(L"方向错误"));
  // Scale [*], multiple plots and direction 2 pass with a Window area, while [*] or multiple plots
  // fail with Display. The last two rows differ only in the file name: with name type 0, {P} is
  // refused and {F} accepted.
  struct Case {
    int area, direct;
    const wchar_t* mm;
    int mult, toFile;
    const wchar_t* plotFile;
    int nameType, xref;
    const wchar_t* caption;
  } cases[] = {
      {kAreaDisplay, 0, L"[*]", 0, 0, L"{F}", 1, 0, L"比例错误"},
      {kAreaDisplay, 0, L"1", 1, 0, L"{F}", 1, 0, L"选项错误"},
      {kAreaDisplay, 1, L"1", 0, 0, L"{P}", 1, 0, L""},
      {kAreaExtents, 2, L"1", 1, 1, L"{P}", 1, 0, L"选项错误"},
      {kAreaWindow, 2, L"[*]", 1, 1, L"{P}", 1, 1, L""},
      {kAreaWindow, 2, L"1", 0, 1, L"{P}", 0, 1, L"选项错误"},
      {kAreaWindow, 2, L"1", 0, 1, L"{F}", 0, 1, L""},
  };
  for (const Case& c : cases) {
    CNewPlotParams p;
    p.m_nPlotArea = c.area;
    p.m_nDirect = c.direct;
    p.m_strPlotMm = c.mm;
    p.m_nMult = c.mult;
    p.m_nToFile = c.toFile;
    p.m_strPlotFile = c.plotFile;
    p.m_nNameType = c.nameType;
    p.m_nHasXref = c.xref;
    // Poly and line are off, but the default block type stays on, so no row fails for lack of a
    // frame type.
    p.m_nHasPoly = 0;
    p.m_nHasLine = 0;
    EXPECT_EQ(CheckNewPlotSheet(p).caption, CString(c.caption)) << c.area << CString(c.plotFile);
  }
}

// ---------------------------------------------------------- settings file

// Bytes written by hand, independent of CArchive.
struct Bytes {
  std::string b;
  // Appends the four bytes as they lie in memory, so 1 becomes 01 00 00 00 on a little-endian
  // machine. Returning the object lets calls be chained in file order.
  Bytes& I(int v) {
    b.append(reinterpret_cast<const char*>(&v), 4);
    return *this;
  }
  Bytes& D(double v) {
    b.append(reinterpret_cast<const char*>(&v), 8);
    return *this;
  }
  // Follows the MFC form of a Unicode CString: the mark FF FE FF, a one-byte length in UTF-16
  // units, then the units without a terminator. A3 becomes FF FE FF 02 41 00 33 00. The single
  // length byte suits strings shorter than 255 units.
  Bytes& S(const std::u16string& s) {
    b += "\xFF\xFE\xFF";
    b += static_cast<char>(s.size());
    b.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
    return *this;
  }
};

// A page-setup block of the given version: DWG To PDF, one rule.
std::string PageSetupFixture(int version) {
  Bytes x;
  x.I(version).S(u"DWG To PDF.pc3");
  // Version 3 adds three numbers straight after the device name; version 2 adds one string inside
  // each rule. Older blocks lack them, so a reader that ignored the version would take every later
  // field from the wrong place.
  if (version >= 3) x.I(2).I(1).I(1);
  x.S(u"monochrome.ctb").S(u"ISO A3 (420.00 x 297.00 毫米)").I(1).S(u"1").S(u"100").D(300).I(0).D(10).D(5.5);
  x.I(1).I(0).I(1).I(0);
  x.I(1);  // one rule
  // The two ranges are 420 and 297 with 5 either side: 415 to 425 and 292 to 302.
  x.I(0).S(u"*A").I(1).D(415).D(425).D(292).D(302).I(1).S(u"A3");
  if (version >= 2) x.S(u"ISO_A3_(420.00_x_297.00_MM)");
  x.I(1).I(1).S(u"1").S(u"[*]").D(277).I(1).I(0).D(2).D(3);
  return x.b;
}

// Runs one of the block loaders over the bytes and returns the filled struct. It uses EXPECT
// rather than ASSERT because a fatal assertion returns without a value, which does not compile in
// a function with a result.
CNewPlotParams Loaded(const std::string& bytes, BOOL (*load)(CArchive&, int, CNewPlotParams&)) {
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  CNewPlotParams p;
  // Planted leftovers: a loader that forgets to reset a field missing from an old version, or adds
  // to the rules instead of replacing them, shows up as 9 or as extra rules.
  p.m_nMergePdf = 9;
  p.m_aRules.SetSize(3);
  EXPECT_TRUE(load(ar, kNewPlotParamSet, p));
  // Nothing may be left over, because a block read too short would misplace whatever follows it in
  // a file.
  EXPECT_EQ(file.Remaining(), 0u);
  return p;
}

TEST(SettingsBlocks, PageSetupBlockInItsThreeVersions) {
  for (int version : {1, 2, 3}) {
    const CNewPlotParams p = Loaded(PageSetupFixture(version), LoadPageSetupBlock);
    EXPECT_EQ(p.m_strDevice, CString(L"DWG To PDF.pc3"));
    // For versions 1 and 2 the planted 9 must become 0, not stay.
    EXPECT_EQ(p.m_nMergePdf, version >= 3 ? 2 : 0) << version;
    EXPECT_EQ(p.m_nHasPdfMark1, version >= 3 ? 1 : 0);
    EXPECT_EQ(p.m_strTable, CString(L"monochrome.ctb"));
    EXPECT_EQ(p.m_strSize, CString(L"ISO A3 (420.00 x 297.00 毫米)"));
    EXPECT_EQ(p.m_nDirect, 1);
    EXPECT_EQ(p.m_strPlotPu, CString(L"100"));
    EXPECT_EQ(p.m_dLitterSize, 300.0);
    EXPECT_EQ(p.m_dOffsetY, 5.5);
    EXPECT_EQ(p.m_nMirro, 1);
    EXPECT_EQ(p.m_nMult, 1);
    EXPECT_EQ(p.m_nMatchType, 0);
    ASSERT_EQ(p.m_aRules.GetSize(), 1);
    const CPageSizeRuleItem& r = p.m_aRules[0];
    EXPECT_EQ(r.m_nCheck, 0);
    EXPECT_EQ(r.m_strName, CString(L"*A"));
    EXPECT_EQ(r.m_strPageSize, CString(L"A3"));
    EXPECT_EQ(r.m_strTrueSize, version >= 2 ? CString(L"ISO_A3_(420.00_x_297.00_MM)") : CString());
    EXPECT_EQ(r.m_nDirect, 1);
    EXPECT_EQ(r.m_strPU, CString(L"[*]"));
    EXPECT_EQ(r.m_nCenter, 0);
    EXPECT_EQ(r.m_dOffsetY, 3.0);
  }
  // The writer writes version 3, byte for byte as the fixture.
  const CNewPlotParams p = Loaded(PageSetupFixture(3), LoadPageSetupBlock);
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  SavePageSetupBlock(ar, p);
  // The bytes are compared while the archive is still open, so the test relies on the archive
  // passing its data on at once.
  EXPECT_EQ(out.Bytes(), PageSetupFixture(3));
}

TEST(SettingsBlocks, RangeAndFileBlocks) {
  Bytes range;
  range.I(1).I(1).I(1).I(1).I(4).I(1).I(0).I(0).I(1).I(1).I(0).D(399).D(441).D(1.34).D(1.48).S(u"A2").S(u"*");
  // Lists are written as a count followed by the items: 2, 0, 8 is two colours, and 1 with TK is a
  // list of one layer name.
  range.I(1).I(0).I(1).I(1).I(1).I(2).I(0).I(8).I(1).S(u"TK").I(1).S(u"TK");
  CNewPlotParams p = Loaded(range.b, LoadRangeBlock);
  EXPECT_EQ(p.m_nPaperPart, 1);
  EXPECT_EQ(p.m_nPlotArea, 4);
  EXPECT_EQ(p.m_nHasLine, 1);
  EXPECT_EQ(p.m_nFrameProp, 1);
  EXPECT_EQ(p.m_nFrameLC, 0);
  EXPECT_EQ(p.m_dMaxF, 1.48);
  EXPECT_EQ(p.m_strBlock, CString(L"A2"));
  EXPECT_EQ(p.m_nNotZero, 0);
  ASSERT_EQ(p.m_aColors.GetSize(), 2);
  EXPECT_EQ(p.m_aColors[1], 8);
  ASSERT_EQ(p.m_aLayers.GetSize(), 1);
  CMemFile out;
  CArchive ar(&out, CArchive::store);
  SaveRangeBlock(ar, p);
  EXPECT_EQ(out.Bytes(), range.b);

  Bytes file;
  file.I(1).I(1).I(0).I(1).S(u"/out").S(u"{F}-{ri}").I(5).I(3);
  // Loaded starts from a fresh struct, so no range values from above remain in p.
  p = Loaded(file.b, LoadFileBlock);
  EXPECT_EQ(p.m_nToFile, 1);
  EXPECT_EQ(p.m_nSameType, 0);
  EXPECT_EQ(p.m_strPlotPath, CString(L"/out"));
  EXPECT_EQ(p.m_nIndexStart, 5);
  EXPECT_EQ(p.m_nIndexLen, 3);
  CMemFile out3;
  CArchive ar3(&out3, CArchive::store);
  SaveFileBlock(ar3, p);
  EXPECT_EQ(out3.Bytes(), file.b);
}

// A block cut short, of an unknown version or with an impossible count
// changes nothing; another command's file is not read at all.
TEST(SettingsBlocks, BrokenOrForeignBlocksChangeNothing) {
  const std::string whole = PageSetupFixture(3);
  Bytes v4;
  v4.I(4);
  // Cutting 5 bytes breaks the last 8-byte number, after the device and nearly the whole rule have
  // been read. Cutting at 30 ends inside the device name: 4 bytes of version, 4 of string header
  // and 11 of its 14 characters.
  const std::string cases[] = {whole.substr(0, whole.size() - 5), whole.substr(0, 30), v4.b, ""};
  for (const std::string& bytes : cases) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CNewPlotParams p;
    EXPECT_THROW(LoadPageSetupBlock(ar, kNewPlotParamSet, p), CArchiveException);
    // This is the default device. It must survive even the late cut, so the loader may hand over
    // its values only after the last field has been read.
    EXPECT_EQ(p.m_strDevice, CString(L"无"));
    EXPECT_EQ(p.m_aRules.GetSize(), 0);
  }
  Bytes huge;
  huge.I(3).S(u"D").I(0).I(0).I(0).S(u"t").S(u"s").I(0).S(u"1").S(u"1").D(1).I(0).D(0).D(0).I(0).I(0).I(0).I(0);
  // The block is well formed up to here, but the count promises 100000000 rules and no bytes
  // follow. The loader has to fail with CArchiveException instead of first making room for that
  // many.
  huge.I(100000000);
  CMemFile file(huge.b);
  CArchive ar(&file, CArchive::load);
  CNewPlotParams p;
  EXPECT_THROW(LoadPageSetupBlock(ar, kNewPlotParamSet, p), CArchiveException);
  EXPECT_EQ(p.m_strDevice, CString(L"无"));

  CMemFile foreign(whole);
  CArchive far(&foreign, CArchive::load);
  // An id other than kNewPlotParamSet gives FALSE without an exception and without moving the file
  // position, which is why the three loaders can be tried in turn on one archive.
  EXPECT_FALSE(LoadPageSetupBlock(far, 1001, p));
  EXPECT_FALSE(LoadRangeBlock(far, 1001, p));
  EXPECT_FALSE(LoadFileBlock(far, 1001, p));
  EXPECT_EQ(foreign.GetPosition(), 0u);
}

}  // namespace
