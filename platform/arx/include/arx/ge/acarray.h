// AcArray: the growable array of the drawing platform (ids, points, numbers),
// on std::vector. Indexes are int; out-of-range access is a programming error
// and asserts.
#pragma once

#include <algorithm>
#include <cassert>
#include <vector>

template <typename T>
class AcArray {
 public:
  AcArray() = default;
  explicit AcArray(int physicalLength, int /*growLength*/ = 8) { m_items.reserve(physicalLength > 0 ? physicalLength : 0); }
  AcArray(std::initializer_list<T> items) : m_items(items) {}

  int length() const { return static_cast<int>(m_items.size()); }
  int logicalLength() const { return length(); }
  int physicalLength() const { return static_cast<int>(m_items.capacity()); }
  bool isEmpty() const { return m_items.empty(); }
  AcArray& setLogicalLength(int n) { m_items.resize(n < 0 ? 0 : static_cast<size_t>(n)); return *this; }
  AcArray& setPhysicalLength(int n) { if (n > 0) m_items.reserve(static_cast<size_t>(n)); return *this; }

  const T& at(int i) const { assert(i >= 0 && i < length()); return m_items[static_cast<size_t>(i)]; }
  T& at(int i) { assert(i >= 0 && i < length()); return m_items[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { return at(i); }
  T& operator[](int i) { return at(i); }
  AcArray& setAt(int i, const T& v) { at(i) = v; return *this; }
  const T& first() const { return at(0); }
  const T& last() const { return at(length() - 1); }
  T& first() { return at(0); }
  T& last() { return at(length() - 1); }
  const T* asArrayPtr() const { return m_items.data(); }
  T* asArrayPtr() { return m_items.data(); }

  int append(const T& v) { m_items.push_back(v); return length() - 1; }
  AcArray& append(const AcArray& other) { m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end()); return *this; }
  AcArray& insertAt(int i, const T& v) { assert(i >= 0 && i <= length()); m_items.insert(m_items.begin() + i, v); return *this; }
  AcArray& removeAt(int i) { assert(i >= 0 && i < length()); m_items.erase(m_items.begin() + i); return *this; }
  AcArray& removeSubArray(int first, int last) {
    assert(first >= 0 && first <= last && last < length());
    m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
    return *this;
  }
  AcArray& removeFirst() { return removeAt(0); }
  AcArray& removeLast() { return removeAt(length() - 1); }
  AcArray& removeAll() { m_items.clear(); return *this; }
  bool remove(const T& v, int start = 0) {
    int i = 0;
    if (!find(v, i, start)) return false;
    removeAt(i);
    return true;
  }
  bool contains(const T& v, int start = 0) const { int i = 0; return find(v, i, start); }
  bool find(const T& v, int& foundAt, int start = 0) const {
    for (int i = start < 0 ? 0 : start; i < length(); ++i) {
      if (m_items[static_cast<size_t>(i)] == v) { foundAt = i; return true; }
    }
    return false;
  }
  int find(const T& v) const { int i = -1; find(v, i, 0); return i; }
  AcArray& reverse() { std::reverse(m_items.begin(), m_items.end()); return *this; }
  bool operator==(const AcArray& o) const { return m_items == o.m_items; }

  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  std::vector<T> m_items;
};
