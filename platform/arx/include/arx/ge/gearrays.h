// Arrays of geometry values.
#pragma once

#include "arx/ge/acarray.h"
#include "arx/ge/gevec.h"

using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGeVector3dArray = AcArray<AcGeVector3d>;
using AcGeVector2dArray = AcArray<AcGeVector2d>;
using AcGeDoubleArray = AcArray<double>;
using AcGeIntArray = AcArray<int>;
