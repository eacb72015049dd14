#include "pdfwork.h"

#include <sys/stat.h>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include "afx/atomicfile.h"
#include "cffflatten.h"

namespace pdfmerge::work {
namespace {

// A failure of one of the files.
struct Failure {
  std::string which;
  std::string reason;
};

Outcome Failed(const Failure& f) { return Outcome{false, "", f.which, f.reason}; }

// Reads a PDF strictly; throws Failure naming it as which.
std::unique_ptr<QPDF> Read(const std::string& path, const std::string& which) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw Failure{which, std::string("无法读取（") + std::strerror(errno) + "）"};
  if (!S_ISREG(st.st_mode)) throw Failure{which, "不是普通文件"};
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  pdf->setAttemptRecovery(false);
  try {
    pdf->processFile(path.c_str());
  } catch (const QPDFExc& e) {
    throw Failure{which, "不是完好的PDF文件（" + e.getMessageDetail() + "）"};
  } catch (const std::exception& e) {
    throw Failure{which, std::string("不是完好的PDF文件（") + e.what() + "）"};
  }
  return pdf;
}

// A file whose objects qpdf could read only with warnings is damaged.
void CheckClean(QPDF& pdf, const std::string& which) {
  if (!pdf.anyWarnings()) return;
  const std::vector<QPDFExc> warnings = pdf.getWarnings();
  throw Failure{which, "PDF文件已损坏（" + (warnings.empty() ? std::string() : warnings.front().getMessageDetail()) + "）"};
}

std::vector<QPDFPageObjectHelper> Pages(QPDF& pdf, const std::string& which) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  if (pages.empty()) throw Failure{which, "PDF文件没有页面"};
  return pages;
}

// Pages plotted one file each embed their own font programs and images;
// where two are the same bytes with the same description, the merged file
// keeps one and every page refers to it.
class StreamSharing {
 public:
  void ShareIn(QPDFObjectHandle resources) {
    if (!resources.isDictionary()) return;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (fonts.isDictionary())
      for (const std::string& name : fonts.getKeys()) ShareInFont(fonts.getKey(name));
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& name : xobjects.getKeys()) {
      QPDFObjectHandle x = xobjects.getKey(name);
      if (!x.isStream()) continue;
      const std::string subtype = x.getDict().getKey("/Subtype").isName() ? x.getDict().getKey("/Subtype").getName() : "";
      if (subtype == "/Image") {
        xobjects.replaceKey(name, Shared(x));
      } else if (subtype == "/Form" && m_formsSeen.insert(x.getObjGen()).second) {
        ShareIn(x.getDict().getKey("/Resources"));
      }
    }
  }

 private:
  void ShareInFont(QPDFObjectHandle font) {
    if (!font.isDictionary()) return;
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (descendants.isArray())
      for (int i = 0; i < descendants.getArrayNItems(); ++i) ShareInFont(descendants.getArrayItem(i));
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (!descriptor.isDictionary()) return;
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
      QPDFObjectHandle program = descriptor.getKey(key);
      if (!program.isStream()) continue;
      if (std::string(key) == "/FontFile3") WithoutSubroutines(program);
      descriptor.replaceKey(key, Shared(program));
    }
  }
  // A CFF program written by cairo carries its font's whole subroutine
  // indexes; inlined, the page's few glyphs take a small part of it. A
  // program this cannot read is kept as it is.
  void WithoutSubroutines(QPDFObjectHandle program) {
    if (!m_flattened.insert(program.getObjGen()).second) return;
    QPDFObjectHandle subtype = program.getDict().getKey("/Subtype");
    if (!subtype.isName() || (subtype.getName() != "/Type1C" && subtype.getName() != "/CIDFontType0C")) return;
    std::shared_ptr<Buffer> data;
    try {
      data = program.getStreamData(qpdf_dl_generalized);
    } catch (const std::exception&) {
      return;  // the writing reports a damaged stream
    }
    const std::optional<std::string> flat =
        cff::WithoutSubroutines(std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
    if (flat) program.replaceStreamData(*flat, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }
  // The first stream met with the same description and bytes.
  QPDFObjectHandle Shared(QPDFObjectHandle stream) {
    std::string key;
    QPDFObjectHandle dict = stream.getDict();
    for (const std::string& k : dict.getKeys()) {
      if (k == "/Length") continue;  // the bytes tell
      QPDFObjectHandle v = dict.getKey(k);
      if (v.isIndirect()) return stream;  // a description this cannot compare
      key += k + " " + v.unparse() + "\n";
    }
    const std::shared_ptr<Buffer> bytes = stream.getRawStreamData();
    key.append(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
    return m_streams.emplace(std::move(key), stream).first->second;
  }

  std::map<std::string, QPDFObjectHandle> m_streams;
  std::set<QPDFObjGen> m_formsSeen;
  std::set<QPDFObjGen> m_flattened;
};

// Writes pdf to target through a temporary file; the inputs whose objects
// the writing reads are checked after it.
void Write(QPDF& pdf, const std::string& target, const std::vector<std::pair<QPDF*, std::string>>& inputs) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  try {
    writer.write();
  } catch (const QPDFExc& e) {
    std::string which = "";
    for (const auto& [input, name] : inputs)
      if (input->anyWarnings()) which = name;
    throw Failure{which, "PDF文件已损坏（" + e.getMessageDetail() + "）"};
  }
  for (const auto& [input, name] : inputs) CheckClean(*input, name);
  const std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
  afx::CAtomicFile file;
  std::string why;
  if (!file.Open(target, &why) || !file.Write(bytes->getBuffer(), bytes->getSize()) || !file.Commit(&why))
    throw Failure{"target", "无法写入（" + why + "）"};
}

template <typename Work>
Outcome Run(Work work) {
  try {
    return work();
  } catch (const Failure& f) {
    return Failed(f);
  } catch (const QPDFExc& e) {
    return Failed({"", e.getMessageDetail()});
  } catch (const std::exception& e) {
    return Failed({"", e.what()});
  }
}

}  // namespace

