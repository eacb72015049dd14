// External references (kvt_wbczgl) on a drawing whose references are
// stored with a Windows path, a Linux path, a relative path and a bare
// name: which each selection takes, what each operation makes of the
// stored paths, binding both ways, detaching, and the reference changes.
#include <gtest/gtest.h>

#include "edithost.h"
#include "testsupport/commandprofile.h"

namespace {

using edittest::ProfileValue;

class XrefHostTest : public edittest::EditHostTest {};

const char kPaths[] =
    "sorted((b.name, b.block.dxf.get('xref_path', '')) for b in d.blocks if b.block.is_xref)";

TEST_F(XrefHostTest, OperationsOnTheSelectedReferences) {
  const std::string fixtures = Fixtures();
  const struct Case {
    const char* what;
    std::vector<ProfileValue> profile;
    int count, total, references;
    std::string check, expected;
  } cases[] = {
      {"folders cut off; a bare name is left and not counted", {{L"XrefDo", 0}}, 3, 4, 0, kPaths,
       "[('XF', 'part.DWG'), ('XL', 'xpart.dxf'), ('XR', 'Part.dwg'), ('XW', 'part.dwg')]"},
      {"relative to the drawing: only a path on the drawing's root", {{L"XrefDo", 1}}, 1, 4, 0,
       "[b.block.dxf.xref_path for b in d.blocks if b.name == 'XL'][0].startswith('../')", "True"},
      {"by file name in any case, without folder and extension; the new path keeps its case",
       {{L"XrefType", 2}, {L"XrefFile", L"PART.dwg"}, {L"XrefDo", 2}, {L"NewFile", L"/x/New.dwg"}}, 3, 3, 0, kPaths,
       "[('XF', '/x/New.dwg'), ('XL', '" + fixtures + "/xpart.dxf'), ('XR', '/x/New.dwg'), ('XW', '/x/New.dwg')]"},
      {"a new file made relative to the drawing",
       {{L"XrefType", 1}, {L"XrefName", L"XW"}, {L"XrefDo", 3}, {L"NewFile", CString(fixtures + "/Sub/New.dwg").wc_str()}},
       1, 1, 0,
       "(lambda p: (p.startswith('../fixtures'), p.endswith('/Sub/New.dwg'), chr(92) in p))("
       "d.blocks.get('XW').block.dxf.xref_path)",
       "(True, True, False)"},
      {"a new file as typed", {{L"XrefType", 1}, {L"XrefName", L"XF"}, {L"XrefDo", 4}, {L"NewFile", L"d:\\A\\b.dwg"}},
       1, 1, 0, "d.blocks.get('XF').block.dxf.xref_path", "d:\\A\\b.dwg"},
      {"references of one reference erased; the count of changed definitions stays",
       {{L"XrefType", 1}, {L"XrefName", L"xw"}, {L"XrefDo", 8}, {L"EraseXref", 1}}, 0, 1, 1,
       "len([e for e in d.modelspace() if e.dxftype() == 'INSERT' and e.dxf.name == 'XW'])", "0"},
      {"bound: the records named NAME$0$record",
       {{L"XrefType", 1}, {L"XrefName", L"XL"}, {L"XrefDo", 5}}, 1, 1, 0,
       "([l.dxf.name for l in d.layers if 'XL_LAYER' in l.dxf.name], d.blocks.get('XL').block.is_xref)",
       "(['XL$0$XL_LAYER'], False)"},
      {"inserted: the records under their own names",
       {{L"XrefType", 1}, {L"XrefName", L"XL"}, {L"XrefDo", 6}}, 1, 1, 0,
       "([l.dxf.name for l in d.layers if 'XL_LAYER' in l.dxf.name], d.blocks.get('XL').block.is_xref)",
       "(['XL_LAYER'], False)"},
      {"a reference whose drawing is not there is not bound",
       {{L"XrefType", 1}, {L"XrefName", L"XW"}, {L"XrefDo", 5}}, 0, 1, 0,
       "d.blocks.get('XW').block.is_xref", "True"},
      {"detached", {{L"XrefType", 1}, {L"XrefName", L"XW"}, {L"XrefDo", 7}}, 1, 1, 0,
       "'XW' in d.blocks", "False"},
      {"an operator code outside its set", {{L"XrefType", 1}, {L"RefNameOperator", 0}, {L"XrefDo", 7}}, 0, 0, 0,
       kPaths,
       "[('XF', 'part.DWG'), ('XL', '" + fixtures + "/xpart.dxf'), ('XR', '../parts/Part.dwg'), "
       "('XW', 'C:\\\\proj\\\\parts\\\\part.dwg')]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edittest::WriteProfile(L"KVT_WBCZGL", c.profile);
    const Run run = RunCommandOn("xref.dxf", L"kvt_wbczgl ");
    EXPECT_EQ(qortest::ReadProfileInt(L"KVT_WBCZGL", L"Count"), c.count);
    EXPECT_EQ(qortest::ReadProfileInt(L"KVT_WBCZGL", L"Total"), c.total);
    EXPECT_EQ(qortest::ReadProfileInt(L"KVT_WBCZGL", L"ReferenceCount"), c.references);
    EXPECT_EQ(Ezdxf(run, c.check), c.expected) << run.printed;
  }
}

}  // namespace
