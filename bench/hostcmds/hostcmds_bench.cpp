// -WBLOCK window writes in the host against ezdxf writing the same windows.
//
// A drawing of 50 title-block frames (a grid of 10 × 5 A3 sheets, each a
// frame reference with attributes and its share of lines, polylines,
// circles and texts; 200,000 entities in all) is generated and opened in
// the drawing-editor host through automation. One SendCommand runs a script
// of 50 "-WBLOCK file.dxf  base W corner corner " lines, one per frame: our
// time. The runs are repeated (5 unless given) into fresh folders and
// reported as the first run (which builds the spatial index of model
// space), the median and the best. An ezdxf script then writes the same 50
// windows from the same file in the same way (the entities wholly inside
// each window, with what they use, moved so that the base point is the
// origin), timed once after reading the file; the ratio is given from our
// median.
//
// usage: hostcmds_bench [--runs N] [--entities N] [--dir FOLDER] [--no-ezdxf]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/process.h"
#include "arx/db/db.h"
#include "benchhost.h"
#include "benchsupport.h"
#include "com/afxdisp.h"
#include "dxf/dxfformat.h"
#include "maincore/automationids.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr double kFrameWidth = 420;
constexpr double kFrameHeight = 297;
constexpr double kGap = 30;

using bench::Seconds;

using bench::ShellQuoted;

struct Window {
  double x0, y0, x1, y1;
};

// The window of frame k (lower left and upper right), a little larger than
// the frame, as the split command enlarges it.
Window FrameWindow(int k) {
  const double x = (k % kColumns) * (kFrameWidth + kGap);
  const double y = (k / kColumns) * (kFrameHeight + kGap);
  const double d = kFrameWidth / 380.0;
  return Window{x - d, y - d, x + kFrameWidth + d, y + kFrameHeight + d};
}

// 50 frames; in each, one frame reference (two attributes) and equal shares
// of lines, polylines, circles and texts up to the count of entities.
void Generate(AcDbDatabase& db, int entities) {
  AcDbBlockTable* blocks = nullptr;
  db.getBlockTable(blocks, AcDb::kForWrite);
  auto* frame = new AcDbBlockTableRecord;
  frame->setName(L"TK-A3");
  AcDbObjectId frameId;
  blocks->add(frameId, frame);
  auto* outline = new AcDbPolyline;
  outline->addVertexAt(0, AcGePoint2d(0, 0));
  outline->addVertexAt(1, AcGePoint2d(kFrameWidth, 0));
  outline->addVertexAt(2, AcGePoint2d(kFrameWidth, kFrameHeight));
  outline->addVertexAt(3, AcGePoint2d(0, kFrameHeight));
  outline->setClosed(true);
  frame->appendAcDbEntity(outline);
  outline->close();
  auto* defNo = new AcDbAttributeDefinition(AcGePoint3d(330, 10, 0), L"", L"图号", L"图号");
  defNo->setHeight(3.5);
  frame->appendAcDbEntity(defNo);
  frame->close();
  blocks->close();
  AcDbLayerTable* layers = nullptr;
  db.getLayerTable(layers, AcDb::kForWrite);
  for (const wchar_t* name : {L"结构", L"标注", L"图框"}) {
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(name);
    layers->add(layer);
    layer->close();
  }
  layers->close();

  AcDbBlockTableRecord* ms = nullptr;
  acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite);
  const int frames = kColumns * kRows;
  const int perFrame = std::max(4, (entities - frames) / frames);
  wchar_t buf[64];
  for (int k = 0; k < frames; ++k) {
    const double fx = (k % kColumns) * (kFrameWidth + kGap);
    const double fy = (k / kColumns) * (kFrameHeight + kGap);
    auto* ref = new AcDbBlockReference(AcGePoint3d(fx, fy, 0), frameId);
    ref->setLayer(L"图框");
    ms->appendAcDbEntity(ref);
    auto* no = new AcDbAttribute;
    no->setAttributeFromBlock(defNo, ref->blockTransform());
    std::swprintf(buf, 64, L"S-%03d", k + 1);
    no->setTextString(buf);
    ref->appendAttribute(no);
    no->close();
    ref->close();
    for (int i = 0; i < perFrame; ++i) {
      // A grid of cells inside the frame, 10 units apart.
      const double x = fx + 10 + (i % 39) * 10;
      const double y = fy + 10 + ((i / 39) % 27) * 10;
      AcDbEntity* e = nullptr;
      switch (i % 4) {
        case 0: e = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 7.5, y + 3.25, 0)); break;
        case 1: {
          auto* pl = new AcDbPolyline;
          pl->addVertexAt(0, AcGePoint2d(x, y));
          pl->addVertexAt(1, AcGePoint2d(x + 5, y), 0.25);
          pl->addVertexAt(2, AcGePoint2d(x + 5, y + 5));
          pl->setClosed(true);
          e = pl;
          break;
        }
        case 2: e = new AcDbCircle(AcGePoint3d(x + 4, y + 4, 0), AcGeVector3d::kZAxis, 3); break;
        default:
          std::swprintf(buf, 64, L"钢筋 N%d", i);
          e = new AcDbText(AcGePoint3d(x, y, 0), buf, AcDbObjectId::kNull, 2.5, 0.0);
          break;
      }
      e->setLayer(i % 4 == 3 ? L"标注" : L"结构");
      ms->appendAcDbEntity(e);
      e->close();
    }
  }
  ms->close();
}

