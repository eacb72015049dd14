// Layer modification (kvt_xgtccs), entity modification (kvt_xgstsx) and
// the document environment (kvt_cjwdhj) on the fixture drawing: what each
// condition takes, what each change makes of it, what the drawing refuses,
// and the counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "edithost.h"
#include "testsupport/commandprofile.h"

namespace {

using edittest::ProfileValue;

class LayerHostTest : public edittest::EditHostTest {
 protected:
  struct Case {
    const char* what;
    std::vector<ProfileValue> profile;
    int total, edit;
    std::string changes;
    const char* line = nullptr;  // a line the command line shows
  };
  void RunCases(const CString& section, const wchar_t* command, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      edittest::WriteProfile(section, c.profile);
      const Run run = RunCommandOn("edit.dxf", command);
      EXPECT_EQ(qortest::ReadProfileInt(section, L"TotalCount"), c.total);
      EXPECT_EQ(qortest::ReadProfileInt(section, L"EditCount"), c.edit);
      EXPECT_EQ(Differences(run, c.changes), "");
      if (c.line != nullptr) {
        EXPECT_NE(run.printed.find(c.line), std::string::npos) << run.printed;
      }
    }
  }
};

TEST_F(LayerHostTest, LayersTakenChangedAndErased) {
  RunCases(L"KVT_XGTCCS", L"kvt_xgtccs ", {
      {"every layer, counted only", {{L"LayerFind", 1}}, 8, 0, "{}"},
      {"a name in another case",
       {{L"HasLayerName", 1}, {L"LayerNameOperator", 1}, {L"LayerName", L"wall"}, {L"LayerOperator", 1},
        {L"EditLayerColor", 1}, {L"NewLayerColor", 6}},
       1, 1, R"({"LAYER:WALL": {"color": 6}})"},
      {"unused layers (wildcard characters in names taken as written) erased where the drawing lets them go",
       {{L"HasLayerUse", 1}, {L"LayerUseOperator", 1}, {L"LayerUse", 0}, {L"LayerOperator", 2}},
       4, 2, R"({"LAYER:~": null, "LAYER:[": null})"},
      {"freezing every layer: the current one refuses and is named",
       {{L"LayerFind", 1}, {L"LayerOperator", 1}, {L"EditLayerFrozen", 1}, {L"NewLayerFrozen", 1}},
       8, 7,
       R"({"LAYER:0": {"flags": 1}, "LAYER:Defpoints": {"flags": 1}, "LAYER:WALL": {"flags": 1},
           "LAYER:#": {"flags": 1}, "LAYER:~": {"flags": 1}, "LAYER:[": {"flags": 1}, "LAYER:LOCKED": {"flags": 5}})",
       "图层CUR的冻结或打印状态无法修改"},
      {"three layers renamed to one name: the first takes it",
       {{L"HasLayerColor", 1}, {L"LayerColorOperate", 1}, {L"LayerColor", 3}, {L"LayerOperator", 1},
        {L"EditLayerName", 1}, {L"NewLayerName", L"NEWNAME"}},
       3, 1, R"({"LAYER:#": null, "new": ["LAYER:NEWNAME"], "@a": {"layer": "NEWNAME"}})"},
      {"a line type only the line-type file has is loaded",
       {{L"HasLayerName", 1}, {L"LayerNameOperator", 1}, {L"LayerName", L"WALL"}, {L"LayerOperator", 1},
        {L"EditLayerType", 1}, {L"NewLayerType", L"DASHDOT"}},
       1, 1, R"({"LAYER:WALL": {"linetype": "DASHDOT"}, "new": ["LTYPE:DASHDOT"]})"},
      {"a line type no file has, a line weight outside the set",
       {{L"HasLayerName", 1}, {L"LayerNameOperator", 23}, {L"LayerName", L"L"}, {L"LayerOperator", 1},
        {L"EditLayerWeight", 1}, {L"NewLayerWeight", 7}},
       1, 0, "{}"},
      {"", {{L"HasLayerName", 1}, {L"LayerNameOperator", 1}, {L"LayerName", L"WALL"}, {L"LayerOperator", 1},
            {L"EditLayerType", 1}, {L"NewLayerType", L"NOSUCHTYPE"}},
       1, 0, "{}"},
      {"an operator code outside its set takes nothing",
       {{L"HasLayerShow", 1}, {L"LayerShow", 1}, {L"LayerOperator", 2}}, 0, 0, "{}", "LayerShowOperator = 0"},
  });
}

