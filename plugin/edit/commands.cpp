// The drawing-edit commands' objects in the module's command table.
#include "batattribmodify.h"
#include "batattribtab.h"
#include "batblockreplace.h"
#include "batentity.h"
#include "batinitenviron.h"
#include "batlayer.h"
#include "batpurge.h"
#include "batreplace.h"
#include "batstyle.h"
#include "battext.h"
#include "batxrefmanger.h"
#include "module/kvtcommands.h"

KVT_COMMAND_OBJECT(KVT_PLXGSX, CBatAttribModify, Execute());
KVT_COMMAND_OBJECT(KVT_TQTKSX, CBatAttribTab, Execute());
KVT_COMMAND_OBJECT(KVT_XGSTSX, CBatEntity, Execute());
KVT_COMMAND_OBJECT(KVT_CJWDHJ, CBatInitEnviron, Execute());
KVT_COMMAND_OBJECT(KVT_XGTCCS, CBatLayer, Execute());
KVT_COMMAND_OBJECT(KVT_QLTXWJ, CBatPurge, Execute());
KVT_COMMAND_OBJECT(KVT_THWBNR, CBatReplace, Execute());
KVT_COMMAND_OBJECT(KVT_XGWBYS, CBatStyle, Execute());
KVT_COMMAND_OBJECT(KVT_XGDHWB, CBatText, Execute());
KVT_COMMAND_OBJECT(KVT_PLTHTK, CBatBlockReplace, Execute());
KVT_COMMAND_OBJECT(KVT_WBCZGL, CBatXrefManger, Execute());
