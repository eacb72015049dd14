// update_bench [--size MIB] [--runs N] [--dir FOLDER]
// The updater's DownloadHttpFile (its progress window stepped headless)
// against the curl program, on the same file from the tests' local web
// server (127.0.0.1, proxies cleared), round by round in one run: MiB/s of
// each and their ratio (target: ours at least 0.8 of curl's).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "afx/cmdline.h"
#include "afx/filename.h"
#include "benchsupport.h"
#include "fixtureserver.h"
#include "mainui/uiseams.h"
#include "qorupdate/download.h"

namespace {

constexpr const char* kUsage =
    "usage: update_bench [--size MIB] [--runs N] [--dir FOLDER]\n"
    "Downloads a file of MIB MiB (256) from a local web server N times (5) through the updater's\n"
    "DownloadHttpFile and through curl -o, interleaved; prints MiB/s of each and the ratio.\n";

// The window's part of a download without a window: every step and every
// look at Cancel happens, nothing is drawn.
class CHeadlessProgress : public IDownloadProgress {
 public:
  BOOL Create() override { return TRUE; }
  void SetCaption(const CString&) override {}
  void SetRange(int, int upper) override { m_upper = upper; }
  void SetStep(int) override {}
  void SetStatus(const CString&) override {}
  void StepIt() override { ++g_steps; }
  BOOL CheckCancel() override { return FALSE; }
  void DestroyWindow() override {}
  static long long g_steps;

 private:
  int m_upper = 0;
};
long long CHeadlessProgress::g_steps = 0;

std::unique_ptr<IDownloadProgress> MakeHeadless() { return std::make_unique<CHeadlessProgress>(); }

bool MakeFile(const std::string& path, long long bytes) {
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 20, '\0');
  unsigned x = 12345;
  for (char& c : block) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  for (long long done = 0; done < bytes && out; done += static_cast<long long>(block.size()))
    out.write(block.data(), static_cast<std::streamsize>(std::min<long long>(bytes - done, static_cast<long long>(block.size()))));
  return static_cast<bool>(out);
}

long long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  long sizeMiB = 256, runs = 5;
  std::string given;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) sizeMiB = std::atol(argv[++i]);
    else if (a == "--runs" && i + 1 < argc) runs = std::atol(argv[++i]);
    else if (a == "--dir" && i + 1 < argc) given = argv[++i];
    else return afx::UsageError("update_bench", "unknown option " + a, kUsage);
  }
  if (sizeMiB <= 0 || runs <= 0) return afx::UsageError("update_bench", "--size and --runs take a positive number", kUsage);
  bench::WorkFolder work(given, "update");
  if (work.Path().empty()) {
    std::fprintf(stderr, "update_bench: no working folder\n");
    return 1;
  }
  bench::UsePrivateFolders(work.Path());
  const std::string root = work.Path() + "/www", out = work.Path() + "/temp";
  mkdir(root.c_str(), 0700);
  mkdir(out.c_str(), 0700);
  const long long bytes = sizeMiB * 1024LL * 1024LL;
  if (!MakeFile(root + "/Setup.bin", bytes)) {
    std::fprintf(stderr, "update_bench: cannot write %s/Setup.bin\n", root.c_str());
    return 1;
  }
  CFixtureServer server(root);
  if (!server.Running()) {
    std::fprintf(stderr, "update_bench: the local web server did not start\n");
    return 1;
  }
  SetProgressFactory(MakeHeadless);
  qorui::CScriptedMessageBoxUi boxes;
  qorui::SetMessageBoxUi(&boxes);
  const std::string url = server.Url("Setup.bin");
  bench::Timings ours, curl;
  for (long r = 0; r < runs; ++r) {
    const std::string ourFile = out + "/ours.bin", curlFile = out + "/curl.bin";
    CHeadlessProgress::g_steps = 0;
    auto start = std::chrono::steady_clock::now();
    const BOOL ok = DownloadHttpFile(CString(url), CString(afx::FileNameToText(ourFile)), L"bench", L"1", CDownloadSettings{});
    ours.runs.push_back(bench::Seconds(start));
    if (!ok || FileSize(ourFile) != bytes) {
      std::fprintf(stderr, "update_bench: our download failed: %s\n",
                   boxes.Boxes().empty() ? "" : boxes.Boxes().back().text.ToUtf8String().c_str());
      return 1;
    }
    start = std::chrono::steady_clock::now();
    int status = 0;
    bench::Output("curl -s -f --noproxy '*' -o " + bench::ShellQuoted(curlFile) + " " + bench::ShellQuoted(url), &status);
    curl.runs.push_back(bench::Seconds(start));
    if (status != 0 || FileSize(curlFile) != bytes) {
      std::fprintf(stderr, "update_bench: curl failed (%d)\n", status);
      return 1;
    }
    std::printf("run %ld: ours %.2f s (%lld bar steps), curl %.2f s\n", r + 1, ours.runs.back(), CHeadlessProgress::g_steps,
                curl.runs.back());
    unlink(ourFile.c_str());
    unlink(curlFile.c_str());
  }
  const double mib = static_cast<double>(sizeMiB);
  std::printf("file: %ld MiB from %s, %ld runs\n", sizeMiB, url.c_str(), runs);
  std::printf("DownloadHttpFile: median %.1f MiB/s, best %.1f MiB/s\n", mib / ours.median(), mib / ours.best());
  std::printf("curl -o:          median %.1f MiB/s, best %.1f MiB/s\n", mib / curl.median(), mib / curl.best());
  std::printf("ratio ours / curl: median %.2f, best %.2f (target at least 0.8)\n", curl.median() / ours.median(),
              curl.best() / ours.best());
  return 0;
}
