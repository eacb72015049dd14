// The frame commands of this folder, plugged into the module's command
// table.
#include "batcxtk.h"
#include "batframecommands.h"
#include "module/kvtcommands.h"

KVT_COMMAND_OBJECT(KVT_CLTFXX, CBatFrame, Execute());
KVT_COMMAND_OBJECT(KVT_SXTFXX, CBatFrameAttr, Execute());
KVT_COMMAND_OBJECT(KVT_CJTFXX, CBatFrameExtend, Execute());
KVT_COMMAND_OBJECT(KVT_DGTFXX, CBatFrameMult, Execute());
KVT_COMMAND_OBJECT(KVT_CLTFXC, CBatFrame, CountFrames());
KVT_COMMAND_OBJECT(KVT_SXTFXC, CBatFrameAttr, CountFrames());
KVT_COMMAND_OBJECT(KVT_CJTFXC, CBatFrameExtend, CountFrames());
KVT_COMMAND_OBJECT(KVT_DGTFXC, CBatFrameMult, CountFrames());
KVT_COMMAND_OBJECT(KVT_TJTFGS, CBatTotal, Execute());
KVT_COMMAND_OBJECT(KVT_CXTK, CBatCxtk, Execute(0));
KVT_COMMAND_OBJECT(KVT_CXQY, CBatCxtk, Execute(1));
