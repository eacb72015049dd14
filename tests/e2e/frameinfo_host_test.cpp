// The frame-information commands (frame-number text KVT_CLTFXX, attributes
// KVT_SXTFXX, formula text KVT_CJTFXX, several texts KVT_DGTFXX) in the real
// draweditor with KVTools2017X.arx loaded: the test writes the profile as the
// main program does, sends the command, saves the drawing under a new name
// and reads it back with ezdxf; the results come from the profile.
//
// info.dxf (make_sheet_fixtures.py): model space M1 (0,400), M2 (500,400),
// M3 (0,0), paper layout Layout1 P1 (0,0), Layout2 empty. The information
// area is 180 x 40 left of a sheet's lower right corner: M1's holds "旧一",
// M2's "旧二" on a locked layer, M3's only a multi-line text, P1's "旧纸".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheettest.h"
#include "testsupport/commandprofile.h"
#include "testsupport/testenv.h"

namespace {

using qortest::ReadProfileInt;
using qortest::ReadProfileText;
using qortest::SetProfile;
using sheettest::Drawing;
using sheettest::Fields;

const CString kText = L"KVT_CLTFXX";
const CString kFormula = L"KVT_CJTFXX";
const CString kAttr = L"KVT_SXTFXX";
const CString kMult = L"KVT_DGTFXX";

class FrameInfoHostTest : public sheettest::SheetHostTest {
 protected:
  // The search of every layout, the area left of the lower right corner,
  // the alignment point 90 left of and 20 above that corner, and the
  // running numbers of a drawing in the middle of a run.
  static void TextProfile(const CString& section) {
    Search(section, 0, true);
    SetProfile(section, L"OrginPoint", 1);
    SetProfile(section, L"XS", L"-180");
    SetProfile(section, L"YS", L"0");
    SetProfile(section, L"XE", L"0");
    SetProfile(section, L"YE", L"40");
    SetProfile(section, L"AX", L"-90");
    SetProfile(section, L"AY", L"20");
    SetProfile(section, L"FileCount", 9);
    SetProfile(section, L"FileIndex", 2);
    SetProfile(section, L"FrameIndex", 5);
    SetProfile(section, L"LayoutIndex", 2);
    SetProfile(section, L"ClassPageCount", 0);
    SetProfile(section, L"ClassPageIndex", 10);
    SetProfile(section, L"ClassLayoutCount", 0);
    SetProfile(section, L"ClassLayoutIndex", 3);
  }
  // The strings of the texts of a layout, in drawing order.
  static std::vector<std::string> TextStrings(const Drawing& drawing, const std::string& layout) {
    std::vector<std::string> strings;
    for (const Fields& f : drawing.Texts(layout)) strings.push_back(f.at("2"));
    return strings;
  }
};

using Strings = std::vector<std::string>;

TEST_F(FrameInfoHostTest, TextKindsWithTextsFoundMissingAndLocked) {
  const struct {
    int kind;
    Strings model;   // the model texts afterwards, in drawing order
    Strings paper;   // Layout1's
    int done;        // DoCount
  } cases[] = {
      // Replace: M1's text makes way for the new one, M2's locked text stays
      // and gets no second text beside it, M3 gets a new text.
      {0, {"\"旧二\"", "\"info:5/4:旧一\"", "\"info:7/4:\""}, {"\"info:8/4:旧纸\""}, 3},
      // Add: a new text in every frame, the old ones stay.
      {1, {"\"旧一\"", "\"旧二\"", "\"info:5/4:旧一\"", "\"info:6/4:旧二\"", "\"info:7/4:\""},
       {"\"旧纸\"", "\"info:8/4:旧纸\""}, 4},
      // Modify: the texts found change, the locked one does not; M3 has none.
      {2, {"\"info:5/4:旧一\"", "\"旧二\""}, {"\"info:8/4:旧纸\""}, 2},
      // Delete: what can be erased is.
      {3, {"\"旧二\""}, {}, 2},
  };
  std::vector<std::string> outputs;
  for (const auto& c : cases) {
    TextProfile(kText);
    SetProfile(kText, L"TextType", c.kind);
    SetProfile(kText, L"FrameInfo", L"{F}:{RI}/{IC}:{S}");
    outputs.push_back(RunOnCopy("info.dxf", L"KVT_CLTFXX "));
    EXPECT_EQ(ReadProfileInt(kText, L"DoCount"), c.done) << c.kind;
    // Every frame moves the numbers on, written or not: 4 frames from 5,
    // three searched layouts from 2; the file group's go on for the next
    // drawing.
    EXPECT_EQ(ReadProfileInt(kText, L"FrameIndex"), 9) << c.kind;
    EXPECT_EQ(ReadProfileInt(kText, L"LayoutIndex"), 5) << c.kind;
    EXPECT_EQ(ReadProfileInt(kText, L"ClassPageIndex"), 14) << c.kind;
    EXPECT_EQ(ReadProfileInt(kText, L"ClassLayoutIndex"), 6) << c.kind;
    // Nothing per frame on the command line.
    EXPECT_EQ(m_printed.find("Command: Zoom"), std::string::npos) << m_printed;
  }
  const auto drawings = Describe(outputs);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Drawing& d = drawings.at(outputs[i]);
    EXPECT_EQ(TextStrings(d, "Model"), cases[i].model) << cases[i].kind << "\n" << d.All();
    EXPECT_EQ(TextStrings(d, "Layout1"), cases[i].paper) << cases[i].kind << "\n" << d.All();
    // The multi-line text in M3's area was never taken for its text.
    EXPECT_TRUE(d.Has("MTEXT Model \"多行\"")) << d.All();
  }
  // A new text takes every property: style, justification 10 (centre,
  // middle) at the alignment point, height, width, layer 0, colour 0.
  const std::vector<Fields> made = drawings.at(outputs[0]).Texts("Model", "\"info:5/4:旧一\"");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].at("a"), "330,420,0");
  EXPECT_EQ(made[0].at("j"), "1,2");
  EXPECT_EQ(made[0].at("h"), "5");
  EXPECT_EQ(made[0].at("w"), "0.85");
  EXPECT_EQ(made[0].at("layer"), "0");
  EXPECT_EQ(made[0].at("color"), "0");
  // "standard" names the drawing's Standard style: names of records are
  // compared without regard to case.
  EXPECT_EQ(made[0].at("style"), "Standard");
}

