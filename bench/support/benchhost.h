#pragma once
// The drawing-editor host of a benchmark, started and driven through
// automation as the main program drives it. Point the host at private
// folders first (bench::UsePrivateHost).
#include <cstdio>

#include "com/afxdisp.h"
#include "maincore/automationids.h"

namespace bench {

class AutomationHost {
 public:
  // Starts the host and takes its Documents; false, said on stderr under
  // the benchmark's name, when it did not start.
  bool Start(const char* benchName) {
    if (!m_app.CreateDispatch(L"AutoCAD.Application.21")) {
      std::fprintf(stderr, "%s: the host did not start\n", benchName);
      return false;
    }
    LPDISPATCH docs = nullptr;
    m_app.GetProperty(acad::kAppDocuments, VT_DISPATCH, &docs);
    m_docs.AttachDispatch(docs);
    return true;
  }

  COleDispatchDriver& App() { return m_app; }

  // Opens a drawing for writing; a driver without an object when it did
  // not open.
  COleDispatchDriver Open(const CString& path) {
    LPDISPATCH doc = nullptr;
    m_docs.InvokeHelper(acad::kDocsOpen, DISPATCH_METHOD, VT_DISPATCH, &doc, VTS_BSTR VTS_VARIANT, path.wc_str(),
                        COleVariant(0L));
    return COleDispatchDriver(doc);
  }

  // Closes a document without saving it.
  static void Close(COleDispatchDriver& doc, const CString& path) {
    doc.InvokeHelper(acad::kDocClose, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_VARIANT VTS_VARIANT, COleVariant(0L),
                     COleVariant(path));
    doc.ReleaseDispatch();
  }

  // Lets the host quit.
  void Quit() {
    m_docs.ReleaseDispatch();
    m_app.InvokeHelper(acad::kAppQuit, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    m_app.ReleaseDispatch();
  }

 private:
  COleDispatchDriver m_app;
  COleDispatchDriver m_docs;
};

}  // namespace bench
