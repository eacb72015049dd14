#include "output.h"

#include <cairo-pdf.h>
#include <cups/cups.h>
// jpeglib.h expects size_t and FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <cmath>
#include <memory>
#include <vector>

#include "afx/atomicfile.h"
#include "afx/cstring.h"
#include "afx/encoding.h"
#include "afx/filename.h"

namespace plot::detail {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kImagePixelsPerMm = 100.0 / 25.4;

std::wstring Wide(const std::string& utf8) { return CString::FromUTF8(utf8.c_str()).ToStdWstring(); }

cairo_status_t WriteToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<afx::CAtomicFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::wstring FileReason(const std::string& path, const std::string& reason) {
  return afx::FileNameToText(path) + L": " + afx::FileNameToText(reason);
}

// A file a document writes as it is made: a new version beside the target,
// which replaces the target only when the document is finished whole.
class PlotFile {
 public:
  bool Open(const std::string& path, std::wstring* why) {
    m_path = path;
    std::string reason;
    if (m_file.Open(path, &reason)) return true;
    if (why) *why = FileReason(path, reason);
    return false;
  }
  afx::CAtomicFile& File() { return m_file; }
  // Why a write failed, naming the file; empty while none has.
  std::wstring WriteFailure() const {
    const std::string reason = m_file.WriteFailure();
    return reason.empty() ? std::wstring() : FileReason(m_path, reason);
  }
  bool Commit(std::wstring* why) {
    std::string reason;
    if (m_file.Commit(&reason)) return true;
    if (why) *why = FileReason(m_path, reason);
    return false;
  }

 private:
  std::string m_path;
  afx::CAtomicFile m_file;
};

// The file of the document's page n (1-based) of an image device: the
// second page and on get "-n" before the extension.
std::string PageFileName(const std::string& name, int page) {
  if (page <= 1) return name;
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  const std::string suffix = "-" + std::to_string(page);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

// PDF pages, streamed as cairo makes them into the plot file, or, for a
// job sent to a printer, into memory.
class PdfPages {
 public:
  // Into the file when toFile (opened with the first page), else into
  // memory.
  PdfPages(bool toFile, std::string fileName) : m_toFile(toFile), m_fileName(std::move(fileName)) {}
  ~PdfPages() {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
  }
  cairo_t* Begin(double w, double h, const std::wstring& title, std::wstring* why) {
    if (m_surface != nullptr) {
      cairo_pdf_surface_set_size(m_surface, w, h);
      return m_cr;
    }
    if (m_toFile) {
      m_file = std::make_unique<PlotFile>();
      if (!m_file->Open(m_fileName, why)) return nullptr;
      m_surface = cairo_pdf_surface_create_for_stream(WriteToFile, &m_file->File(), w, h);
    } else {
      m_surface = cairo_pdf_surface_create_for_stream(WriteToString, &m_bytes, w, h);
    }
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
      if (why) *why = L"the PDF cannot be made";
      return nullptr;
    }
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, afx::Utf8Encode(title).c_str());
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "draweditor");
    m_cr = cairo_create(m_surface);
    return m_cr;
  }
  bool End(std::wstring* why) {
    cairo_show_page(m_cr);
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
      if (why) *why = WriteFailureOr(L"the page cannot be drawn: " + Wide(cairo_status_to_string(cairo_status(m_cr))));
      return false;
    }
    return true;
  }
  // Finishes the PDF: the file is put in place, or the whole job's bytes
  // are handed back.
  bool Finish(std::string* bytes, std::wstring* why) {
    if (m_surface == nullptr) {
      if (why) *why = L"the document has no page";
      return false;
    }
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_finish(m_surface);
    const cairo_status_t status = cairo_surface_status(m_surface);
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
      if (why) *why = WriteFailureOr(L"the PDF cannot be finished: " + Wide(cairo_status_to_string(status)));
      return false;
    }
    if (m_file) return m_file->Commit(why);
    if (bytes) bytes->swap(m_bytes);
    return true;
  }

 private:
  // A failed write of the file says why, naming the file, before what cairo
  // makes of it.
  std::wstring WriteFailureOr(const std::wstring& otherwise) const {
    std::wstring failure = m_file ? m_file->WriteFailure() : std::wstring();
    return failure.empty() ? otherwise : failure;
  }

  bool m_toFile;
  std::string m_fileName;
  std::unique_ptr<PlotFile> m_file;
  std::string m_bytes;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
};

// A document whose pages are made as one PDF.
class PdfDocumentSink : public PageSink {
 public:
  PdfDocumentSink(SinkRequest request, bool toFile)
      : m_request(std::move(request)), m_pages(toFile, m_request.fileName) {}
  cairo_t* BeginPage(double w, double h, std::wstring* why) override { return m_pages.Begin(w, h, m_request.title, why); }
  bool EndPage(std::wstring* why) override { return m_pages.End(why); }
  double UnitsPerMm(bool) const override { return kPointsPerMm; }

 protected:
  SinkRequest m_request;
  PdfPages m_pages;
};

class PdfSink final : public PdfDocumentSink {
 public:
  explicit PdfSink(SinkRequest request) : PdfDocumentSink(std::move(request), true) {}
  bool Finish(std::wstring* why) override { return m_pages.Finish(nullptr, why); }
  bool ShowsPagesAsWritten() const override { return true; }
};

