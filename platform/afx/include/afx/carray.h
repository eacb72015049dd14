// CArray: the MFC growable array the system's code uses for its collections,
// on std::vector. Indexes are int as in MFC; an index or count out of range
// raises CInvalidArgException in every build, as the platform does, so a
// caller's mistake is an error it can catch rather than undefined behaviour.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "afx/exception.h"
#include "afx/wintypes.h"

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  virtual ~CArray() = default;

  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return m_items.empty(); }

  void SetSize(int newSize) { m_items.resize(newSize < 0 ? 0 : static_cast<size_t>(newSize)); }
  void RemoveAll() { m_items.clear(); }

  const TYPE& GetAt(int i) const { return m_items[Checked(i)]; }
  TYPE& GetAt(int i) { return m_items[Checked(i)]; }
  TYPE& ElementAt(int i) { return m_items[Checked(i)]; }
  void SetAt(int i, ARG_TYPE v) { m_items[Checked(i)] = v; }
  const TYPE& operator[](int i) const { return GetAt(i); }
  TYPE& operator[](int i) { return GetAt(i); }
  const TYPE* GetData() const { return m_items.data(); }
  TYPE* GetData() { return m_items.data(); }

  // Grows the array when i is past its end, as MFC's SetAtGrow does.
  void SetAtGrow(int i, ARG_TYPE v) {
    if (i < 0) Refuse("SetAtGrow", i);
    if (i >= GetSize()) SetSize(i + 1);
    m_items[static_cast<size_t>(i)] = v;
  }
  int Add(ARG_TYPE v) {
    m_items.push_back(v);
    return GetSize() - 1;
  }
  int Append(const CArray& other) {
    const int first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
  }
  void Copy(const CArray& other) { m_items = other.m_items; }
  void InsertAt(int i, ARG_TYPE v, int count = 1) {
    if (i < 0 || i > GetSize() || count < 0) Refuse("InsertAt", i);
    m_items.insert(m_items.begin() + i, static_cast<size_t>(count), v);
  }
  void RemoveAt(int i, int count = 1) {
    if (i < 0 || count < 0 || i > GetSize() - count) Refuse("RemoveAt", i);
    m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
  }

  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  size_t Checked(int i) const {
    if (i < 0 || i >= GetSize()) Refuse("index", i);
    return static_cast<size_t>(i);
  }
  [[noreturn]] void Refuse(const char* what, int i) const {
    throw CInvalidArgException("CArray " + std::string(what) + " " + std::to_string(i) + " out of range 0.." +
                               std::to_string(GetSize()));
  }
  std::vector<TYPE> m_items;
};
