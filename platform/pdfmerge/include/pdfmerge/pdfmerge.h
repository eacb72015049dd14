// The PDF-merge component: merges PDF files into one and gives a PDF an
// outline of entries that point to its pages. Each operation answers a
// success flag and a message text (empty on success), as the component the
// plot run was designed against does.
//
// The PDF work (libqpdf) runs in a helper program, qorpdfmerge, one process
// per merge, open and save, limited to the merge time given at creation: a
// helper that has not finished by then is ended, and the operation answers
// "文件合并超时". A target is written to a temporary file and renamed over
// the old one only when it is complete, so a failed or ended operation
// leaves it as it was (or absent).
//
// File names are texts (CString); names that are not UTF-8 on disk come and
// go as afx/filename.h keeps them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "afx/cstring.h"

namespace pdfmerge {

// An opened PDF (from IPdfAccess::Open until Close) and an outline entry
// added to it; both belong to the component that made them.
class CPdfDocument;
class CPdfOutlineEntry;

class IPdfMerger {
 public:
  virtual ~IPdfMerger() = default;
  // Merges the first count files of sources, in that order, into target.
  virtual void Merge(const std::vector<CString>& sources, long count, const CString& target, CString& message,
                     bool& success) = 0;
};

class IPdfAccess {
 public:
  virtual ~IPdfAccess() = default;
  // Opens a PDF (mode: 0, the only one). document is null when it fails.
  virtual void Open(const CString& file, long mode, CPdfDocument*& document, CString& message, bool& success) = 0;
  // Forgets the document and its entries.
  virtual void Close(CPdfDocument* document, CString& message, bool& success) = 0;
  // Writes the document, with the outline entries added to it, to file (its
  // own file or another).
  virtual void Save(CPdfDocument* document, const CString& file, CString& message, bool& success) = 0;
};

class IPdfOutline {
 public:
  virtual ~IPdfOutline() = default;
  // Adds an entry titled title (any text: stored as UTF-16 where it needs
  // it) that points to the 0-based page, under parent (null: at the top,
  // after the entries the file already has). entry is null when it fails.
  virtual void AddEntry(CPdfDocument* document, const CString& title, long pageIndex, CPdfOutlineEntry*& entry,
                        CString& message, CPdfOutlineEntry* parent, bool& success) = 0;
};

class IPdfComponent : public IPdfMerger, public IPdfAccess, public IPdfOutline {};

// The time a merge may take when the setting gives none (MergeFileTime).
constexpr int kDefaultMergeFileTime = 60;

// The component, or null when it is not installed (no helper program
// qorpdfmerge beside this program, or at helperPath when one is given).
// mergeFileTime: the seconds each merge, open or save may take; below 1
// the default.
std::unique_ptr<IPdfComponent> CreatePdfComponent(int mergeFileTime = kDefaultMergeFileTime,
                                                  const std::string& helperPath = std::string());

// The answer of an operation that did not finish in time.
inline const wchar_t* const kMergeTimeOutText = L"文件合并超时";

}  // namespace pdfmerge
