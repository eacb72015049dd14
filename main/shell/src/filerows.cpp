/*
 * Keeps a table of drawing files as three parallel arrays: m_files, m_results and m_images, where
 * one index means one row. Every method that adds, drops or reorders rows changes all three
 * together, so a new per-row array must be handled in Insert, Remove, Sort, RemoveAll and MoveRow
 * alike. The query methods only read the arrays and return row numbers or paths. The free
 * functions around the class hold no state: they map sort keys to columns, choose where new files
 * go, walk folders, and build widths and texts for display.
 */
#include "mainshell/filerows.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <ctime>
#include <numeric>
#include <unordered_set>

#include "afx/filename.h"
#include "mainui/uiseams.h"

// States other than 1 to 3 give -1, which RowsWithSameState would skip if it were stored as a
// row's image.
int StateImageOfFileState(int state) {
  switch (state) {
    case 1: return kImageWorking;
    case 2: return kImageFailed;
    case 3: return kImageDone;
    default: return -1;
  }
}

// Returns -1 for a key that no column stands for, such as kSortResultText or kSortState.
int SortColumnOfKey(int key) {
  switch (key) {
    case kSortFolderName: return 1;
    case kSortNameFolder: return 0;
    case kSortResultNumber: return 2;
    default: return -1;
  }
}

// Not a strict inverse of SortColumnOfKey: any column but 0 and 1, even -1, gives
// kSortResultNumber.
int SortKeyOfColumn(int column) {
  switch (column) {
    case 0: return kSortNameFolder;
    case 1: return kSortFolderName;
    default: return kSortResultNumber;
  }
}

// Joins the ASCII digits and drops what lies between them, so "3.5" becomes "35" and a text
// without digits becomes empty. The result stays a string, so a long number cannot overflow.
CString ResultDigits(const CString& text) {
  CString digits;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text.GetAt(i);
    if (c >= L'0' && c <= L'9') digits += c;
  }
  return digits;
}

// Compares digit strings as numbers of any length. Leading zeros are skipped, then the longer rest
// is the larger number; at equal length the character order is the numeric order. "007" and "7"
// both leave "7" and tie, as do "" and "0", which leave nothing.
int CompareDigits(const CString& a, const CString& b) {
  int i = 0, j = 0;
  while (i < a.GetLength() && a.GetAt(i) == L'0') ++i;
  while (j < b.GetLength() && b.GetAt(j) == L'0') ++j;
  const int la = a.GetLength() - i, lb = b.GetLength() - j;
  if (la != lb) return la < lb ? -1 : 1;
  const int c = a.Mid(i).Compare(b.Mid(j));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

CString Upper(const CString& text) {
  CString upper = text;
  upper.MakeUpper();
  return upper;
}

}  // namespace

// Ignores case by raising both sides to upper case. An unknown type matches every text, so it
// filters nothing out.
BOOL MatchFindCondition(const CString& text, const CString& condition, int type) {
  const CString t = Upper(text), c = Upper(condition);
  switch (type) {
    case 0: return t.Find(c) >= 0;
    case 1: return t.EndsWith(c);
    case 2: return t.StartsWith(c);
    case 3: return t == c;
    default: return TRUE;
  }
}

void CFileRows::RemoveAll() {
  m_files.RemoveAll();
  m_results.clear();
  m_images.clear();
}

void CFileRows::Insert(int pos, const std::vector<CDwgFileInfo>& entries) {
  // A negative pos inserts at the front, one beyond the end appends.
  pos = std::clamp(pos, 0, GetCount());
  const size_t count = entries.size();
  if (count == 0) return;
  // One block insertion per array, so that adding many files stays linear.
  CDwgFileArray tail;
  // The tail must be copied before SetSize cuts it off.
  for (int i = pos; i < GetCount(); ++i) tail.Add(m_files[i]);
  m_files.SetSize(pos);
  for (const CDwgFileInfo& entry : entries) m_files.Add(entry);
  m_files.Append(tail);
  // The new rows start with an empty result and kImageNew, which keeps the three arrays equally
  // long.
  m_results.insert(m_results.begin() + pos, count, CString());
  m_images.insert(m_images.begin() + pos, count, kImageNew);
}

