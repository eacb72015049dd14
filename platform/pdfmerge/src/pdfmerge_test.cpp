// The PDF-merge component through its helper program, on PDFs drawn with
// cairo, the results read back with poppler-utils (pdfinfo, pdftotext,
// pdftohtml -xml): merging in order, outlines with Chinese titles, broken
// and missing inputs, the time limit, and what is left on disk.
#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "cffflatten.h"
#include "pdfmerge/pdfmerge.h"
#include "testsupport/testenv.h"

namespace {

namespace fs = std::filesystem;
using pdfmerge::CPdfDocument;
using pdfmerge::CPdfOutlineEntry;

struct Page {
  double width, height;  // points
  std::string label;     // drawn on the page
};

// A PDF with one page per entry, each with its label in large letters.
std::string MakePdf(const std::string& path, const std::vector<Page>& pages, const char* family = "sans-serif") {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), pages.front().width, pages.front().height);
  cairo_t* cr = cairo_create(surface);
  for (const Page& p : pages) {
    cairo_pdf_surface_set_size(surface, p.width, p.height);
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 24);
    cairo_move_to(cr, 40, 80);
    cairo_show_text(cr, p.label.c_str());
    cairo_rectangle(cr, 10, 10, p.width - 20, p.height - 20);
    cairo_stroke(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return path;
}

using qortest::FolderNames;
using qortest::PdfText;
using qortest::RunOrFail;
using qortest::ShellQuoted;

// pdfinfo's output with every run of blanks made one blank.
std::string PdfInfo(const std::string& args) {
  std::string info;
  for (char c : RunOrFail("pdfinfo " + args))
    if (c != ' ' || info.empty() || info.back() != ' ') info += c;
  return info;
}

// Whether the process has ended by the time given (it was sent SIGKILL).
bool EndsWithin(int pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!qortest::ProcessGone(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class PdfMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = qortest::MakeTempSubdir("pdf");
    component = pdfmerge::CreatePdfComponent(60, QOR_PDFMERGE_HELPER);
    ASSERT_NE(component, nullptr);
  }
  std::string dir;
  std::unique_ptr<pdfmerge::IPdfComponent> component;
};

constexpr double kA4W = 595.276, kA4H = 841.89, kA3W = 1190.55, kA3H = 841.89, kA5W = 419.528, kA5H = 595.276;

// Three files of different sizes and page counts, merged in the given order.
TEST_F(PdfMergeTest, FilesAreMergedInTheirOrderPageByPage) {
  const std::vector<CString> sources = {
      CString(MakePdf(dir + "/one.pdf", {{kA4W, kA4H, "ONE-A4"}})),
      CString(MakePdf(dir + "/二 层.pdf", {{kA3W, kA3H, "TWO-A3-FIRST"}, {kA3W, kA3H, "TWO-A3-SECOND"}})),
      CString(MakePdf(dir + "/three.pdf", {{kA5W, kA5H, "THREE-A5"}})),
      CString(dir + "/not used.pdf"),  // past the count
  };
  const std::string target = dir + "/合并.pdf";
  CString message;
  bool success = false;
  component->Merge(sources, 3, CString(target), message, success);
  ASSERT_TRUE(success) << message;
  EXPECT_TRUE(message.IsEmpty());

  const std::string info = PdfInfo("-f 1 -l 4 " + ShellQuoted(target));
  EXPECT_NE(info.find("Pages: 4\n"), std::string::npos) << info;
  const struct {
    int page;
    const char* size;
    const char* label;
  } pages[] = {{1, "595.276 x 841.89", "ONE-A4"},
               {2, "1190.55 x 841.89", "TWO-A3-FIRST"},
               {3, "1190.55 x 841.89", "TWO-A3-SECOND"},
               {4, "419.528 x 595.276", "THREE-A5"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    EXPECT_NE(info.find("Page " + std::to_string(p.page) + " size: " + p.size + " pts"), std::string::npos) << info;
    const std::string text = PdfText(target, p.page);
    EXPECT_NE(text.find(p.label), std::string::npos) << text;
  }
  // Nothing but the target is left beside it.
  EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"one.pdf", "three.pdf", "二 层.pdf", "合并.pdf"}));
}

