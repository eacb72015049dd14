// A plug-in library as a third party builds it, from the SDK folder only
// (pkg-config plenar): it asks the program through libPlenar.so and hands
// the answers to the test host.
#include <cstring>
#include <string>

#include "KVTGlobeFunction.h"

extern "C" {

int ClientFileCount() { return CKVTGlobeFunction::GetFileCount(); }
int ClientFileName(int row, char** out) { return CKVTGlobeFunction::GetFileName(row, *out); }
int ClientSelectedCount() { return CKVTGlobeFunction::GetSelectFileCount(); }
int ClientSelectedName(int position, char** out) { return CKVTGlobeFunction::GetSelectFileName(position, *out); }
double ClientVersion() { return CKVTGlobeFunction::GetApplicationVersion(); }
double ClientAutoCADVersion() { return CKVTGlobeFunction::GetCurrentAutoCADVersion(); }
int ClientLocation(char** out) { return CKVTGlobeFunction::GetApplicationLocation(*out); }
void ClientCopyString(const char* utf8, char** out) { CKVTGlobeFunction::CopyString(CString(utf8), *out); }
void* ClientMainWnd() { return CKVTGlobeFunction::GetMainWnd(); }
void* ClientApp() { return CKVTGlobeFunction::GetWinApp(); }
void* ClientMenu() { return CKVTGlobeFunction::GetMainMenu(); }
void* ClientList() { return CKVTGlobeFunction::GetMainList(); }
bool ClientAlwaysNull() {
  return !CKVTGlobeFunction::GetToolBar() && !CKVTGlobeFunction::GetMainStatusBar() &&
         !CKVTGlobeFunction::GetAutoCADApplication();
}
// Frees a buffer the program handed out: with delete[], as the SDK says.
void ClientFree(char* buffer) { delete[] buffer; }

// The library's own values: save, then read back, in the form
// "name=answer:value;".
void ClientParams(char** out) {
  CParamReadAndSave params;
  CParamReadAndSave copy(params);
  std::string report;
  // One call per statement: the answer first, then what it read.
  auto add = [&report](const char* name, int answer, const std::string& value) {
    report += std::string(name) + "=" + std::to_string(answer) + (value.empty() ? "" : ":" + value) + ";";
  };
  int i = 0;
  double d = 0;
  CString s;
  add("save", params.SaveIValue(L"Count", 5), "");
  add("saveS", copy.SaveSValue(L"标题", L"图纸目录"), "");
  add("saveD", params.SaveDValue(L"Scale", 2.5), "");
  int answer = params.ReadIValue(L"Count", i, 7);
  add("readI", answer, std::to_string(i));
  i = 0;
  answer = params.ReadIValue(L"Nothing", i, 7);
  add("missing", answer, std::to_string(i));
  params.SaveIValue(L"Minus", -1);
  answer = params.ReadIValue(L"Minus", i, 7);
  add("minus", answer, std::to_string(i));
  i = 42;
  answer = params.ReadIValue(L"标题", i, 7);
  add("text", answer, std::to_string(i));
  answer = params.ReadSValue(L"标题", s, L"无");
  add("readS", answer, s.ToUtf8String());
  answer = params.ReadDValue(L"Scale", d, 0.0);
  add("readD", answer, std::to_string(d));
  CParamReadAndSave assigned;
  assigned = params;
  answer = assigned.ReadIValue(L"Count", i, 0);
  add("assigned", answer, std::to_string(i));
  char* buffer = new char[report.size() + 1];
  std::memcpy(buffer, report.c_str(), report.size() + 1);
  *out = buffer;
}

}  // extern "C"
