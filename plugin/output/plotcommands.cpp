// The older batch plot's command, plugged into the module's command table.
#include "batplot.h"
#include "module/kvtcommands.h"

KVT_COMMAND_OBJECT(KVT_DYTXWJ, CBatPlot, Execute());