// Pages plotted one file each embed their own font programs: the same
// program (the same glyphs) is kept once, a different one apart.
TEST_F(PdfMergeTest, TheSameFontProgramIsKeptOnce) {
  const std::string same = MakePdf(dir + "/same.pdf", {{kA4W, kA4H, "SAME-PAGE"}});
  const std::string other = MakePdf(dir + "/other.pdf", {{kA4W, kA4H, "XYZ-OTHER-GLYPHS"}});
  const std::string target = dir + "/merged.pdf";
  CString message;
  bool success = false;
  component->Merge({CString(same), CString(same), CString(other), CString(same)}, 4, CString(target), message,
                   success);
  ASSERT_TRUE(success) << message;
  // The programs the font descriptors name (cairo writes no object streams).
  const std::string bytes = qortest::ReadFile(target);
  std::set<std::string> programs;
  size_t descriptors = 0;
  for (size_t at = bytes.find("/FontFile"); at != std::string::npos; at = bytes.find("/FontFile", at + 1)) {
    ++descriptors;
    const size_t space = bytes.find(' ', at);
    programs.insert(bytes.substr(space + 1, bytes.find(" R", space) - space - 1));
  }
  EXPECT_EQ(descriptors, 4u);
  EXPECT_EQ(programs.size(), 2u) << "one program for the three same pages, one for the other";
  for (int page : {1, 2, 4}) EXPECT_NE(PdfText(target, page).find("SAME-PAGE"), std::string::npos) << page;
  EXPECT_NE(PdfText(target, 3).find("XYZ-OTHER-GLYPHS"), std::string::npos);
}

// A page's picture as poppler draws it (PPM bytes).
std::string Picture(const std::string& pdf, int page) {
  const std::string ppm = pdf + "-" + std::to_string(page);
  RunOrFail("pdftoppm -r 150 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -singlefile " +
            ShellQuoted(pdf) + " " + ShellQuoted(ppm));
  return qortest::ReadFile(ppm + ".ppm");
}

// The plot's Chinese faces are CFF collections; cairo's subset of one keeps
// the face's whole subroutine indexes, so a page of a few glyphs carries
// some 90 KB. In the merged file each program has its subroutines inlined:
// every page looks exactly as before, its text is the same, and the file
// is a fraction of its pages.
TEST_F(PdfMergeTest, CffProgramsLoseTheirSubroutinesNotTheirGlyphs) {
  const std::string a = MakePdf(dir + "/a.pdf", {{kA4W, kA4H, "总平面图 A-01 设计"}}, "Noto Sans CJK SC");
  const std::string b = MakePdf(dir + "/b.pdf", {{kA4W, kA4H, "一层平面图 审核"}, {kA4W, kA4H, "图号 B-02"}},
                                "Noto Sans CJK SC");
  ASSERT_NE(RunOrFail("pdffonts " + ShellQuoted(a)).find("CID Type 0C"), std::string::npos) << "a CFF face";
  const std::string target = dir + "/merged.pdf";
  CString message;
  bool success = false;
  component->Merge({CString(a), CString(b)}, 2, CString(target), message, success);
  ASSERT_TRUE(success) << message;
  const struct {
    const std::string& source;
    int sourcePage, page;
  } pages[] = {{a, 1, 1}, {b, 1, 2}, {b, 2, 3}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.page);
    EXPECT_EQ(Picture(target, p.page), Picture(p.source, p.sourcePage));
    EXPECT_EQ(PdfText(target, p.page), PdfText(p.source, p.sourcePage));
  }
  EXPECT_LT(4 * fs::file_size(target), fs::file_size(a) + fs::file_size(b));
}

