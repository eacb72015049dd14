// The plot core at work: 50 title frames plotted page by page in the host
// and merged with an outline, against ezdxf rendering the same frames.
//
// A drawing of 50 A3 title frames (a grid of 10 × 5; each a reference of a
// frame block with Chinese attributes) is generated with our own database
// and DXF writer; each frame holds about 2,000 entities of every kind the
// renderer draws: lines, polylines with widths and bulges, arcs, circles,
// ellipses, splines, points, solids, hatches with an island, Chinese TEXT
// and MTEXT, dimensions, and references of a nested block with an
// attribute. The host (draweditor) opens it with the test build of the
// module, and the test command KVT_PLDYEXA plots each frame's window
// through CPlotPageParam to a PDF page of its own (A3, fit, colours as
// drawn), one SendCommand per page, as the new plot's page step does. The 50 pages are then merged by the PDF component and
// given an outline entry per frame (its drawing number and title).
// Reported: seconds for the pages (first run, which builds the spatial
// index, median and best of the runs), pages/s, the merge with its outline,
// and the host's peak memory (VmHWM); the pages with BACKGROUNDPLOT 0 (each
// page written before the command returns) and 2 (left to the host's
// workers, the run ending when the plot object's wait has them all).
//
// In the same run, ezdxf (python3-ezdxf 0.18 with matplotlib) renders, per
// frame, the entities meeting that frame to an A3 PDF page
// (bench/plotcore/ezdxf_peer.py): after reading the file once it finds the
// extents of every entity once, then renders the first frames (3 unless
// given: each takes it half a minute or more). Its time per page is its
// mean page plus a fiftieth of the extents, which serve all 50 frames; its
// pages/s against ours (target: at least 30 times faster).
//
// With --content, the drawings of bench/plotcore/make_content_drawings.py
// (ezdxf) instead: 50 frames each holding a 20-row table drawn by its
// block, 10 multileaders and a wipeout, against the same frames with those
// replaced by lines and texts; each plotted page by page (BACKGROUNDPLOT 0,
// after a run that builds its spatial index), the pages/s and processor
// time of the one against the other (target: at least 80 %).
//
// usage: plotcore_bench [--runs N] [--entities N] [--ezdxf-pages N] [--dir FOLDER] [--no-ezdxf] [--content]
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/process.h"
#include "arx/db/db.h"
#include "arx/db/dbgroups.h"
#include "benchhost.h"
#include "benchsupport.h"
#include "com/afxdisp.h"
#include "dxf/dxfformat.h"
#include "maincore/automationids.h"
#include "maincore/plotwait.h"
#include "pdfmerge/pdfmerge.h"
#include "registry/winreg.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr int kFrames = kColumns * kRows;
constexpr double kFrameWidth = 420;
constexpr double kFrameHeight = 297;
constexpr double kGap = 30;
const wchar_t kProfile[] = L"SOFTWARE\\QOR工作室\\QOR批量处理系统\\QORSoftProf\\KVT_PLDYEX";

using bench::Seconds;

using bench::ShellQuoted;

using bench::Median;
using bench::PdfPages;

AcGePoint3d FrameOrigin(int k) {
  return AcGePoint3d((k % kColumns) * (kFrameWidth + kGap), (k / kColumns) * (kFrameHeight + kGap), 0);
}

const wchar_t* const kTitles[] = {L"结构平面布置图", L"基础详图", L"梁配筋图", L"楼梯大样", L"墙身节点详图"};

std::wstring DrawingNumber(int k) {
  wchar_t buf[32];
  std::swprintf(buf, 32, L"结施-%02d", k + 1);
  return buf;
}
std::wstring DrawingTitle(int k) { return std::wstring(kTitles[k % 5]) + L"（" + std::to_wstring(k / 5 + 1) + L"）"; }