TEST_F(FrameInfoHostTest, JustificationCodes) {
  // A new text "X" in M1 (lower right corner 420,400): the alignment point
  // is 100 left of and 10 above the corner, the area's centre is 330,420.
  const struct {
    int align;
    const char* justification;  // horizontal, vertical mode
    const char* alignment;      // the second point ("-": none)
    const char* position;       // the first point ("" when it follows the text's width)
  } cases[] = {
      // Left on the baseline is placed by its insertion point.
      {0, "0,0", "-", "320,410,0"},
      {1, "1,0", "320,410,0", ""},
      {2, "2,0", "320,410,0", ""},
      // Aligned and fitted texts keep their natural width, ending there.
      {3, "3,0", "320,410,0", ""},
      {4, "4,0", "320,410,0", ""},
      {5, "5,0", "320,410,0", ""},
      {6, "0,3", "320,410,0", ""},
      {7, "1,3", "320,410,0", ""},
      {8, "2,3", "320,410,0", ""},
      {9, "0,2", "320,410,0", ""},
      {10, "1,2", "320,410,0", ""},
      {11, "2,2", "320,410,0", ""},
      {12, "0,1", "320,410,0", ""},
      {13, "1,1", "320,410,0", ""},
      {14, "2,1", "320,410,0", ""},
      // The centre of the information area, whatever AX and AY say.
      {15, "1,2", "330,420,0", ""},
      // No such code: the new text keeps its default justification.
      {16, "0,0", "-", "320,410,0"},
  };
  std::vector<std::string> outputs;
  for (const auto& c : cases) {
    TextProfile(kText);
    SetProfile(kText, L"HasPaper", 0);
    SetProfile(kText, L"TextType", 1);
    SetProfile(kText, L"FrameInfo", L"XXXX");
    SetProfile(kText, L"AX", L"-100");
    SetProfile(kText, L"AY", L"10");
    SetProfile(kText, L"Align", c.align);
    outputs.push_back(RunOnCopy("info.dxf", L"KVT_CLTFXX "));
  }
  const auto drawings = Describe(outputs);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Drawing& d = drawings.at(outputs[i]);
    std::vector<Fields> made;
    for (const Fields& f : d.Texts("Model", "\"XXXX\"")) {
      const bool placed = *cases[i].position != 0 ? f.at("p") == cases[i].position : f.at("a") == cases[i].alignment;
      if (placed) made.push_back(f);
    }
    ASSERT_EQ(made.size(), 1u) << cases[i].align << "\n" << d.All();
    EXPECT_EQ(made[0].at("j"), cases[i].justification) << cases[i].align;
    EXPECT_EQ(made[0].at("a"), cases[i].alignment) << cases[i].align;
    if (*cases[i].position != 0) {
      EXPECT_EQ(made[0].at("p"), cases[i].position) << cases[i].align;
    }
  }
  // The aligned text runs from its first point to the alignment point along
  // its natural width (not from the drawing's origin).
  const Fields aligned = drawings.at(outputs[3]).Texts("Model", "\"XXXX\"").front();
  const double startX = std::stod(aligned.at("p"));
  EXPECT_GT(startX, 240.0) << aligned.at("p");
  EXPECT_LT(startX, 320.0) << aligned.at("p");
}

