#include "mainedit/filerenamer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "afx/filename.h"
#include "maincore/filelistview.h"
#include "mainshell/dwgfileinfo.h"

namespace {

bool NameExists(const std::string& path) {
  struct stat info;
  // lstat: a link that points nowhere still holds the name.
  return ::lstat(path.c_str(), &info) == 0;
}

// A new name must stay a name in the entry's folder.
bool IsPlainName(const CString& name) {
  return !name.IsEmpty() && name != L"." && name != L".." && name.Find(L'/') < 0 && name.Find(L'\0') < 0;
}

}  // namespace

CString RenameFailedText(int error) {
  CString text;
  text.Format(L"文件改名失败：%s", CString(std::strerror(error)));
  return text;
}

CFileRenamer::CFileRenamer(RenameFunction rename)
    : m_rename(rename ? std::move(rename) : RenameFunction(&afx::RenameNoReplace)) {}

int CFileRenamer::Add(const CString& folder, const CString& name, const CString& newName) {
  Entry entry;
  entry.m_strFolder = folder;
  entry.m_strName = name;
  entry.m_strNewName = newName;
  m_entries.push_back(entry);
  return GetCount() - 1;
}

void CFileRenamer::Refuse(int index, const CString& result) {
  Entry& entry = m_entries[static_cast<size_t>(index)];
  entry.m_bRefused = TRUE;
  entry.m_nState = kFileStateFailed;
  entry.m_strResult = result;
}

CString CFileRenamer::JoinPath(const CString& folder, const CString& name) {
  return CDwgFileInfo(folder, name).GetFullPath();
}

void CFileRenamer::Plan() {
  const size_t count = m_entries.size();
  std::vector<std::string> from(count), to(count);
  for (size_t i = 0; i < count; ++i) {
    from[i] = afx::FileNameToBytes(JoinPath(m_entries[i].m_strFolder, m_entries[i].m_strName));
    to[i] = afx::FileNameToBytes(JoinPath(m_entries[i].m_strFolder, m_entries[i].m_strNewName));
  }
  std::map<std::string, size_t> sources, targets;
  m_sameAs.assign(count, -1);
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = m_entries[i];
    if (entry.m_bRefused) continue;
    if (!IsPlainName(entry.m_strNewName)) {
      Refuse(static_cast<int>(i), L"文件改名失败：新文件名称不合法");
    } else if (const auto first = sources.emplace(from[i], i); !first.second) {
      // The same file twice in the list: the first entry renames it, and
      // this one follows its name.
      Refuse(static_cast<int>(i), L"文件改名失败：文件在列表中重复");
      m_sameAs[i] = static_cast<int>(first.first->second);
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (m_entries[i].m_bRefused) continue;
    if (to[i] == from[i] || !targets.emplace(to[i], i).second) Refuse(static_cast<int>(i), kRenameTargetExists);
  }
  // A target that exists is free only when an entry of the run leaves it;
  // refusing that entry can take the target from another in turn.
  m_next.assign(count, -1);
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < count; ++i) {
      m_next[i] = -1;
      if (m_entries[i].m_bRefused) continue;
      const auto leaving = sources.find(to[i]);
      if (leaving != sources.end() && !m_entries[leaving->second].m_bRefused) {
        m_next[i] = static_cast<int>(leaving->second);
      } else if (NameExists(to[i])) {
        Refuse(static_cast<int>(i), kRenameTargetExists);
        changed = true;
      }
    }
  }
  m_prev.assign(count, -1);
  for (size_t i = 0; i < count; ++i)
    if (m_next[i] >= 0) m_prev[static_cast<size_t>(m_next[i])] = static_cast<int>(i);
}

void CFileRenamer::SetLocation(int index, const std::string& path) {
  const size_t slash = path.rfind('/');
  m_entries[static_cast<size_t>(index)].m_strName = CString(afx::FileNameToText(path.substr(slash + 1)));
}

void CFileRenamer::Finish(int index, int error) {
  Entry& entry = m_entries[static_cast<size_t>(index)];
  entry.m_bDone = TRUE;
  if (error == 0) {
    entry.m_nState = kFileStateDone;
    entry.m_strResult = kRenameDone;
    entry.m_strName = entry.m_strNewName;
  } else {
    entry.m_nState = kFileStateFailed;
    entry.m_strResult = error == EEXIST ? CString(kRenameTargetExists) : RenameFailedText(error);
  }
}