Outcome CountPages(const std::string& source) {
  return Run([&] {
    std::unique_ptr<QPDF> pdf = Read(source, "source 0");
    const size_t count = Pages(*pdf, "source 0").size();
    CheckClean(*pdf, "source 0");
    return Outcome{true, std::to_string(count), "", ""};
  });
}

Outcome Merge(const std::vector<std::string>& sources, const std::string& target) {
  return Run([&] {
    if (sources.empty()) throw Failure{"", "没有要合并的文件"};
    QPDF out;
    out.emptyPDF();
    QPDFPageDocumentHelper outPages(out);
    // The inputs stay open until the merged file is written: their pages
    // are copied as it is written.
    std::vector<std::unique_ptr<QPDF>> inputs;
    std::vector<std::pair<QPDF*, std::string>> named;
    size_t pageCount = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
      const std::string which = "source " + std::to_string(i);
      inputs.push_back(Read(sources[i], which));
      named.emplace_back(inputs.back().get(), which);
      std::vector<QPDFPageObjectHelper> pages = Pages(*inputs.back(), which);
      for (QPDFPageObjectHelper& page : pages) outPages.addPage(page, false);
      pageCount += pages.size();
    }
    StreamSharing sharing;
    for (QPDFPageObjectHelper& page : outPages.getAllPages()) sharing.ShareIn(page.getAttribute("/Resources", false));
    Write(out, target, named);
    return Outcome{true, std::to_string(pageCount), "", ""};
  });
}

Outcome WriteWithOutline(const std::string& source, const std::vector<OutlineItem>& items, const std::string& target) {
  return Run([&] {
    std::unique_ptr<QPDF> pdf = Read(source, "source 0");
    std::vector<QPDFPageObjectHelper> pages = Pages(*pdf, "source 0");
    QPDFObjectHandle root = pdf->getRoot();
    QPDFObjectHandle outlines = root.getKey("/Outlines");
    if (!outlines.isDictionary()) {
      outlines = pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
      outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
      root.replaceKey("/Outlines", outlines);
    }
    // Each entry joins the end of its parent's children; every new entry is
    // open, so a count holds all its descendants.
    auto append = [](QPDFObjectHandle parent, QPDFObjectHandle child) {
      child.replaceKey("/Parent", parent);
      QPDFObjectHandle last = parent.getKey("/Last");
      if (last.isDictionary()) {
        last.replaceKey("/Next", child);
        child.replaceKey("/Prev", last);
      } else {
        parent.replaceKey("/First", child);
      }
      parent.replaceKey("/Last", child);
    };
    std::vector<QPDFObjectHandle> nodes;
    std::vector<long long> descendants(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
      const OutlineItem& item = items[i];
      if (item.page < 0 || static_cast<size_t>(item.page) >= pages.size())
        throw Failure{"", "页码" + std::to_string(item.page) + "超出范围（共" + std::to_string(pages.size()) + "页）"};
      if (item.parent >= static_cast<long>(i)) throw Failure{"", "上级书签无效"};
      QPDFObjectHandle node = pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
      node.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(item.title));
      node.replaceKey("/Dest", QPDFObjectHandle::newArray({pages[static_cast<size_t>(item.page)].getObjectHandle(),
                                                           QPDFObjectHandle::newName("/Fit")}));
      append(item.parent < 0 ? outlines : nodes[static_cast<size_t>(item.parent)], node);
      nodes.push_back(node);
    }
    long long added = 0;
    for (size_t i = items.size(); i-- > 0;) {
      if (items[i].parent >= 0)
        descendants[static_cast<size_t>(items[i].parent)] += 1 + descendants[i];
      else
        added += 1 + descendants[i];
    }
    for (size_t i = 0; i < items.size(); ++i)
      if (descendants[i] > 0) nodes[i].replaceKey("/Count", QPDFObjectHandle::newInteger(descendants[i]));
    QPDFObjectHandle count = outlines.getKey("/Count");
    const long long before = count.isInteger() ? std::max(0LL, count.getIntValue()) : 0;
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(before + added));
    Write(*pdf, target, {{pdf.get(), "source 0"}});
    return Outcome{true, std::to_string(items.size()), "", ""};
  });
}

}  // namespace pdfmerge::work
