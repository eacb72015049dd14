// The drawing-edit commands' objects in the module's command table.
#include "batattribmodify.h"
#include "batattribtab.h"
#include "batpurge.h"
#include "batreplace.h"
#include "module/kvtcommands.h"

KVT_COMMAND_OBJECT(KVT_PLXGSX, CBatAttribModify, Execute());
KVT_COMMAND_OBJECT(KVT_TQTKSX, CBatAttribTab, Execute());
KVT_COMMAND_OBJECT(KVT_QLTXWJ, CBatPurge, Execute());
KVT_COMMAND_OBJECT(KVT_THWBNR, CBatReplace, Execute());
