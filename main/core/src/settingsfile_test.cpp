/*
 * Drives CSettingsFileTransfer through whole files on disk, then checks the tables it relies on.
 * Small test pages stand in for a sheet: a transfer is built from their pointers, a settings id, a
 * settings version and a title, and it calls SaveParams or LoadParams on them in that order. A
 * file is an 8-byte header, id then settings version, followed by the pages' blocks. The import
 * tests mostly fill a sheet from one seed and read a file made from another, so a field that
 * moved, or one that should not have, shows up.
 */
#include "maincore/settingsfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mainui/uiseams.h"
#include "testsupport/testenv.h"

namespace {

// A page of the usual convention: an integer, a text and an operator list
// in page version 1; a double added in page version 2.
class CTestPage : public IParamsPage {
 public:
  CTestPage(const wchar_t* pageClass, int pageVersion) : m_class(pageClass), m_nPageVersion(pageVersion) {}

  // The call is counted before the page checks anything, so m_nLoads stays 0 only if the transfer
  // never asked this page at all. A refused id or version returns before a byte is taken from the
  // archive.
  BOOL LoadParams(CArchive& ar, int id, int version) override {
    ++m_nLoads;
    if (!PageAcceptsParamSet(m_class, id, version)) return FALSE;
    const int stored = ReadPageVersion(ar, m_nPageVersion);
    ar >> m_nNumber >> m_strText;
    int code = 0;
    ar >> code;
    // The file holds operator codes, the page holds list positions. Direction TRUE turns a code
    // into a position, for example 21 into 8; SaveParams uses FALSE for the way back.
    ConvertMatchOperator(code, TRUE, TRUE);
    m_nOperator = code;
    // A page version 1 block ends after the operator code. Reading a double there would eat the
    // start of the next page's block, so m_dValue keeps its old value instead.
    if (stored >= 2) ar >> m_dValue;
    return TRUE;
  }
  // Id and version are ignored, so the same block comes out under any header. FileOf depends on
  // this to build files with a wrong id or a version that is too high.
  BOOL SaveParams(CArchive& ar, int, int) override {
    int code = m_nOperator;
    ConvertMatchOperator(code, TRUE, FALSE);
    ar << m_nPageVersion << m_nNumber << m_strText << code;
    if (m_nPageVersion >= 2) ar << m_dValue;
    return TRUE;
  }

  // The double is compared only on pages that store it. Fill sets it on every page, so after a
  // good import p1 still has 2.25 from seed 2 where the saved sheet has 1.25, and that is no
  // difference. m_nLoads is left out as well, being a counter and not a setting.
  bool SameFields(const CTestPage& o) const {
    return m_nNumber == o.m_nNumber && m_strText == o.m_strText && m_nOperator == o.m_nOperator &&
           (m_nPageVersion < 2 || m_dValue == o.m_dValue);
  }

  const wchar_t* m_class;
  int m_nPageVersion;
  int m_nNumber = 0;
  CString m_strText;
  int m_nOperator = 0;  // a list position
  double m_dValue = 0;
  int m_nLoads = 0;
};

// The single-line text command's sheet: four pages of its first settings
// version and one added with version 2.
struct TextSheet {
  // The class names are the keys PageAcceptsParamSet looks up, so they must match its table. Page
  // version and settings version are separate numbers: p2 has page version 2 yet belongs to
  // settings version 1, while p5 has page version 1 and came with settings version 2.
  CTestPage p1{L"CBatEditTextPage1", 1}, p2{L"CBatEditTextPage2", 2}, p3{L"CBatEditTextPage3", 1},
      p4{L"CBatEditTextPage4", 1}, p5{L"CBatEditTextPage5", 1};
  // The pointers are made anew at each call, so a copied TextSheet hands out its own pages and not
  // those of the original. The sheet has to outlive a transfer built from them.
  std::vector<IParamsPage*> Pages() { return {&p1, &p2, &p3, &p4, &p5}; }
  std::vector<CTestPage*> All() { return {&p1, &p2, &p3, &p4, &p5}; }
  void Fill(int seed) {
    int i = 0;
    for (CTestPage* p : All()) {
      ++i;
      p->m_nNumber = seed * 10 + i;
      p->m_strText.Format(L"第%d页-%d", i, seed);
      // Modulo 14 keeps the position inside the list of kind TRUE, which has positions 0 to 13;
      // one outside it would not survive the trip through its code. Seed 1 gives 2 to 6, seed 2
      // gives 3 to 7, so the seeds differ on every page.
      p->m_nOperator = (seed + i) % 14;
      // Quarters are exact in binary, which lets SameFields compare doubles with ==.
      p->m_dValue = seed + i / 4.0;
    }
  }
  CSettingsFileTransfer Transfer() { return CSettingsFileTransfer(Pages(), kParamSetText, 2, L"单行文本（V5.50）"); }
};

class SettingsFile : public ::testing::Test {
 protected:
  SettingsFile() : m_boxes(&m_box), m_files(&m_dialogs) {}
  std::string Path(const char* name) { return m_dir + "/" + name; }

