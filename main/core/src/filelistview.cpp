#include "maincore/filelistview.h"

void CRecordedFileListView::OnFileState(int row, int state) {
  m_messages.push_back({WM_FILE_STATE, row, state, CString()});
  if (state == kFileStateReset) {
    m_states.clear();
    m_results.clear();
    return;
  }
  m_states[row] = state;
}

void CRecordedFileListView::OnFileResult(int row, const CString& text) {
  m_messages.push_back({WM_FILE_RESULT, row, 0, text});
  m_results[row] = text;
}

int CRecordedFileListView::State(int row) const {
  const auto it = m_states.find(row);
  return it == m_states.end() ? kFileStateReset : it->second;
}

CString CRecordedFileListView::Result(int row) const {
  const auto it = m_results.find(row);
  return it == m_results.end() ? CString() : it->second;
}
