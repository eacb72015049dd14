// Purge (kvt_qltxwj): the -PURGE calls each profile makes, and what they
// removed from a drawing with unreferenced records of each kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "edithost.h"
#include "testsupport/commandprofile.h"

namespace {

using edittest::ProfileValue;

class PurgeHostTest : public edittest::EditHostTest {};

// The kind answers of the -PURGE calls in the command-line history, and
// the records they deleted.
struct Purged {
  std::vector<std::string> kinds;
  std::vector<std::string> deleted;
};

Purged Read(const std::string& history) {
  Purged p;
  size_t at = 0;
  const std::string question = "Enter type of unused objects to purge";
  while ((at = history.find(question, at)) != std::string::npos) {
    at = history.find("]: ", at) + 3;
    p.kinds.push_back(history.substr(at, history.find_first_of("\n ", at) - at));
  }
  at = 0;
  while ((at = history.find("Deleting ", at)) != std::string::npos) {
    const size_t end = history.find('\n', at);
    p.deleted.push_back(history.substr(at + 9, end - at - 9));
    at = end;
  }
  return p;
}

TEST_F(PurgeHostTest, CallsInKindOrderForEachPass) {
  using V = std::vector<std::string>;
  const std::vector<ProfileValue> none = {{L"HasBlock", 0},   {L"HasDimStyle", 0},  {L"HasLineType", 0},
                                          {L"HasLayer", 0},   {L"HasMLineType", 0}, {L"HasPlotType", 0},
                                          {L"HasShape", 0},   {L"HasTextStyle", 0}};
  auto with = [&](std::vector<ProfileValue> set) {
    std::vector<ProfileValue> values = none;
    for (const ProfileValue& v : set) {
      auto same = std::find_if(values.begin(), values.end(), [&](const ProfileValue& w) { return std::wstring(w.name) == v.name; });
      if (same != values.end()) *same = v;
      else values.push_back(v);
    }
    return values;
  };
  const struct Case {
    const char* what;
    std::vector<ProfileValue> profile;
    V kinds;
    V deleted;
  } cases[] = {
      {"no profile: everything at once",
       {},
       {"A"},
       {"block \"LOOSE\".", "dimension style \"LOOSEDIM\".", "layer \"UNUSED\".", "linetype \"LOOSELT\".",
        "text style \"LOOSEST\".", "registered application \"HATCHBACKGROUNDCOLOR\".", "block \"NESTED\"."}},
      {"only blocks and layers, one pass: blocks first",
       with({{L"HasLayer", 1}, {L"HasBlock", 1}}),
       {"B", "LA"},
       {"block \"LOOSE\".", "layer \"UNUSED\"."}},
      {"two passes free the block only a purged block used",
       with({{L"HasBlock", 1}, {L"PurgeCount", 1}}),
       {"B", "B"},
       {"block \"LOOSE\".", "block \"NESTED\"."}},
      {"seven kinds, three passes: 21 calls in kind order",
       {{L"HasShape", 0}, {L"PurgeCount", 2}},
       {"B", "D", "LA", "LT", "P", "ST", "M", "B", "D", "LA", "LT", "P", "ST", "M", "B", "D", "LA", "LT", "P", "ST", "M"},
       {"block \"LOOSE\".", "dimension style \"LOOSEDIM\".", "layer \"UNUSED\".", "linetype \"LOOSELT\".",
        "text style \"LOOSEST\".", "block \"NESTED\"."}},
      {"no kind: nothing is sent", none, {}, {}},
      {"no pass", with({{L"HasBlock", 1}, {L"PurgeCount", -1}}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edittest::WriteProfile(L"KVT_QLTXWJ", c.profile);
    const Run run = RunCommandOn("purge.dxf", L"kvt_qltxwj ");
    const Purged p = Read(run.printed);
    EXPECT_EQ(p.kinds, c.kinds) << run.printed;
    EXPECT_EQ(p.deleted, c.deleted) << run.printed;
    // What was deleted is gone from the saved drawing, and nothing else.
    std::string gone = "{";
    for (const std::string& d : c.deleted) {
      const std::string name = d.substr(d.find('"') + 1, d.rfind('"') - d.find('"') - 1);
      if (d.starts_with("block")) gone += "\"BLOCK:" + name + "\": null, ";
      if (d.starts_with("layer")) gone += "\"LAYER:" + name + "\": null, ";
      if (d.starts_with("linetype")) gone += "\"LTYPE:" + name + "\": null, ";
      if (d.starts_with("text style")) gone += "\"STYLE:" + name + "\": null, ";
      if (d.starts_with("registered")) gone += "\"APPID:" + name + "\": null, ";
    }
    if (gone.size() > 1) gone.resize(gone.size() - 2);
    EXPECT_EQ(Differences(run, gone + "}"), "");
  }
}

}  // namespace
