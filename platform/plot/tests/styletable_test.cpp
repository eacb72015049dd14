// Plot-style tables: our reader and writer against each other and against
// ezdxf's (an independent reader and writer of the format).
#include <gtest/gtest.h>

#include "afx/atomicfile.h"
#include "plot/styletable.h"
#include "testsupport/testenv.h"

namespace {

// Runs a Python script with the folder it works in as its argument.
std::string Python(const std::string& script, const std::string& dir) {
  // The script goes into a "py" folder of its own, apart from the tables in dir. Stderr is merged
  // into the output, so a traceback shows up in the failure message, but a mere warning would also
  // end up in the returned text. The exit code is checked with EXPECT because ASSERT needs a void
  // function; after a failure the caller still gets the output and carries on.
  const std::string file = qortest::WriteFile(qortest::MakeTempSubdir("py") + "/s.py", script);
  std::string out;
  EXPECT_EQ(qortest::RunCommand(
                "/usr/bin/python3 " + qortest::ShellQuoted(file) + " " + qortest::ShellQuoted(dir) + " 2>&1", &out),
            0)
      << out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // Trailing newlines are gone by now, so expected texts end without "\n".
  return out;
}

// The reference points into a function-local static, so it stays valid after the call. The name
// must match exactly; an unknown one throws instead of returning an empty table.
const plot::PlotStyleTable& Stock(const std::string& name) {
  static const auto tables = plot::StockPlotStyleTables();
  for (const auto& [file, table] : tables)
    if (file == name) return table;
  throw std::runtime_error("no stock table " + name);
}

TEST(StyleTable, StockTablesReadBackTheSame) {
  for (const auto& [file, table] : plot::StockPlotStyleTables()) {
    std::string error;
    std::optional<plot::PlotStyleTable> back = plot::PlotStyleTable::Parse(table.Serialize(), &error);
    // ASSERT, since back is dereferenced below; the first table that fails to parse ends the test.
    ASSERT_TRUE(back) << file << ": " << error;
    EXPECT_EQ(back->kind(), table.kind()) << file;
    // The loop indexes both lists by the size of the original, so the sizes must agree before it
    // runs.
    ASSERT_EQ(back->styles.size(), table.styles.size()) << file;
    for (size_t i = 0; i < table.styles.size(); ++i) {
      EXPECT_EQ(back->styles[i].name, table.styles[i].name) << file << " " << i;
      EXPECT_EQ(back->styles[i].colour, table.styles[i].colour) << file << " " << i;
      EXPECT_EQ(back->styles[i].screening, table.styles[i].screening) << file << " " << i;
      EXPECT_EQ(back->styles[i].colourPolicy, table.styles[i].colourPolicy) << file << " " << i;
      EXPECT_EQ(back->styles[i].lineweight, table.styles[i].lineweight) << file << " " << i;
    }
    EXPECT_EQ(back->lineweights, table.lineweights) << file;
  }
}

TEST(StyleTable, EzdxfReadsOurStockTables) {
  const std::string dir = qortest::MakeTempSubdir("stock");
  for (const auto& [file, table] : plot::StockPlotStyleTables()) {
    std::string error;
    // The script opens these files by name, so there is no point in starting it after a failed
    // write.
    ASSERT_TRUE(table.Write(dir + "/" + file, &error)) << error;
  }
  // Colour 1 and the first named style, as ezdxf reads them.
  const std::string out = Python(
      "import sys\n"
      "from ezdxf.addons import acadctb\n"
      "d=sys.argv[1]+'/'\n"
      "for f in ['acad.ctb','monochrome.ctb','Grayscale.ctb','Screening 25%.ctb','DWF Virtual Pens.ctb']:\n"
      "    s=acadctb.load(d+f)[1]\n"
      "    print(f, s.color, s.grayscale, s.screen, s.virtual_pen_number)\n"
      "for f in ['acad.stb','monochrome.stb']:\n"
      "    t=acadctb.load(d+f)\n"
      "    print(f, list(t), t['Normal'].color)\n",
      dir);
  // The whole output is compared, one line per file in the order the script lists them. Only the
  // 25% table has a screen other than 100, and only the virtual pens table gives colour 1 a pen
  // number, 1.
  EXPECT_EQ(out,
            "acad.ctb None False 100 0\n"
            "monochrome.ctb (0, 0, 0) False 100 0\n"
            "Grayscale.ctb None True 100 0\n"
            "Screening 25%.ctb None False 25 0\n"
            "DWF Virtual Pens.ctb None False 100 1\n"
            "acad.stb ['Normal'] None\n"
            "monochrome.stb ['Normal', 'Style 1'] (0, 0, 0)");
}

TEST(StyleTable, WeReadATableEzdxfWrote) {
  const std::string dir = qortest::MakeTempSubdir("ezdxf");
  Python(
      "import sys\n"
      "from ezdxf.addons import acadctb\n"
      "t=acadctb.new_ctb()\n"
      "t[1].color=(10,20,30)\n"
      "t[2].screen=40\n"
      "t[3].grayscale=True\n"
      "t.save(sys.argv[1]+'/e.ctb')\n"
      "n=acadctb.new_stb()\n"
      "n.new_style('Thick', data={'screen': 60})\n"
      "n.save(sys.argv[1]+'/e.stb')\n",
      dir);
  std::string error;
  std::optional<plot::PlotStyleTable> ctb = plot::PlotStyleTable::Read(dir + "/e.ctb", &error);
  ASSERT_TRUE(ctb) << error;
  EXPECT_EQ(ctb->kind(), plot::PlotStyleTable::Kind::ColourDependent);
  ASSERT_TRUE(ctb->StyleForColour(1)->Rgb());
  // The script's (10,20,30) is 0A, 14 and 1E in hex, so red sits in the highest of the three
  // bytes.
  EXPECT_EQ(*ctb->StyleForColour(1)->Rgb(), 0x0A141Eu);
  EXPECT_EQ(ctb->StyleForColour(2)->screening, 40);
  EXPECT_TRUE(ctb->StyleForColour(3)->Greyscale());
  // The script leaves colour 4 alone, so it must come back without a fixed colour.
  EXPECT_FALSE(ctb->StyleForColour(4)->Rgb());
  std::optional<plot::PlotStyleTable> stb = plot::PlotStyleTable::Read(dir + "/e.stb", &error);
  ASSERT_TRUE(stb) << error;
  EXPECT_EQ(stb->kind(), plot::PlotStyleTable::Kind::Named);
  // Written as "Thick" and looked up as "thick": the lookup ignores case. The 60 shows that the
  // new style was found and not the fallback below.
  EXPECT_EQ(stb->StyleNamed(L"thick")->screening, 60);
  // An unknown name yields the Normal style, not null.
  EXPECT_EQ(stb->StyleNamed(L"none such")->name, L"Normal");
}

TEST(StyleTable, BrokenTablesAreRefusedWithTheirFault) {
  const std::string dir = qortest::MakeTempSubdir("broken");
  const std::string good = Stock("monochrome.ctb").Serialize();
  // what labels the case and also names its file, so it must be unique and valid in a file name;
  // says is a fragment the error must contain.
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "damaged"},
      {"no signature", "hello" + good.substr(5), "not a plot-style table"},
      {"empty", "", "not a plot-style table"},
      {"body garbled", good.substr(0, 60) + std::string(good.size() - 60, 'x'), "damaged"},
  };
  // "hello" replaces exactly five bytes, and the garbled body keeps the first 60 bytes and the
  // full length, so each case spoils one thing. The good table must be at least 60 bytes long, or
  // the unsigned subtraction wraps.
  for (const Case& c : cases) {
    const std::string path = qortest::WriteFile(dir + "/" + c.what + ".ctb", c.bytes);
    // Declared anew for each case, so text left from an earlier one can't satisfy the search.
    std::string error;
    EXPECT_FALSE(plot::PlotStyleTable::Read(path, &error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(plot::PlotStyleTable::Read(dir + "/missing.ctb", &error));
  // A file that doesn't exist reports the system's reason, unlike the empty file above, which
  // opens but isn't a table.
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