// Entities the database's API has no constructor for are made from their
// groups, as entmake makes them.
class GroupMaker {
 public:
  explicit GroupMaker(AcDbDatabase* db) : m_db(db) {}
  GroupMaker& operator()(int code, const std::wstring& text) {
    m_groups.push_back(qarx::Group::MakeText(code, text));
    return *this;
  }
  GroupMaker& operator()(int code, double real) {
    qarx::Group g;
    g.code = code;
    g.kind = qarx::Group::Real;
    g.real = real;
    m_groups.push_back(g);
    return *this;
  }
  GroupMaker& operator()(int code, int integer) {
    qarx::Group g;
    g.code = code;
    g.kind = qarx::Group::Integer;
    g.integer = integer;
    m_groups.push_back(g);
    return *this;
  }
  GroupMaker& operator()(int code, double x, double y, qarx::Group::Kind kind = qarx::Group::Point) {
    qarx::Group g;
    g.code = code;
    g.kind = kind;
    g.point[0] = x;
    g.point[1] = y;
    m_groups.push_back(g);
    return *this;
  }
  // Makes what the groups describe; false (and a message) when refused.
  bool Make() {
    AcDbObjectId made;
    std::wstring why;
    const Acad::ErrorStatus es = qarx::makeFromGroups(m_db, m_groups, m_sequence, made, why);
    if (es != Acad::eOk)
      std::fprintf(stderr, "plotcore_bench: %ls refused (%d): %ls\n", m_groups[0].text.c_str(), static_cast<int>(es), why.c_str());
    m_groups.clear();
    return es == Acad::eOk;
  }

 private:
  AcDbDatabase* m_db;
  std::vector<qarx::Group> m_groups;
  qarx::EntitySequence m_sequence;
};

AcDbObjectId AddBlock(AcDbDatabase& db, const wchar_t* name, const std::vector<AcDbEntity*>& entities) {
  AcDbBlockTable* blocks = nullptr;
  db.getBlockTable(blocks, AcDb::kForWrite);
  auto* block = new AcDbBlockTableRecord;
  block->setName(name);
  AcDbObjectId id;
  blocks->add(id, block);
  for (AcDbEntity* e : entities) {
    block->appendAcDbEntity(e);
    e->close();
  }
  block->close();
  blocks->close();
  return id;
}

AcDbPolyline* Rectangle(double x0, double y0, double x1, double y1, double width = 0) {
  auto* pl = new AcDbPolyline;
  pl->addVertexAt(0, AcGePoint2d(x0, y0));
  pl->addVertexAt(1, AcGePoint2d(x1, y0));
  pl->addVertexAt(2, AcGePoint2d(x1, y1));
  pl->addVertexAt(3, AcGePoint2d(x0, y1));
  pl->setClosed(true);
  if (width > 0) pl->setConstantWidth(width);
  return pl;
}

struct FrameBlock {
  AcDbObjectId id;
  std::vector<AcDbAttributeDefinition*> attributes;  // closed; read for their placement
};

// The A3 title frame: borders, the title block with its texts, and the
// attributes drawing number, title and designer.
FrameBlock MakeFrameBlock(AcDbDatabase& db) {
  std::vector<AcDbEntity*> parts{Rectangle(0, 0, kFrameWidth, kFrameHeight), Rectangle(25, 5, 415, 292, 0.7),
                                 Rectangle(235, 5, 415, 45)};
  for (double y : {15.0, 25.0, 35.0}) parts.push_back(new AcDbLine(AcGePoint3d(235, y, 0), AcGePoint3d(415, y, 0)));
  for (double x : {255.0, 335.0, 355.0})
    parts.push_back(new AcDbLine(AcGePoint3d(x, 5, 0), AcGePoint3d(x, 45, 0)));
  const wchar_t* labels[] = {L"设计", L"图名", L"图号", L"比例"};
  for (int i = 0; i < 4; ++i)
    parts.push_back(new AcDbText(AcGePoint3d(238, 8 + 10 * i, 0), labels[i], AcDbObjectId::kNull, 3.5, 0));
  parts.push_back(new AcDbText(AcGePoint3d(338, 38, 0), L"某某建筑设计研究院", AcDbObjectId::kNull, 3.5, 0));
  FrameBlock frame;
  const struct {
    const wchar_t* tag;
    double y;
  } attributes[] = {{L"设计", 8}, {L"图名", 18}, {L"图号", 28}};
  for (const auto& a : attributes) {
    auto* def = new AcDbAttributeDefinition(AcGePoint3d(258, a.y, 0), L"", a.tag, a.tag);
    def->setHeight(3.5);
    frame.attributes.push_back(def);
    parts.push_back(def);
  }
  frame.id = AddBlock(db, L"TK-A3", parts);
  return frame;
}

