// StdAfx.cpp : 只包含常用头文件的源文件
#include "StdAfx.h"
