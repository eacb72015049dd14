// The list of the main window with 10,000 generated entries, in the real
// view of the real main window (started as plenar starts it, on private
// folders, without a drawing editor): adding by AddFiles (duplicate test
// and FitColumns included), sorting by each key and by a heading click,
// selecting by conditions, the file-name filter with three rules over the
// paths, and 10,000 row-state updates. Each step is timed with the view
// painted afterwards; the median of several runs is printed in
// milliseconds. Peers in the same run: a report list that is not virtual,
// filled item by item with InsertItem, and the exchange sort over the same
// entries (every pair compared on upper-cased copies).
//
// Needs a display (run it under xvfb-run -a -s "-noreset").
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "afx/process.h"
#include "benchsupport.h"
#include "afx/cmdline.h"
#include "com/afxdisp.h"
#include "maincore/systemvariable.h"
#include "mainshell/filerows.h"
#include "mainshell/listsettings.h"
#include "mainui/uiseams.h"
#include "mainwnd/dialogs.h"
#include "mainwnd/listview.h"
#include "mainwnd/mainframe.h"
#include "mainwnd/plenarapp.h"
#include "mainwnd/seamwindows.h"
#include "registry/winreg.h"

namespace {

constexpr const char* kUsage =
    "usage: mainwindow_bench [--rows N] [--runs N] [--no-exchange]\n"
    "Times the main window's list steps over N generated entries (10000), the median of\n"
    "--runs runs (5), against a non-virtual list and the exchange sort. Needs a display.\n";

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using bench::Median;

// 10,000 paths in 100 folders, names in no order, a few letter cases.
std::vector<CString> MakePaths(int rows) {
  std::vector<CString> paths;
  std::mt19937 random(17);
  for (int i = 0; i < rows; ++i) {
    const unsigned n = random() % 1000000u;
    wchar_t path[160];
    std::swprintf(path, 160, L"/home/设计/项目%02u/%ls/图纸-%06u%ls", random() % 100u, (i % 3) ? L"dwg" : L"DWG", n,
                  (i % 7) ? L".dwg" : L".DXF");
    paths.push_back(path);
  }
  return paths;
}

// The exchange sort the list used to have: for each i, every j after it
// is compared with it on upper-cased copies (key 0: folder, then name) and
// the two are exchanged when j sorts before i or both are equal.
struct CExchangeRow {
  CString folder, name, result;
  int image = 0;
};
void ExchangeSort(std::vector<CExchangeRow>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = i + 1; j < rows.size(); ++j) {
      CString fi = rows[i].folder, fj = rows[j].folder, ni = rows[i].name, nj = rows[j].name;
      fi.MakeUpper();
      fj.MakeUpper();
      ni.MakeUpper();
      nj.MakeUpper();
      int c = fj.Compare(fi);
      if (c == 0) c = nj.Compare(ni);
      if (c <= 0) std::swap(rows[i], rows[j]);
    }
  }
}

class CBenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

struct Options {
  int rows = 10000;
  int runs = 5;
  bool exchange = true;
};