void CFileRows::Remove(std::vector<int> rows) {
  // The pass below follows rows with a single cursor, so they must ascend without duplicates. With
  // {1, 1} the cursor would stay on the second 1 after row 1 and later rows would not be removed.
  // The row numbers must also lie within the table.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) return;
  // Keep every row not removed, in one pass.
  CDwgFileArray files;
  std::vector<CString> results;
  std::vector<int> images;
  size_t next = 0;
  for (int i = 0; i < GetCount(); ++i) {
    if (next < rows.size() && rows[next] == i) {
      ++next;
      continue;
    }
    files.Add(m_files[i]);
    results.push_back(m_results[static_cast<size_t>(i)]);
    images.push_back(m_images[static_cast<size_t>(i)]);
  }
  m_files.Copy(files);
  m_results = std::move(results);
  m_images = std::move(images);
}

namespace {

// Moves row from to position to (the rows between shift by one).
void MoveRow(CFileRows& rows, int from, int to) {
  // Copies are taken first, since the removals below destroy the originals.
  const CDwgFileInfo entry = rows.m_files[from];
  const CString result = rows.m_results[static_cast<size_t>(from)];
  const int image = rows.m_images[static_cast<size_t>(from)];
  rows.m_files.RemoveAt(from);
  rows.m_results.erase(rows.m_results.begin() + from);
  rows.m_images.erase(rows.m_images.begin() + from);
  // The position to counts in the arrays after the removal. Moving row 1 of a b c d e to 3 first
  // leaves a c d e, then gives a c d b e.
  rows.m_files.InsertAt(to, entry);
  rows.m_results.insert(rows.m_results.begin() + to, result);
  rows.m_images.insert(rows.m_images.begin() + to, image);
}

}  // namespace

// Moves the block by carrying the one row above it to just below it, so the cost of the move does
// not depend on shifting the block row by row. Without a row above nothing changes and FALSE comes
// back.
BOOL CFileRows::MoveBlockUp(int first, int last) {
  if (first <= 0 || last >= GetCount() || first > last) return FALSE;
  MoveRow(*this, first - 1, last);
  return TRUE;
}

// The mirror of MoveBlockUp: the row below the block goes in front of it, so a block ending at the
// last row cannot move.
BOOL CFileRows::MoveBlockDown(int first, int last) {
  if (first < 0 || last + 1 >= GetCount() || first > last) return FALSE;
  MoveRow(*this, last + 1, first);
  return TRUE;
}

// Builds a key per row, sorts row numbers instead of rows, then rebuilds the three arrays in that
// order.
void CFileRows::Sort(int key, BOOL descending) {
  const int n = GetCount();
  // Each row's key is made once; comparing is then cheap.
  struct RowKey {
    CString first, second;
    int image = 0;
  };
  std::vector<RowKey> keys(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    RowKey& k = keys[static_cast<size_t>(i)];
    const CDwgFileInfo& e = m_files[i];
    switch (key) {
      case kSortFolderName: k.first = Upper(e.m_strFolder); k.second = Upper(e.m_strName); break;
      case kSortNameFolder: k.first = Upper(e.m_strName); k.second = Upper(e.m_strFolder); break;
      case kSortResultText: k.first = Upper(m_results[static_cast<size_t>(i)]); break;
      case kSortResultNumber: k.first = ResultDigits(m_results[static_cast<size_t>(i)]); break;
      // An unknown key ends up here too, but compare reads image only for kSortState, so its rows
      // all tie and keep their order.
      default: k.image = m_images[static_cast<size_t>(i)]; break;
    }
  }
  auto compare = [key](const RowKey& a, const RowKey& b) {
    if (key == kSortResultNumber) return CompareDigits(a.first, b.first);
    if (key == kSortState) return a.image < b.image ? -1 : (a.image > b.image ? 1 : 0);
    int c = a.first.Compare(b.first);
    if (c == 0) c = a.second.Compare(b.second);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Descending turns the comparison round instead of reversing the finished order, so the stable
  // sort keeps tied rows in their old sequence both ways.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const int c = compare(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
    return descending ? c > 0 : c < 0;
  });
  CDwgFileArray files;
  std::vector<CString> results;
  std::vector<int> images;
  results.reserve(static_cast<size_t>(n));
  images.reserve(static_cast<size_t>(n));
  for (int i : order) {
    CDwgFileInfo entry = m_files[i];
    entry.m_nFlag = 0;  // the rows come back as main drawings, as when added anew
    files.Add(entry);
    results.push_back(m_results[static_cast<size_t>(i)]);
    images.push_back(m_images[static_cast<size_t>(i)]);
  }
  m_files.Copy(files);
  m_results = std::move(results);
  m_images = std::move(images);
}

