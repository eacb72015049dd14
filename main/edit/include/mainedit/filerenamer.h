// Renames the listed files of a run so that no file is ever lost or takes
// another file's place, whatever the new names are.
//
// The whole plan is made before the first rename: the targets and their
// checks, so that a name another entry leaves in the same run is no
// conflict. Of two entries with one target the first in list order keeps
// it. An entry whose target is left by another is renamed once that one has
// moved (a chain runs from its free end), and a ring of entries that take
// each other's names goes through a free temporary name in its folder. A
// failed step of a ring undoes the ring's earlier steps. Every rename is
// afx::RenameNoReplace, so a name that turns up meanwhile is never
// replaced either.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "afx/cstring.h"

// The result texts of the renaming rows.
inline constexpr const wchar_t* kRenameDone = L"文件改名成功";
inline constexpr const wchar_t* kRenameNotFound = L"找不到文件";
inline constexpr const wchar_t* kRenameInUse = L"文件正在使用";
inline constexpr const wchar_t* kRenameTargetExists = L"目标文件存在";

// "文件改名失败：%s" with the system's reason.
CString RenameFailedText(int error);

class CFileRenamer {
 public:
  // A rename of two paths (bytes); 0 or the errno value. Tests put a failing
  // one in; the default is afx::RenameNoReplace.
  using RenameFunction = std::function<int(const std::string& from, const std::string& to)>;

  struct Entry {
    CString m_strFolder;   // of both names, without the trailing "/"
    CString m_strName;     // where the file is: the old name, after the run its name now
    CString m_strNewName;
    BOOL m_bRefused = FALSE;  // by the caller's checks or the plan: not renamed
    BOOL m_bDone = FALSE;     // the entry's run step is over (m_nState, m_strResult hold)
    int m_nState = 0;         // kFileStateFailed or kFileStateDone once done
    CString m_strResult;
  };

  explicit CFileRenamer(RenameFunction rename = {});

  // One entry per list entry, in list order.
  int Add(const CString& folder, const CString& name, const CString& newName);
  // The caller's own check refused the entry: it keeps its name.
  void Refuse(int index, const CString& result);

  // The targets' checks over all entries not refused: an entry whose target
  // is its own name, a target an earlier entry takes, or one that exists
  // and no entry of the run leaves, is refused with "目标文件存在" (as is
  // every entry that waits for a refused one's name).
  void Plan();

  // Runs the step of the entry: its rename and those it cannot be split
  // from (its chain or ring), each entry of them then done. Nothing for an
  // entry already done; a refused one is just marked done. Answers the
  // entries that became done, in list order. Entries are run in list order
  // (a later entry of the same file follows the earlier one's name).
  std::vector<int> Run(int index);

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const Entry& GetEntry(int index) const { return m_entries[static_cast<size_t>(index)]; }

  static CString JoinPath(const CString& folder, const CString& name);

 private:
  void Finish(int index, int error);
  std::vector<int> RunChain(int head);
  std::vector<int> RunRing(int first);
  // A name in the folder that nothing has, for a ring's first file.
  int MoveAside(int index, std::string& temp);
  void SetLocation(int index, const std::string& path);

  RenameFunction m_rename;
  std::vector<Entry> m_entries;
  std::vector<int> m_next;  // the entry whose file stands at this one's target, or -1
  std::vector<int> m_prev;  // the entry that takes this one's name, or -1
  std::vector<int> m_sameAs;  // the earlier entry of the same file, or -1
};