bool EncodeJpeg(cairo_surface_t* surface, afx::CAtomicFile& out) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(cinfo.next_scanline) * stride);
    for (int x = 0; x < w; ++x) {
      row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(src[x] & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const bool written = size > 0 && out.Write(buffer, size);
  std::free(buffer);
  return written;
}

// One image file per page, each written as it is encoded and put in place
// when the document ends. Pages of one size are drawn on one image.
class ImageSink final : public PageSink {
 public:
  ImageSink(SinkRequest request, bool jpeg) : m_request(std::move(request)), m_jpeg(jpeg) {}
  ~ImageSink() override {
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface) cairo_surface_destroy(m_surface);
  }
  cairo_t* BeginPage(double w, double h, std::wstring* why) override {
    const int pw = std::max(1, static_cast<int>(std::lround(w))), ph = std::max(1, static_cast<int>(std::lround(h)));
    if (pw > 20000 || ph > 20000) {
      if (why) *why = L"the image is too large";
      return nullptr;
    }
    if (m_cr) cairo_destroy(m_cr);
    if (m_surface != nullptr &&
        (cairo_image_surface_get_width(m_surface) != pw || cairo_image_surface_get_height(m_surface) != ph)) {
      cairo_surface_destroy(m_surface);
      m_surface = nullptr;
    }
    if (m_surface == nullptr) m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    m_cr = cairo_create(m_surface);
    cairo_set_source_rgb(m_cr, 1, 1, 1);
    cairo_paint(m_cr);
    return m_cr;
  }
  bool EndPage(std::wstring* why) override {
    cairo_destroy(m_cr);
    m_cr = nullptr;
    cairo_surface_flush(m_surface);
    auto file = std::make_unique<PlotFile>();
    if (!file->Open(PageFileName(m_request.fileName, static_cast<int>(m_pages.size()) + 1), why)) return false;
    const bool ok = m_jpeg ? EncodeJpeg(m_surface, file->File())
                           : cairo_surface_write_to_png_stream(m_surface, WriteToFile, &file->File()) ==
                                 CAIRO_STATUS_SUCCESS;
    if (!ok) {
      if (why) {
        *why = file->WriteFailure();
        if (why->empty()) *why = L"the image cannot be encoded";
      }
      return false;
    }
    m_pages.push_back(std::move(file));
    return true;
  }
  bool Finish(std::wstring* why) override {
    if (m_pages.empty()) {
      if (why) *why = L"the document has no page";
      return false;
    }
    for (const std::unique_ptr<PlotFile>& page : m_pages)
      if (!page->Commit(why)) return false;
    return true;
  }
  double UnitsPerMm(bool) const override { return kImagePixelsPerMm; }
  bool ShowsPagesAsWritten() const override { return true; }

 private:
  SinkRequest m_request;
  bool m_jpeg;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cr = nullptr;
  std::vector<std::unique_ptr<PlotFile>> m_pages;
};

// A printer: the document as a PDF job, sent when it is finished, or
// written to the plot file.
class PrinterSink final : public PdfDocumentSink {
 public:
  // Its job goes to a file only when plotted to a file.
  explicit PrinterSink(const SinkRequest& request) : PdfDocumentSink(request, request.toFile) {}
  bool Finish(std::wstring* why) override {
    if (m_request.toFile) return m_pages.Finish(nullptr, why);
    std::string bytes;
    return m_pages.Finish(&bytes, why) && Send(bytes, why);
  }
  bool ShowsPagesAsWritten() const override { return false; }

 private:
  bool Send(const std::string& bytes, std::wstring* why) {
    auto fail = [&](const std::wstring& text) {
      if (why) *why = L"printer " + m_request.device.name + L": " + text;
      return false;
    };
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (http == nullptr) return fail(L"the print server cannot be reached");
    cups_dest_t* dest = cupsGetNamedDest(http, m_request.device.destination.c_str(), nullptr);
    if (dest == nullptr) {
      httpClose(http);
      return fail(L"the print server does not know it");
    }
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    int count = 0;
    cups_option_t* options = nullptr;
    const std::string media = afx::Utf8Encode(m_request.mediaName);
    if (!media.empty()) count = cupsAddOption(CUPS_MEDIA, media.c_str(), count, &options);
    if (m_request.copies > 1) count = cupsAddOption(CUPS_COPIES, std::to_string(m_request.copies).c_str(), count, &options);
    const std::string title = afx::Utf8Encode(m_request.title);
    int job = 0;
    bool ok = false;
    std::wstring error;
    if (cupsCreateDestJob(http, dest, info, &job, title.c_str(), count, options) > IPP_STATUS_OK_CONFLICTING) {
      error = Wide(cupsLastErrorString());
    } else if (cupsStartDestDocument(http, dest, info, job, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1) !=
               HTTP_STATUS_CONTINUE) {
      error = Wide(cupsLastErrorString());
    } else if (cupsWriteRequestData(http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
      cupsFinishDestDocument(http, dest, info);
      error = Wide(cupsLastErrorString());
    } else if (cupsFinishDestDocument(http, dest, info) > IPP_STATUS_OK_CONFLICTING) {
      error = Wide(cupsLastErrorString());
    } else {
      ok = true;
    }
    cupsFreeOptions(count, options);
    if (info != nullptr) cupsFreeDestInfo(info);
    cupsFreeDests(1, dest);
    httpClose(http);
    return ok ? true : fail(error);
  }
};

}  // namespace

PageSink::~PageSink() = default;

std::unique_ptr<PageSink> MakeSink(const SinkRequest& request, std::wstring* why) {
  switch (request.device.kind) {
    case DeviceKind::Pdf: return std::make_unique<PdfSink>(request);
    case DeviceKind::Png: return std::make_unique<ImageSink>(request, false);
    case DeviceKind::Jpeg: return std::make_unique<ImageSink>(request, true);
    case DeviceKind::Printer: return std::make_unique<PrinterSink>(request);
    case DeviceKind::None: break;
  }
  if (why) *why = L"the device \"" + request.device.name + L"\" cannot plot";
  return nullptr;
}

}  // namespace plot::detail
