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

}  // namespace kvt
