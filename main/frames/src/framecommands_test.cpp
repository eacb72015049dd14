// The rules of the five frame commands without the host: the records'
// defaults and names, the page checks and their messages, the text-position
// question, the sheet-counting formats, the preview's geometry, and the
// seam's headless and scripted answers.
#include "mainframes/framecommands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "afx/exception.h"
#include "mainui/uiseams.h"
#include "registry/winreg.h"
#include "settings/commandcontrol.h"

namespace {

struct FrameRules : ::testing::Test {
  void SetUp() override { previous = qorui::SetMessageBoxUi(&boxes); }
  void TearDown() override { qorui::SetMessageBoxUi(previous); }
  std::string Box() { return boxes.TakeOnlyBox(); }
  qorui::CScriptedMessageBoxUi boxes;
  qorui::IMessageBoxUi* previous = nullptr;
};

struct Profile : CQORCommandProfile {
  explicit Profile(const wchar_t* section) { SetCommandName(section); }
  CString Text(const wchar_t* name) const {
    CString v = L"(none)";
    qreg::ReadString(HKEY_CURRENT_USER, GetProfileKey().wc_str(), name, v);
    return v;
  }
  bool Has(const wchar_t* name) const { return Text(name) != L"(none)" || Int(name) != -12345; }
  int Int(const wchar_t* name) const {
    DWORD v = 0;
    if (qreg::ReadDword(HKEY_CURRENT_USER, GetProfileKey().wc_str(), name, v) != ERROR_SUCCESS) return -12345;
    return static_cast<int>(v);
  }
};

TEST_F(FrameRules, RecordsReadTheirDefaultsAndWriteTheirOwnNames) {
  Profile symbolProfile(L"KVT_CLTFXX_RULES");
  CFrameInfoParams symbol;
  symbol.Read(symbolProfile);
  EXPECT_EQ(symbol.m_text.m_nOrginPoint, 1);
  EXPECT_EQ(symbol.m_text.m_strHasInfo, CString(L"100000000000"));
  EXPECT_EQ(symbol.m_text.m_nEColor, 0);
  EXPECT_EQ(symbol.m_nPlotArea, 3);
  symbol.m_nNextType = 1;
  symbol.m_text.m_nNumShow = 4;
  symbol.Write(symbolProfile);
  EXPECT_EQ(symbolProfile.Int(L"NextType"), 1);
  EXPECT_EQ(symbolProfile.Int(L"NumShow"), 4);
  EXPECT_EQ(symbolProfile.Int(L"FrameSort"), 0);
  EXPECT_EQ(symbolProfile.Text(L"Roat"), CString(L"0"));

  // The formula mode keeps no number style and no cycling.
  Profile formulaProfile(L"KVT_CJTFXX_RULES");
  CFrameInfoParams formula;
  formula.m_bFormula = true;
  formula.Write(formulaProfile);
  EXPECT_EQ(formulaProfile.Int(L"NumShow"), -12345);
  EXPECT_EQ(formulaProfile.Int(L"NextType"), -12345);
  EXPECT_EQ(formulaProfile.Int(L"FrameSort"), 0);
  EXPECT_EQ(formulaProfile.Int(L"MoveText"), 0);

  Profile exportProfile(L"KVT_SCTXWJ_RULES"), splitProfile(L"KVT_CFTXWJ_RULES");
  CFrameFileParams exported;
  exported.Read(exportProfile);
  EXPECT_EQ(exported.m_strFileTitle, CString(L"QOR_*"));
  EXPECT_TRUE(exported.m_strFilePath.EndsWith(L"/QORPlot")) << exported.m_strFilePath;
  exported.Write(exportProfile);
  EXPECT_EQ(exportProfile.Int(L"FileType"), 0);
  CFrameFileParams split;
  split.m_bExport = false;
  split.Write(splitProfile);
  EXPECT_EQ(splitProfile.Int(L"FileType"), -12345);

  CFrameTotalParams total;
  EXPECT_EQ(total.m_strF1, CString(L"共[N]页,累计[TE]页"));
}

TEST_F(FrameRules, FrameSelectionChecksWithTheControlHint) {
  struct Case {
    int mode, paper, type, size;
    const wchar_t* width;
    const char* box;
  } cases[] = {
      {0, 0, 0, 1, L"385", "没有选择打印布局，模型空间和图纸空间至少需要选择一个 / 没有布局"},
      {1, 0, 4, 1, L"385", "没有选择图框类型，请在图框类型中选择一项 / 没有图框类型"},
      {1, 0, -1, 1, L"385", "没有选择图框类型，请在图框类型中选择一项 / 没有图框类型"},
      {1, 0, 0, 1, L"0", "图框宽度错误，图框宽度必须大于0 / 图框宽度错误"},
      {1, 0, 0, 1, L"-5", "图框宽度错误，图框宽度必须大于0 / 图框宽度错误"},
      {1, 0, 0, 1, L"12abc", ""},
      {0, 1, 2, 0, L"385", "当图框为多线图框或单线图框时，为保证正常出图，必须设置图框大小 / 没有设置图框大小"},
  };
  for (const Case& c : cases) {
    CFrameSearchParams p;
    p.m_nHasMode = c.mode;
    p.m_nHasPaper = c.paper;
    p.m_nFrameType = c.type;
    p.m_nFrameSize = c.size;
    p.m_strTKWidth = c.width;
    EXPECT_EQ(CheckFrameSelectionPage(p) != FALSE, *c.box == '\0') << c.box;
    EXPECT_EQ(Box(), c.box);
  }
  // A block frame without the size filter asks, with the hint the control
  // options choose; only Yes goes on.
  CFrameSearchParams block;
  block.m_nFrameSize = 0;
  CCommandControl control;
  const std::string sentence = "当图框为图框图框或外部引用时，为保证正常出图，建议设置图框大小，是否需要继续？\n提示：当前系统设置为";
  struct Hint {
    int autoFit, byHeight;
    const char* tail;
  } hints[] = {{0, 1, "“参数不随图框大小自动调整”"},
               {1, 0, "“参数随图框大小自动调整，用户设置参数对应图框宽度为420”"},
               {1, 1, "“参数随图框大小自动调整，用户设置参数对应图框高度为297”"}};
  for (const Hint& h : hints) {
    control.SetIValue(L"FrameAutoFit", h.autoFit);
    control.SetIValue(L"FrameFitByHeight", h.byHeight);
    boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(CheckFrameSelectionPage(block));
    EXPECT_EQ(Box(), sentence + h.tail + " / 建议设置图框大小");
  }
  boxes.QueueAnswer(IDYES);
  EXPECT_TRUE(CheckFrameSelectionPage(block));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  Box();
  control.SetIValue(L"FrameAutoFit", 0);
}

TEST_F(FrameRules, NamingChecksOfExportAndSplit) {
  struct Case {
    bool exported;
    int index;
    const wchar_t* title;
    const wchar_t* path;
    const char* box;
  } cases[] = {
      {true, 0, L"Plan", L"/tmp", "输出文件命名错误，文件名称中找不到代表序号的符号* / 文件命名错误"},
      {true, 1, L"Plan", L"", ""},
      {true, 0, L"QOR_*", L"", "输出文件路径错误，请重新输入输出文件路径 / 文件路径错误"},
      {true, -1, L"QOR_*", L"/tmp", "请选择输出文件命名方式，推荐文件名称＋序号方式 / 没有选择输出文件"},
      {false, 0, L"Plan", L"/tmp", "拆分文件命名错误，文件名称中找不到代表序号的符号* / 文件命名错误"},
      {false, 0, L"QOR_*", L"", "拆分文件路径错误，请重新输入拆分文件路径 / 文件路径错误"},
      {false, -1, L"QOR_*", L"/tmp", "请选择拆分文件命名方式，推荐文件名称＋序号方式 / 没有选择拆分文件"},
      {false, 0, L"QOR_*", L"/tmp", ""},
  };
  for (const Case& c : cases) {
    CFrameFileParams p;
    p.m_bExport = c.exported;
    p.m_nIndexType = c.index;
    p.m_strFileTitle = c.title;
    p.m_strFilePath = c.path;
    EXPECT_EQ(CheckNamingPage(p) != FALSE, *c.box == '\0') << c.box;
    EXPECT_EQ(Box(), c.box);
  }
  CFrameFileParams p;
  p.m_strFilePath = L"/out/";
  EXPECT_EQ(FramePatternName(p, 0, L"wmf"), CString(L"/out/QOR_000.wmf"));
  EXPECT_EQ(FramePatternName(p, 10, L"eps"), CString(L"/out/QOR_010.eps"));
  p.m_strFilePath = L"/out";
  EXPECT_EQ(FramePatternName(p, 123, L""), CString(L"/out/QOR_123"));
}

TEST_F(FrameRules, TextPageChecksAndTheTextPositionQuestion) {
  struct TextCase {
    const wchar_t *ax, *style, *high, *fact;
    int align;
    const char* box;
  } texts[] = {
      {L"0", L" s ", L"5", L"1", 15, ""},
      {L"0.0", L"s", L"5", L"1", 10, ""},
      {L"1", L"  ", L"5", L"1", 10, "文本样式名称不能为空，请检查后重新输入！ / 文本样式空"},
      {L"1", L"s", L"abc", L"1", 10, "文本高度必须大于0，请检查后重新输入！ / 文本高度错误"},
      {L"1", L"s", L"5", L"0", 10, "文本宽高系数必须大于0，请检查后重新输入！ / 宽高系数错误"},
  };
  for (const TextCase& c : texts) {
    CFrameTextParams p;
    p.m_strAX = c.ax;
    p.m_strStyle = c.style;
    p.m_strHigh = c.high;
    p.m_strFact = c.fact;
    p.m_nAlign = c.align;
    EXPECT_EQ(CheckTextPage(p) != FALSE, *c.box == '\0') << c.box;
    EXPECT_EQ(Box(), c.box);
    if (*c.box == '\0') {
      EXPECT_EQ(p.m_strStyle, CString(L"s"));
    }
  }
  CFrameTextParams origin;
  EXPECT_FALSE(CheckTextPage(origin));
  EXPECT_NE(Box().find(" / 文本位置错误"), std::string::npos);

  struct Position {
    int type, align;
    const wchar_t *hasInfo, *ax, *ay;
    bool asked;
  } positions[] = {
      {0, 10, L"100000000000", L"0", L"0", false},    // defaults: on the bounds
      {1, 10, L"100000000000", L"60", L"15", true},   // x outside 10..50
      {1, 10, L"100000000000", L"30", L"25", true},   // y outside 10..20
      {1, 10, L"100000000000", L"30", L"15", false},
      {2, 10, L"100000000000", L"60", L"99", false},  // content only
      {2, 10, L"100000000010", L"60", L"99", true},   // alignment point Y
      {2, 10, L"100000000100", L"30", L"99", false},  // X inside
      {1, 15, L"100000000000", L"99", L"99", false},
      {3, 10, L"100000000000", L"99", L"99", false},
  };
  for (const Position& c : positions) {
    CFrameTextParams p;
    p.m_strXS = L"10";
    p.m_strYS = L"10";
    p.m_strXE = L"50";
    p.m_strYE = L"20";
    if (c.type == 0) p.m_strXS = p.m_strYS = p.m_strXE = p.m_strYE = L"0";
    p.m_nTextType = c.type;
    p.m_nAlign = c.align;
    p.m_strHasInfo = c.hasInfo;
    p.m_strAX = c.ax;
    p.m_strAY = c.ay;
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(ConfirmTextPosition(p) != FALSE, !c.asked) << c.type << " " << CString(c.ax).utf8_string();
    EXPECT_EQ(Box(), c.asked ? "文本对齐点不在指定的文本信息区域，建议检查后确认\n现在是否继续运行命令？ / 确认继续" : "");
    boxes.Clear();
  }
}

TEST_F(FrameRules, SheetCountFormats) {
  CFrameTotalParams p;
  EXPECT_EQ(FormatSheetCount(p, 2, 0), CString(L"共2页,累计2页"));
  EXPECT_EQ(FormatSheetCount(p, 0, 2), CString(L"共0页,累计2页"));
  p.m_strF1 = L"[TS]>[TE]";
  p.m_strF2 = L"[TS]";
  p.m_strF3 = L"[TS]～[TE]";
  EXPECT_EQ(FormatSheetCount(p, 0, 5), CString(L"6>5"));
  EXPECT_EQ(FormatSheetCount(p, 1, 0), CString(L"1"));
  EXPECT_EQ(FormatSheetCount(p, 4, 1), CString(L"2～5"));
  p.m_strF3 = L"无标记";
  EXPECT_EQ(FormatSheetCount(p, 9, 1), CString(L"无标记"));
}

TEST_F(FrameRules, PreviewExtentsAndGeometry) {
  CFrameInfoPreview preview;
  CFrameInfoItem item;  // (-35,-20)-(-10,-10) at the upper right
  preview.m_aItems.Add(item);
  double w = 0, h = 0;
  CalcExtents(420, 297, preview.m_aItems, w, h);
  EXPECT_DOUBLE_EQ(w, 420);
  EXPECT_DOUBLE_EQ(h, 297);
  // The outline fills 1/1.2 of the limiting side, centred.
  CPreviewGeometry g = PreviewGeometry(504, 600, preview, item);
  EXPECT_DOUBLE_EQ(g.scale, 1.0);
  EXPECT_EQ(g.x0, 42);
  EXPECT_EQ(g.x1, 462);
  EXPECT_EQ(g.y0, 151);
  EXPECT_EQ(g.y1, 448);
  EXPECT_EQ(g.xs, 462 - 35);
  EXPECT_EQ(g.ys, 151 + 20);
  EXPECT_EQ(g.xe, 462 - 10);
  EXPECT_EQ(g.ye, 151 + 10);
  EXPECT_DOUBLE_EQ(g.labelX, 252);
  EXPECT_DOUBLE_EQ(g.labelY, 299.5);

  // An area above the frame widens the height; reversed corners draw the
  // same rectangle; the label turns by the rotation in radians.
  CFrameInfoPreview above;
  CFrameInfoItem up;
  up.m_nCorner = 2;
  up.m_dStartX = 50;
  up.m_dEndX = 10;
  up.m_dStartY = 30;
  up.m_dEndY = 10;
  up.m_dRotation = M_PI / 2;
  above.m_aItems.Add(up);
  CalcExtents(420, 297, above.m_aItems, w, h);
  EXPECT_DOUBLE_EQ(h, 327);
  g = PreviewGeometry(504, 392, above, up);
  EXPECT_DOUBLE_EQ(g.scale, std::min(504 / (1.2 * 420), 392 / (1.2 * 327)));
  EXPECT_LT(g.ys, g.y0);
  EXPECT_LT(g.ye, g.y0);
  EXPECT_GT(g.xs, g.xe);
  EXPECT_DOUBLE_EQ(g.labelDegrees, 90);
}

TEST_F(FrameRules, InfoItemsInTheirArray) {
  CFrameInfoItemArray items;
  CFrameInfoItem item;
  item.m_strLabel = L"符号";
  items.Add(item);
  CFrameInfoItemArray copy = items;
  copy[0].m_strLabel = L"公式";
  EXPECT_EQ(items[0].m_strLabel, CString(L"符号"));
  EXPECT_DOUBLE_EQ(items[0].m_dStartX, -35.0);
  EXPECT_EQ(items[0].m_nCorner, 3);
  EXPECT_THROW(items[1], CInvalidArgException);
  EXPECT_THROW(items[-1], CInvalidArgException);
  items.RemoveAll();
  EXPECT_EQ(items.GetSize(), 0);
  EXPECT_THROW(items.GetAt(0), CInvalidArgException);
}

TEST_F(FrameRules, HeadlessAndScriptedSeams) {
  CFrameTotalParams params;
  params.m_nHasMode = 0;
  CFrameSheet sheet;
  sheet.m_pTotal = &params;
  sheet.m_checkOnOk = [&params] { return CheckFrameSelectionPage(params); };
  CHeadlessFrameCmdUi headless;
  EXPECT_EQ(headless.EditSheet(sheet), IDCANCEL);
  EXPECT_EQ(Box(), "没有选择打印布局，模型空间和图纸空间至少需要选择一个 / 没有布局");
  params.m_nHasMode = 1;
  EXPECT_EQ(headless.EditSheet(sheet), IDOK);
  EXPECT_EQ(&sheet.Search(), static_cast<CFrameSearchParams*>(&params));
  CScriptedFrameCmdUi scripted;
  scripted.m_sheetEdits.push_back([](CFrameSheet& s) {
    s.m_pTotal->m_strF1 = L"改";
    return IDCANCEL;
  });
  EXPECT_EQ(scripted.EditSheet(sheet), IDCANCEL);
  EXPECT_EQ(params.m_strF1, CString(L"改"));
  EXPECT_EQ(scripted.EditSheet(sheet), IDOK);
  CFrameInfoPreview preview;
  scripted.m_previewAnswers = {IDCANCEL};
  EXPECT_EQ(scripted.ShowPreview(preview), IDCANCEL);
  EXPECT_EQ(scripted.ShowPreview(preview), IDOK);
  EXPECT_EQ(scripted.m_previews.size(), 2u);
}

}  // namespace