TEST_F(FrameInfoHostTest, OriginCornersMeasureTheAreaAndThePoint) {
  // The area of M1's text and the point 10,10 from each corner of M1
  // (0,400)-(420,697); corner 4 measures from the drawing's origin.
  const struct {
    int corner;
    const wchar_t *xs, *ys, *xe, *ye;
    const char* position;
  } cases[] = {
      {0, L"240", L"0", L"420", L"40", "10,410,0"},
      {1, L"-180", L"0", L"0", L"40", "430,410,0"},
      {2, L"240", L"-297", L"420", L"-257", "10,707,0"},
      {3, L"-180", L"-297", L"0", L"-257", "430,707,0"},
      {4, L"240", L"400", L"420", L"440", "10,10,0"},
  };
  std::vector<std::string> outputs;
  for (const auto& c : cases) {
    TextProfile(kText);
    SetProfile(kText, L"HasPaper", 0);
    SetProfile(kText, L"TextType", 1);
    SetProfile(kText, L"Align", 0);
    SetProfile(kText, L"FrameInfo", L"[{S}]");
    SetProfile(kText, L"OrginPoint", c.corner);
    SetProfile(kText, L"XS", c.xs);
    SetProfile(kText, L"YS", c.ys);
    SetProfile(kText, L"XE", c.xe);
    SetProfile(kText, L"YE", c.ye);
    SetProfile(kText, L"AX", L"10");
    SetProfile(kText, L"AY", L"10");
    outputs.push_back(RunOnCopy("info.dxf", L"KVT_CLTFXX "));
  }
  const auto drawings = Describe(outputs);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Drawing& d = drawings.at(outputs[i]);
    // M1's new text found M1's old one through the area. From the
    // drawing's origin every frame finds that text and writes at one point.
    const std::vector<Fields> made = d.Texts("Model", "\"[旧一]\"");
    ASSERT_EQ(made.size(), cases[i].corner == 4 ? 3u : 1u) << cases[i].corner << "\n" << d.All();
    for (const Fields& f : made) EXPECT_EQ(f.at("p"), cases[i].position) << cases[i].corner;
  }
}

TEST_F(FrameInfoHostTest, PropertyFlagsOfAModifiedText) {
  // M1's text "旧一" (p 250,410, height 5, width 1, layer TXT, style
  // Standard, colour by layer) modified with one flag at a time.
  const struct {
    const wchar_t* flags;
    const char* key;
    const char* value;
    const wchar_t* layer;  // ELayer
    int move;              // MoveText
  } cases[] = {
      {L"1", "2", "\"新\"", L"NEWLAYER", 0},
      {L"01", "style", "QSTYLE", L"NEWLAYER", 0},
      {L"001", "j", "1,2", L"NEWLAYER", 0},
      {L"0001", "h", "7", L"NEWLAYER", 0},
      {L"00001", "w", "0.7", L"NEWLAYER", 0},
      {L"000001", "rot", "28.6479", L"NEWLAYER", 0},  // 0.5 radians
      {L"0000001", "obl", "11.4592", L"NEWLAYER", 0},  // 0.2 radians
      {L"00000001", "color", "1", L"NEWLAYER", 0},
      {L"000000001", "layer", "NEWLAYER", L"NEWLAYER", 0},
      // A layer that does not exist leaves the text on its own.
      {L"000000001", "layer", "TXT", L"NOSUCH", 0},
      // x, y and z of the point, each alone; the others stay.
      {L"0000000001", "p", "330,410,0", L"NEWLAYER", 0},
      {L"00000000001", "p", "250,420,0", L"NEWLAYER", 0},
      {L"000000000001", "p", "250,410,3", L"NEWLAYER", 0},
      // Moved instead of placed: by 5,-5, and justification is left alone.
      {L"001000000111", "p", "255,405,0", L"NEWLAYER", 1},
      // Flags that are off change nothing.
      {L"000000000000", "h", "5", L"NEWLAYER", 0},
  };
  std::vector<std::string> outputs;
  for (const auto& c : cases) {
    TextProfile(kText);
    SetProfile(kText, L"TextType", 2);
    SetProfile(kText, L"HasInfo", c.flags);
    SetProfile(kText, L"FrameInfo", L"新");
    SetProfile(kText, L"Style", L"QSTYLE");
    SetProfile(kText, L"Font", L"gbenor.shx,gbcbig.shx");
    SetProfile(kText, L"High", L"7");
    SetProfile(kText, L"Fact", L"0.7");
    SetProfile(kText, L"Roat", L"0.5");
    SetProfile(kText, L"Obql", L"0.2");
    SetProfile(kText, L"EColor", 1);
    SetProfile(kText, L"ELayer", c.layer);
    SetProfile(kText, L"AZ", L"3");
    SetProfile(kText, L"MoveText", c.move);
    SetProfile(kText, L"TranX", L"5");
    SetProfile(kText, L"TranY", L"-5");
    outputs.push_back(RunOnCopy("info.dxf", L"KVT_CLTFXX "));
  }
  const auto drawings = Describe(outputs);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Drawing& d = drawings.at(outputs[i]);
    const std::vector<Fields> texts = d.Texts("Model");
    // M1's text is the first of the model texts.
    ASSERT_FALSE(texts.empty()) << d.All();
    EXPECT_EQ(texts[0].at(cases[i].key), cases[i].value) << CString(cases[i].flags) << "\n" << d.All();
  }
  // The style made for the texts: shape file and big font from "a,b".
  EXPECT_TRUE(drawings.at(outputs[1]).Has("STYLE QSTYLE font=gbenor.shx bigfont=gbcbig.shx"))
      << drawings.at(outputs[1]).All();
  // The moved text kept its justification although flag 2 was on.
  EXPECT_EQ(drawings.at(outputs[13]).Texts("Model")[0].at("j"), "0,0");
}

