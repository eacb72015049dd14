// StdAfx.h : 常用而很少改动的头文件
#pragma once

#include <type_traits>

#include "afx/wintypes.h"
#include "afx/cstring.h"
