// Geometry of the drawing platform: points, vectors, matrices, arrays.
#pragma once

#include "arx/ge/acarray.h"
#include "arx/ge/gearrays.h"
#include "arx/ge/gemat.h"
#include "arx/ge/getol.h"
#include "arx/ge/gevec.h"