TEST_F(FrameInfoHostTest, AStyleOfAFontNameUsesTheStandardShapeFile) {
  TextProfile(kText);
  SetProfile(kText, L"TextType", 1);
  SetProfile(kText, L"FrameInfo", L"新");
  SetProfile(kText, L"Style", L"宋体样式");
  SetProfile(kText, L"Font", L"宋体");
  const Drawing d = Describe(RunOnCopy("info.dxf", L"KVT_CLTFXX "));
  std::vector<std::string> styles = d.Starting("STYLE 宋体样式 ");
  ASSERT_EQ(styles.size(), 1u) << d.All();
  // One style for the run, used by every new text.
  EXPECT_EQ(d.Texts("Model", "\"新\"").size(), 3u);
  for (const Fields& f : d.Texts("Model", "\"新\"")) EXPECT_EQ(f.at("style"), "宋体样式");
}

TEST_F(FrameInfoHostTest, FrameAutoFitScalesHeightsAndOffsetsOnly) {
  // big.dxf: an A3 at (0,0) with "小" in its area and one twice as large
  // at (500,0) with "大" in its (scaled) area.
  Control(L"FrameAutoFit", 1);
  Control(L"FrameFitByHeight", 0);
  TextProfile(kText);
  SetProfile(kText, L"TextType", 0);
  SetProfile(kText, L"FrameInfo", L"{S}{NI}");
  SetProfile(kText, L"Fact", L"0.5");
  SetProfile(kText, L"Roat", L"0.25");
  const std::string fitted = RunOnCopy("big.dxf", L"KVT_CLTFXX ");
  // MoveText moves by the same distance in both frames.
  TextProfile(kText);
  SetProfile(kText, L"TextType", 2);
  SetProfile(kText, L"HasInfo", L"000000000000");
  SetProfile(kText, L"MoveText", 1);
  SetProfile(kText, L"TranX", L"3");
  const std::string moved = RunOnCopy("big.dxf", L"KVT_CLTFXX ");
  // FrameSize 1 (a size check) switches the fit off: the large frame is
  // not 420 x 297, the small one is found at scale 1.
  TextProfile(kText);
  SetProfile(kText, L"FrameSize", 1);
  SetProfile(kText, L"TKWidth", L"420");
  SetProfile(kText, L"TKHeigh", L"297");
  SetProfile(kText, L"FrameInfo", L"{S}");
  const std::string sized = RunOnCopy("big.dxf", L"KVT_CLTFXX ");
  const auto drawings = Describe({fitted, moved, sized});

  const Drawing& f = drawings.at(fitted);
  ASSERT_EQ(f.Texts("Model", "\"小1\"").size(), 1u) << f.All();
  ASSERT_EQ(f.Texts("Model", "\"大2\"").size(), 1u) << f.All();
  const Fields small = f.Texts("Model", "\"小1\"")[0];
  const Fields large = f.Texts("Model", "\"大2\"")[0];
  EXPECT_EQ(small.at("h"), "5");
  EXPECT_EQ(large.at("h"), "10");
  EXPECT_EQ(small.at("a"), "330,20,0");
  EXPECT_EQ(large.at("a"), "1160,40,0");  // (1340,0) + 2 x (-90,20)
  EXPECT_EQ(small.at("w"), "0.5");
  EXPECT_EQ(large.at("w"), "0.5");
  EXPECT_EQ(small.at("rot"), large.at("rot"));

  const Drawing& m = drawings.at(moved);
  EXPECT_EQ(m.Texts("Model", "\"小\"")[0].at("p"), "253,10,0") << m.All();
  EXPECT_EQ(m.Texts("Model", "\"大\"")[0].at("p"), "1003,20,0") << m.All();

  const Drawing& s = drawings.at(sized);
  EXPECT_EQ(s.Texts("Model", "\"小\"").size(), 1u) << s.All();
  EXPECT_EQ(s.Texts("Model", "\"大\"").size(), 1u) << s.All();
  EXPECT_EQ(s.Texts("Model").size(), 2u) << s.All();
  EXPECT_EQ(ReadProfileInt(kText, L"DoCount"), 1);
}

TEST_F(FrameInfoHostTest, ATemplateErrorLeavesTheFramesAsTheyWere) {
  // Replace with a template that does not expand: nothing is erased,
  // nothing empty is made, nothing counts; the box goes to the command line.
  TextProfile(kText);
  SetProfile(kText, L"TextType", 0);
  SetProfile(kText, L"FrameInfo", L"{RI");
  const std::string replaced = RunOnCopy("info.dxf", L"KVT_CLTFXX ");
  EXPECT_EQ(ReadProfileInt(kText, L"DoCount"), 0);
  EXPECT_NE(m_printed.find("语法错误"), std::string::npos) << m_printed;
  EXPECT_EQ(ReadProfileInt(kText, L"FrameIndex"), 9);
  // Modify: the content stays, the other flagged properties apply.
  TextProfile(kText);
  SetProfile(kText, L"TextType", 2);
  SetProfile(kText, L"HasInfo", L"1001");
  SetProfile(kText, L"High", L"8");
  SetProfile(kText, L"FrameInfo", L"{RI");
  const std::string modified = RunOnCopy("info.dxf", L"KVT_CLTFXX ");
  EXPECT_EQ(ReadProfileInt(kText, L"DoCount"), 2);
  const auto drawings = Describe({Fixtures() + "/info.dxf", replaced, modified});
  const Drawing& before = drawings.at(Fixtures() + "/info.dxf");
  EXPECT_EQ(drawings.at(replaced).Starting("TEXT "), before.Starting("TEXT "));
  const Drawing& m = drawings.at(modified);
  EXPECT_EQ(m.Texts("Model", "\"旧一\"")[0].at("h"), "8") << m.All();
  EXPECT_EQ(m.Texts("Model", "\"旧二\"")[0].at("h"), "5") << m.All();  // locked
  EXPECT_EQ(m.Texts("Layout1", "\"旧纸\"")[0].at("h"), "8") << m.All();
}