// The first CFF program of a PDF cairo wrote.
std::string FirstCffProgram(const std::string& pdf) {
  QPDF file;
  file.processFile(pdf.c_str());
  for (QPDFObjectHandle object : file.getAllObjects()) {
    if (!object.isStream()) continue;
    QPDFObjectHandle subtype = object.getDict().getKey("/Subtype");
    if (subtype.isName() && subtype.getName() == "/CIDFontType0C") {
      const std::shared_ptr<Buffer> data = object.getStreamData();
      return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
  }
  return "";
}

// A damaged program is kept as it is: cut short anywhere, or with a byte
// changed, the inlining answers nothing or a program, and never reads
// past what it was given (the sanitizer build checks the reads).
TEST_F(PdfMergeTest, DamagedCffProgramsAreLeftAlone) {
  const std::string program =
      FirstCffProgram(MakePdf(dir + "/cjk.pdf", {{kA4W, kA4H, "总平面图"}}, "Noto Sans CJK SC"));
  ASSERT_FALSE(program.empty());
  const std::optional<std::string> flat = pdfmerge::cff::WithoutSubroutines(program);
  ASSERT_TRUE(flat.has_value());
  EXPECT_LT(flat->size() * 4, program.size());
  EXPECT_FALSE(pdfmerge::cff::WithoutSubroutines("").has_value());
  EXPECT_FALSE(pdfmerge::cff::WithoutSubroutines(std::string(64, '\xFF')).has_value());
  const size_t step = std::max<size_t>(1, program.size() / 2000);
  for (size_t n = 0; n < program.size(); n += step) {
    const std::optional<std::string> cut = pdfmerge::cff::WithoutSubroutines(std::string_view(program).substr(0, n));
    if (cut) {
      EXPECT_LT(cut->size(), n);
    }
    std::string changed = program;
    changed[n] = static_cast<char>(changed[n] ^ 0x5A);
    pdfmerge::cff::WithoutSubroutines(changed);
  }
}

// The outline of a merged drawing set: a top entry "图纸目录" on the first
// page, one entry per page under it, titles in Chinese; a second outline
// added later comes after the first.
TEST_F(PdfMergeTest, OutlineEntriesPointToTheirPagesWithChineseTitles) {
  const std::string file = MakePdf(dir + "/sheets.pdf", {{kA3W, kA3H, "S1"}, {kA3W, kA3H, "S2"}, {kA4W, kA4H, "S3"}});
  const wchar_t* const titles[] = {L"总平面图", L"一层平面图 A-01", L"未找到图名"};
  CString message;
  bool success = false;
  CPdfDocument* doc = nullptr;
  component->Open(CString(file), 0, doc, message, success);
  ASSERT_TRUE(success) << message;
  ASSERT_NE(doc, nullptr);
  CPdfOutlineEntry* top = nullptr;
  component->AddEntry(doc, L"图纸目录", 0, top, message, nullptr, success);
  ASSERT_TRUE(success) << message;
  for (long i = 0; i < 3; ++i) {
    CPdfOutlineEntry* entry = nullptr;
    component->AddEntry(doc, titles[i], i, entry, message, top, success);
    EXPECT_TRUE(success) << message;
    EXPECT_NE(entry, nullptr);
  }
  component->Save(doc, CString(file), message, success);
  ASSERT_TRUE(success) << message;
  component->Close(doc, message, success);
  EXPECT_TRUE(success) << message;

  // Later, another top entry with one under it.
  component->Open(CString(file), 0, doc, message, success);
  ASSERT_TRUE(success) << message;
  component->AddEntry(doc, L"附录", 2, top, message, nullptr, success);
  ASSERT_TRUE(success) << message;
  CPdfOutlineEntry* entry = nullptr;
  component->AddEntry(doc, L"说明", 1, entry, message, top, success);
  ASSERT_TRUE(success) << message;
  component->Save(doc, CString(file), message, success);
  ASSERT_TRUE(success) << message;
  component->Close(doc, message, success);

  const std::string xml = RunOrFail("pdftohtml -xml -i -stdout -q " + ShellQuoted(file));
  const size_t at = xml.find("<outline>");
  ASSERT_NE(at, std::string::npos) << xml;
  EXPECT_EQ(xml.substr(at, xml.rfind("</outline>") + 10 - at),
            "<outline>\n"
            "<item page=\"1\">图纸目录</item>\n"
            "<outline>\n"
            "<item page=\"1\">总平面图</item>\n"
            "<item page=\"2\">一层平面图 A-01</item>\n"
            "<item page=\"3\">未找到图名</item>\n"
            "</outline>\n"
            "<item page=\"3\">附录</item>\n"
            "<outline>\n"
            "<item page=\"2\">说明</item>\n"
            "</outline>\n"
            "</outline>");
  // The pages are still there, in their order.
  EXPECT_NE(PdfInfo(ShellQuoted(file)).find("Pages: 3\n"), std::string::npos);
  EXPECT_NE(PdfText(file, 2).find("S2"), std::string::npos);
}

// Entries are refused for pages the document lacks, parents of another
// document, and documents that are not open; nothing refused is saved.
TEST_F(PdfMergeTest, EntriesAreCheckedAgainstTheDocument) {
  const std::string file = MakePdf(dir + "/two.pdf", {{kA4W, kA4H, "P1"}, {kA4W, kA4H, "P2"}});
  const std::string other = MakePdf(dir + "/other.pdf", {{kA4W, kA4H, "O1"}});
  CString message;
  bool success = false;
  CPdfDocument* doc = nullptr;
  CPdfDocument* otherDoc = nullptr;
  component->Open(CString(file), 0, doc, message, success);
  ASSERT_TRUE(success) << message;
  component->Open(CString(other), 0, otherDoc, message, success);
  ASSERT_TRUE(success) << message;
  CPdfOutlineEntry* foreign = nullptr;
  component->AddEntry(otherDoc, L"其他", 0, foreign, message, nullptr, success);
  ASSERT_TRUE(success) << message;

  struct Case {
    const char* what;
    long page;
    CPdfOutlineEntry* parent;
    const wchar_t* message;
  };
  const Case cases[] = {
      {"page past the end", 2, nullptr, L"页码2超出范围（共2页）"},
      {"negative page", -1, nullptr, L"页码-1超出范围（共2页）"},
      {"parent of another document", 0, foreign, L"上级书签不属于这个文档"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPdfOutlineEntry* entry = reinterpret_cast<CPdfOutlineEntry*>(1);
    component->AddEntry(doc, L"标题", c.page, entry, message, c.parent, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(message, CString(c.message));
  }
  component->Save(doc, CString(file), message, success);
  EXPECT_TRUE(success) << message;
  EXPECT_EQ(RunOrFail("pdftohtml -xml -i -stdout -q " + ShellQuoted(file)).find("<outline>"), std::string::npos);

  component->Close(doc, message, success);
  EXPECT_TRUE(success);
  CPdfOutlineEntry* entry = nullptr;
  component->AddEntry(doc, L"标题", 0, entry, message, nullptr, success);
  EXPECT_FALSE(success);
  EXPECT_EQ(message, CString(L"文档没有打开"));
  component->Save(doc, CString(file), message, success);
  EXPECT_FALSE(success);
  component->Close(doc, message, success);
  EXPECT_FALSE(success);
  component->Open(CString(file), 1, doc, message, success);
  EXPECT_FALSE(success);
  EXPECT_EQ(doc, nullptr);
}

// A missing, broken or empty input is named in the message, and the target
// is left as it was: absent, or the old file byte for byte.
TEST_F(PdfMergeTest, BrokenOrMissingInputLeavesTheTargetAsItWas) {
  const std::string good = MakePdf(dir + "/good.pdf", {{kA4W, kA4H, "GOOD"}});
  const std::string whole = qortest::ReadFile(MakePdf(dir + "/whole.pdf", {{kA4W, kA4H, "W1"}, {kA4W, kA4H, "W2"}}));
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // nothing: missing
    const wchar_t* reason;                          // what the message says after the name
  };
  const Case cases[] = {
      {"missing.pdf", nullptr, nullptr},
      {"text.pdf", [](const std::string& p) { qortest::WriteFile(p, "this is no PDF\n"); }, L"不是完好的PDF文件"},
      {"cut.pdf", [&](const std::string& p) { qortest::WriteFile(p, whole.substr(0, whole.size() / 2)); },
       L"不是完好的PDF文件"},
      {"empty.pdf", [](const std::string& p) { qortest::WriteFile(p, ""); }, L"不是完好的PDF文件"},
      {"folder.pdf", [](const std::string& p) { fs::create_directory(p); }, nullptr},
  };
  for (bool targetExists : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (targetExists ? ", target exists" : ", no target"));
      const std::string sub = qortest::MakeTempSubdir("broken");
      const std::string input = sub + "/" + c.name;
      if (c.make) c.make(input);
      const std::string target = sub + "/目标.pdf";
      if (targetExists) qortest::WriteFile(target, "the old target");
      const std::vector<std::string> before = FolderNames(sub);
      CString message;
      bool success = true;
      component->Merge({CString(good), CString(input), CString(good)}, 3, CString(target), message, success);
      EXPECT_FALSE(success);
      EXPECT_NE(message.Find(CString(input)), -1) << message;
      if (c.reason != nullptr) {
        EXPECT_NE(message.Find(c.reason), -1) << message;
      }
      EXPECT_EQ(FolderNames(sub), before);
      if (targetExists) {
        EXPECT_EQ(qortest::ReadFile(target), "the old target");
      }
      // Opening it for an outline says the same.
      CPdfDocument* doc = reinterpret_cast<CPdfDocument*>(1);
      component->Open(CString(input), 0, doc, message, success);
      EXPECT_FALSE(success);
      EXPECT_EQ(doc, nullptr);
      EXPECT_NE(message.Find(CString(input)), -1) << message;
    }
  }
  // Nothing to merge, more files than given, a target that cannot be
  // written.
  CString message;
  bool success = true;
  component->Merge({}, 0, CString(dir + "/none.pdf"), message, success);
  EXPECT_FALSE(success);
  EXPECT_EQ(message, CString(L"没有要合并的文件"));
  component->Merge({CString(good)}, 2, CString(dir + "/none.pdf"), message, success);
  EXPECT_FALSE(success);
  const std::string unwritable = dir + "/no such folder/x.pdf";
  component->Merge({CString(good)}, 1, CString(unwritable), message, success);
  EXPECT_FALSE(success);
  EXPECT_NE(message.Find(CString(unwritable)), -1) << message;
  EXPECT_FALSE(fs::exists(dir + "/none.pdf"));
}

