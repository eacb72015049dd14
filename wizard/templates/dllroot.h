// $$root$$.h : $$Root$$ 插件库的主头文件
#pragma once

#include "Resource.h"

/////////////////////////////////////////////////////////////////////////////
// $$APP_CLASS$$
$$IF(VERBOSE)
// 实现见 $$root$$.cpp：库载入时调用 InitInstance，卸载时调用 ExitInstance
$$ENDIF

class $$APP_CLASS$$
{
public:
	$$APP_CLASS$$();

	BOOL InitInstance();
	int ExitInstance();
};