TEST_F(FrameInfoHostTest, NumbersRunOnThroughAFileGroupOfTwoDrawings) {
  // The main program counts the group first, then numbers drawing after
  // drawing; the results of one drawing stay in the profile for the next.
  const std::string first = Copy("info.dxf");
  const std::string second = Copy("second.dxf");
  TextProfile(kText);
  int frames = 0, layouts = 0;
  for (const std::string& drawing : {first, second}) {
    Run(drawing, L"KVT_CLTFXC ", "");
    frames += ReadProfileInt(kText, L"FileFrameCount");
    layouts += ReadProfileInt(kText, L"FileLayoutCount");
  }
  // info: Model, Layout1, Layout2; second: Model, Layout1.
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(layouts, 5);
  // The counting command leaves the running numbers as they were.
  EXPECT_EQ(ReadProfileInt(kText, L"FrameIndex"), 5);
  EXPECT_EQ(ReadProfileInt(kText, L"LayoutIndex"), 2);
  EXPECT_EQ(ReadProfileInt(kText, L"DoCount"), 0);
  SetProfile(kText, L"TextType", 1);
  SetProfile(kText, L"FrameInfo", L"{fi}/{fc}_{ri}_{ii}/{ic}_{li}/{lc}_{ni}/{nc}_{ai}");
  SetProfile(kText, L"ClassPageCount", frames);
  SetProfile(kText, L"ClassLayoutCount", layouts);
  SetProfile(kText, L"ClassPageIndex", 1);
  SetProfile(kText, L"ClassLayoutIndex", 1);
  Run(first, L"KVT_CLTFXX ", first + ".out.dxf");
  EXPECT_EQ(ReadProfileInt(kText, L"FrameIndex"), 9);
  EXPECT_EQ(ReadProfileInt(kText, L"LayoutIndex"), 5);
  EXPECT_EQ(ReadProfileInt(kText, L"ClassPageIndex"), 5);
  EXPECT_EQ(ReadProfileInt(kText, L"ClassLayoutIndex"), 4);
  SetProfile(kText, L"FileIndex", 3);
  Run(second, L"KVT_CLTFXX ", second + ".out.dxf");
  EXPECT_EQ(ReadProfileInt(kText, L"FrameIndex"), 10);
  EXPECT_EQ(ReadProfileInt(kText, L"LayoutIndex"), 7);
  EXPECT_EQ(ReadProfileInt(kText, L"ClassPageIndex"), 6);
  EXPECT_EQ(ReadProfileInt(kText, L"ClassLayoutIndex"), 6);
  const auto drawings = Describe({first + ".out.dxf", second + ".out.dxf"});
  const Drawing& a = drawings.at(first + ".out.dxf");
  EXPECT_EQ(TextStrings(a, "Model"), (Strings{"\"旧一\"", "\"旧二\"", "\"2/9_5_1/5_1/5_1/3_2\"",
                                             "\"2/9_6_2/5_1/5_2/3_2\"", "\"2/9_7_3/5_1/5_3/3_2\""}))
      << a.All();
  EXPECT_EQ(TextStrings(a, "Layout1"), (Strings{"\"旧纸\"", "\"2/9_8_4/5_2/5_1/1_3\""})) << a.All();
  const Drawing& b = drawings.at(second + ".out.dxf");
  EXPECT_EQ(TextStrings(b, "Model"), (Strings{"\"旧甲\"", "\"3/9_9_5/5_4/5_1/1_5\""})) << b.All();
}