// A helper that does not finish within the merge time is ended with what it
// started, and the answer is "文件合并超时"; the target is left as it was.
TEST_F(PdfMergeTest, AMergeThatTakesTooLongIsEnded) {
  const std::string good = MakePdf(dir + "/good.pdf", {{kA4W, kA4H, "GOOD"}});
  const std::string target = qortest::WriteFile(dir + "/target.pdf", "the old target");
  // A helper that hangs, as one stuck on a pathological file would; it
  // notes its own pid and that of a child it starts.
  const std::string pids = dir + "/pids";
  const std::string slow = qortest::WriteFile(dir + "/slow-helper",
                                              "#!/bin/sh\nsleep 600 &\necho $$ $! > " + ShellQuoted(pids) + "\nwait\n");
  ASSERT_EQ(chmod(slow.c_str(), 0755), 0);
  auto stuck = pdfmerge::CreatePdfComponent(1, slow);
  ASSERT_NE(stuck, nullptr);
  CString message;
  bool success = true;
  const auto start = std::chrono::steady_clock::now();
  stuck->Merge({CString(good), CString(good)}, 2, CString(target), message, success);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(success);
  EXPECT_EQ(message, CString(L"文件合并超时"));
  EXPECT_GE(seconds, 0.9);
  EXPECT_LT(seconds, 10);
  EXPECT_EQ(qortest::ReadFile(target), "the old target");
  // The helper and its child are gone.
  int shell = 0, child = 0;
  ASSERT_EQ(std::sscanf(qortest::ReadFile(pids).c_str(), "%d %d", &shell, &child), 2);
  // (A killed process dies when the signal reaches it, not when kill()
  // returns: the test waits for it.)
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(qortest::ProcessGone(shell) && qortest::ProcessGone(child)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(qortest::ProcessGone(shell));
  // The helper's child was killed with its group; it is not reaped by the
  // component but by the system, and dies when it is next scheduled: on a
  // busy machine a moment after the merge returns.
  EXPECT_TRUE(EndsWithin(child, std::chrono::seconds(10)));
  // Open and save are limited the same way.
  CPdfDocument* doc = nullptr;
  stuck->Open(CString(good), 0, doc, message, success);
  EXPECT_FALSE(success);
  EXPECT_EQ(message, CString(L"文件合并超时"));
}

// Without its helper program the component is not installed.
TEST(PdfMergeComponent, IsNullWithoutItsHelper) {
  EXPECT_EQ(pdfmerge::CreatePdfComponent(60, qortest::MakeTempSubdir("none") + "/qorpdfmerge"), nullptr);
  const std::string notExecutable = qortest::WriteFile(qortest::MakeTempSubdir("plain") + "/qorpdfmerge", "x");
  EXPECT_EQ(pdfmerge::CreatePdfComponent(60, notExecutable), nullptr);
  // The test program has no helper beside it.
  EXPECT_EQ(pdfmerge::CreatePdfComponent(), nullptr);
  EXPECT_NE(pdfmerge::CreatePdfComponent(0, QOR_PDFMERGE_HELPER), nullptr);
}

}  // namespace