// The script of one run: 50 window writes into folder.
std::string WriteScript(const std::string& folder) {
  std::string script;
  char line[512];
  for (int k = 0; k < kColumns * kRows; ++k) {
    const Window w = FrameWindow(k);
    std::snprintf(line, sizeof line, "-WBLOCK \"%s/page-%02d.dxf\"\n\n%.6f,%.6f\nW\n%.6f,%.6f\n%.6f,%.6f\n\n",
                  folder.c_str(), k + 1, w.x0, w.y0, w.x0, w.y0, w.x1, w.y1);
    script += line;
  }
  const std::string path = folder + "/pages.scr";
  std::ofstream(path) << script;
  return path;
}

// The same windows written by ezdxf: its time, 0 when it failed.
double EzdxfSeconds(const std::string& drawing, const std::string& folder) {
  const std::string program = folder + "/ezdxf_pages.py";
  std::ofstream(program) << R"(import sys, time
import ezdxf
from ezdxf import bbox
from ezdxf.addons import Importer

source = ezdxf.readfile(sys.argv[1])
windows = [tuple(map(float, w.split(','))) for w in sys.argv[3:]]
start = time.perf_counter()
msp = source.modelspace()
cache = bbox.Cache()
boxes = [(e, bbox.extents([e], cache=cache, fast=True)) for e in msp]
for k, (x0, y0, x1, y1) in enumerate(windows):
    inside = [e for e, b in boxes if b.has_data and b.extmin.x >= x0 and b.extmin.y >= y0
              and b.extmax.x <= x1 and b.extmax.y <= y1]
    target = ezdxf.new('R2018')
    importer = Importer(source, target)
    importer.import_entities(inside)
    importer.finalize()
    for e in target.modelspace():
        e.translate(-x0, -y0, 0)
    target.saveas('%s/ezdxf-%02d.dxf' % (sys.argv[2], k + 1))
print(time.perf_counter() - start)
)";
  std::string command = "/usr/bin/python3 " + ShellQuoted(program) + " " + ShellQuoted(drawing) + " " +
                        ShellQuoted(folder);
  char w[160];
  for (int k = 0; k < kColumns * kRows; ++k) {
    const Window win = FrameWindow(k);
    std::snprintf(w, sizeof w, " %.6f,%.6f,%.6f,%.6f", win.x0, win.y0, win.x1, win.y1);
    command += w;
  }
  FILE* p = popen(command.c_str(), "r");
  if (!p) return 0;
  double s = 0;
  if (std::fscanf(p, "%lf", &s) != 1) s = 0;
  pclose(p);
  return s;
}

