// The part every object's record shares, described once and visited two
// ways: reading a record's frame (openObject) and writing a record
// (RecordEncoder). What it covers: after the extended data (and an
// entity's graphics) the entity's properties, or an object's reactor count
// and flags; in the handle stream the owner, reactors, extension
// dictionary and an entity's layer, linetype, links, colour book,
// material, plot style and visual styles.
#pragma once

#include <cstdint>
#include <vector>

#include "bits.h"
#include "objects.h"

namespace qor::dwg {

template <class S>
void describeSharedData(S& s, ObjectFrame& f) {
  const AcDb::AcDbDwgVersion v = s.version();
  // From 2004 a bit says there is no extension dictionary (before, its
  // reference is always there).
  bool noXDictionary = !f.hasXDictionary;
  if (f.isEntity) {
    s.BB(f.entmode);
    s.BL(f.reactorCount);
    if (v >= AcDb::kDHL_1018) s.B(noXDictionary);
    if (v >= AcDb::kDHL_1027) s.B(f.dataStore);
    if (v <= AcDb::kDHL_1014) s.B(f.byLayerLinetype);
    // 2004 and later keep no links (and no bit for them).
    if (v <= AcDb::kDHL_1015) s.B(f.noLinks);
    s.ENC(f.color);
    s.BD(f.linetypeScale);
    if (v >= AcDb::kDHL_1015) {
      s.BB(f.linetypeFlags);
      s.BB(f.plotStyleFlags);
    }
    if (v >= AcDb::kDHL_1021) {
      s.BB(f.materialFlags);
      s.RC(f.shadowFlags);
    }
    if (v >= AcDb::kDHL_1024) {
      s.B(f.fullVisualStyle);
      s.B(f.faceVisualStyle);
      s.B(f.edgeVisualStyle);
    }
    s.BS(f.invisible);
    if (v >= AcDb::kDHL_1015) s.RC(f.lineweight);
  } else {
    s.BL(f.reactorCount);
    if (v >= AcDb::kDHL_1018) s.B(noXDictionary);
    if (v >= AcDb::kDHL_1027) s.B(f.dataStore);
  }
  if (v >= AcDb::kDHL_1018) f.hasXDictionary = !noXDictionary;
}

template <class S>
void describeSharedHandles(S& s, ObjectFrame& f) {
  const AcDb::AcDbDwgVersion v = s.version();
  if (!f.isEntity || f.entmode == 0) s.near(f.owner);
  s.reactors(f.reactors, f.reactorCount);
  if (f.hasXDictionary) s.H(HandleKind::kHardOwner, f.xdictionary);
  if (!f.isEntity) return;
  if (v <= AcDb::kDHL_1014) {
    s.H(HandleKind::kHardPointer, f.layer);
    if (!f.byLayerLinetype) s.H(HandleKind::kHardPointer, f.linetype);
  }
  if (v <= AcDb::kDHL_1015 && !f.noLinks) {
    s.near(f.previous);
    s.near(f.next);
  }
  if (v >= AcDb::kDHL_1018 && f.color.hasBookHandle) s.H(HandleKind::kHardPointer, f.colorBook);
  if (v >= AcDb::kDHL_1015) {
    s.H(HandleKind::kHardPointer, f.layer);
    if (f.linetypeFlags == 3) s.H(HandleKind::kHardPointer, f.linetype);
  }
  if (v >= AcDb::kDHL_1021 && f.materialFlags == 3) s.H(HandleKind::kHardPointer, f.material);
  if (v >= AcDb::kDHL_1015 && f.plotStyleFlags == 3) s.H(HandleKind::kHardPointer, f.plotStyle);
  if (v >= AcDb::kDHL_1024) {
    const bool used[3] = {f.fullVisualStyle, f.faceVisualStyle, f.edgeVisualStyle};
    for (int i = 0; i < 3; ++i)
      if (used[i]) s.H(HandleKind::kHardPointer, f.visualStyles[i]);
  }
}

// Reads the shared part into the frame (handles made absolute).
class SharedReader {
 public:
  explicit SharedReader(ObjectFrame& f) : m_f(f), m_r(f.data) {}
  AcDb::AcDbDwgVersion version() const { return m_r.version(); }
  void B(bool& x) { x = m_r.B() != 0; }
  void BB(unsigned& x) { x = m_r.BB(); }
  void BL(std::uint32_t& x) { x = static_cast<std::uint32_t>(m_r.BL()); }
  void BS(std::int16_t& x) { x = m_r.BS(); }
  void BD(double& x) { x = m_r.BD(); }
  void RC(std::uint8_t& x) { x = m_r.RC(); }
  void ENC(Color& c) { c = m_r.ENC(); }
  void H(HandleKind, std::uint64_t& h) { h = m_f.handleRef(); }
  void near(std::uint64_t& h) { h = m_f.handleRef(); }
  // A broken count is not followed past the stream's end.
  void reactors(std::vector<std::uint64_t>& list, std::uint32_t count) {
    list.clear();
    for (std::uint32_t i = 0; i < count && !m_f.handles.overrun(); ++i) list.push_back(m_f.handleRef());
  }

 private:
  ObjectFrame& m_f;
  BitReader& m_r;
};

// Writes the shared part of a frame's values: the owner and the links as
// the program that saves drawings gives them (an offset from the object's
// handle when the offset is the smaller number, as the fixtures' records
// show), the other references absolute.
class SharedWriter {
 public:
  SharedWriter(BitWriter& data, BitWriter& handles, std::uint64_t self) : m_d(data), m_h(handles), m_self(self) {}
  AcDb::AcDbDwgVersion version() const { return m_d.version(); }
  void B(bool& x) { m_d.B(x ? 1 : 0); }
  void BB(unsigned& x) { m_d.BB(x); }
  void BL(std::uint32_t& x) { m_d.BL(static_cast<std::int32_t>(x)); }
  void BS(std::int16_t& x) { m_d.BS(x); }
  void BD(double& x) { m_d.BD(x); }
  void RC(std::uint8_t& x) { m_d.RC(x); }
  void ENC(Color& c) { m_d.ENC(c); }
  void H(HandleKind kind, std::uint64_t& h) { m_h.H(handleOf(kind, h)); }
  void near(std::uint64_t& h) { m_h.H(nearPointer(m_self, h)); }
  void reactors(std::vector<std::uint64_t>& list, std::uint32_t) {
    for (std::uint64_t& r : list) H(HandleKind::kSoftPointer, r);
  }
  static HandleRef nearPointer(std::uint64_t self, std::uint64_t target) {
    if (target == 0) return handleOf(HandleKind::kSoftPointer, 0);
    if (target == self + 1) return {0x6, 0};
    if (target + 1 == self) return {0x8, 0};
    const std::uint64_t offset = target > self ? target - self : self - target;
    if (offset < target) return {static_cast<std::uint8_t>(target > self ? 0xA : 0xC), offset};
    return handleOf(HandleKind::kSoftPointer, target);
  }

 private:
  BitWriter& m_d;
  BitWriter& m_h;
  std::uint64_t m_self;
};

}  // namespace qor::dwg
