#include "maincore/namecheck.h"

#include <gtest/gtest.h>

#include "mainui/uiseams.h"

namespace {

TEST(InfoName, EmptyDuplicateAndOwnName) {
  qorui::CScriptedMessageBoxUi box;
  qorui::CScopedMessageBoxUi scoped(&box);
  const std::vector<CString> items = {L"A1", L"图号", L"B2"};
  struct Case {
    const wchar_t* typed;
    const std::vector<CString>* items;
    int own;
    BOOL ok;
    const wchar_t* name;     // after the check
    const wchar_t* caption;  // of the message, if any
  } cases[] = {
      {L"   ", &items, -1, FALSE, L"", L"名称为空"},
      {L"  C3 ", &items, -1, TRUE, L"C3", nullptr},
      {L"A1", &items, -1, FALSE, L"A1", L"名称重复"},
      {L"B2", &items, 2, TRUE, L"B2", nullptr},      // its own name
      {L"A1", &items, 2, FALSE, L"A1", L"名称重复"},  // another item's
      {L"a1", &items, -1, TRUE, L"a1", nullptr},     // letter case counts
      {L"图号", nullptr, -1, TRUE, L"图号", nullptr},  // no items: any name
  };
  for (const Case& c : cases) {
    box.Clear();
    CString name = c.typed;
    EXPECT_EQ(CheckInfoName(name, c.items, c.own), c.ok) << CString(c.typed).ToUtf8String();
    EXPECT_EQ(name, CString(c.name));
    if (c.caption) {
      ASSERT_EQ(box.Boxes().size(), 1u);
      EXPECT_EQ(box.Boxes()[0].caption, CString(c.caption));
    } else {
      EXPECT_TRUE(box.Boxes().empty());
    }
  }
}

}  // namespace
