// The command objects of the frame-information commands (frame-number text,
// attributes, formula text, several texts) with their whole profile, the
// sheet total, and what the counting passes need of them: the counting
// commands (KVT_CLTFXC, KVT_SXTFXC, KVT_CJTFXC, KVT_DGTFXC) build the
// information command's object, whose constructor reads its profile, run
// BatFrameBase::CountFrames and let the destructor write the results as the
// constructor left them.
#pragma once

#include "afx/carray.h"
#include "batframebase.h"
#include "formula/autocadstringanalyse.h"
#include "formula/stringreplace.h"

// Where and how one information text is written into a frame: the area
// relative to an origin corner, the text kind and the properties.
struct CFrameTextParams {
  CString m_strXS = L"0", m_strYS = L"0", m_strXE = L"0", m_strYE = L"0";
  int m_nOrginPoint = 1;
  CString m_strFrameInfo;
  int m_nNumShow = 0;
  int m_nNumLen = 0;
  int m_nTextType = 0;
  CString m_strHasInfo = L"100000000000";
  CString m_strStyle = L"standard";
  CString m_strFont = L"宋体";
  CString m_strHigh = L"5.0";
  CString m_strFact = L"0.85";
  CString m_strRoat = L"0";
  CString m_strObql = L"0";
  int m_nEColor = 0;
  CString m_strELayer = L"0";
  int m_nAlign = 10;
  CString m_strAX = L"0", m_strAY = L"0", m_strAZ = L"0";
  int m_nMoveText = 0;
  CString m_strTranX = L"0", m_strTranY = L"0", m_strTranZ = L"0";

  // Reads the values named as the fields (followed by index when it is 0
  // or more) from the profile; MoveText stays only for text kind 2.
  void Read(const CQORCommandProfile& profile, int index = -1);
};

// The running numbers of a frame-information run, read from the profile
// and written back by the destructors.
struct CFrameRunNumbers {
  int m_nFileCount = 1000;
  int m_nFileIndex = 100;
  int m_nFrameIndex = 1;
  int m_nLayoutIndex = 1;
};

// The base of the four frame-information objects: frame search, running
// numbers, file-group counters and the result count.
class CBatFrameInfoBase : public BatFrameBase {
 protected:
  // Reads the frame-search parameters (FrameType unless it is left out),
  // the running numbers and the file-group counters of the section.
  void ReadRunProfile(const CString& section, bool readFrameType);
  // Writes FrameIndex, LayoutIndex, DoCount and, with errors, ErrorCode
  // and ErrorInfo.
  void SaveRunResults(bool errors);

  CFrameRunNumbers m_run;
  int m_nDoCount = 0;
  int m_nErrorCode = 0;
  CString m_strErrorInfo;
};

// KVT_CLTFXX (frame-number text) and its counting pass KVT_CLTFXC.
class CBatFrame : public CBatFrameInfoBase {
 public:
  CBatFrame();
  ~CBatFrame() override;

  CFrameTextParams m_text;
  int m_nNextType = 0;
  CStringReplace m_replace;
  AcDbObjectId m_idTextStyle;
};

// One sheet-information item of the attribute command.
struct CSTFrameInfo2 {
  CString m_strInfoMark = L"0";
  int m_nInfoCheck = 0;
  int m_nInfoClass = 0;
  CString m_strFrameInfo;
  int m_nNumLen = 0;
  int m_nNumShow = 0;
};

// KVT_SXTFXX (attributes of block frames) and its counting pass
// KVT_SXTFXC; it always searches block-reference frames.
class CBatFrameAttr : public CBatFrameInfoBase {
 public:
  CBatFrameAttr();
  ~CBatFrameAttr() override;

  CArray<CSTFrameInfo2, CSTFrameInfo2&> m_aItems;
  int m_nNextType = 0;
  CStringReplace m_replace;
  CQORFrameStringAnalyse m_analyse;
};

// KVT_CJTFXX (formula text) and its counting pass KVT_CJTFXC.
class CBatFrameExtend : public CBatFrameInfoBase {
 public:
  CBatFrameExtend();
  ~CBatFrameExtend() override;

  CFrameTextParams m_text;
  CQORFrameStringAnalyse m_analyse;
  AcDbObjectId m_idTextStyle;
};

// One item of the several-texts command.
struct CSTFrameInfo {
  CString m_strInfoName = L"0";
  int m_nInfoCheck = 0;
  int m_nInfoClass = 0;
  int m_nNextType = 0;
  CFrameTextParams m_text;
};

// KVT_DGTFXX (several texts) and its counting pass KVT_DGTFXC.
class CBatFrameMult : public CBatFrameInfoBase {
 public:
  CBatFrameMult();
  ~CBatFrameMult() override;

  CArray<CSTFrameInfo, CSTFrameInfo&> m_aItems;
  int m_nNextType = 0;
  CStringReplace m_replace;
  CQORFrameStringAnalyse m_analyse;
  AcDbObjectIdArray m_aTextStyleIds;
};

// KVT_TJTFGS: the sheets of a drawing (duplicates removed) as PageIndex.
class CBatTotal : public BatFrameBase {
 public:
  CBatTotal();
  ~CBatTotal() override;
  // FALSE when the layout list cannot be built.
  BOOL Execute();

  int m_nPageCount = 0;
};
