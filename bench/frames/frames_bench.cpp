// Finding title-block frames in a large drawing: 50 A3 frames (block
// references, polylines, rectangles of four lines; model space and two
// paper layouts) among 200,000 other lines (make_frames_drawing.py). The
// drawing is opened in an editor session in this process; then each
// finder of the frame commands (FrameType 0, 2 and 3, over all layouts)
// and the whole frame-area analysis of the new plot run on it, and each
// must find its frames. ezdxf, reading the same file and searching it with
// queries (ezdxf_peer.py), is the peer.
//
// The machine is shared and noisy: in each of several rounds the drawing
// is read and every search is run on it, and the median of each is
// reported; ezdxf is slow and timed once.
// Targets: each finder at most 0.2 and the analysis at most 0.5 of our own
// read time. The read parses on helper threads and the searches do not,
// so both are given: the wall time and its ratio, and the processor time
// of the whole process and its ratio to the read's.
//
// usage: frames_bench [--dir FOLDER] [--runs N] [--lines N] [--no-ezdxf]
//   The drawing is made once in FOLDER (default ./frames-bench) and kept.
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "afx/process.h"
#include "benchsupport.h"
#include "arx/services/accmd.h"
#include "batframebase.h"
#include "frameareaanalyse.h"
#include "frameareascan.h"
#include "session.h"
#include "settings/commandcontrol.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::Seconds;

double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and processor time of one run. On a machine others share, the
// processor time moves less than the wall time (a run waiting for a core
// does not count), so both are reported.
struct Stopwatch {
  Clock::time_point wall = Clock::now();
  double processor = ProcessorSeconds();
  void Stop(std::vector<double>& walls, std::vector<double>& processors) const {
    walls.push_back(Seconds(wall));
    processors.push_back(ProcessorSeconds() - processor);
  }
};

using bench::Median;

using bench::ShellQuoted;

// "key=value" pairs separated by blanks or lines.
std::map<std::string, std::string> Pairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find_first_of(" \n", at);
    const std::string item = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t eq = item.find('=');
    if (eq != std::string::npos) pairs[item.substr(0, eq)] = item.substr(eq + 1);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return pairs;
}

// The frame search of one FrameType over every layout.
class CBenchFrames : public BatFrameBase {
 public:
  explicit CBenchFrames(int frameType) {
    SetCommandName(L"KVT_QBFRAMES");
    SaveIValue(L"FrameType", frameType);
    SaveIValue(L"FrameSize", 1);
    SaveIValue(L"HasMode", 1);
    SaveIValue(L"HasPaper", 1);
    SaveSValue(L"TKWidth", L"420");
    SaveSValue(L"TKHeigh", L"297");
    ReadFrameSearchParams();
  }
  int Count() {
    int frames = 0;
    RunFrameSearch([&](int) { frames += GetFrameCount(); });
    return frames;
  }
};

