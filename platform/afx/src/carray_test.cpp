#include "afx/carray.h"

#include <gtest/gtest.h>

#include <functional>

#include "afx/exception.h"

namespace {

CArray<int, int> ThreeItems() {
  CArray<int, int> a;
  a.Add(10);
  a.Add(20);
  a.Add(30);
  return a;
}

struct BadIndex {
  const char* name;
  std::function<void(CArray<int, int>&)> call;
};

class CArrayBadIndex : public ::testing::TestWithParam<BadIndex> {};

// Every index or count outside the array raises the platform's exception, in
// release builds as well, and leaves the array as it was.
TEST_P(CArrayBadIndex, RaisesInvalidArgAndKeepsTheArray) {
  CArray<int, int> a = ThreeItems();
  EXPECT_THROW(GetParam().call(a), CInvalidArgException);
  ASSERT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a[2], 30);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CArrayBadIndex,
    ::testing::Values(BadIndex{"GetAtNegative", [](auto& a) { (void)a.GetAt(-1); }},
                      BadIndex{"GetAtPastEnd", [](auto& a) { (void)a.GetAt(3); }},
                      BadIndex{"ConstGetAtNegative",
                               [](auto& a) { (void)static_cast<const CArray<int, int>&>(a).GetAt(-2147483647 - 1); }},
                      BadIndex{"SubscriptPastEnd", [](auto& a) { (void)a[4]; }},
                      BadIndex{"ElementAtNegative", [](auto& a) { (void)a.ElementAt(-1); }},
                      BadIndex{"SetAtPastEnd", [](auto& a) { a.SetAt(3, 1); }},
                      BadIndex{"SetAtGrowNegative", [](auto& a) { a.SetAtGrow(-1, 1); }},
                      BadIndex{"InsertAtNegative", [](auto& a) { a.InsertAt(-1, 1); }},
                      BadIndex{"InsertAtPastEnd", [](auto& a) { a.InsertAt(4, 1); }},
                      BadIndex{"InsertNegativeCount", [](auto& a) { a.InsertAt(0, 1, -1); }},
                      BadIndex{"RemoveAtNegative", [](auto& a) { a.RemoveAt(-1); }},
                      BadIndex{"RemoveAtEnd", [](auto& a) { a.RemoveAt(3); }},
                      BadIndex{"RemoveTooMany", [](auto& a) { a.RemoveAt(1, 3); }},
                      BadIndex{"RemoveCountOverflow", [](auto& a) { a.RemoveAt(1, 2147483647); }},
                      BadIndex{"RemoveNegativeCount", [](auto& a) { a.RemoveAt(0, -1); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CArray, IndexesAtTheEdgesWork) {
  CArray<int, int> a = ThreeItems();
  a.InsertAt(3, 40);  // at the end
  a.InsertAt(0, 0, 2);
  ASSERT_EQ(a.GetSize(), 6);
  EXPECT_EQ(a.GetAt(0), 0);
  EXPECT_EQ(a.GetAt(5), 40);
  a.RemoveAt(4, 2);  // up to the end
  a.RemoveAt(0, 0);
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[3], 20);
  a.SetAtGrow(6, 7);
  EXPECT_EQ(a.GetSize(), 7);
  EXPECT_EQ(a[6], 7);
}

}  // namespace
