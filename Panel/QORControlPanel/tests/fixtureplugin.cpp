// Panel plug-ins of the tests, one build per kind (FIXTURE_KIND):
//   1 two commands "一号", "二号"        2 no QCPL_GetExportVersion
//   3 a count of 0                      4 three commands, index 1 refused
//   5 one command without an icon
// A run command writes "<library> <index>" to $QOR_FIXTURE_PLUGIN_LOG.
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>

#include "qcpl.h"

#define QCPL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
const wchar_t* const kNames[] = {L"一号", L"二号", L"三号"};
int Count() {
  switch (FIXTURE_KIND) {
    case 1: return 2;
    case 3: return 0;
    case 4: return 3;
    default: return 1;
  }
}
}  // namespace

#if FIXTURE_KIND != 2
QCPL_EXPORT int QCPL_GetExportVersion() { return 1; }
#endif

QCPL_EXPORT int QCPL_GetCommandCount() { return Count(); }

QCPL_EXPORT BOOL QCPL_GetCommandName(int index, CString* name, CString* description, const wxIcon** icon) {
  if (index < 0 || index >= Count() || (FIXTURE_KIND == 4 && index == 1)) return FALSE;
  static wxIcon red;
  if (!red.IsOk()) {
    wxImage image(32, 32);
    image.SetRGB(wxRect(0, 0, 32, 32), 220, 30, 30);
    red.CopyFromBitmap(wxBitmap(image));
  }
  *name = kNames[index];
  description->Format(L"%s的说明", kNames[index]);
  *icon = FIXTURE_KIND == 5 ? nullptr : &red;
  return TRUE;
}

QCPL_EXPORT int QCPL_ExecuteCommand(int index, wxWindow*) {
  if (const char* log = std::getenv("QOR_FIXTURE_PLUGIN_LOG"))
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "kind%d %d\n", FIXTURE_KIND, index);
      std::fclose(f);
    }
  return 7;
}