  std::string m_dir = qortest::MakeTempSubdir("cfg");
  // The scripted objects must stand before the scoped ones that take their addresses: members are
  // destroyed in reverse order, so the scopes end while their targets still exist.
  qorui::CScriptedMessageBoxUi m_box;
  qorui::CScriptedFileDialogUi m_dialogs;
  qorui::CScopedMessageBoxUi m_boxes;
  qorui::CScopedFileDialogUi m_files;
};

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a plain char may be negative for bytes such as FC and would then index
  // before the digits. FC gives 15 and 12, thus "FC".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Pins the format byte by byte, since a round trip alone would also pass if writer and reader
// changed together.
TEST_F(SettingsFile, BytesOfAFile) {
  // One page: version 1, the number 7, a Chinese text, operator "包含"
  // (position 6, code 27), and a page of 300 units of text after it.
  class CBytesPage : public IParamsPage {
   public:
    BOOL LoadParams(CArchive&, int, int) override { return FALSE; }
    BOOL SaveParams(CArchive& ar, int, int) override {
      // 300 does not fit the one-byte length used for the short text, so this text covers the
      // longer form: 300 is 012C hex, stored low byte first as 2C01.
      ar << 1 << 7 << CString(L"图框") << 27 << CString(L'x', 300);
      return TRUE;
    }
  } page;
  CSettingsFileTransfer transfer({&page}, kParamSetLayer, 1, L"图层");
  ASSERT_EQ(transfer.ExportFile(CString(Path("b.cfg"))), CSettingsFileTransfer::kDone);
  std::string expected =
      "FC030000"      // 1020
      "01000000"      // settings version 1
      "01000000"      // page version
      "07000000"      // the number
      "FFFEFF02FE564668"  // "图框": Unicode mark, 2 units, UTF-16LE
      "1B000000"      // code 27
      "FFFEFFFF2C01"; // 300 units: the length in the 16-bit form
  // Each x is one UTF-16LE unit, 78 00, so the text adds 600 bytes to the 34 before it.
  for (int i = 0; i < 300; ++i) expected += "7800";
  EXPECT_EQ(Hex(qortest::ReadFile(Path("b.cfg"))), expected);
  EXPECT_TRUE(m_box.Boxes().empty());
}

TEST_F(SettingsFile, ExportThenImportRestoresEveryField) {
  TextSheet sheet;
  sheet.Fill(1);
  m_dialogs.QueuePath(CString(Path("a.cfg")));
  ASSERT_EQ(sheet.Transfer().Export(), CSettingsFileTransfer::kDone);
  // The copy keeps the seed 1 values for comparison; the next Fill overwrites every field, so
  // equality afterwards can only come from the file.
  TextSheet saved = sheet;
  sheet.Fill(2);
  m_dialogs.QueuePath(CString(Path("a.cfg")));
  ASSERT_EQ(sheet.Transfer().Import(), CSettingsFileTransfer::kDone);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(sheet.All()[i]->SameFields(*saved.All()[i])) << i;
  EXPECT_TRUE(m_box.Boxes().empty());
  // The dialogs asked as the sheet asks.
  ASSERT_EQ(m_dialogs.Requests().size(), 2u);
  EXPECT_FALSE(m_dialogs.Requests()[0].open);
  // The transfer puts its title inside full-width brackets, and this title already ends with one,
  // hence the doubled bracket.
  EXPECT_EQ(m_dialogs.Requests()[0].title, CString(L"保存设置文件（单行文本（V5.50））"));
  EXPECT_EQ(m_dialogs.Requests()[0].flags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
  EXPECT_TRUE(m_dialogs.Requests()[1].open);
  EXPECT_EQ(m_dialogs.Requests()[1].title, CString(L"打开设置文件（单行文本（V5.50））"));
  EXPECT_EQ(m_dialogs.Requests()[1].flags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  EXPECT_EQ(m_dialogs.Requests()[1].filter, CString(L"命令设置文件(*.cfg)|*.cfg||"));
  EXPECT_EQ(m_dialogs.Requests()[1].defaultExt, CString(L"cfg"));
  // A cancelled dialog does nothing.
  EXPECT_EQ(sheet.Transfer().Import(), CSettingsFileTransfer::kCancelled);
  EXPECT_TRUE(m_box.Boxes().empty());
}

// Writes header and blocks by hand instead of through ExportFile, so a test can pair this sheet's
// blocks with an id or version the transfer would not write. The casts fix the header fields at
// four bytes each.
std::string FileOf(TextSheet& sheet, int id, int version) {
  CMemFile mem;
  CArchive ar(&mem, CArchive::store);
  ar << static_cast<DWORD>(id) << static_cast<DWORD>(version);
  for (IParamsPage* p : sheet.Pages()) p->SaveParams(ar, id, version);
  return mem.Bytes();
}

TEST_F(SettingsFile, RefusalsLeaveThePagesAsTheyWere) {
  TextSheet source;
  source.Fill(1);
  const std::string good = FileOf(source, kParamSetText, 2);
  std::string badVersion = good;
  // The header takes bytes 0 to 7, so byte 8 is the low byte of the first page's version and turns
  // 1 into 9.
  badVersion[8] = 9;  // the first page's version: unknown to the page
  std::string badText = good;
  // Header, page version and number take 8 + 4 + 4 bytes, so byte 16 is the first byte of the
  // text's mark.
  badText[8 + 4 + 4] = 0x05;  // the first text's Unicode mark broken
  struct Case {
    const char* name;
    std::string bytes;
    CSettingsFileTransfer::Result result;
    const wchar_t* text;
    const wchar_t* caption;
  } cases[] = {
      {"wrong id", FileOf(source, kParamSetLayer, 1), CSettingsFileTransfer::kWrongCommand,
       L"所选设置文件不是本命令（单行文本（V5.50））对应设置文件！", L"文件错误"},
      {"too new", FileOf(source, kParamSetText, 3), CSettingsFileTransfer::kTooNew,
       L"所选设置文件版本超过本系统所支持本版，需要升级QOR批量处理系统！", L"版本过高"},
      {"truncated in the last page", good.substr(0, good.size() - 3), CSettingsFileTransfer::kCorrupted,
       L"所选设置文件已损坏或不完整，没有输入任何设置！", L"文件错误"},
      {"truncated in the header", good.substr(0, 6), CSettingsFileTransfer::kCorrupted,
       L"所选设置文件已损坏或不完整，没有输入任何设置！", L"文件错误"},
      {"unknown page version", badVersion, CSettingsFileTransfer::kCorrupted,
       L"所选设置文件已损坏或不完整，没有输入任何设置！", L"文件错误"},
      {"broken text", badText, CSettingsFileTransfer::kCorrupted, L"所选设置文件已损坏或不完整，没有输入任何设置！",
       L"文件错误"},
  };
  // Cutting three bytes off the end leaves one byte of the last page's operator code, so four
  // pages are whole before the read fails. The comparison with the copy then proves that the
  // import leaves none of them changed.
  for (const Case& c : cases) {
    // Without this the boxes of earlier cases would add up and the count of one would fail from
    // the second case on.
    m_box.Clear();
    TextSheet sheet;
    sheet.Fill(2);
    TextSheet before = sheet;
    const std::string path = Path("r.cfg");
    qortest::WriteFile(path, c.bytes);
    EXPECT_EQ(sheet.Transfer().ImportFile(CString(path)), c.result) << c.name;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(sheet.All()[i]->SameFields(*before.All()[i])) << c.name << " page " << i;
    ASSERT_EQ(m_box.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(m_box.Boxes()[0].text, CString(c.text)) << c.name;
    EXPECT_EQ(m_box.Boxes()[0].caption, CString(c.caption)) << c.name;
    EXPECT_EQ(m_box.Boxes()[0].type, MB_OK | MB_ICONINFORMATION);
  }
  // A refused header is seen before any page is touched.
  TextSheet untouched;
  qortest::WriteFile(Path("w.cfg"), FileOf(source, kParamSetLayer, 1));
  untouched.Transfer().ImportFile(CString(Path("w.cfg")));
  for (CTestPage* p : untouched.All()) EXPECT_EQ(p->m_nLoads, 0);
}

TEST_F(SettingsFile, AVersionOneFileFillsOnlyTheVersionOnePages) {
  TextSheet source;
  source.Fill(1);
  // The first form of the file has no block for the page added later.
  CMemFile mem;
  CArchive ar(&mem, CArchive::store);
  ar << static_cast<DWORD>(kParamSetText) << static_cast<DWORD>(1);
  // p5 is left out and the header says version 1. p2 still writes its double, because its block
  // follows the page version.
  for (CTestPage* p : {&source.p1, &source.p2, &source.p3, &source.p4}) p->SaveParams(ar, kParamSetText, 1);
  qortest::WriteFile(Path("v1.cfg"), mem.Bytes());
  TextSheet sheet;
  sheet.Fill(2);
  TextSheet before = sheet;
  ASSERT_EQ(sheet.Transfer().ImportFile(CString(Path("v1.cfg"))), CSettingsFileTransfer::kDone);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(sheet.All()[i]->SameFields(*source.All()[i])) << i;
  // p5 accepts this id only from settings version 2 on, so it keeps its seed 2 values and the
  // import still counts as done.
  EXPECT_TRUE(sheet.p5.SameFields(before.p5));
}

TEST_F(SettingsFile, OpenAndSaveFailures) {
  TextSheet sheet;
  EXPECT_EQ(sheet.Transfer().ImportFile(CString(Path("missing.cfg"))), CSettingsFileTransfer::kCannotOpen);
  EXPECT_EQ(sheet.Transfer().ExportFile(CString(Path("no/such/folder.cfg"))), CSettingsFileTransfer::kCannotSave);
  ASSERT_EQ(m_box.Boxes().size(), 2u);
  EXPECT_EQ(m_box.Boxes()[0].text, CString(L"所选设置文件无法打开！"));
  EXPECT_EQ(m_box.Boxes()[0].caption, CString(L"无法打开"));
  EXPECT_EQ(m_box.Boxes()[1].text, CString(L"保存设置文件失败，请检查文件是否被保护！"));
  EXPECT_EQ(m_box.Boxes()[1].caption, CString(L"无法保存"));
  // A protected folder: the old file stays as it was (root may write anywhere).
  if (geteuid() != 0) {
    const std::string dir = qortest::MakeTempSubdir("ro");
    qortest::WriteFile(dir + "/old.cfg", "old");
    // Mode 0500 takes write permission from the folder and not from old.cfg, so the expected
    // failure depends on the export needing to create an entry in the folder.
    chmod(dir.c_str(), 0500);
    EXPECT_EQ(sheet.Transfer().ExportFile(CString(dir + "/old.cfg")), CSettingsFileTransfer::kCannotSave);
    EXPECT_EQ(qortest::ReadFile(dir + "/old.cfg"), "old");
    // Entries cannot be removed from a folder without write permission, so it is given back for
    // later cleanup.
    chmod(dir.c_str(), 0700);
  }
}

// A page whose check refuses its values ends the export: the old file
// stays whole and the sheet learns which page to show; no message of the
// transfer's own (the page showed its own).
TEST_F(SettingsFile, AnExportWithARefusingPageWritesNothing) {
  struct CRefusingPage : CTestPage {
    using CTestPage::CTestPage;
    BOOL SaveParams(CArchive& ar, int id, int version) override {
      ++m_nSaves;
      return m_bRefuse ? FALSE : CTestPage::SaveParams(ar, id, version);
    }
    bool m_bRefuse = true;
    int m_nSaves = 0;
  };
  CTestPage first{L"CBatEditTextPage1", 1}, last{L"CBatEditTextPage3", 1};
  CRefusingPage refusing{L"CBatEditTextPage2", 2};
  const std::string path = Path("old.cfg");
  qortest::WriteFile(path, "old");
  // The refusing page stands in the middle, so one page has already saved when the export stops.
  // RefusedPage counts from 0, hence 1.
  CSettingsFileTransfer transfer({&first, &refusing, &last}, kParamSetText, 2, L"修改单行文本");
  EXPECT_EQ(transfer.ExportFile(CString(path)), CSettingsFileTransfer::kPageRefused);
  EXPECT_EQ(transfer.RefusedPage(), 1);
  EXPECT_EQ(qortest::ReadFile(path), "old");
  EXPECT_TRUE(m_box.Boxes().empty());
  // The same transfer is used again, which shows that an earlier refusal does not stick.
  refusing.m_bRefuse = false;
  EXPECT_EQ(transfer.ExportFile(CString(path)), CSettingsFileTransfer::kDone);
  EXPECT_NE(qortest::ReadFile(path), "old");
}

// Acceptance depends on class name, id and settings version together; several rows differ from a
// neighbour in just one of them, so a failing row points to the part at fault.
TEST(ParamSets, IdsVersionsAndPages) {
  struct Case {
    const wchar_t* page;
    int id;
    int version;
    BOOL accepts;
  } cases[] = {
      {L"CBatEditTextPage1", kParamSetText, 1, TRUE},
      {L"CBatEditTextPage5", kParamSetText, 1, FALSE},  // added with settings version 2
      {L"CBatEditTextPage5", kParamSetText, 2, TRUE},
      {L"CBatEditPage7", kParamSetFrame, 1, FALSE},
      {L"CBatEditPage7", kParamSetExtendFrame, 2, TRUE},
      {L"CBatExportPage1", kParamSetAttrCatalog, 1, TRUE},
      {L"CBatExportPage1", kParamSetPurge, 1, FALSE},
      // The entity command's own id reads back into its pages, which still
      // take the layer command's files; the text command refuses it.
      {L"CBatEditEntityPage1", kParamSetEntity, 2, TRUE},
      {L"CBatEditEntityPage2", kParamSetEntity, 1, TRUE},
      {L"CBatEditEntityPage1", kParamSetLayer, 1, TRUE},
      {L"CBatEditTextPage1", kParamSetEntity, 2, FALSE},
      {L"CNoSuchPage", kParamSetText, 1, FALSE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageAcceptsParamSet(c.page, c.id, c.version), c.accepts) << CString(c.page).ToUtf8String() << " " << c.id;
  // ASSERT and not EXPECT, because the next lines dereference the result.
  ASSERT_NE(FindParamSet(kParamSetEntity), nullptr);
  EXPECT_EQ(FindParamSet(kParamSetEntity)->version, 2);
  EXPECT_STREQ(FindParamSet(kParamSetEntity)->command, L"KVT_XGSTSX");
  EXPECT_EQ(FindParamSet(kParamSetText)->version, 2);
  EXPECT_EQ(FindParamSet(kParamSetPlot)->version, 1);
  EXPECT_EQ(FindParamSet(1016), nullptr);
  EXPECT_EQ(FindParamSet(0), nullptr);
}

// Direction FALSE turns a position into a code, TRUE a code into a position, and kind picks the
// list: position 6 is code 27 in one and 10 in the other. A position outside the list gives code
// 1, a code not in the list gives position 0.
TEST(ParamSets, ConvertMatchOperator) {
  struct Case {
    int value;
    BOOL kind;
    BOOL direction;
    int result;
  } cases[] = {
      {6, TRUE, FALSE, 27},  {8, TRUE, FALSE, 21},  {13, TRUE, FALSE, 26}, {14, TRUE, FALSE, 1},
      {-1, TRUE, FALSE, 1},  {21, TRUE, TRUE, 8},   {7, TRUE, TRUE, 0},    {28, TRUE, TRUE, 7},
      {15, FALSE, FALSE, 1}, {14, FALSE, FALSE, 18}, {6, FALSE, FALSE, 10}, {18, FALSE, TRUE, 14},
      {27, FALSE, TRUE, 0},  {1, FALSE, TRUE, 0},
  };
  for (const Case& c : cases) {
    int v = c.value;
    ConvertMatchOperator(v, c.kind, c.direction);
    EXPECT_EQ(v, c.result) << c.value << " kind " << c.kind << " dir " << c.direction;
  }
  // Every position survives the round trip through its code.
  for (BOOL kind : {FALSE, TRUE})
    for (int pos = 0; pos < (kind ? 14 : 15); ++pos) {
      int v = pos;
      ConvertMatchOperator(v, kind, FALSE);
      ConvertMatchOperator(v, kind, TRUE);
      EXPECT_EQ(v, pos);
    }
}

}  // namespace