// The enabled conditions must all hold; with none enabled the row matches.
BOOL CFileRows::Matches(int row, const CFindConditions& c) const {
  const CDwgFileInfo& e = m_files[row];
  if (c.m_bHasName && !MatchFindCondition(e.m_strName, c.m_strName, c.m_nNameType)) return FALSE;
  if (c.m_bHasPath && !MatchFindCondition(e.m_strFolder, c.m_strPath, c.m_nPathType)) return FALSE;
  if (c.m_bHasInfo && !MatchFindCondition(m_results[static_cast<size_t>(row)], c.m_strInfo, c.m_nInfoType)) return FALSE;
  return TRUE;
}

// The given rows are part of the answer, which comes in ascending order. Folders play no role, and
// case is ignored.
std::vector<int> CFileRows::RowsWithSameName(const std::vector<int>& rows) const {
  std::unordered_set<wxString> names;
  for (int r : rows) names.insert(Upper(m_files[r].m_strName));
  std::vector<int> same;
  for (int i = 0; i < GetCount(); ++i)
    if (names.count(Upper(m_files[i].m_strName))) same.push_back(i);
  return same;
}

std::vector<int> CFileRows::RowsWithSameState(const std::vector<int>& rows) const {
  // One slot for each image from 0 to 3; images outside that range are neither collected nor
  // matched.
  std::vector<bool> wanted(4, false);
  for (int r : rows) {
    const int image = m_images[static_cast<size_t>(r)];
    if (image >= 0 && image < 4) wanted[static_cast<size_t>(image)] = true;
  }
  std::vector<int> same;
  for (int i = 0; i < GetCount(); ++i) {
    const int image = m_images[static_cast<size_t>(i)];
    if (image >= 0 && image < 4 && wanted[static_cast<size_t>(image)]) same.push_back(i);
  }
  return same;
}

// An empty table counts as complete and gives TRUE.
BOOL CFileRows::AllRowsHaveResult() const {
  return std::all_of(m_results.begin(), m_results.end(), [](const CString& r) { return !r.IsEmpty(); });
}

std::vector<CString> CFileRows::FullPaths() const {
  std::vector<CString> paths;
  paths.reserve(static_cast<size_t>(GetCount()));
  for (const CDwgFileInfo& e : m_files) paths.push_back(e.GetFullPath());
  return paths;
}

// Returns the row to insert before, or -1 when the question was cancelled. askAppend runs only if
// the last row is the sole selection: with 5 rows and row 4 selected, IDYES gives 5 and IDNO gives
// 4.
int AddFilesPosition(int rowCount, const std::vector<int>& selected, const std::function<int()>& askAppend) {
  if (rowCount <= 0) return 0;
  if (selected.size() != 1) return rowCount;
  const int row = selected.front();
  if (row < rowCount - 1) return row;
  switch (askAppend()) {
    case IDYES: return rowCount;
    case IDNO: return rowCount - 1;
    default: return -1;
  }
}