// A detail mark: a circle with a line and a number, inside a block that
// holds another block (nested blocks).
AcDbObjectId MakeDetailBlocks(AcDbDatabase& db, AcDbAttributeDefinition*& numberDef) {
  const AcDbObjectId inner = AddBlock(db, L"MARK-IN", {new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.5),
                                                       new AcDbLine(AcGePoint3d(-1.5, 0, 0), AcGePoint3d(1.5, 0, 0))});
  numberDef = new AcDbAttributeDefinition(AcGePoint3d(-1, 0.5, 0), L"", L"编号", L"编号");
  numberDef->setHeight(1.2);
  return AddBlock(db, L"MARK", {new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 4),
                                new AcDbBlockReference(AcGePoint3d(6, 0, 0), inner), numberDef});
}

// Layers are found by name in the entity's database: it joins the space
// first.
void Append(AcDbBlockTableRecord* space, AcDbEntity* e, const wchar_t* layer) {
  space->appendAcDbEntity(e);
  e->setLayer(layer);
  e->close();
}

// The drawing: 50 frames, each with its share of the entities.
bool Generate(AcDbDatabase& db, int entities) {
  AcDbLayerTable* layers = nullptr;
  db.getLayerTable(layers, AcDb::kForWrite);
  const struct {
    const wchar_t* name;
    int colour;
  } layerList[] = {{L"图框", 7}, {L"结构", 1}, {L"标注", 3}, {L"填充", 8}, {L"文字", 2}};
  for (const auto& l : layerList) {
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(l.name);
    AcCmColor colour;
    colour.setColorIndex(static_cast<Adesk::UInt16>(l.colour));
    layer->setColor(colour);
    layers->add(layer);
    layer->close();
  }
  layers->close();
  const FrameBlock frame = MakeFrameBlock(db);
  AcDbAttributeDefinition* numberDef = nullptr;
  const AcDbObjectId mark = MakeDetailBlocks(db, numberDef);

  GroupMaker make(&db);
  AcDbBlockTableRecord* ms = nullptr;
  acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
  // What is made from groups joins model space itself, which must not be
  // open then.
  auto madeFromGroups = [&] {
    ms->close();
    const bool made = make.Make();
    acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
    return made;
  };
  const int perFrame = std::max(20, entities / kFrames);
  int dimensions = 0;
  wchar_t buf[96];
  for (int k = 0; k < kFrames; ++k) {
    const AcGePoint3d o = FrameOrigin(k);
    auto* ref = new AcDbBlockReference(o, frame.id);
    ms->appendAcDbEntity(ref);
    ref->setLayer(L"图框");
    const std::wstring values[] = {L"张工", DrawingTitle(k), DrawingNumber(k)};
    for (size_t a = 0; a < frame.attributes.size(); ++a) {
      auto* attribute = new AcDbAttribute;
      attribute->setAttributeFromBlock(frame.attributes[a], ref->blockTransform());
      attribute->setTextString(values[a].c_str());
      ref->appendAttribute(attribute);
      attribute->close();
    }
    ref->close();
    // Cells of 16 entities, one of each kind, 12 across and 11 up inside
    // the drawing area above the title block.
    for (int i = 0; i < perFrame; ++i) {
      const int cell = i / 16;
      const double x = o.x + 30 + (cell % 12) * 31 + (i % 4) * 7.5;
      const double y = o.y + 50 + ((cell / 12) % 11) * 21 + (i % 16 / 4) * 5;
      switch (i % 16) {
        case 0: Append(ms, new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 6, y + 3.25, 0)), L"结构"); break;
        case 1: {
          auto* pl = new AcDbPolyline;
          pl->addVertexAt(0, AcGePoint2d(x, y), 0, 0.2, 0.6);
          pl->addVertexAt(1, AcGePoint2d(x + 5, y), 0.4);
          pl->addVertexAt(2, AcGePoint2d(x + 5, y + 5));
          pl->setClosed(true);
          Append(ms, pl, L"结构");
          break;
        }
        case 2: Append(ms, new AcDbArc(AcGePoint3d(x + 4, y + 4, 0), 3, 0.3, 2.6), L"结构"); break;
        case 3: Append(ms, new AcDbCircle(AcGePoint3d(x + 4, y + 4, 0), AcGeVector3d::kZAxis, 2.5), L"结构"); break;
        case 4:
          Append(ms, new AcDbEllipse(AcGePoint3d(x + 4, y + 4, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 1, 0), 0.5),
                 L"结构");
          break;
        case 5: {
          make(0, std::wstring(L"SPLINE"))(8, std::wstring(L"结构"))(70, 8)(71, 3)(72, 8)(73, 4);
          for (double t : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) make(40, t);
          make(10, x, y)(10, x + 2, y + 6)(10, x + 5, y - 2)(10, x + 7, y + 4);
          if (!madeFromGroups()) return false;
          break;
        }
        case 6: Append(ms, new AcDbPoint(AcGePoint3d(x + 1, y + 3, 0)), L"标注"); break;
        case 7:
          Append(ms, new AcDbSolid(AcGePoint3d(x, y, 0), AcGePoint3d(x + 3, y, 0), AcGePoint3d(x, y + 2, 0),
                                   AcGePoint3d(x + 3, y + 2, 0)),
                 L"填充");
          break;
        case 8: {
          // Solid fill or a pattern, around an island left open.
          const bool solid = cell % 2 == 0;
          make(0, std::wstring(L"HATCH"))(8, std::wstring(L"填充"))(10, 0.0, 0.0)(2, std::wstring(solid ? L"SOLID" : L"ANSI31"))
              (70, solid ? 1 : 0)(71, 0)(91, 2);
          // A boundary path's vertices are two-dimensional.
          const auto flat = qarx::Group::Point2d;
          make(92, 3)(72, 0)(73, 1)(93, 4)(10, x, y, flat)(10, x + 6, y, flat)(10, x + 6, y + 4.5, flat)(10, x, y + 4.5, flat)(97, 0);
          make(92, 2)(72, 0)(73, 1)(93, 4)(10, x + 2, y + 1.5, flat)(10, x + 4, y + 1.5, flat)(10, x + 4, y + 3, flat)(
              10, x + 2, y + 3, flat)(97, 0);
          make(75, 0)(76, 1);
          if (!solid) make(52, 0.0)(41, 1.0)(77, 0)(78, 1)(53, 45.0)(43, 0.0)(44, 0.0)(45, -1.0)(46, 1.0)(79, 0);
          make(98, 0);
          if (!madeFromGroups()) return false;
          break;
        }
        case 9:
        case 10: {
          std::swprintf(buf, 96, L"钢筋 %d%s", 8 + i % 20, i % 32 == 9 ? L" 见详图" : L"");
          auto* text = new AcDbText(AcGePoint3d(x, y, 0), buf, AcDbObjectId::kNull, 1.5, 0.0);
          Append(ms, text, L"文字");
          break;
        }
        case 11: {
          auto* mtext = new AcDbMText;
          mtext->setLocation(AcGePoint3d(x, y + 4, 0));
          mtext->setTextHeight(1.2);
          mtext->setWidth(25);
          mtext->setContents(L"说明：\\P1. 混凝土强度等级C30\\P2. 钢筋保护层厚度25mm");
          Append(ms, mtext, L"文字");
          break;
        }
        case 12:
          if (cell % 4 == 0) {
            // Its block holds what it shows where it shows it.
            const std::wstring block = L"*D" + std::to_wstring(++dimensions);
            make(0, std::wstring(L"BLOCK"))(2, block)(70, 1)(10, 0.0, 0.0);
            if (!madeFromGroups()) return false;
            make(0, std::wstring(L"LINE"))(8, std::wstring(L"标注"))(10, x, y)(11, x + 20, y);
            if (!madeFromGroups()) return false;
            for (double end : {x, x + 20}) {
              make(0, std::wstring(L"LINE"))(8, std::wstring(L"标注"))(10, end, y - 1)(11, end, y + 1);
              if (!madeFromGroups()) return false;
            }
            make(0, std::wstring(L"TEXT"))(8, std::wstring(L"标注"))(10, x + 7, y + 0.5)(40, 2.0)(1, std::wstring(L"3000"));
            if (!madeFromGroups()) return false;
            make(0, std::wstring(L"ENDBLK"));
            if (!madeFromGroups()) return false;
            make(0, std::wstring(L"DIMENSION"))(8, std::wstring(L"标注"))(2, block)(10, x + 20, y)(11, x + 10, y + 1)(
                70, 32)(1, std::wstring(L""))(13, x, y)(14, x + 20, y)(50, 0.0);
            if (!madeFromGroups()) return false;
          } else {
            Append(ms, new AcDbLine(AcGePoint3d(x, y + 1, 0), AcGePoint3d(x + 6, y + 1, 0)), L"标注");
          }
          break;
        case 13: {
          auto* detail = new AcDbBlockReference(AcGePoint3d(x + 4, y + 4, 0), mark);
          ms->appendAcDbEntity(detail);
          detail->setLayer(L"标注");
          auto* number = new AcDbAttribute;
          number->setAttributeFromBlock(numberDef, detail->blockTransform());
          number->setTextString(std::to_wstring(i % 9 + 1).c_str());
          detail->appendAttribute(number);
          number->close();
          detail->close();
          break;
        }
        default: Append(ms, new AcDbLine(AcGePoint3d(x, y + 4, 0), AcGePoint3d(x + 6, y + 4, 0)), L"结构"); break;
      }
    }
  }
  ms->close();
  return true;
}

