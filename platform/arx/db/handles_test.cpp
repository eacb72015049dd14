// A handle written as text is read the same way wherever the database reads
// one: the parser itself, AcDbHandle from narrow and wide text, pointer
// groups and reactors of kept data when a copy translates them, and the
// references purge looks for. A text that is no handle names nothing in any
// of them (a reader that took its leading digits would find an object).
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "afx/hex.h"
#include "arx/db/db.h"
#include "db_testutil.h"
#include "dxffiler.h"

namespace {

using qor::dxf::KeptHandles;
using qor::dxf::KeptReader;
using qor::dxf::KeptRecord;
using qor::dxf::KeptWriter;

// A text made around the handle's hexadecimal digits; a row without the
// handle is its prefix alone.
struct Row {
  const char* what;
  const char* prefix;
  bool withHandle;
  bool lowerCase;
  const char* suffix;
  bool isHandle;
};

const Row kRows[] = {
    {"upper case", "", true, false, "", true},
    {"lower case", "", true, true, "", true},
    {"spaces around, as a file pads them", " ", true, false, "  ", true},
    {"padded with zeros to 16 digits", "000000000000", true, false, "", true},
    {"over-long: zeros past 16 digits", "0000000000000000", true, false, "", false},
    {"over-long: past 64 bits", "1", true, false, "0000000000000000", false},
    {"the largest handle", "FFFFFFFFFFFFFFFF", false, false, "", true},
    {"empty", "", false, false, "", false},
    {"spaces only", "   ", false, false, "", false},
    {"a letter after the digits", "", true, false, "G", false},
    {"a C prefix", "0x", true, false, "", false},
    {"a sign", "-", true, false, "", false},
    {"a space inside", "", true, false, " 1", false},
};

std::string hexOf(Adesk::UInt64 h, bool lower) {
  char buf[17];
  AcDbHandle(h).getIntoAsciiBuffer(buf);
  std::string s = buf;
  if (lower)
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string textOf(const Row& row, Adesk::UInt64 h) {
  return row.prefix + (row.withHandle ? hexOf(h, row.lowerCase) : std::string()) + row.suffix;
}

// The value the row names: the handle, or all Fs for the row that is its
// own text; nullopt for a text that is no handle.
std::optional<Adesk::UInt64> named(const Row& row, Adesk::UInt64 h) {
  if (!row.isHandle) return std::nullopt;
  return row.withHandle ? h : ~Adesk::UInt64{0};
}

// What a reader taking the leading hexadecimal digits would see in the
// text (the fault: such a reader finds the handle in "2C5AG").
Adesk::UInt64 leadingDigits(const std::string& text) {
  Adesk::UInt64 v = 0;
  for (char c : text) {
    const int d = afx::HexValue(c);
    if (d < 0) break;
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

AcDbKeptData keptOf(std::initializer_list<std::pair<int, std::string>> groups) {
  KeptWriter w;
  for (const auto& [code, text] : groups) w.addString(code, text);
  AcDbKeptData kept;
  w.storeInto(kept);
  return kept;
}

std::string firstTextOf(const AcDbKeptData& kept, int code) {
  KeptReader r(kept);
  KeptRecord rec;
  while (r.next(rec))
    if (rec.code == code) return std::string(rec.text);
  return "(none)";
}

TEST(Handles, ATextIsReadAsTheSameHandleEverywhere) {
  constexpr Adesk::UInt64 kHandle = 0x2C5A;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    const std::string text = textOf(row, kHandle);
    const std::optional<Adesk::UInt64> expected = named(row, kHandle);

    Adesk::UInt64 parsed = 0;
    EXPECT_EQ(qorParseHandle(text, parsed), expected.has_value()) << '"' << text << '"';
    // What a failed parse leaves in its output is not part of its promise.
    if (expected) {
      EXPECT_EQ(parsed, *expected);
    }

    EXPECT_EQ(AcDbHandle(text.c_str()).value(), expected.value_or(0));
    const std::wstring wide(text.begin(), text.end());
    EXPECT_EQ(AcDbHandle(wide.c_str()).value(), expected.value_or(0));

    // A copy translates a pointer group it can read; one it cannot
    // becomes null.
    AcDbKeptData pointer = keptOf({{340, text}});
    qor::dxf::translateKeptHandles(pointer, KeptHandles::Hard, [](Adesk::UInt64 h) { return h + 1; });
    EXPECT_EQ(firstTextOf(pointer, 340), expected ? hexOf(*expected + 1, false) : "0");

    // The copy's reactor goes beside the source's only when the reactor
    // list names it.
    const Adesk::UInt64 present = expected.value_or(leadingDigits(text));
    AcDbKeptData reactors = keptOf({{102, "{ACAD_REACTORS"}, {330, text}, {102, "}"}});
    EXPECT_EQ(qor::dxf::addKeptReactorBeside(reactors, present, 0x99), expected.has_value());
  }
}

TEST(Handles, PurgeCountsOnlyAPointerTextThatIsAHandle) {
  for (const Row& row : kRows) {
    if (!row.withHandle) continue;
    SCOPED_TRACE(row.what);
    AcDbDatabase db;
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* spare = new AcDbLayerTableRecord;
    spare->setName(L"SPARE");
    AcDbObjectId spareId;
    ASSERT_EQ(layers->add(spareId, spare), Acad::eOk);
    const Adesk::UInt64 handle = spare->handle().value();
    spare->close();
    layers->close();

    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    line->keptData() = keptOf({{340, textOf(row, handle)}});
    arxtest::appendTo(db.modelSpaceId(), line);

    AcDbObjectIdArray ids;
    ids.append(spareId);
    ASSERT_EQ(db.purge(ids), Acad::eOk);
    EXPECT_EQ(ids.contains(spareId), !row.isHandle) << '"' << textOf(row, handle) << '"';
  }
}

}  // namespace