int Run(const Options& o) {
  const std::string stage = QOR_STAGE_DIR;
  if (std::system((qorshell::ShellQuoted(stage + "/bin/qorsetup") + " --register " + qorshell::ShellQuoted(stage) +
                   " >/dev/null")
                      .c_str()) != 0) {
    std::fprintf(stderr, "mainwindow_bench: the install could not be registered\n");
    return 1;
  }
  // A first run's options without an editor: nothing is started, nothing asks.
  CSystemVariable options;
  options.SetIValue(L"EnableStartPlatform", 1);
  options.SetIValue(L"AutoCADSelUI", 3);
  options.SetIValue(L"CADVersion", 14);
  options.SetIValue(L"StartupTip", 0);
  CSplashWnd::EnableSplashScreen(FALSE);
  qorui::CScriptedMessageBoxUi boxes;
  qorui::SetMessageBoxUi(&boxes);

  CPlenar2010App app;
  if (!app.InitInstance({})) {
    std::fprintf(stderr, "mainwindow_bench: the main window did not start\n");
    return 1;
  }
  CMainFrame* frame = app.m_pMainWnd;
  CPlenar2010View* view = frame->m_pView;
  view->m_settings.m_bAutoColWidth = FALSE;  // FitColumns is timed as its own part of the add
  wxTheApp->Yield();

  const std::vector<CString> paths = MakePaths(o.rows);
  // Each step: run it, paint what the view shows, time both.
  auto timed = [&](const std::function<void()>& step) {
    const auto start = Clock::now();
    step();
    view->Update();
    return Ms(Clock::now() - start);
  };
  std::vector<double> add, sorts[kSortKeyCount], heading, select, filter, states, nonVirtual;
  for (int run = 0; run < o.runs; ++run) {
    view->NewList();
    view->Update();
    add.push_back(timed([&] {
      view->AddFiles(paths);
      view->FitColumns();
    }));
    // Results and states for the sorts that use them.
    states.push_back(timed([&] {
      for (int i = 0; i < o.rows; ++i) view->OnFileState(i, (i % 3) ? 3 : 2);
    }));
    for (int i = 0; i < o.rows; ++i) {
      CString result;
      result.Format(L"共%d张", (i * 7919) % 500);
      view->OnFileResult(i, result);
    }
    for (int key = 0; key < kSortKeyCount; ++key) sorts[key].push_back(timed([&] { view->Sort(key, FALSE); }));
    heading.push_back(timed([&] { view->OnColumnClick(0); }));
    CFindConditions find;
    find.m_bHasName = TRUE;
    find.m_strName = L"-00";
    find.m_nNameType = 0;
    find.m_bHasPath = TRUE;
    find.m_strPath = L"/dwg";
    find.m_nPathType = 1;
    select.push_back(timed([&] { view->SelectMatching(find); }));
    std::vector<CString> filtered;
    filter.push_back(timed([&] {
      filtered = paths;
      CFileNameFiltrate().FiltrateFiles(filtered, L"1&0&BACKUP|1&2&9|1&1&图纸-00|");
    }));
    if (run == 0) std::printf("filter keeps %zu of %d paths\n", filtered.size(), o.rows);

    // The peer: a report list that holds its items, filled one by one.
    wxFrame peerFrame(nullptr, wxID_ANY, L"peer", wxDefaultPosition, frame->GetSize());
    auto* peer = new wxListCtrl(&peerFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    peer->InsertColumn(0, L"文件名称");
    peer->InsertColumn(1, L"文件路径");
    peer->InsertColumn(2, L"处理结果");
    peerFrame.Show();
    wxTheApp->Yield();
    const CFileRows& rows = view->m_rows;
    nonVirtual.push_back([&] {
      const auto start = Clock::now();
      for (int i = 0; i < o.rows; ++i) {
        const long item = peer->InsertItem(i, rows.m_files[i].m_strName);
        peer->SetItem(item, 1, rows.m_files[i].m_strFolder);
        peer->SetItem(item, 2, rows.m_results[static_cast<size_t>(i)]);
      }
      peer->Update();
      return Ms(Clock::now() - start);
    }());
    peerFrame.Hide();
  }

  double exchange = 0;
  if (o.exchange) {
    std::vector<CExchangeRow> rows;
    for (const CString& p : paths) {
      const int slash = p.ReverseFind(L'/');
      rows.push_back({p.Left(slash), p.Mid(slash + 1), CString(), 3});
    }
    const auto start = Clock::now();
    ExchangeSort(rows);
    exchange = Ms(Clock::now() - start);
  }

  const char* keyNames[kSortKeyCount] = {"folder, name", "name, folder", "result text", "result number", "state"};
  std::printf("%d entries, median of %d runs, milliseconds (target)\n", o.rows, o.runs);
  std::printf("  add (AddFiles + FitColumns)   %8.1f   (<= 300)\n", Median(add));
  for (int key = 0; key < kSortKeyCount; ++key)
    std::printf("  sort key %d (%-13s)     %8.1f   (<= 100)\n", key, keyNames[key], Median(sorts[key]));
  std::printf("  heading click (name)          %8.1f   (<= 100)\n", Median(heading));
  std::printf("  select by conditions          %8.1f   (<= 100)\n", Median(select));
  std::printf("  filter, three rules           %8.1f   (<= 100)\n", Median(filter));
  std::printf("  %d row-state updates       %8.1f   (<= 100)\n", o.rows, Median(states));
  std::printf("peers\n");
  std::printf("  non-virtual list, InsertItem  %8.1f   add is %.0fx faster (>= 10)\n", Median(nonVirtual),
              Median(nonVirtual) / Median(add));
  if (o.exchange)
    std::printf("  exchange sort, key 0          %8.1f   sort is %.0fx faster (>= 100)\n", exchange,
                exchange / Median(sorts[0]));

  view->m_bModified = FALSE;
  frame->Destroy();
  wxTheApp->Yield();
  app.ExitInstance();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  afx::IgnoreFileSizeLimitSignal();
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rows" && i + 1 < argc) {
      o.rows = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--runs" && i + 1 < argc) {
      o.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-exchange") {
      o.exchange = false;
    } else {
      return afx::UsageError("mainwindow_bench", "unknown option " + a, kUsage);
    }
  }
  // Private store, runtime and temporary folders, removed at the end.
  const bench::WorkFolder work("", "mainwindow");
  if (work.Path().empty()) return 1;
  bench::UsePrivateFolders(work.Path());
  SetProcessBitness(ProcessBitness::Wow64Process32);
  wxApp::SetInstance(new CBenchApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "mainwindow_bench: no display (run it under xvfb-run)\n");
    return 1;
  }
  wxInitAllImageHandlers();
  InstallMainWindowSeams();
  int code = 0;
  {
    COleMessageFilter startFilter;
    startFilter.Register();
    code = Run(o);
    startFilter.Revoke();
  }
  wxEntryCleanup();
  qreg::CloseStores();
  return code;
}
