// The new plot's three commands, plugged into the module's command table.
#include "batnewplot.h"
#include "module/kvtcommands.h"

KVT_COMMAND_OBJECT(KVT_PLDYEX, CBatNewPlot, Execute(0));
KVT_COMMAND_OBJECT(KVT_PLDYEXL, CBatNewPlot, Execute(1));
KVT_COMMAND_OBJECT(KVT_PLDYEXA, CBatNewPlot, Execute(2));
