// Objects of the drawing database opened for the length of a scope: the
// object is closed when the scope ends, on every path, so that no operation
// leaves an object open behind it.
#pragma once

#include "arx/db/db.h"

namespace kvt {

template <class T>
class Opened {
 public:
  Opened() = default;
  explicit Opened(T* object) : m_object(object) {}
  ~Opened() { reset(); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  // Opens the object of id; false (nothing held) when it cannot be opened
  // as a T.
  bool open(AcDbObjectId id, AcDb::OpenMode mode) {
    reset();
    return acdbOpenObject(m_object, id, mode) == Acad::eOk && m_object != nullptr;
  }
  // For the getters that fill a pointer (getBlockTable, getAt …).
  T*& out() {
    reset();
    return m_object;
  }
  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }
  void reset() {
    if (m_object != nullptr) m_object->close();
    m_object = nullptr;
  }
  // Gives up the object without closing it.
  T* release() {
    T* object = m_object;
    m_object = nullptr;
    return object;
  }

 private:
  T* m_object = nullptr;
};

// The layout of that name in the database's layout dictionary, opened in
// the mode; false (nothing held) when the dictionary, the entry or the
// layout cannot be opened.
inline bool OpenLayout(AcDbDatabase* database, const ACHAR* name, Opened<AcDbLayout>& layout, AcDb::OpenMode mode) {
  layout.reset();
  if (database == nullptr) return false;
  AcDbObjectId id;
  {
    Opened<AcDbDictionary> dictionary;
    if (database->getLayoutDictionary(dictionary.out(), AcDb::kForRead) != Acad::eOk || !dictionary) return false;
    if (dictionary->getAt(name, id) != Acad::eOk) return false;
  }
  return layout.open(id, mode);
}

}  // namespace kvt