void Text(const wchar_t* name, const CString& value) { qreg::WriteString(HKEY_CURRENT_USER, kProfile, name, value); }
void Int(const wchar_t* name, DWORD value) { qreg::WriteDword(HKEY_CURRENT_USER, kProfile, name, value); }

// The new plot's page values: the PDF device on A3 across, fit, centred,
// to a file, overwriting; the window given per page.
void WriteProfile() {
  Text(L"Device", L"DWG To PDF.pc3");
  Text(L"Table", L"acad.ctb");
  Text(L"TrueSize", L"ISO_full_bleed_A3_(420.00_x_297.00_MM)");
  Int(L"Direct", 2);
  Text(L"PlotMm", L"*");
  Text(L"PlotPu", L"*");
  Int(L"Center", 1);
  Int(L"ToFile", 1);
  Int(L"SameType", 1);
  Int(L"PlotArea", 4);
  Int(L"NameType", 0);
}

// Plots frame k into file; whether the page was plotted.
bool PlotFrame(COleDispatchDriver& doc, int k, const std::string& file) {
  const AcGePoint3d o = FrameOrigin(k);
  const double corners[4][2] = {
      {o.x, o.y}, {o.x + kFrameWidth, o.y}, {o.x + kFrameWidth, o.y + kFrameHeight}, {o.x, o.y + kFrameHeight}};
  wchar_t point[96];
  for (int i = 0; i < 4; ++i) {
    std::swprintf(point, 96, L"(%.6f,%.6f,0)", corners[i][0], corners[i][1]);
    Text((L"PlotTmp" + std::to_wstring(i + 1)).c_str(), CString(point));
  }
  Text(L"PlotTmpFile", CString::FromUTF8(file.c_str()));
  Text(L"PlotTmpPN", CString(DrawingNumber(k).c_str()));
  Int(L"PlotPageDone", 9);
  doc.InvokeHelper(acad::kDocSendCommand, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, L"kvt_pldyexa ");
  DWORD done = 9;
  qreg::ReadDword(HKEY_CURRENT_USER, kProfile, L"PlotPageDone", done);
  return done == 1;
}

