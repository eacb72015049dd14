#include "arx/db/fileformats.h"

#include <deque>
#include <mutex>

#include "dbimpl.h"

namespace qarx {

namespace {

std::mutex g_mutex;
// Few, registered at start and never removed: pointers into the list stay
// valid (a deque keeps its elements where they are).
std::deque<DrawingFileFormat>& formats() {
  static std::deque<DrawingFileFormat> list;
  return list;
}

bool hasExtension(std::wstring_view path, const wchar_t* extension) {
  const std::wstring_view ext(extension);
  return path.size() >= ext.size() && qorUpper(path.substr(path.size() - ext.size())) == qorUpper(ext);
}

}  // namespace

void RegisterDrawingFileFormat(const DrawingFileFormat& format) {
  std::lock_guard lock(g_mutex);
  for (DrawingFileFormat& f : formats())
    if (std::string_view(f.name) == format.name) {
      f = format;
      return;
    }
  formats().push_back(format);
}

const DrawingFileFormat* DrawingFileFormatFor(std::wstring_view path) {
  std::lock_guard lock(g_mutex);
  const DrawingFileFormat* other = nullptr;
  for (const DrawingFileFormat& f : formats()) {
    if (!f.extension) other = &f;
    else if (hasExtension(path, f.extension)) return &f;
  }
  return other;
}

const DrawingFileFormat* DrawingFileFormatNamed(std::string_view name) {
  std::lock_guard lock(g_mutex);
  for (const DrawingFileFormat& f : formats())
    if (name == f.name) return &f;
  return nullptr;
}

const DrawingFileFormat* DrawingFileFormatForCopies() {
  std::lock_guard lock(g_mutex);
  for (const DrawingFileFormat& f : formats())
    if (f.writeToMemory && f.readFromMemory) return &f;
  return nullptr;
}

const std::wstring& DrawingReadProblems(const AcDbDatabase& db) { return db.impl()->readProblems; }

}  // namespace qarx