TEST_F(LayerHostTest, EntitiesTakenChangedAndErased) {
  RunCases(L"KVT_XGSTSX", L"kvt_xgstsx ", {
      {"counted only: the edit count is the count", {{L"HasLayer", 1}, {L"LayerOperator", 1}, {L"Layer", L"LOCKED"}},
       2, 2, "{}"},
      {"a layer in another case", {{L"HasLayer", 1}, {L"LayerOperator", 1}, {L"Layer", L"wall"},
                                   {L"EntityOperator", 1}, {L"EditColor", 1}, {L"NewColor", 2}},
       1, 1, R"({"@zhuyi": {"color": 2}})"},
      {"a missing layer keeps the entity out of the edit count, the colour still changes",
       {{L"HasLayer", 1}, {L"LayerOperator", 1}, {L"Layer", L"WALL"}, {L"EntityOperator", 1}, {L"EditLayer", 1},
        {L"NewLayer", L"NOPE"}, {L"EditColor", 1}, {L"NewColor", 3}},
       1, 0, R"({"@zhuyi": {"color": 3}})"},
      {"erased, blocks included",
       {{L"HasLayer", 1}, {L"LayerOperator", 1}, {L"Layer", L"#"}, {L"EntityOperator", 2}},
       1, 1, R"({"@a": null})"},
      {"a line type loaded from the file; a line weight of the set",
       {{L"HasColor", 1}, {L"ColorOperate", 1}, {L"Color", 1}, {L"EntityOperator", 1}, {L"EditType", 1},
        {L"NewType", L"DASHDOT"}, {L"EditWeight", 1}, {L"NewWeight", 30}},
       1, 1, R"({"@ab": {"linetype": "DASHDOT", "lineweight": 30}, "new": ["LTYPE:DASHDOT"]})"},
      {"a line weight outside the set",
       {{L"HasColor", 1}, {L"ColorOperate", 1}, {L"Color", 1}, {L"EntityOperator", 1}, {L"EditWeight", 1},
        {L"NewWeight", 7}},
       1, 0, "{}"},
      {"entities on a locked layer are found, not changed",
       {{L"HasLayer", 1}, {L"LayerOperator", 1}, {L"Layer", L"LOCKED"}, {L"EntityOperator", 1}, {L"EditColor", 1},
        {L"NewColor", 2}},
       2, 0, "{}"},
      {"paper space only", {{L"HasModel", 0}, {L"HasBlock", 0}, {L"HasPaper", 1}, {L"EntityOperator", 1},
                            {L"EditFactor", 1}, {L"NewFactor", L"2.5"}},
       1, 1, R"({"@paper_text": {"ltscale": 2.5}})"},
      {"an operator code outside its set takes nothing",
       {{L"HasColor", 1}, {L"EntityOperator", 2}}, 0, 0, "{}", "ColorOperate = 0"},
  });
}

TEST_F(LayerHostTest, EnvironmentCreatesAndBringsRecordsToTheEntries) {
  const CString section = L"KVT_TZWDHJ";
  // Nothing asked: nothing done, four zeros.
  edittest::WriteProfile(section, {});
  Run run = RunCommandOn("edit.dxf", L"kvt_cjwdhj ");
  for (const wchar_t* count : {L"NewLayerCount", L"EditLayerCount", L"NewStyleCount", L"EditStyleCount"})
    EXPECT_EQ(qortest::ReadProfileInt(section, count), 0);
  EXPECT_EQ(Differences(run, "{}"), "");

  edittest::WriteProfile(section, {
      // A count far above the entries: the list ends at its first missing name.
      {L"LayerCount", 100000}, {L"Layer0-Name", L"NEWL"}, {L"Layer0-Color", 2}, {L"Layer0-Weight", 30},
      {L"Layer0-Type", L"DASHDOT"}, {L"Layer1-Name", L"WALL"}, {L"Layer1-Color", 4},
      {L"Layer2-Name", L"CUR"}, {L"Layer2-Operator", 1}, {L"Layer2-Frozen", 1},
      {L"Layer3-Name", L"#"}, {L"Layer3-Operator", 1}, {L"Layer3-Color", 256}, {L"Layer3-Weight", -3},
      {L"StyleCount", 3}, {L"Style0-Name", L"NEWS"}, {L"Style0-Font", L"txt.shx"}, {L"Style0-Big", L"gbcbig.shx"},
      {L"Style0-Height", L"-1"}, {L"Style0-Factor", L"0.005"}, {L"Style0-Angle", L"85"}, {L"Style0-Reverse", 1},
      {L"Style0-Mirror", 1},
      {L"Style1-Name", L"TT"}, {L"Style1-Operator", 1}, {L"Style1-Font", L"romans.shx"}, {L"Style1-Big", L"hztxt"},
      {L"Style1-Angle", L"84.99"}, {L"Style1-Height", L"0"},
      {L"Style2-Name", L"SHX"}, {L"Style2-Operator", 1}, {L"Style2-Angle", L"-30"}});
  run = RunCommandOn("edit.dxf", L"kvt_cjwdhj ");
  EXPECT_EQ(qortest::ReadProfileInt(section, L"NewLayerCount"), 1);
  // CUR cannot be frozen (it is current): its other properties are set, it
  // is named and not counted.
  EXPECT_EQ(qortest::ReadProfileInt(section, L"EditLayerCount"), 1);
  EXPECT_EQ(qortest::ReadProfileInt(section, L"NewStyleCount"), 1);
  EXPECT_EQ(qortest::ReadProfileInt(section, L"EditStyleCount"), 2);
  EXPECT_NE(run.printed.find("图层CUR的部分特性无法设置"), std::string::npos) << run.printed;
  char oblique[200];
  std::snprintf(oblique, sizeof oblique, R"("STYLE:TT": {"font": "ROMANS.SHX", "oblique": %.17g, "height": 0},
      "STYLE:SHX": {"font": "txt.shx", "oblique": %.17g})",
                84.99 / 180 * 3.1415926535 * 180 / M_PI, -30 / 180.0 * 3.1415926535 * 180 / M_PI);
  EXPECT_EQ(Differences(run, std::string(R"({"new": ["LAYER:NEWL", "LTYPE:DASHDOT", "STYLE:NEWS"],
      "LAYER:NEWL": {"color": 2, "lineweight": 30, "linetype": "DASHDOT"},
      "LAYER:CUR": {"color": 1, "lineweight": 0}, "LAYER:#": {"lineweight": -3},
      "STYLE:NEWS": {"font": "TXT.SHX", "bigfont": "GBCBIG.SHX", "generation_flags": 6, "oblique": 0, "width": 1},
      )") + oblique + "}"),
            "");
  // The shape font took the TrueType face's place; the SHX style took one.
  EXPECT_EQ(Ezdxf(run, "(d.styles.get('TT').has_extended_font_data, d.styles.get('SHX').get_extended_font_data()[0])"),
            "(False, '宋体')");
}

}  // namespace