TEST_F(FrameInfoHostTest, ADrawingWithoutFramesMovesOnlyTheLayoutNumbers) {
  TextProfile(kText);
  SetProfile(kText, L"FrameType", 1);  // external references: there are none
  SetProfile(kText, L"TextType", 1);
  SetProfile(kText, L"FrameInfo", L"X");
  const std::string out = RunOnCopy("info.dxf", L"KVT_CLTFXX ");
  EXPECT_EQ(ReadProfileInt(kText, L"DoCount"), 0);
  EXPECT_EQ(ReadProfileInt(kText, L"FrameIndex"), 5);
  EXPECT_EQ(ReadProfileInt(kText, L"ClassPageIndex"), 10);
  // Model, Layout1 and Layout2 were searched.
  EXPECT_EQ(ReadProfileInt(kText, L"LayoutIndex"), 5);
  EXPECT_EQ(ReadProfileInt(kText, L"ClassLayoutIndex"), 6);
  EXPECT_EQ(Describe(out).Texts("Model", "\"X\"").size(), 0u);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- formula text

TEST_F(FrameInfoHostTest, FormulaTextResultsAndErrors) {
  const struct {
    int kind;
    const wchar_t* formula;
    Strings model;  // the model texts afterwards
    Strings paper;
    int done;
    int error;
    const char* info;  // start of ErrorInfo
  } cases[] = {
      // A text result loses its quotes; the locked text is reported.
      {0, L"\"P\"&pageindex()&\"-\"&oldstring()", {"\"旧二\"", "\"P5-旧一\"", "\"P7-\""}, {"\"P8-旧纸\""}, 3, -100,
       "文本无法操作"},
      // Numbers as the analyser prints them; the number style and width of
      // the templates do not apply.
      {2, L"pageindex()*2", {"\"10\"", "\"旧二\""}, {"\"16\""}, 2, -100, "文本无法操作"},
      {2, L"pageindex()/4", {"\"1.25\"", "\"旧二\""}, {"\"2\""}, 2, -100, "文本无法操作"},
      // A formula that fails leaves every frame as it was and is reported.
      {0, L"nosuch()", {"\"旧一\"", "\"旧二\""}, {"\"旧纸\""}, 0, -101, "表达式错误（"},
      {2, L"nosuch()", {"\"旧一\"", "\"旧二\""}, {"\"旧纸\""}, 0, -101, "表达式错误（"},
  };
  std::vector<std::string> outputs;
  for (const auto& c : cases) {
    TextProfile(kFormula);
    SetProfile(kFormula, L"TextType", c.kind);
    SetProfile(kFormula, L"FrameInfo", c.formula);
    SetProfile(kFormula, L"NumShow", 3);
    SetProfile(kFormula, L"NumLen", 5);
    outputs.push_back(RunOnCopy("info.dxf", L"KVT_CJTFXX "));
    EXPECT_EQ(ReadProfileInt(kFormula, L"DoCount"), c.done) << CString(c.formula);
    EXPECT_EQ(ReadProfileInt(kFormula, L"ErrorCode"), c.error) << CString(c.formula);
    EXPECT_EQ(ReadProfileText(kFormula, L"ErrorInfo").Find(CString(c.info)), 0)
        << ReadProfileText(kFormula, L"ErrorInfo");
    EXPECT_EQ(ReadProfileInt(kFormula, L"FrameIndex"), 9);
    // No message box: the analyser's errors are results.
    EXPECT_EQ(m_printed.find("表达式错误"), std::string::npos) << m_printed;
  }
  EXPECT_TRUE(ReadProfileText(kFormula, L"ErrorInfo").EndsWith(L"）"));
  const auto drawings = Describe(outputs);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Drawing& d = drawings.at(outputs[i]);
    EXPECT_EQ(TextStrings(d, "Model"), cases[i].model) << CString(cases[i].formula) << "\n" << d.All();
    EXPECT_EQ(TextStrings(d, "Layout1"), cases[i].paper) << CString(cases[i].formula) << "\n" << d.All();
  }
}

// ---------------------------------------------------------------- attributes

class AttributeHostTest : public FrameInfoHostTest {
 protected:
  struct Item {
    const wchar_t* mark;
    int check;
    int formula;
    const wchar_t* info;
  };
  static void Items(const std::vector<Item>& items) {
    TextProfile(kAttr);
    SetProfile(kAttr, L"FrameType", 2);  // not read: block frames always
    SetProfile(kAttr, L"FrameInfoCount", static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      const std::wstring n = std::to_wstring(i);
      SetProfile(kAttr, (L"InfoMark" + n).c_str(), items[i].mark);
      SetProfile(kAttr, (L"InfoCheck" + n).c_str(), items[i].check);
      SetProfile(kAttr, (L"InfoClass" + n).c_str(), items[i].formula);
      SetProfile(kAttr, (L"FrameInfo" + n).c_str(), items[i].info);
    }
  }
  // The ATTRIB lines of a drawing.
  static Strings Attributes(const Drawing& d) { return d.Starting("ATTRIB "); }
};

TEST_F(AttributeHostTest, ItemsFillTheAttributesTheirTagsName) {
  Items({{L"TH", 1, 0, L"T{RI}-{S}"},
         {L"th", 1, 1, L"\"t\"&pageindex()&oldstring()"},
         {L"NAME", 0, 0, L"never"},
         {L"DUP", 1, 0, L"D"}});
  const std::string out = RunOnCopy("info.dxf", L"KVT_SXTFXX ");
  // M1 all three items, M2 two (its TH is on a locked layer), M3 none (no
  // TH: the first item ends its items), P1 one (no th).
  EXPECT_EQ(ReadProfileInt(kAttr, L"DoCount"), 6);
  EXPECT_EQ(ReadProfileInt(kAttr, L"ErrorCode"), -100);
  EXPECT_EQ(ReadProfileText(kAttr, L"ErrorInfo"), L"文本无法操作");
  EXPECT_EQ(ReadProfileInt(kAttr, L"FrameIndex"), 9);
  EXPECT_EQ(ReadProfileInt(kAttr, L"LayoutIndex"), 5);
  EXPECT_EQ(ReadProfileInt(kAttr, L"ClassPageIndex"), 14);
  const Drawing d = Describe(out);
  EXPECT_EQ(Attributes(d), (Strings{
                               "ATTRIB Model A3@0,400 TH=\"T5-OLD1\" layer=0",
                               "ATTRIB Model A3@0,400 th=\"t5low1\" layer=0",
                               "ATTRIB Model A3@0,400 NAME=\"名称1\" layer=0",
                               "ATTRIB Model A3@0,400 DUP=\"D\" layer=0",
                               "ATTRIB Model A3@0,400 DUP=\"second\" layer=0",
                               "ATTRIB Model A3@500,400 TH=\"OLD2\" layer=LOCKED",
                               "ATTRIB Model A3@500,400 th=\"t6low2\" layer=0",
                               "ATTRIB Model A3@500,400 NAME=\"名称2\" layer=0",
                               "ATTRIB Model A3@500,400 DUP=\"D\" layer=0",
                               "ATTRIB Model A3@0,0 th=\"low3\" layer=0",
                               "ATTRIB Model A3@0,0 NAME=\"名称3\" layer=0",
                               "ATTRIB Layout1 A3@0,0 TH=\"T8-OLDP\" layer=0",
                               "ATTRIB Layout1 A3@0,0 NAME=\"纸\" layer=0",
                           }))
      << d.All();
}

