// Block replacement (kvt_plthtk) on the fixture drawing with blocks of a
// second drawing: the selection, the attribute modes, the reference
// changes, and that a block that cannot be replaced whole leaves the
// drawing as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "edithost.h"
#include "testsupport/commandprofile.h"

namespace {

using edittest::ProfileValue;

class BlockReplaceHostTest : public edittest::EditHostTest {};

TEST_F(BlockReplaceHostTest, BlocksReplacedWholeOrNotAtAll) {
  const std::wstring parts = CString(Fixtures() + "/parts.dxf").ToStdWstring();
  char rotated[64];
  std::snprintf(rotated, sizeof rotated, "%.17g", -90 / 180.0 * 3.1415926535 * 180 / M_PI);
  const struct Case {
    const char* what;
    std::vector<ProfileValue> profile;
    const char* drawing;
    int count, total;
    const char* info;
    std::string changes;
    std::string check = "";     // an ezdxf expression on the saved copy
    std::string expected = "";  // what it prints
  } cases[] = {
      {"nothing matches", {{L"NameOperate", 1}, {L"FindName", L"NOPE"}}, "edit.dxf", 0, 0, "没有符合要求的图块", "{}"},
      {"a new name for two blocks",
       {{L"NameOperate", 27}, {L"FindName", L"er"}, {L"ReplaceName", 1}, {L"BlockName", L"PLAIN"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 0, 0, "符合检索规则的图块2个，无法修改块名", "{}"},
      {"references erased, the blocks kept; names ignore case",
       {{L"NameOperate", 1}, {L"FindName", L"tb"}, {L"NotReplace", 1}, {L"EraseXref", 1}},
       "edit.dxf", 1, 2, "", R"({"@tb1": null, "@tb2": null})"},
      {"references turned to an angle",
       {{L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"NotReplace", 1}, {L"RoateXref", 1}, {L"RoateType", 1},
        {L"RoateValue", L"90"}},
       "edit.dxf", 1, 1, "", std::string(R"({"@emo_ref": {"rotation": )") + rotated + "}}"},
      {"attributes ignored: the new block takes the old name; a nested block keeps the drawing's own",
       {{L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"BlockName", L"PLAIN"}, {L"FileName", parts.c_str()}},
       "edit.dxf", 1, 1, "", R"({"BLOCK:EMO": {}, "new_entities": 2})",
       "[e.dxftype() for e in d.blocks.get('EMO')]", "['CIRCLE', 'INSERT']"},
      {"one block under the new block's own name",
       {{L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"ReplaceName", 1}, {L"BlockName", L"PLAIN"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 1, 1, "", "",
       "('EMO' in d.blocks, [e.dxf.name for e in d.modelspace() if e.dxftype() == 'INSERT' and e.dxf.name in "
       "('EMO', 'PLAIN')])",
       "(False, ['PLAIN'])"},
      {"attributes matched by tag: the texts move to the new definitions",
       {{L"AttribOperator", 5}, {L"NameOperate", 1}, {L"FindName", L"TB"}, {L"BlockName", L"NEWTB"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 1, 2, "", "", 
       "[(a.dxf.tag, a.dxf.text) for a in [e for e in d.modelspace() if e.dxftype() == 'INSERT' and "
       "e.dxf.name == 'TB'][0].attribs]",
       "[('DWGNO', '注'), ('dwgno', '12.5mm'), ('SECRET', 'hidden'), ('AREA', 'Ab')]"},
      {"attributes made anew from the definitions' defaults",
       {{L"AttribOperator", 2}, {L"NameOperate", 1}, {L"FindName", L"TB"}, {L"BlockName", L"NEWTB"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 1, 2, "", "",
       "[(a.dxf.tag, a.dxf.text) for a in [e for e in d.modelspace() if e.dxftype() == 'INSERT' and "
       "e.dxf.name == 'TB'][0].attribs]",
       "[('DWGNO', ''), ('dwgno', ''), ('SECRET', ''), ('AREA', '')]"},
      {"as many tags: the references keep their attributes",
       {{L"AttribOperator", 4}, {L"NameOperate", 1}, {L"FindName", L"TB"}, {L"BlockName", L"NEWTB"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 1, 2, "", "",
       "[(a.dxf.tag, a.dxf.text) for a in [e for e in d.modelspace() if e.dxftype() == 'INSERT' and "
       "e.dxf.name == 'TB'][0].attribs]",
       "[('DWGNO', '注'), ('dwgno', '12.5mm'), ('SECRET', 'hidden'), ('DWGNO', '注'), ('AREA', 'Ab')]"},
      {"one tag each: the text moves to the new one",
       {{L"AttribOperator", 3}, {L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"BlockName", L"ONETAG"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 1, 1, "", "",
       "[(a.dxf.tag, a.dxf.text) for a in [e for e in d.modelspace() if e.dxftype() == 'INSERT' and "
       "e.dxf.name == 'EMO'][0].attribs]",
       "[('T', '雪😀')]"},
      {"references moved by a vector and scaled to factors",
       {{L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"NotReplace", 1}, {L"MoveXref", 1}, {L"MoveX", L"10"},
        {L"MoveY", L"-5"}, {L"ScaleXref", 1}, {L"ScaleType", 1}, {L"ScaleX", L"2"}, {L"ScaleY", L"3"}},
       "edit.dxf", 1, 1, "", R"({"@emo_ref": {"insert": [910, -5, 0], "xscale": 2, "yscale": 3}})"},
      {"a mode whose test fails: the import is taken out again",
       {{L"AttribOperator", 3}, {L"NameOperate", 1}, {L"FindName", L"TB"}, {L"BlockName", L"NEWTB"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 0, 0, "块属性不匹配", "{}"},
      {"no attributes asked, the old block has some",
       {{L"AttribOperator", 0}, {L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"BlockName", L"PLAIN"},
        {L"FileName", parts.c_str()}},
       "edit.dxf", 0, 0, "块属性不匹配", "{}"},
      {"a reference on a locked layer: the block stays as it was, its other reference too",
       {{L"NameOperate", 1}, {L"FindName", L"LK"}, {L"BlockName", L"PLAIN"}, {L"FileName", parts.c_str()}},
       "edit.dxf", 0, 0, "重定向块引用失败", "{}"},
      {"a drawing that holds the temporary name",
       {{L"NameOperate", 1}, {L"FindName", L"OLD"}, {L"BlockName", L"PLAIN"}, {L"FileName", parts.c_str()}},
       "tempname.dxf", 0, 0, "图形中已有图块QOR-KVT-TEMP-BLOCK-NAME，无法替换", "{}"},
      {"no source drawing",
       {{L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"BlockName", L"PLAIN"}, {L"FileName", L"/nowhere/x.dxf"}},
       "edit.dxf", 0, 0, "无法打开新块所在文件", "{}"},
      {"no such block in it",
       {{L"NameOperate", 1}, {L"FindName", L"EMO"}, {L"BlockName", L"NONE"}, {L"FileName", parts.c_str()}},
       "edit.dxf", 0, 0, "指定的新块名称在新块所在文件中无法找到", "{}"},
      {"an operator code outside its set", {{L"FindName", L"EMO"}}, "edit.dxf", 0, 0, "块名条件的运算代码无效", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edittest::WriteProfile(L"KVT_PLTHTK", c.profile);
    const Run run = RunCommandOn(c.drawing, L"kvt_plthtk ");
    EXPECT_EQ(qortest::ReadProfileInt(L"KVT_PLTHTK", L"Count"), c.count);
    EXPECT_EQ(qortest::ReadProfileInt(L"KVT_PLTHTK", L"Total"), c.total);
    EXPECT_EQ(CString(qortest::ReadProfileText(L"KVT_PLTHTK", L"BatchInfo")).ToUtf8String(), c.info);
    if (!c.changes.empty()) {
      EXPECT_EQ(Differences(run, c.changes), "");
    }
    if (!c.expected.empty()) {
      EXPECT_EQ(Ezdxf(run, c.check), c.expected);
    }
  }
}

}  // namespace
