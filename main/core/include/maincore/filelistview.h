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
  // A run changed entries of the file list in place (their names).
  virtual void OnEntriesChanged() {}
  // A run reordered the file list: row i now holds the entry that was at
  // order[i]; the view moves the rows' own texts and states along.
  virtual void OnEntriesMoved(const std::vector<int>& order) { (void)order; }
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
  void OnEntriesChanged() override { ++m_nEntriesChanged; }
  void OnEntriesMoved(const std::vector<int>& order) override { m_moves.push_back(order); }

  int m_nEntriesChanged = 0;
  std::vector<std::vector<int>> m_moves;

  int State(int row) const;        // kFileStateReset when never set
  CString Result(int row) const;   // "" when never set
  const std::vector<Message>& Messages() const { return m_messages; }

 private:
  std::map<int, int> m_states;
  std::map<int, CString> m_results;
  std::vector<Message> m_messages;
};
