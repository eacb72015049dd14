#include "batchcommandinfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

CBatchCommandInfo Filled() {
  CBatchCommandInfo info;
  info.m_strDrawing = L"/drawings/图纸1.dxf";
  info.m_nFileIndex = 3;
  info.m_nFileCount = 9;
  info.m_ptMinArray.append(AcGePoint3d(0, 0, 0));
  info.m_ptMaxArray.append(AcGePoint3d(420, 297, 0));
  info.m_ptMinArray.append(AcGePoint3d(500, 0, 0));
  info.m_ptMaxArray.append(AcGePoint3d(920, 297, 0));
  info.m_strLayoutArray.Add(L"Model");
  info.m_strLayoutArray.Add(L"布局1");
  info.m_nFrameType = 2;
  return info;
}

void ExpectSameContents(const CBatchCommandInfo& a, const CBatchCommandInfo& b) {
  EXPECT_EQ(a.m_strDrawing, b.m_strDrawing);
  EXPECT_EQ(a.m_nFileIndex, b.m_nFileIndex);
  EXPECT_EQ(a.m_nFileCount, b.m_nFileCount);
  EXPECT_EQ(a.m_ptMinArray, b.m_ptMinArray);
  EXPECT_EQ(a.m_ptMaxArray, b.m_ptMaxArray);
  ASSERT_EQ(a.m_strLayoutArray.GetSize(), b.m_strLayoutArray.GetSize());
  for (int i = 0; i < a.m_strLayoutArray.GetSize(); ++i) EXPECT_EQ(a.m_strLayoutArray[i], b.m_strLayoutArray[i]);
  EXPECT_EQ(a.m_nFrameType, b.m_nFrameType);
}

TEST(BatchCommandInfoTest, ConstructionAndClear) {
  CBatchCommandInfo info;
  EXPECT_EQ(info.m_nFlag, 1);
  EXPECT_TRUE(info.m_strDrawing.IsEmpty());
  EXPECT_TRUE(info.m_ptMinArray.isEmpty());
  EXPECT_TRUE(info.m_ptMaxArray.isEmpty());
  EXPECT_TRUE(info.m_strLayoutArray.IsEmpty());
  EXPECT_EQ(info.m_nFileIndex + info.m_nFileCount + info.m_nFrameType, 0);

  CBatchCommandInfo filled = Filled();
  filled.QORClear();
  EXPECT_EQ(filled.m_nFlag, 0);
  ExpectSameContents(filled, CBatchCommandInfo());
}

TEST(BatchCommandInfoTest, CopiesKeepOrSetTheFlag) {
  CBatchCommandInfo source = Filled();
  source.m_nFlag = 0;

  CBatchCommandInfo copy(source);
  EXPECT_EQ(copy.m_nFlag, 1);  // a copy-constructed record is always 1
  ExpectSameContents(copy, source);

  CBatchCommandInfo target;
  target = source;
  EXPECT_EQ(target.m_nFlag, 1);  // assignment leaves the target's flag
  ExpectSameContents(target, source);

  CBatchCommandInfo cleared;
  cleared.QORClear();
  cleared = Filled();
  EXPECT_EQ(cleared.m_nFlag, 0);
}

TEST(BatchCommandInfoTest, SelfAssignmentKeepsTheLists) {
  CBatchCommandInfo info = Filled();
  CBatchCommandInfo& same = info;
  info = same;
  ExpectSameContents(info, Filled());
}

TEST(BatchCommandInfoTest, ArraysOfRecordsAndDeletionThroughTheBase) {
  std::unique_ptr<CBatchCommandInfo[]> records(new CBatchCommandInfo[3]);
  records[1] = Filled();
  EXPECT_EQ(records[1].m_strLayoutArray.GetSize(), 2);
  CBatchCommandInfo* single = new CBatchCommandInfo(Filled());
  delete single;
}

}  // namespace