TEST_F(AttributeHostTest, AFormulaErrorEndsTheRunWhereItHappened) {
  Items({{L"TH", 1, 0, L"T{RI}"}, {L"th", 1, 1, L"nosuch()"}});
  const std::string out = RunOnCopy("info.dxf", L"KVT_SXTFXX ");
  EXPECT_EQ(ReadProfileInt(kAttr, L"DoCount"), 1);
  EXPECT_EQ(ReadProfileInt(kAttr, L"ErrorCode"), -101);
  EXPECT_EQ(ReadProfileText(kAttr, L"ErrorInfo").Find(L"表达式错误（"), 0);
  // The numbers reached so far; the file group's were advanced by the
  // whole drawing before the writing began.
  EXPECT_EQ(ReadProfileInt(kAttr, L"FrameIndex"), 5);
  EXPECT_EQ(ReadProfileInt(kAttr, L"LayoutIndex"), 2);
  EXPECT_EQ(ReadProfileInt(kAttr, L"ClassPageIndex"), 14);
  const Strings attributes = Attributes(Describe(out));
  EXPECT_EQ(attributes[0], "ATTRIB Model A3@0,400 TH=\"T5\" layer=0");
  EXPECT_EQ(attributes[1], "ATTRIB Model A3@0,400 th=\"low1\" layer=0");
  EXPECT_EQ(attributes[5], "ATTRIB Model A3@500,400 TH=\"OLD2\" layer=LOCKED");
}

TEST_F(AttributeHostTest, NoItemsSearchesNothing) {
  Items({});
  const std::string out = RunOnCopy("info.dxf", L"KVT_SXTFXX ");
  EXPECT_EQ(ReadProfileInt(kAttr, L"DoCount"), 0);
  EXPECT_EQ(ReadProfileInt(kAttr, L"ErrorCode"), 0);
  EXPECT_EQ(ReadProfileText(kAttr, L"ErrorInfo"), L"");
  EXPECT_EQ(ReadProfileInt(kAttr, L"ClassPageIndex"), 10);
  EXPECT_EQ(ReadProfileInt(kAttr, L"FrameIndex"), 5);
  EXPECT_EQ(Attributes(Describe(out)), Attributes(Describe(Fixtures() + "/info.dxf")));
}

// ---------------------------------------------------------------- several texts

class SeveralTextsHostTest : public FrameInfoHostTest {
 protected:
  struct Item {
    int kind;
    int formula;
    const wchar_t* info;
    int corner;
    const wchar_t* ay;
    const wchar_t* style;
    int check = 1;
  };
  static void Items(const std::vector<Item>& items) {
    TextProfile(kMult);
    SetProfile(kMult, L"FrameInfoCount", static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
      const std::wstring n = std::to_wstring(i);
      const Item& item = items[i];
      SetProfile(kMult, (L"InfoCheck" + n).c_str(), item.check);
      SetProfile(kMult, (L"InfoClass" + n).c_str(), item.formula);
      SetProfile(kMult, (L"TextType" + n).c_str(), item.kind);
      SetProfile(kMult, (L"FrameInfo" + n).c_str(), item.info);
      SetProfile(kMult, (L"OrginPoint" + n).c_str(), item.corner);
      SetProfile(kMult, (L"XS" + n).c_str(), L"-180");
      SetProfile(kMult, (L"YS" + n).c_str(), L"0");
      SetProfile(kMult, (L"XE" + n).c_str(), L"0");
      SetProfile(kMult, (L"YE" + n).c_str(), L"40");
      SetProfile(kMult, (L"AX" + n).c_str(), L"-90");
      SetProfile(kMult, (L"AY" + n).c_str(), item.ay);
      SetProfile(kMult, (L"Style" + n).c_str(), item.style);
      SetProfile(kMult, (L"HasInfo" + n).c_str(), L"1");
    }
  }
};

