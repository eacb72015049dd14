/*
 * Turns a workbook into a file in two moves: it is written out in full in the temporary folder,
 * and only then given its final name by a rename that refuses to replace anything. One variable
 * holds the path of the file in progress, and each failure after that file's creation unlinks it.
 * When the two folders lie on different file systems, the finished file is first copied beside its
 * target, because a rename cannot cross from one to the other.
 */
#include "xlsx/tablefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/stdpaths.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "afx/filename.h"
#include "afx/folders.h"

namespace xlsx {

namespace {

void Say(CString* why, const CString& text) {
  if (why) *why = text;
}

CString SystemError(int error) { return CString(std::strerror(error)); }

// A fresh empty file by a pattern ending in "XXXXXX"; "" when none can be made.
std::string MakeUniqueFile(std::string pattern, int* error) {
  // mkstemp writes the name it chose over the X's in this buffer. The pattern is therefore taken
  // by value, and the changed string is what the caller gets back.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    *error = errno;
    return std::string();
  }
  ::close(fd);
  return pattern;
}

// Copies a file into a fresh hidden name in folder; "" on failure.
std::string CopyInto(const std::string& from, const std::string& folder, int* error) {
  std::string to = MakeUniqueFile(folder + "/.qor-table.XXXXXX", error);
  if (to.empty()) return to;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = in >= 0 && out >= 0;
  char buffer[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    // A short write ends the copy as a failure, just as a read error does, so a truncated table
    // never gets as far as the rename.
    ok = n > 0 && ::write(out, buffer, static_cast<size_t>(n)) == n;
  }
  // The data is flushed to disk before the caller renames the copy, so the final name is not given
  // to contents that exist only in the cache.
  ok = ok && ::fsync(out) == 0;
  if (!ok) *error = errno ? errno : EIO;
  if (in >= 0) ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(to.c_str());
    return std::string();
  }
  return to;
}

}  // namespace

CString TableFolder() {
  if (const char* dir = std::getenv("QOR_TABLE_DIR"); dir && *dir) return CString(afx::FileNameToText(dir));
  return wxStandardPaths::Get().GetDocumentsDir();
}

bool SaveTable(const Workbook& workbook, const CString& title, CString& savedPath, CString* why) {
  return SaveTable(workbook, title, std::time(nullptr), savedPath, why);
}

bool SaveTable(const Workbook& workbook, const CString& title, std::time_t when, CString& savedPath, CString* why) {
  const CString temp = afx::GetTempFolder();
  if (temp.IsEmpty()) {
    Say(why, L"没有可用的临时文件夹");
    return false;
  }
  std::string folder = afx::FileNameToBytes(TableFolder());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const CString folderText(afx::FileNameToText(folder));

  int error = 0;
  const std::string scratch = afx::FileNameToBytes(temp);
  std::string written = MakeUniqueFile(scratch + ".qor-table.XXXXXX", &error);
  if (written.empty()) {
    Say(why, L"无法在临时文件夹" + temp + L"中创建文件：" + SystemError(error));
    return false;
  }
  CString writeWhy;
  if (!workbook.WriteFile(written, scratch, &writeWhy)) {
    ::unlink(written.c_str());
    Say(why, writeWhy);
    return false;
  }

  char stamp[32];
  std::tm local{};
  ::localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "_%Y%m%d_%H%M%S", &local);
  const std::string base = folder + "/" + afx::FileNameToBytes(title) + stamp;

  bool copied = false;
  for (int n = 1; n <= 9999; ++n) {
    const std::string target = n == 1 ? base + ".xlsx" : base + "_" + std::to_string(n) + ".xlsx";
    error = afx::RenameNoReplace(written, target);
    // The copy is made once at most. If its first name is taken, the later numbers are tried with
    // the copy, which already lies in the table folder.
    if (error == EXDEV && !copied) {
      // The temporary folder is often on another file system (a RAM disk):
      // the file moves over as a copy inside the table folder first.
      int copyError = 0;
      std::string copy = CopyInto(written, folder, &copyError);
      if (copy.empty()) {
        error = copyError;
        break;
      }
      ::unlink(written.c_str());
      written = copy;
      copied = true;
      error = afx::RenameNoReplace(written, target);
    }
    if (error == 0) {
      savedPath = CString(afx::FileNameToText(target));
      return true;
    }
    // Only a taken name is worth another number. After 9999 taken names the loop ends with EEXIST
    // still in error, and that becomes the reported reason.
    if (error != EEXIST) break;
  }
  ::unlink(written.c_str());
  Say(why, L"无法在文件夹" + folderText + L"中保存表格文件：" + SystemError(error));
  return false;
}

}  // namespace xlsx
