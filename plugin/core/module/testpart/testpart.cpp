// A command object plugged into a test build of the module, the way a
// subsystem plugs in its own: one KVT_COMMAND_OBJECT line.
#include "arx/services/adslib.h"
#include "module/kvtcommands.h"
#include "module/kwtcmdbase.h"

namespace {

class CTestPlugged : public CKWTCmdBase {
 public:
  CTestPlugged() {
    SetCommandName(L"KVT_CXTK");
    ReadIValue(L"Runs", m_nRuns, 0);
  }
  ~CTestPlugged() override { SaveIValue(L"Runs", m_nRuns); }
  int Execute(int mode) {
    ++m_nRuns;
    acutPrintf(L"plugged in, mode %d\n", mode);
    return 1;
  }

 private:
  int m_nRuns = 0;
};

}  // namespace

KVT_COMMAND_OBJECT(KVT_CXTK, CTestPlugged, Execute(0));