// Waits for the document's plots in the background: how many were written.
int WrittenInTheBackground(COleDispatchDriver& doc) {
  CStringArray files, failures;
  acad::WaitForPlots(doc, files, failures);
  int written = 0;
  for (int i = 0; i < failures.GetSize(); ++i)
    if (failures[i].IsEmpty()) ++written;
  return written;
}

std::string PageFile(const std::string& folder, int k) {
  char name[32];
  std::snprintf(name, sizeof name, "/page-%02d.pdf", k + 1);
  return folder + name;
}

// Plots the 50 frames of doc, a page each, into folder; whether every page
// was plotted.
bool PlotPages(COleDispatchDriver& doc, const std::string& folder) {
  std::system(("mkdir -p " + ShellQuoted(folder)).c_str());
  for (int k = 0; k < kFrames; ++k)
    if (!PlotFrame(doc, k, PageFile(folder, k))) {
      std::fprintf(stderr, "plotcore_bench: frame %d was not plotted into %s\n", k + 1, folder.c_str());
      return false;
    }
  return true;
}

// The pages merged into one file with an entry per frame; its seconds, or
// a negative number when the component failed.
double MergeWithOutline(const std::string& folder, const std::string& target) {
  const auto start = Clock::now();
  std::unique_ptr<pdfmerge::IPdfComponent> pdf = pdfmerge::CreatePdfComponent(60, QOR_PDFMERGE_HELPER);
  if (!pdf) return -1;
  std::vector<CString> sources;
  for (int k = 0; k < kFrames; ++k) sources.push_back(CString::FromUTF8(PageFile(folder, k).c_str()));
  CString message;
  bool ok = false;
  const CString merged = CString::FromUTF8(target.c_str());
  pdf->Merge(sources, kFrames, merged, message, ok);
  if (!ok) {
    std::fprintf(stderr, "plotcore_bench: merge: %s\n", message.utf8_str().data());
    return -1;
  }
  pdfmerge::CPdfDocument* document = nullptr;
  pdf->Open(merged, 0, document, message, ok);
  if (!ok) return -1;
  pdfmerge::CPdfOutlineEntry* top = nullptr;
  pdf->AddEntry(document, CString(L"图纸目录"), 0, top, message, nullptr, ok);
  for (int k = 0; k < kFrames && ok; ++k) {
    pdfmerge::CPdfOutlineEntry* entry = nullptr;
    pdf->AddEntry(document, CString((DrawingNumber(k) + L" " + DrawingTitle(k)).c_str()), k, entry, message, top, ok);
  }
  if (ok) pdf->Save(document, merged, message, ok);
  bool closed = false;
  pdf->Close(document, message, closed);
  if (!ok) {
    std::fprintf(stderr, "plotcore_bench: outline: %s\n", message.utf8_str().data());
    return -1;
  }
  return Seconds(start);
}

}  // namespace

