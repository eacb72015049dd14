// The per-frame output commands, plugged into the module's command table.
#include "batexport.h"
#include "batmark.h"
#include "batuser.h"
#include "catalogue.h"
#include "module/kvtcommands.h"

KVT_COMMAND_OBJECT(KVT_PLCLQM, CBatMark, Execute());
KVT_COMMAND_OBJECT(KVT_SCTXWJ, CBatExport, Execute());
KVT_COMMAND_OBJECT(KVT_CFTXWJ, CBatSplit, Execute());
KVT_COMMAND_OBJECT(KVT_YHDYML, CBatUser, Execute());
KVT_COMMAND_OBJECT(KVT_SXTZML, BatAttrCatalga, Execute());
KVT_COMMAND_OBJECT(KVT_TQTZML, BatCatalga, Execute());