void CollectDrawingFiles(const CString& folder, BOOL withSubFolders, std::vector<CString>& paths) {
  namespace fs = std::filesystem;
  std::set<fs::path> visited;
  std::function<void(const fs::path&)> walk = [&](const fs::path& dir) {
    std::error_code ec;
    // The canonical path resolves links, so a link back to a walked folder is recognised and the
    // recursion ends. A folder that cannot be resolved is skipped.
    const fs::path real = fs::canonical(dir, ec);
    if (ec || !visited.insert(real).second) return;
    std::vector<fs::directory_entry> entries;
    // Entries are gathered first because a directory iterator promises no order. A read error ends
    // the loop but keeps the entries already read.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
      return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& entry : entries) {
      std::error_code entryError;
      // Tested before the ending, so a folder called x.dwg is walked or skipped, not listed as a
      // drawing.
      if (entry.is_directory(entryError)) {
        if (withSubFolders) walk(entry.path());
        continue;
      }
      const CString name(afx::FileNameToText(entry.path().native()));
      const CString tail = name.Right(4).Lower();
      if (tail == L".dwg" || tail == L".dxf") paths.push_back(name);
    }
  };
  walk(fs::path(afx::FileNameToBytes(folder)));
}

// Expects ascending rows: {3, 2} fails. An empty list or a single row passes.
BOOL IsConsecutive(const std::vector<int>& rows) {
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i] != rows[i - 1] + 1) return FALSE;
  return TRUE;
}

void FitColumnWidths(const int fitted[3], int clientWidth, BOOL toScreen, int widths[3]) {
  for (int i = 0; i < 3; ++i) widths[i] = fitted[i];
  if (!toScreen) return;
  const long long sum = static_cast<long long>(widths[0]) + widths[1] + widths[2];
  if (sum <= 0) return;
  // The product is formed in 64 bits before the division, so a wide window cannot overflow it.
  const int w0 = static_cast<int>(clientWidth * static_cast<long long>(widths[0]) / sum);
  const int w1 = static_cast<int>(clientWidth * static_cast<long long>(widths[1]) / sum);
  widths[0] = w0;
  widths[1] = w1;
  // The last column takes what rounding down left over: 100, 300, 101 in 1000 gives 199, 598 and
  // 203.
  widths[2] = clientWidth - w0 - w1;
}

// Both units round down: 1023 bytes show as 0K and 1048575 as 1023K.
CString FormatFileSize(long long bytes) {
  CString text;
  if (bytes < 1048576) {
    text.Format(L"%lldK", bytes / 1024);
  } else {
    text.Format(L"%lldM", bytes / 1048576);
  }
  return text;
}

CString FormatFileTip(const CString& path) {
  struct stat st {};
  if (::stat(afx::FileNameToBytes(path).c_str(), &st) != 0) return L"没有找到文件";
  CString tip = L"文件大小：" + FormatFileSize(st.st_size) + L"  ";
  char when[64] = "";
  std::tm local{};
  const time_t mtime = st.st_mtime;
  // If the time cannot be converted, when stays empty and the tip goes on without a date.
  if (localtime_r(&mtime, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  tip += L"修改时间：" + CString(when) + L"  ";
  // The file's own write bit, as the read-only attribute of a file.
  tip += CString(L"文档只读：") + ((st.st_mode & S_IWUSR) ? L"否" : L"是") + L"  ";
  return tip.Left(79);
}

// A summary wins over the row count, so the third step shows even for an empty table.
CString StepHintText(int rowCount, const CString& summary) {
  if (!summary.IsEmpty()) return L"第三步：批处理完成，" + summary;
  return rowCount == 0 ? CString(L"第一步：请先添加图形文件，或打开以前保存的文件名称列表")
                       : CString(L"第二步：图形文件已经添加，可以执行“批量处理”面板下的批处理命令");
}
