// A user's editor extension as KVT_YHDYML calls it, for the tests: it writes
// the record it received to "usercmd.txt" in the temporary folder
// ($QOR_TEMP_DIR), one line per field and per frame, and answers by command
// index: 0 a text and mark 1, 1 no text and the mark untouched, 2 the mark
// -1, 3 a text and mark 7.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "arx/services/arxapp.h"
#include "module/batchcommandinfo.h"

namespace {

std::string Utf8(const CString& text) { return text.ToUtf8String(); }

void Record(int index, const CBatchCommandInfo* info) {
  const char* folder = std::getenv("QOR_TEMP_DIR");
  const std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/usercmd.txt";
  FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) return;
  std::fprintf(out, "index %d\nflag %d\ndrawing %s\nfile %d/%d\ntype %d\nframes %d\n", index, info->m_nFlag,
               Utf8(info->m_strDrawing).c_str(), info->m_nFileIndex, info->m_nFileCount, info->m_nFrameType,
               info->m_ptMinArray.length());
  for (int i = 0; i < info->m_ptMinArray.length(); ++i) {
    const AcGePoint3d& a = info->m_ptMinArray[i];
    const AcGePoint3d& b = info->m_ptMaxArray[i];
    std::fprintf(out, "frame %s %g,%g %g,%g\n",
                 i < info->m_strLayoutArray.GetSize() ? Utf8(info->m_strLayoutArray[i]).c_str() : "?", a.x, a.y,
                 b.x, b.y);
  }
  std::fclose(out);
}

wchar_t* Answer(const wchar_t* text) {
  auto* answer = new wchar_t[std::wcslen(text) + 1];
  std::wcscpy(answer, text);
  return answer;
}

}  // namespace

// A module of the editor with nothing to do when it loads.
extern "C" QARX_EXPORT_ AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode, void*) { return AcRx::kRetOK; }
extern "C" QARX_EXPORT_ int acrxGetApiVersion() { return QOR_ARX_API_VERSION; }

extern "C" int RMQ_OnCommandMessage(int index, CBatchCommandInfo* info, wchar_t** text, int* mark) {
  Record(index, info);
  switch (index) {
    case 0:
      *text = Answer(L"完成了0");
      *mark = 1;
      break;
    case 2: *mark = -1; break;
    case 3:
      *text = Answer(L"完成了3");
      *mark = 7;
      break;
    default: break;
  }
  return 0;
}