std::vector<int> CFileRenamer::Run(int index) {
  Entry& entry = m_entries[static_cast<size_t>(index)];
  if (entry.m_bDone) return {};
  if (entry.m_bRefused) {
    entry.m_bDone = TRUE;
    const int same = m_sameAs.empty() ? -1 : m_sameAs[static_cast<size_t>(index)];
    if (same >= 0) entry.m_strName = m_entries[static_cast<size_t>(same)].m_strName;
    return {index};
  }
  // A ring comes back to the entry; otherwise its chain starts where no
  // entry takes the name.
  int walk = m_next[static_cast<size_t>(index)];
  for (int steps = 0; walk >= 0 && walk != index && steps < GetCount(); ++steps) walk = m_next[static_cast<size_t>(walk)];
  if (walk == index) return RunRing(index);
  int head = index;
  while (m_prev[static_cast<size_t>(head)] >= 0) head = m_prev[static_cast<size_t>(head)];
  return RunChain(head);
}

std::vector<int> CFileRenamer::RunChain(int head) {
  std::vector<int> chain;
  for (int k = head; k >= 0; k = m_next[static_cast<size_t>(k)]) chain.push_back(k);
  // From the free end, so that each target has been left when it is taken.
  // A failed step leaves its name taken: the entries before it then fail
  // on their own rename, which refuses an existing name.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Entry& entry = m_entries[static_cast<size_t>(*it)];
    Finish(*it, m_rename(afx::FileNameToBytes(JoinPath(entry.m_strFolder, entry.m_strName)),
                         afx::FileNameToBytes(JoinPath(entry.m_strFolder, entry.m_strNewName))));
  }
  std::sort(chain.begin(), chain.end());
  return chain;
}

int CFileRenamer::MoveAside(int index, std::string& temp) {
  const Entry& entry = m_entries[static_cast<size_t>(index)];
  const std::string from = afx::FileNameToBytes(JoinPath(entry.m_strFolder, entry.m_strName));
  const std::string folder = afx::FileNameToBytes(SetPathBackslash(entry.m_strFolder, TRUE));
  for (int attempt = 0;; ++attempt) {
    temp = folder + ".qor-rename-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (NameExists(temp)) continue;
    const int error = m_rename(from, temp);
    // Someone took the name between the test and the rename: the next one.
    if (error != EEXIST || attempt > 1000) return error;
  }
}

std::vector<int> CFileRenamer::RunRing(int first) {
  std::vector<int> ring;
  for (int k = first;;) {
    ring.push_back(k);
    k = m_next[static_cast<size_t>(k)];
    if (k == first) break;
  }
  struct Step {
    int entry;
    std::string from, to;
  };
  std::vector<Step> done;
  auto step = [&](int entry, const std::string& from, const std::string& to) {
    const int error = m_rename(from, to);
    if (error == 0) {
      done.push_back({entry, from, to});
      SetLocation(entry, to);
    }
    return error;
  };
  auto path = [&](int k, bool newName) {
    const Entry& e = m_entries[static_cast<size_t>(k)];
    return afx::FileNameToBytes(JoinPath(e.m_strFolder, newName ? e.m_strNewName : e.m_strName));
  };
  // The first file steps aside; each other takes the name its successor
  // left, from the end of the ring; the first comes back under its target.
  std::string temp;
  const std::string firstFrom = path(first, false);
  int error = MoveAside(first, temp);
  if (error == 0) {
    done.push_back({first, firstFrom, temp});
    SetLocation(first, temp);
    for (size_t m = ring.size() - 1; m >= 1 && error == 0; --m) error = step(ring[m], path(ring[m], false), path(ring[m], true));
    if (error == 0) error = step(first, temp, path(first, true));
  }
  if (error != 0) {
    // Back to where every file was; a step that cannot be undone leaves its
    // entry naming the file where it is.
    for (auto it = done.rbegin(); it != done.rend(); ++it)
      if (m_rename(it->to, it->from) == 0) SetLocation(it->entry, it->from);
  }
  for (int k : ring) {
    Finish(k, error);
    if (error != 0) m_entries[static_cast<size_t>(k)].m_strResult = RenameFailedText(error);
  }
  std::sort(ring.begin(), ring.end());
  return ring;
}
