// The drawing database in one include: objects, the database, symbol
// tables, entities, dictionaries, layouts.
#pragma once

#include "arx/db/acadstrc.h"
#include "arx/db/acgi.h"
#include "arx/db/accmcolor.h"
#include "arx/db/acstring.h"
#include "arx/db/adesk.h"
#include "arx/db/adscodes.h"
#include "arx/db/dbdict.h"
#include "arx/db/dbents.h"
#include "arx/db/dbid.h"
#include "arx/db/dbmain.h"
#include "arx/db/dbsymtb.h"
#include "arx/db/rxobject.h"
#include "arx/ge/ge.h"
