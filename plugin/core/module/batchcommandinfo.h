// CBatchCommandInfo: the record the command KVT_YHDYML hands to a user's own
// drawing-editor extension through its export RMQ_OnCommandMessage: the
// drawing being processed, its place in the main program's list, and the
// frames found in it (three parallel lists: entry i of each describes
// frame i).
//
// Extensions are compiled against this class, so its layout is an
// interface: the members, their order and their types must stay as they
// are. The binary interface is the platform's C++ ABI (the Itanium C++ ABI
// of g++ on x86-64 Linux): the virtual destructor comes first in the
// virtual table; CString is the afx string (a wxString), AcGePoint3dArray
// the platform's AcArray of three doubles and CStringArray the afx array
// of CString, so an extension must be built with the same compiler family,
// the same standard library and the same wxWidgets release as the module.
// The constructors, the destructor, the assignment and the two members
// below are exported from KVTools2017X.arx by their mangled names, together
// with the virtual table.
#pragma once

#include "afx/cstring.h"
#include "arx/ge/ge.h"

#define QOR_MODULE_EXPORT __attribute__((visibility("default")))

class QOR_MODULE_EXPORT CBatchCommandInfo {
 public:
  // The members, cleared; the flag is 1.
  CBatchCommandInfo();
  // The flag is 1 whatever the other record's flag is.
  CBatchCommandInfo(const CBatchCommandInfo& other);
  virtual ~CBatchCommandInfo();
  // Copies everything but the flag.
  CBatchCommandInfo& operator=(const CBatchCommandInfo& other);

  // Flag 0, texts and lists empty, numbers 0.
  void QORClear();
  // Copies drawing, file index and count, both corner lists, the layout
  // names and the frame type; the flag keeps its value. Copying a record
  // onto itself leaves its lists as they are.
  void QORCopySet(const CBatchCommandInfo& other);

  int m_nFlag;                   // 1 after construction, 0 after QORClear
  CString m_strDrawing;          // full path of the drawing
  int m_nFileIndex;              // position in the main program's list (FileIndex)
  int m_nFileCount;              // drawings in the list (FileCount)
  AcGePoint3dArray m_ptMinArray;  // lower-left corner of each frame
  AcGePoint3dArray m_ptMaxArray;  // upper-right corner of each frame
  CStringArray m_strLayoutArray;  // layout of each frame
  int m_nFrameType;              // the kind of frame searched for (FrameType)
};

// The entry of a user's extension module, looked up by this name with C
// linkage: the command index, the record (the plug-in's; the extension
// reads it and may change it during the call), the answer text and the
// mark. Before the call the text is null and the mark 3. The answer, when
// the extension gives one, is a NUL-terminated wchar_t string (what CString
// holds) allocated with new wchar_t[]; the plug-in copies it and releases
// it with delete[]. The return value is not used.
extern "C" QOR_MODULE_EXPORT int RMQ_OnCommandMessage(int commandIndex, CBatchCommandInfo* info, wchar_t** text, int* mark);
using RMQ_OnCommandMessageProc = int (*)(int, CBatchCommandInfo*, wchar_t**, int*);
