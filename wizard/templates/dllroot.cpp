$$// dllroot.cpp: the plug-in library's source, its skeleton and the QORA_ exports.
// $$root$$.cpp : $$Root$$ 插件库的初始化与导出函数
//

#include "StdAfx.h"
$$IF(!EXTDLL)
#include "$$root$$.h"
$$ENDIF

// QOR批量处理系统的 SDK（文件夹由 CMakeLists.txt 的 PLENAR_SDK_DIR 给出）
#include "KVTGlobeFunction.h"

// 插件接口的版本
#define DLLPORTVERSION 1

// 导出函数按名称导出，导出表见 $$root$$.map
#define QORA_EXPORT extern "C" __attribute__((visibility("default")))

$$IF(EXTDLL)
/////////////////////////////////////////////////////////////////////////////
// 扩展库的初始化与结束：库载入时与卸载时各调用一次

namespace {

struct C$$safe_root$$Module
{
	C$$safe_root$$Module()
	{
$$IF(VERBOSE)
		// TODO: 在此加入库载入时的初始化
$$ENDIF
	}
	~C$$safe_root$$Module()
	{
$$IF(VERBOSE)
		// TODO: 在此加入库卸载时的清理
$$ENDIF
	}
} theModule;

}  // namespace
$$ELSE
/////////////////////////////////////////////////////////////////////////////
// $$APP_CLASS$$

$$APP_CLASS$$::$$APP_CLASS$$()
{
$$IF(VERBOSE)
	// TODO: 在此加入构造代码，
	// 重要的初始化请放在 InitInstance 中
$$ENDIF
}

BOOL $$APP_CLASS$$::InitInstance()
{
$$IF(VERBOSE)
	// TODO: 在此加入库载入时的初始化
$$ENDIF
	return TRUE;
}

int $$APP_CLASS$$::ExitInstance()
{
$$IF(VERBOSE)
	// TODO: 在此加入库卸载时的清理
$$ENDIF
	return 0;
}

/////////////////////////////////////////////////////////////////////////////
// 唯一的 $$APP_CLASS$$ 对象

$$APP_CLASS$$ theApp;

namespace {

// 库载入时调用 InitInstance，卸载时调用 ExitInstance
struct CAppLifetime
{
	CAppLifetime() { theApp.InitInstance(); }
	~CAppLifetime() { theApp.ExitInstance(); }
} theAppLifetime;

}  // namespace
$$ENDIF

/////////////////////////////////////////////////////////////////////////////
// QOR批量处理系统专用接口
// 交给主程序的文本都由 CKVTGlobeFunction::CopyString 开辟，开辟的内存空间由主程序释放

//---------------------------------------------------------------------------
// 必须重载：插件的名称
// 功能：给出插件的名称"$$SOFTNAME_C$$"，主程序显示在加载列表中
// 返回：FALSE 时主程序不加载本插件
// 参数：pSoftName [out] 插件的名称（进入时为 NULL），开辟的内存空间由主程序释放
//       nVersion  [in/out] 进入时为主程序的插件接口版本，返回本插件的版本 DLLPORTVERSION
QORA_EXPORT BOOL QORA_GetAddSoftName(char*& pSoftName, int& nVersion)
{
	CKVTGlobeFunction::CopyString("$$SOFTNAME_C$$", pSoftName);
	nVersion = DLLPORTVERSION;
	return TRUE;
}

//---------------------------------------------------------------------------
// 必须重载：命令的个数
// 返回：0 或更多；为 0 时主程序加载本插件，但不调用其他函数
QORA_EXPORT int QORA_GetCommandCount()
{
	return $$CMDCOUNT$$;
}

