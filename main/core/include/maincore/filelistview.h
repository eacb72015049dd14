// The list view as the batch runs see it: the row messages WM_FILE_STATE and
// WM_FILE_RESULT. The GUI's list view implements it; tests record.
#pragma once

#include <map>
#include <vector>

#include "afx/cstring.h"

// Row states of WM_FILE_STATE.
enum FileState : int {
  kFileStateReset = 0,    // every row: not processed, empty result
  kFileStateWorking = 1,  // the row is being worked on
  kFileStateFailed = 2,
  kFileStateDone = 3,
};

inline constexpr UINT WM_FILE_STATE = 0x0400 + 100;
inline constexpr UINT WM_FILE_RESULT = 0x0400 + 101;

class IFileListView {
 public:
  virtual ~IFileListView() = default;
  // WM_FILE_STATE; state kFileStateReset ignores the row and resets all.
  virtual void OnFileState(int row, int state) = 0;
  // WM_FILE_RESULT: the row's result text.
  virtual void OnFileResult(int row, const CString& text) = 0;
};

// Keeps the rows as a list view would show them, and every message.
class CRecordedFileListView : public IFileListView {
 public:
  struct Message {
    UINT message = 0;
    int row = 0;
    int state = 0;
    CString text;
  };
  void OnFileState(int row, int state) override;
  void OnFileResult(int row, const CString& text) override;

  int State(int row) const;        // kFileStateReset when never set
  CString Result(int row) const;   // "" when never set
  const std::vector<Message>& Messages() const { return m_messages; }

 private:
  std::map<int, int> m_states;
  std::map<int, CString> m_results;
  std::vector<Message> m_messages;
};