std::function<void()> g_body;
void RunBody() {
  if (g_body) g_body();
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  std::string dir = "frames-bench";
  int runs = 5;
  int lines = 200000;
  bool ezdxf = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--lines" && i + 1 < argc) lines = std::max(0, std::atoi(argv[++i]));
    else if (a == "--no-ezdxf") ezdxf = false;
    else {
      std::fprintf(stderr, "usage: frames_bench [--dir FOLDER] [--runs N] [--lines N] [--no-ezdxf]\n");
      return 2;
    }
  }
  std::filesystem::create_directories(dir);
  dir = std::filesystem::absolute(dir).string();
  // The settings the frame search reads live in a store of the benchmark's
  // own, never the user's (the folders are made, private, when first used).
  bench::UsePrivateFolders(dir + "/state");

  const std::string drawing = dir + "/frames_" + std::to_string(lines) + ".dxf";
  if (!std::filesystem::exists(drawing + ".counts")) {
    std::printf("writing %s with ezdxf (slow) ...\n", drawing.c_str());
    std::fflush(stdout);
    const std::string make = "/usr/bin/python3 " + ShellQuoted(QOR_FRAMES_BENCH_DIR "/make_frames_drawing.py") + " " +
                             ShellQuoted(drawing) + " --lines " + std::to_string(lines);
    int status = -1;
    bench::Output(make, &status);
    if (status != 0) {
      std::fprintf(stderr, "frames_bench: the drawing could not be written\n");
      return 1;
    }
  }
  std::string countsText;
  {
    std::ifstream f(drawing + ".counts");
    countsText.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::map<std::string, std::string> counts = Pairs(countsText);
  // The line finder takes the sides of polylines too.
  const int expected[4] = {std::atoi(counts["blocks"].c_str()), 0, std::atoi(counts["polylines"].c_str()),
                           std::atoi(counts["lines"].c_str()) + std::atoi(counts["polylines"].c_str())};
  const int all = expected[0] + expected[3];
  const double mb = static_cast<double>(std::filesystem::file_size(drawing)) / (1024.0 * 1024.0);

  wxInitializer init;
  editor::EditorSession session(editor::EditorSession::Options{});
  acedRegCmds->addCommand(L"QBENCH", L"QB_FRAMES", L"QB_FRAMES", ACRX_CMD_MODAL, &RunBody);
  auto inCommand = [&](const std::function<void()>& body) {
    g_body = body;
    session.Execute(L"QB_FRAMES ");
    g_body = nullptr;
  };
  CCommandControl().SetLayoutSort(1);

  // Round by round: the read, then every search on the drawing just read,
  // so that each ratio compares times taken under the same load.
  struct Times {
    std::vector<double> wall, processor;
  };
  Times reads, analyses, scans;
  std::map<int, Times> finders;
  std::map<std::string, Times> parts;
  int foundByType[4] = {0, 0, 0, 0};
  int foundByAnalysis = 0;
  const struct {
    const char* name;
    int (CFrameAreaAnalyse::*search)();
  } searchParts[] = {{"block search", &CFrameAreaAnalyse::FindBlockFrameAreas},
                     {"polyline search", &CFrameAreaAnalyse::FindPolylineFrameAreas},
                     {"line search", &CFrameAreaAnalyse::FindLineFrameAreas}};
  auto timed = [&](Times& into, const std::function<void()>& body) {
    inCommand([&] {
      const Stopwatch watch;
      body();
      watch.Stop(into.wall, into.processor);
    });
  };
  editor::EditorDocument* doc = nullptr;
  for (int r = 0; r < runs; ++r) {
    if (doc != nullptr) session.Docs().Close(doc);
    wxString why;
    const Stopwatch watch;
    doc = session.Docs().Open(wxString::FromUTF8(drawing.c_str()), true, &why);
    watch.Stop(reads.wall, reads.processor);
    if (doc == nullptr) {
      std::fprintf(stderr, "frames_bench: %s\n", why.utf8_str().data());
      return 1;
    }
    for (int type : {0, 2, 3}) {
      timed(finders[type], [&] {
        CBenchFrames command(type);
        foundByType[type] = command.Count();
      });
    }
    auto analyser = [] {
      CFrameAreaAnalyse a;
      a.SetLayoutMode(1, 1);
      a.SetBlockMode(1, 1);
      return a;
    };
    timed(analyses, [&] {
      CFrameAreaAnalyse a = analyser();
      foundByAnalysis = a.Analyse();
    });
    // Where the analysis spends its time: the one scan of the drawing that
    // its searches share, then each search on its own (which scans for
    // itself what it needs).
    timed(scans, [&] {
      CLineFrameAreaAnalyse lines;  // the analysis' layouts and lengths
      CFrameAreaScan scan;
      CFrameAreaScan::Wanted wanted;
      wanted.references = wanted.polylines = wanted.linework = true;
      wanted.pieces = &lines;
      scan.Gather(wanted);
    });
    for (const auto& part : searchParts) {
      timed(parts[part.name], [&] {
        CFrameAreaAnalyse a = analyser();
        (a.*part.search)();
      });
    }
  }
  acedRegCmds->removeCmd(L"QBENCH", L"QB_FRAMES");

  const double read = Median(reads.wall);
  const double readCpu = Median(reads.processor);
  bool ok = true;
  std::printf("drawing: %s, %.1f MB, %d frames and %d other lines\n", drawing.c_str(), mb, all, lines);
  std::printf("our read                %8.3f s (median of %d; processor %.3f s)\n", read, runs, readCpu);
  std::vector<std::pair<std::string, double>> searches;
  for (int type : {0, 2, 3}) {
    const double t = Median(finders[type].wall);
    const double c = Median(finders[type].processor);
    const std::string name = "finder FrameType " + std::to_string(type);
    searches.push_back({name, t});
    const bool right = foundByType[type] == expected[type];
    ok = ok && right;
    std::printf("%-23s %8.3f s  %5.3f of our read (target 0.2; processor %.3f s, %.3f)  found %d of %d%s\n", name.c_str(),
                t, t / read, c, c / readCpu, foundByType[type], expected[type], right ? "" : "  WRONG");
  }
  {
    const double t = Median(analyses.wall);
    const double c = Median(analyses.processor);
    searches.push_back({"frame-area analysis", t});
    const bool right = foundByAnalysis == all;
    ok = ok && right;
    std::printf("%-23s %8.3f s  %5.3f of our read (target 0.5; processor %.3f s, %.3f)  found %d of %d%s\n",
                "frame-area analysis", t, t / read, c, c / readCpu, foundByAnalysis, all, right ? "" : "  WRONG");
  }
  std::printf("  %-21s %8.3f s\n", "scan of the drawing", Median(scans.wall));
  for (const auto& part : searchParts) std::printf("  %-21s %8.3f s\n", part.name, Median(parts[part.name].wall));

  if (ezdxf) {
    const std::string out = bench::Output("/usr/bin/python3 " + ShellQuoted(QOR_FRAMES_BENCH_DIR "/ezdxf_peer.py") +
                                          " " + ShellQuoted(drawing));
    std::map<std::string, std::string> peer = Pairs(out);
    const double peerRead = std::atof(peer["read"].c_str());
    const double peerSearch = std::atof(peer["search"].c_str());
    std::printf("ezdxf read              %8.3f s (once)  ours is %.1f times faster\n", peerRead, peerRead / read);
    std::printf("ezdxf search            %8.3f s (once)  found %s blocks, %s polylines, %s line frames\n", peerSearch,
                peer["blocks"].c_str(), peer["polylines"].c_str(), peer["lines"].c_str());
    for (const auto& [name, t] : searches)
      std::printf("  %-21s is %.1f times faster than ezdxf's search\n", name.c_str(), peerSearch / t);
  }
  return ok ? 0 : 1;
}
