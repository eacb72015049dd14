// Resource.h : $$root$$ 的资源编号
// 插件的窗口用 wxWidgets 构建，控件的编号可以写在这里。
#pragma once
