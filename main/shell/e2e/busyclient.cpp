// Another client of the running drawing editor, for the end-to-end tests:
// it attaches, makes a new drawing and runs QORE2EBUSY in it, which keeps
// the editor busy for three seconds, so that the main program's calls of
// that moment are rejected.
#include <cstdio>

#include "afx/cmdline.h"
#include "com/afxdisp.h"
#include "maincore/automationids.h"

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: main_e2e_busyclient\n"
      "Attaches to the running drawing editor and keeps it busy for three seconds.\n";
  if (afx::AsksForHelp(argc, argv)) return afx::ShowUsage(kUsage);
  if (argc > 1) return afx::UsageError("main_e2e_busyclient", std::string("unknown option ") + argv[1], kUsage);
  CLSID clsid{};
  IUnknown* unknown = nullptr;
  if (FAILED(CLSIDFromString(L"{1365A45F-0C8F-4806-A26A-6B22AD37EC66}", &clsid)) ||
      FAILED(GetActiveObject(clsid, nullptr, &unknown)) || !unknown) {
    std::fprintf(stderr, "busyclient: no editor runs\n");
    return 2;
  }
  IDispatch* dispatch = nullptr;
  unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  // The main program may be in a call of its own: retry rather than fail.
  COleMessageFilter filter;
  filter.Register();
  COleDispatchDriver app(dispatch);
  try {
    LPDISPATCH docs = nullptr;
    app.InvokeHelper(acad::kAppDocuments, DISPATCH_PROPERTYGET, VT_DISPATCH, &docs, VTS_NONE);
    COleDispatchDriver documents(docs);
    LPDISPATCH doc = nullptr;
    documents.InvokeHelper(acad::kDocsAdd, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_VARIANT, COleVariant(L""));
    COleDispatchDriver document(doc);
    document.InvokeHelper(acad::kDocSendCommand, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BSTR, L"QORE2EBUSY ");
    document.InvokeHelper(acad::kDocClose, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_VARIANT VTS_VARIANT, COleVariant(0L),
                          COleVariant(L""));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busyclient: %s\n", e.what());
    return 1;
  }
  return 0;
}
