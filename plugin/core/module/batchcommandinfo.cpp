#include "batchcommandinfo.h"

CBatchCommandInfo::CBatchCommandInfo()
    : m_nFlag(1), m_nFileIndex(0), m_nFileCount(0), m_ptMinArray(0, 8), m_ptMaxArray(0, 8), m_nFrameType(0) {
  QORClear();
  m_nFlag = 1;
}

CBatchCommandInfo::CBatchCommandInfo(const CBatchCommandInfo& other)
    : m_nFlag(1), m_nFileIndex(0), m_nFileCount(0), m_ptMinArray(0, 8), m_ptMaxArray(0, 8), m_nFrameType(0) {
  QORCopySet(other);
}

CBatchCommandInfo::~CBatchCommandInfo() { QORClear(); }

CBatchCommandInfo& CBatchCommandInfo::operator=(const CBatchCommandInfo& other) {
  QORCopySet(other);
  return *this;
}

void CBatchCommandInfo::QORClear() {
  m_nFlag = 0;
  m_strDrawing.Empty();
  m_nFileIndex = 0;
  m_nFileCount = 0;
  m_ptMinArray.removeAll();
  m_ptMaxArray.removeAll();
  m_strLayoutArray.RemoveAll();
  m_nFrameType = 0;
}

void CBatchCommandInfo::QORCopySet(const CBatchCommandInfo& other) {
  m_strDrawing = other.m_strDrawing;
  m_nFileIndex = other.m_nFileIndex;
  m_nFileCount = other.m_nFileCount;
  if (&other != this) {
    m_ptMinArray.removeAll();
    for (const AcGePoint3d& p : other.m_ptMinArray) m_ptMinArray.append(p);
    m_ptMaxArray.removeAll();
    for (const AcGePoint3d& p : other.m_ptMaxArray) m_ptMaxArray.append(p);
    m_strLayoutArray.Copy(other.m_strLayoutArray);
  }
  m_nFrameType = other.m_nFrameType;
}