int CountFiles(const std::string& folder, const char* prefix) {
  int n = 0;
  for (int k = 0; k < kColumns * kRows; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s-%02d.dxf", prefix, k + 1);
    if (std::ifstream(folder + name)) ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  constexpr const char* kUsage =
      "usage: hostcmds_bench [--runs N] [--entities N] [--dir FOLDER] [--no-ezdxf]\n"
      "Generates a drawing of 50 frames (200,000 entities unless given), opens it in the\n"
      "host, writes each frame's window with -WBLOCK from one script through SendCommand\n"
      "N times (5 unless given), and compares ezdxf writing the same windows.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  int entities = 200000;
  int runs = 5;
  std::string dir;
  bool ezdxf = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--entities") && i + 1 < argc) entities = std::max(100, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--no-ezdxf")) ezdxf = false;
    else return afx::UsageError("hostcmds_bench", std::string("unknown option ") + argv[i], kUsage);
  }
  const bench::WorkFolder work(dir, "hostcmds");
  if (work.Path().empty()) return 2;
  dir = work.Path();
  // A host of its own: private registry store, runtime and temporary folder.
  if (!bench::UsePrivateHost(dir, QOR_DRAWEDITOR)) return 2;
  const bench::EndsItsHost endsItsHost;

  qor::dxf::registerFileFormat();
  const std::string drawing = dir + "/frames-50.dxf";
  {
    AcDbDatabase db(true, true);
    Generate(db, entities);
    if (db.saveAs(CString(drawing).wc_str()) != Acad::eOk) {
      std::fprintf(stderr, "hostcmds_bench: cannot write %s\n", drawing.c_str());
      return 1;
    }
  }
  std::printf("drawing: %s (%d frames, %d entities)\n", drawing.c_str(), kColumns * kRows, entities);

  bench::AutomationHost host;
  if (!host.Start("hostcmds_bench")) return 1;
  const auto openStart = Clock::now();
  COleDispatchDriver doc = host.Open(CString(drawing));
  std::printf("open: %.3f s (not counted)\n", Seconds(openStart));

  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const std::string folder = dir + "/run" + std::to_string(r + 1);
    std::system(("mkdir -p " + ShellQuoted(folder)).c_str());
    const std::string script = WriteScript(folder);
    const std::string line = "SCRIPT \"" + script + "\" ";
    const auto t = Clock::now();
    doc.InvokeHelper(acad::kDocSendCommand, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, CString(line).wc_str());
    times.push_back(Seconds(t));
    const int written = CountFiles(folder, "page");
    if (written != kColumns * kRows) {
      std::fprintf(stderr, "hostcmds_bench: run %d wrote %d of %d pages\n", r + 1, written, kColumns * kRows);
      return 1;
    }
  }
  bench::AutomationHost::Close(doc, CString(drawing));
  host.Quit();

  const double median = bench::Median(times);
  std::printf("host: 50 -WBLOCK windows through SendCommand: first %.3f s, median %.3f s, best %.3f s (%zu runs)\n",
              times.front(), median, *std::min_element(times.begin(), times.end()), times.size());
  if (!ezdxf) return 0;
  const std::string folder = dir + "/ezdxf";
  std::system(("mkdir -p " + ShellQuoted(folder)).c_str());
  const double ez = EzdxfSeconds(drawing, folder);
  if (ez <= 0 || CountFiles(folder, "ezdxf") != kColumns * kRows) {
    std::fprintf(stderr, "hostcmds_bench: the ezdxf script failed\n");
    return 1;
  }
  std::printf("ezdxf: the same windows: %.3f s (once, after reading the file)\n", ez);
  std::printf("ratio: %.1fx from our median, %.1fx from our first run\n", ez / median, ez / times.front());
  return 0;
}
