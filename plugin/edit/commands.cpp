// The drawing-edit commands' objects in the module's command table.
#include "batreplace.h"
#include "module/kvtcommands.h"

KVT_COMMAND_OBJECT(KVT_THWBNR, CBatReplace, Execute());