//---------------------------------------------------------------------------
// 必须重载：命令的菜单
// 功能：给出一个命令的菜单名称与状态栏说明
// 返回：FALSE 时主程序不加入此命令
// 参数：nIndex    [in] 命令的序号，第一个命令为 0
//       pMenuName [out] 菜单名称，不能为空，开辟的内存空间由主程序释放
//       pMenuTip  [out] 状态栏说明，不能为空，开辟的内存空间由主程序释放
QORA_EXPORT BOOL QORA_GetCommandMenuInfo(const int nIndex, char*& pMenuName, char*& pMenuTip)
{
	switch (nIndex)
	{
$$IF(CMDINDEX0)
	case 0:
		CKVTGlobeFunction::CopyString("第一个命令(&T)", pMenuName);
		CKVTGlobeFunction::CopyString("第一个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX1)
	case 1:
		CKVTGlobeFunction::CopyString("第二个命令(&T)", pMenuName);
		CKVTGlobeFunction::CopyString("第二个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX2)
	case 2:
		CKVTGlobeFunction::CopyString("第三个命令(&T)", pMenuName);
		CKVTGlobeFunction::CopyString("第三个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX3)
	case 3:
		CKVTGlobeFunction::CopyString("第四个命令(&T)", pMenuName);
		CKVTGlobeFunction::CopyString("第四个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX4)
	case 4:
		CKVTGlobeFunction::CopyString("第五个命令(&T)", pMenuName);
		CKVTGlobeFunction::CopyString("第五个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
	default:
		return FALSE;
	}
}

$$IF(HASMENUTIP)
//---------------------------------------------------------------------------
// 可以重载：菜单的动态提示
// 功能：菜单项显示时给出命令的状态栏说明
// 返回：FALSE 时主程序使用 QORA_GetCommandMenuInfo 给出的说明
// 参数：nIndex   [in] 命令的序号
//       pMenuTip [out] 状态栏说明，开辟的内存空间由主程序释放
QORA_EXPORT BOOL QORA_GetCommandMenuTip(const int nIndex, char*& pMenuTip)
{
	switch (nIndex)
	{
$$IF(CMDINDEX0)
	case 0:
		CKVTGlobeFunction::CopyString("第一个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX1)
	case 1:
		CKVTGlobeFunction::CopyString("第二个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX2)
	case 2:
		CKVTGlobeFunction::CopyString("第三个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX3)
	case 3:
		CKVTGlobeFunction::CopyString("第四个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
$$IF(CMDINDEX4)
	case 4:
		CKVTGlobeFunction::CopyString("第五个命令显示在状态栏的说明", pMenuTip);
		return TRUE;
$$ENDIF
	default:
		return FALSE;
	}
}

$$ENDIF
$$IF(HASMENUENABLE)
//---------------------------------------------------------------------------
// 可以重载：菜单的状态
// 返回：FALSE 时菜单项变灰；没有此函数时菜单项总可以使用
// 参数：nIndex [in] 命令的序号
QORA_EXPORT BOOL QORA_GetCommandMenuEnable(const int nIndex)
{
	switch (nIndex)
	{
$$IF(CMDINDEX0)
	case 0:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX1)
	case 1:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX2)
	case 2:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX3)
	case 3:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX4)
	case 4:
		return TRUE;
$$ENDIF
	default:
		return FALSE;
	}
}

$$ENDIF
$$IF(HASPREPDO)
//---------------------------------------------------------------------------
// 可以重载：命令的预处理
// 功能：命令运行之前调用
// 返回：FALSE 时命令不运行；没有此函数时命令总可以运行
// 参数：nIndex [in] 命令的序号
QORA_EXPORT BOOL QORA_GetCommandPrep([[maybe_unused]] const int nIndex)
{
	return TRUE;
}

$$ENDIF
//---------------------------------------------------------------------------
// 必须重载：命令的界面
// 功能：命令运行时显示自己的界面
// 返回：FALSE 时命令停止；没有自己界面的命令返回 TRUE
// 参数：nIndex     [in] 命令的序号
//       pMainFrame [in] 主程序的主窗口
//       pFramePage [in] 图框设置属性页，可以不用（可能为 NULL）
QORA_EXPORT BOOL QORA_GetCommandDoUI(const int nIndex, [[maybe_unused]] wxFrame* pMainFrame,
                                     [[maybe_unused]] wxWindow* pFramePage)
{
	switch (nIndex)
	{
$$IF(CMDINDEX0)
	case 0:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX1)
	case 1:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX2)
	case 2:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX3)
	case 3:
		return TRUE;
$$ENDIF
$$IF(CMDINDEX4)
	case 4:
		return TRUE;
$$ENDIF
	default:
		return FALSE;
	}
}

$$IF(HASCMDMSG)
//---------------------------------------------------------------------------
// 可以重载：命令过程的消息
// 功能：命令对列表中的每个文件，在打开之前、打开之后、关闭之前与关闭之后各调用一次
// 返回：FALSE 时命令停止；没有此函数时视为 TRUE
// 参数：nMessage    [in] 消息：KVTMESSAGE_OPENPR、KVTMESSAGE_OPENED、KVTMESSAGE_CLOSEPR、KVTMESSAGE_CLOSEED
//       nFileIndex  [in] 文件在列表中的序号
//       strFileName [in] 文件名
//       bSuccess    [in/out] 主程序是否显示成功
//       pResult     [out] 结果文本，开辟的内存空间由主程序释放
QORA_EXPORT BOOL QORA_OnCommandMessage(const UINT nMessage, [[maybe_unused]] const int nFileIndex,
                                       [[maybe_unused]] const CString& strFileName, BOOL& bSuccess, char*& pResult)
{
	bSuccess = TRUE;
	switch (nMessage)
	{
	case KVTMESSAGE_OPENPR:	// 打开文件之前
		CKVTGlobeFunction::CopyString("信息", pResult);
		return TRUE;
	case KVTMESSAGE_OPENED:	// 打开文件之后
		CKVTGlobeFunction::CopyString("信息", pResult);
		return TRUE;
	case KVTMESSAGE_CLOSEPR:	// 关闭文件之前
		CKVTGlobeFunction::CopyString("信息", pResult);
		return TRUE;
	case KVTMESSAGE_CLOSEED:	// 关闭文件之后
		CKVTGlobeFunction::CopyString("信息", pResult);
		return TRUE;
	default:
		return FALSE;
	}
}

$$ENDIF
// 导出函数的签名必须与 SDK 的接口类型一致，不一致时编译失败
static_assert(std::is_same_v<decltype(&QORA_GetAddSoftName), QORA_GetAddSoftNameFunc>);
static_assert(std::is_same_v<decltype(&QORA_GetCommandCount), QORA_GetCommandCountFunc>);
static_assert(std::is_same_v<decltype(&QORA_GetCommandMenuInfo), QORA_GetCommandMenuInfoFunc>);
$$IF(HASMENUTIP)
static_assert(std::is_same_v<decltype(&QORA_GetCommandMenuTip), QORA_GetCommandMenuTipFunc>);
$$ENDIF
$$IF(HASMENUENABLE)
static_assert(std::is_same_v<decltype(&QORA_GetCommandMenuEnable), QORA_GetCommandMenuEnableFunc>);
$$ENDIF
$$IF(HASPREPDO)
static_assert(std::is_same_v<decltype(&QORA_GetCommandPrep), QORA_GetCommandPrepFunc>);
$$ENDIF
static_assert(std::is_same_v<decltype(&QORA_GetCommandDoUI), QORA_GetCommandDoUIFunc>);
$$IF(HASCMDMSG)
static_assert(std::is_same_v<decltype(&QORA_OnCommandMessage), QORA_OnCommandMessageFunc>);
$$ENDIF