// The content drawings: each opened in the host, plotted once to build its
// spatial index and then runs times, BACKGROUNDPLOT 0; the figures of the
// drawing with tables, multileaders and wipeouts against those of the one
// with lines and texts in their place.
int PlotContent(const std::string& dir, int runs) {
  if (std::system(("/usr/bin/python3 " + ShellQuoted(QOR_CONTENT_DRAWINGS) + " " + ShellQuoted(dir)).c_str()) != 0) {
    std::fprintf(stderr, "plotcore_bench: the content drawings were not made\n");
    return 1;
  }
  WriteProfile();
  Int(L"PlotPageWait", 1);
  bench::AutomationHost automation;
  if (!automation.Start("plotcore_bench")) return 1;
  const int host = bench::HostPid();
  automation.App().InvokeHelper(acad::kAppLoadArx, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR,
                                CString(QOR_PLOT_TEST_MODULE).wc_str());
  struct Figures {
    const char* name;
    const char* what;
    std::vector<double> times, processor;
  } drawings[] = {{"content", "tables, multileaders, wipeouts", {}, {}},
                  {"plain", "lines and texts in their place", {}, {}}};
  for (Figures& d : drawings) {
    const std::string drawing = dir + "/" + d.name + "-50.dxf";
    COleDispatchDriver doc = automation.Open(CString(drawing));
    doc.InvokeHelper(acad::kDocSetVariable, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT,
                     L"BACKGROUNDPLOT", COleVariant(short{0}));
    if (!PlotPages(doc, dir + "/" + d.name + "-first")) return 1;
    for (int r = 0; r < runs; ++r) {
      const auto t = Clock::now();
      const double before = bench::ProcessorSeconds(host);
      if (!PlotPages(doc, dir + "/" + d.name + "-run" + std::to_string(r + 1))) return 1;
      d.times.push_back(Seconds(t));
      d.processor.push_back(bench::ProcessorSeconds(host) - before);
    }
    bench::AutomationHost::Close(doc, CString(drawing));
    std::printf("%s (%s): %d pages, median %.3f s, best %.3f s (%d runs); %.2f pages/s from the median; processor"
                " time median %.3f s, best %.3f s\n",
                d.name, d.what, kFrames, Median(d.times), *std::min_element(d.times.begin(), d.times.end()), runs,
                kFrames / Median(d.times), Median(d.processor),
                *std::min_element(d.processor.begin(), d.processor.end()));
  }
  automation.Quit();
  const Figures &with = drawings[0], &without = drawings[1];
  std::printf("pages/s of the content drawing against the plain one: %.0f %% from the medians, %.0f %% from the best"
              " runs, %.0f %% by processor time (target: at least 80 %%)\n",
              100 * Median(without.times) / Median(with.times),
              100 * *std::min_element(without.times.begin(), without.times.end()) /
                  *std::min_element(with.times.begin(), with.times.end()),
              100 * Median(without.processor) / Median(with.processor));
  return 0;
}

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  constexpr const char* kUsage =
      "usage: plotcore_bench [--runs N] [--entities N] [--ezdxf-pages N] [--dir FOLDER] [--no-ezdxf] [--content]\n"
      "Generates a drawing of 50 A3 frames (100,000 entities unless given), plots each frame\n"
      "to a PDF page through the plug-in's plot core in the host N times (3 unless given),\n"
      "merges the pages with an outline, and compares ezdxf rendering the first frames\n"
      "(3 unless --ezdxf-pages gives more; each takes ezdxf half a minute or more).\n"
      "--content: plots 50 frames holding tables, multileaders and wipeouts against the same\n"
      "frames with lines and texts in their place (ezdxf writes both), and compares pages/s.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  int entities = 100000;
  int runs = 3;
  int ezdxfPages = 3;
  std::string dir;
  bool ezdxf = true;
  bool content = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--entities") && i + 1 < argc) entities = std::max(1000, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--ezdxf-pages") && i + 1 < argc)
      ezdxfPages = std::clamp(std::atoi(argv[++i]), 1, kFrames);
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--no-ezdxf")) ezdxf = false;
    else if (!std::strcmp(argv[i], "--content")) content = true;
    else return afx::UsageError("plotcore_bench", std::string("unknown option ") + argv[i], kUsage);
  }
  const bench::WorkFolder work(dir, "plotcore");
  if (work.Path().empty()) return 2;
  dir = work.Path();
  // A host of its own: private registry store, runtime and temporary folder.
  if (!bench::UsePrivateHost(dir, QOR_DRAWEDITOR)) return 2;
  const bench::EndsItsHost endsItsHost;
  setenv("CUPS_SERVER", (dir + "/no-cups.sock").c_str(), 1);

  qor::dxf::registerFileFormat();
  if (content) return PlotContent(dir, runs);
  const std::string drawing = dir + "/frames-50.dxf";
  {
    AcDbDatabase db(true, true);
    if (!Generate(db, entities)) return 1;
    if (db.saveAs(CString(drawing).wc_str()) != Acad::eOk) {
      std::fprintf(stderr, "plotcore_bench: cannot write %s\n", drawing.c_str());
      return 1;
    }
  }
  std::printf("drawing: %s (%d frames, %d entities besides the frames)\n", drawing.c_str(), kFrames, entities);
  WriteProfile();

  bench::AutomationHost automation;
  if (!automation.Start("plotcore_bench")) return 1;
  const int host = bench::HostPid();
  automation.App().InvokeHelper(acad::kAppLoadArx, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR,
                                CString(QOR_PLOT_TEST_MODULE).wc_str());
  const auto openStart = Clock::now();
  COleDispatchDriver doc = automation.Open(CString(drawing));
  std::printf("open: %.3f s (not counted)\n", Seconds(openStart));

  // The runs with BACKGROUNDPLOT at mode: with 2 the test command leaves
  // each page to the host's workers and the run ends when the plot object's
  // wait has every page written.
  std::string lastFolder;
  const auto runMode = [&](short mode, std::vector<double>& times, std::vector<double>& processor) {
    doc.InvokeHelper(acad::kDocSetVariable, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR VTS_VARIANT,
                     L"BACKGROUNDPLOT", COleVariant(mode));
    Int(L"PlotPageWait", mode == 0 ? 1 : 0);
    for (int r = 0; r < runs; ++r) {
      lastFolder = dir + "/background" + std::to_string(mode) + "-run" + std::to_string(r + 1);
      const auto t = Clock::now();
      const double before = bench::ProcessorSeconds(host);
      if (!PlotPages(doc, lastFolder)) return false;
      if (mode != 0 && WrittenInTheBackground(doc) != kFrames) {
        std::fprintf(stderr, "plotcore_bench: run %d: not every page was written in the background\n", r + 1);
        return false;
      }
      times.push_back(Seconds(t));
      processor.push_back(bench::ProcessorSeconds(host) - before);
    }
    return true;
  };
  std::vector<double> foregroundTimes, foregroundProcessor, times, processor;
  if (!runMode(0, foregroundTimes, foregroundProcessor) || !runMode(2, times, processor)) return 1;
  const long peak = host > 0 ? bench::PeakKiB(host) : 0;
  bench::AutomationHost::Close(doc, CString(drawing));
  automation.Quit();

  const std::string merged = dir + "/图纸 50.pdf";
  const double merge = MergeWithOutline(lastFolder, merged);
  if (merge < 0 || PdfPages(merged) != kFrames) {
    std::fprintf(stderr, "plotcore_bench: the merged file does not hold the %d pages\n", kFrames);
    return 1;
  }
  const double median = Median(times);
  const double best = *std::min_element(times.begin(), times.end());
  std::printf("host, BACKGROUNDPLOT 0: %d frames, one PDF page each through KVT_PLDYEXA: first %.3f s, median %.3f s,"
              " best %.3f s (%d runs); %.1f pages/s from the median; processor time (user and system, workers"
              " included) median %.3f s\n",
              kFrames, foregroundTimes.front(), Median(foregroundTimes),
              *std::min_element(foregroundTimes.begin(), foregroundTimes.end()), runs, kFrames / Median(foregroundTimes),
              Median(foregroundProcessor));
  std::printf("host, BACKGROUNDPLOT 2: %d frames, one PDF page each through KVT_PLDYEXA: first %.3f s, median %.3f s,"
              " best %.3f s (%d runs); %.1f pages/s from the median\n",
              kFrames, times.front(), median, best, runs, kFrames / median);
  std::printf("host processor time (user and system, workers included) for the %d pages: median %.3f s, best %.3f s\n",
              kFrames, Median(processor), *std::min_element(processor.begin(), processor.end()));
  std::printf("merge of the %d pages with an outline entry each: %.3f s; pages and merge: %.3f s from the median\n",
              kFrames, merge, median + merge);
  std::printf("host peak memory: %.1f MiB\n", peak / 1024.0);
  if (!ezdxf) return 0;
  const std::string folder = dir + "/ezdxf";
  std::system(("mkdir -p " + ShellQuoted(folder)).c_str());
  const std::string answer = bench::Output("/usr/bin/python3 " + ShellQuoted(QOR_EZDXF_PEER) + " " + ShellQuoted(drawing) + " " +
                                 ShellQuoted(folder) + " " + std::to_string(ezdxfPages) + " 2>" +
                                 ShellQuoted(folder + "/stderr.txt"));
  double extents = 0, rendering = 0;
  int ezPages = 0;
  if (std::sscanf(answer.c_str(), "%d %lf %lf", &ezPages, &extents, &rendering) != 3 || ezPages != ezdxfPages ||
      rendering <= 0) {
    std::fprintf(stderr, "plotcore_bench: the ezdxf renderer failed: %s\n", answer.c_str());
    return 1;
  }
  // The extents of every entity serve all 50 frames: each page bears a
  // fiftieth of them.
  const double perPage = rendering / ezPages + extents / kFrames;
  const double ours = kFrames / median, theirs = 1 / perPage;
  std::printf("ezdxf + matplotlib: extents of all entities %.3f s (once, after reading the file); %d frames,"
              " one A3 PDF page each: %.3f s; %.4f pages/s with a fiftieth of the extents per page\n",
              extents, ezPages, rendering, theirs);
  std::printf("ratio (pages/s): %.1fx from our median, %.1fx from our first run (target: at least 30x)\n",
              ours / theirs, (kFrames / times.front()) / theirs);
  return 0;
}
