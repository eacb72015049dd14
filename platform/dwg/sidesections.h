// The side sections a save makes for the drawing as it is now, rather than
// keeping the file's: its preview and the application that saved it
// (internal to the codec). A drawing saved unchanged keeps the file's.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <thread>

#include "arx/db/db.h"

namespace qor::dxf {
class Codec;
}

namespace qor::dwg {

// The preview section (start sentinel, size, the images' records, an
// 80-byte header image of zeros, the picture, end sentinel) of the drawing
// as it is now: its current space fitted to its extents, drawn on the CAD
// program's screen ground, as an 8-bit DIB to 2010 and a PNG from 2013.
// The picture is the preview painter's (previewpainter.h), loaded on the
// first save that needs it, and drawn on a thread of its own from the
// moment the object is made, while the save goes on (both only read the
// drawing; where no thread can be started, take draws it).
class PreviewSection {
 public:
  PreviewSection(AcDbDatabase& db, AcDb::AcDbDwgVersion version);
  // Waits for the picture.
  ~PreviewSection();
  PreviewSection(const PreviewSection&) = delete;
  PreviewSection& operator=(const PreviewSection&) = delete;

  // The section, its records naming file addresses as if its first byte
  // lay at address (movePreview, writer.h, moves them where it lands);
  // false and why when the painter cannot be loaded or drew nothing. What
  // the drawing threw is thrown here.
  bool take(std::uint32_t address, std::string& out, std::string& why);

 private:
  void paint();
  AcDbDatabase& m_db;
  AcDb::AcDbDwgVersion m_version;
  std::thread m_painting;
  bool m_drawn = false, m_painted = false;
  std::string m_image, m_why;
  std::uint8_t m_code = 0;
  std::exception_ptr m_failure;
};

// The AppInfo section (2004 and later) naming the program that saved the
// file: this host, with its version.
std::string appInfoSection();

// The AppInfoHistory section (2004 and later) of a file made from nothing:
// the one save it has seen, this host's (its version, the comment and the
// product information AppInfo holds). A file read keeps its own history.
std::string appInfoHistorySection();

// The FileDepList section (2004 and later): the files the drawing depends
// on, as the CAD program lists them: the fonts of its text styles (a name
// without extension is a shape font, .shx), the plot configuration files
// and plot-style tables its layouts name, its external references and its
// images, each with the folder it was found in, its time and size (unknown
// when it is not found) and the number of records naming it; a found
// external reference with its file's fingerprint and version identities,
// read from that file's header (none where it does not read as a drawing).
// Texts in the drawing's code page to 2004 (codec), UTF-16 after. Empty
// when the drawing depends on no file.
std::string fileDepListSection(AcDbDatabase& db, AcDb::AcDbDwgVersion version, const qor::dxf::Codec& codec);

}  // namespace qor::dwg