TEST_F(SeveralTextsHostTest, ItemsCountOneByOne) {
  // Item 1 measures from the corner of the item before it (corner 7 is
  // none of the four); item 2 is switched off.
  Items({{1, 0, L"A{NI}", 1, L"20", L"S1"},
         {1, 1, L"\"B\"&layoutpageindex()", 7, L"30", L"S2"},
         {1, 0, L"C", 1, L"10", L"S1", 0}});
  const std::string out = RunOnCopy("info.dxf", L"KVT_DGTFXX ");
  EXPECT_EQ(ReadProfileInt(kMult, L"DoCount"), 8);
  EXPECT_EQ(ReadProfileInt(kMult, L"ErrorCode"), 0);
  EXPECT_EQ(ReadProfileInt(kMult, L"FrameIndex"), 9);
  const Drawing d = Describe(out);
  EXPECT_EQ(TextStrings(d, "Model"),
            (Strings{"\"旧一\"", "\"旧二\"", "\"A1\"", "\"B1\"", "\"A2\"", "\"B2\"", "\"A3\"", "\"B3\""}))
      << d.All();
  EXPECT_EQ(TextStrings(d, "Layout1"), (Strings{"\"旧纸\"", "\"A1\"", "\"B1\""})) << d.All();
  EXPECT_EQ(d.Texts("Model", "\"B2\"")[0].at("a"), "830,430,0");
  // Each item's style, made once.
  EXPECT_EQ(d.Texts("Model", "\"A2\"")[0].at("style"), "S1");
  EXPECT_EQ(d.Texts("Model", "\"B2\"")[0].at("style"), "S2");
  EXPECT_EQ(d.Starting("STYLE S1 ").size(), 1u);
  EXPECT_EQ(d.Starting("STYLE S2 ").size(), 1u);
}

TEST_F(SeveralTextsHostTest, AModifyItemWithoutItsTextEndsTheFrame) {
  // Item 0 modifies, item 1 deletes (nothing to delete in its area 200
  // above), item 2 adds.
  Items({{2, 0, L"M{RI}", 1, L"20", L"S1"}, {3, 0, L"", 1, L"20", L"S1"}, {1, 0, L"N{RI}", 1, L"30", L"S1"}});
  SetProfile(kMult, L"YS1", L"200");
  SetProfile(kMult, L"YE1", L"240");
  const std::string out = RunOnCopy("info.dxf", L"KVT_DGTFXX ");
  // M1: modify and add; M2: its text is locked (reported), add; M3: no
  // text, so no add either; P1: modify and add.
  EXPECT_EQ(ReadProfileInt(kMult, L"DoCount"), 5);
  EXPECT_EQ(ReadProfileInt(kMult, L"ErrorCode"), -100);
  EXPECT_EQ(ReadProfileText(kMult, L"ErrorInfo"), L"文本无法操作");
  const Drawing d = Describe(out);
  EXPECT_EQ(TextStrings(d, "Model"), (Strings{"\"M5\"", "\"旧二\"", "\"N5\"", "\"N6\""})) << d.All();
  EXPECT_EQ(TextStrings(d, "Layout1"), (Strings{"\"M8\"", "\"N8\""})) << d.All();
}

TEST_F(SeveralTextsHostTest, AFormulaErrorEndsTheRunAndKeepsWhatWasWritten) {
  Items({{1, 0, L"A{RI}", 1, L"20", L"S1"}, {0, 1, L"nosuch()", 1, L"30", L"S1"}});
  const std::string out = RunOnCopy("info.dxf", L"KVT_DGTFXX ");
  EXPECT_EQ(ReadProfileInt(kMult, L"DoCount"), 1);
  EXPECT_EQ(ReadProfileInt(kMult, L"ErrorCode"), -101);
  EXPECT_EQ(ReadProfileText(kMult, L"ErrorInfo").Find(L"表达式错误（"), 0);
  EXPECT_EQ(ReadProfileInt(kMult, L"FrameIndex"), 5);
  const Drawing d = Describe(out);
  // The replace item of M1 failed: its old text stays, no empty text.
  EXPECT_EQ(TextStrings(d, "Model"), (Strings{"\"旧一\"", "\"旧二\"", "\"A5\""})) << d.All();
  EXPECT_EQ(TextStrings(d, "Layout1"), (Strings{"\"旧纸\""})) << d.All();
}

TEST_F(SeveralTextsHostTest, ATemplateErrorCreatesNothingButModifiesTheRest) {
  Items({{0, 0, L"{RI", 1, L"20", L"S1"}, {2, 0, L"{RI", 1, L"20", L"S1"}});
  SetProfile(kMult, L"HasInfo1", L"1001");
  SetProfile(kMult, L"High1", L"9");
  const std::string out = RunOnCopy("info.dxf", L"KVT_DGTFXX ");
  // Item 0 replaces nothing; item 1 changes the height of the texts found.
  EXPECT_EQ(ReadProfileInt(kMult, L"DoCount"), 2);
  EXPECT_EQ(ReadProfileInt(kMult, L"ErrorCode"), -100);
  const Drawing d = Describe(out);
  EXPECT_EQ(TextStrings(d, "Model"), (Strings{"\"旧一\"", "\"旧二\""})) << d.All();
  EXPECT_EQ(d.Texts("Model", "\"旧一\"")[0].at("h"), "9");
  EXPECT_EQ(d.Texts("Layout1", "\"旧纸\"")[0].at("h"), "9");
}

}  // namespace
