// Object ids and handles. An id stays valid for the life of its database and
// names one object of it; a handle is the drawing's own name of an object,
// kept across saving and reading.
#pragma once

#include <functional>

#include "arx/db/acadstrc.h"
#include "arx/db/adesk.h"
#include "arx/ge/acarray.h"

class AcDbDatabase;
class AcRxClass;
struct AcDbStub;

class AcDbHandle {
 public:
  AcDbHandle() = default;
  AcDbHandle(Adesk::UInt64 value) : m_value(value) {}
  AcDbHandle(int low, int high)
      : m_value((static_cast<Adesk::UInt64>(static_cast<Adesk::UInt32>(high)) << 32) | static_cast<Adesk::UInt32>(low)) {}
  // From hexadecimal text, as the drawing file writes handles.
  explicit AcDbHandle(const ACHAR* hex);
  explicit AcDbHandle(const char* hex);

  bool isNull() const { return m_value == 0; }
  void setNull() { m_value = 0; }
  Adesk::UInt32 low() const { return static_cast<Adesk::UInt32>(m_value); }
  Adesk::UInt32 high() const { return static_cast<Adesk::UInt32>(m_value >> 32); }
  Adesk::UInt64 value() const { return m_value; }
  operator Adesk::UInt64() const { return m_value; }
  AcDbHandle& operator=(Adesk::UInt64 v) { m_value = v; return *this; }
  AcDbHandle& operator++() { ++m_value; return *this; }
  AcDbHandle operator++(int) { AcDbHandle h = *this; ++m_value; return h; }
  void increment() { ++m_value; }
  AcDbHandle operator+(const AcDbHandle& h) const { return AcDbHandle(m_value + h.m_value); }
  bool operator==(const AcDbHandle& h) const { return m_value == h.m_value; }
  bool operator!=(const AcDbHandle& h) const { return m_value != h.m_value; }
  bool operator<(const AcDbHandle& h) const { return m_value < h.m_value; }
  bool operator>(const AcDbHandle& h) const { return m_value > h.m_value; }
  bool operator<=(const AcDbHandle& h) const { return m_value <= h.m_value; }
  bool operator>=(const AcDbHandle& h) const { return m_value >= h.m_value; }

  // Upper-case hexadecimal without leading zeros ("0" for the null handle).
  // The buffer form answers false when it is too small.
  bool getIntoAsciiBuffer(ACHAR* buffer, size_t size) const;
  void getIntoAsciiBuffer(char* buffer17) const;

 private:
  Adesk::UInt64 m_value = 0;
};

class AcDbObjectId {
 public:
  AcDbObjectId() = default;
  AcDbObjectId(AcDbStub* stub) : m_stub(stub) {}
  static const AcDbObjectId kNull;

  bool isNull() const { return m_stub == nullptr; }
  void setNull() { m_stub = nullptr; }
  // A non-null id whose database still exists.
  bool isValid() const;
  bool isErased() const;
  bool isEffectivelyErased() const { return isErased(); }
  AcDbDatabase* database() const;
  AcDbDatabase* originalDatabase() const { return database(); }
  AcDbHandle handle() const;
  AcRxClass* objectClass() const;
  bool objectLeftOnDisk() const { return false; }

  // The id as a number and back (the platform's "old id"), for keeping ids in
  // integer fields and ads names.
  Adesk::IntDbId asOldId() const { return static_cast<Adesk::IntDbId>(reinterpret_cast<Adesk::IntPtr>(m_stub)); }
  AcDbObjectId& setFromOldId(Adesk::IntDbId oldId) {
    m_stub = reinterpret_cast<AcDbStub*>(static_cast<Adesk::IntPtr>(oldId));
    return *this;
  }

  operator AcDbStub*() const { return m_stub; }
  bool operator==(const AcDbObjectId& o) const { return m_stub == o.m_stub; }
  bool operator!=(const AcDbObjectId& o) const { return m_stub != o.m_stub; }
  bool operator<(const AcDbObjectId& o) const { return std::less<const AcDbStub*>()(m_stub, o.m_stub); }
  bool operator>(const AcDbObjectId& o) const { return o < *this; }
  bool operator<=(const AcDbObjectId& o) const { return !(o < *this); }
  bool operator>=(const AcDbObjectId& o) const { return !(*this < o); }

 private:
  AcDbStub* m_stub = nullptr;
};

// The kinds of reference an id field makes; the plain id serves them all.
using AcDbHardOwnershipId = AcDbObjectId;
using AcDbSoftOwnershipId = AcDbObjectId;
using AcDbHardPointerId = AcDbObjectId;
using AcDbSoftPointerId = AcDbObjectId;

using AcDbObjectIdArray = AcArray<AcDbObjectId>;

template <>
struct std::hash<AcDbObjectId> {
  size_t operator()(const AcDbObjectId& id) const noexcept { return std::hash<const AcDbStub*>()(id); }
};
