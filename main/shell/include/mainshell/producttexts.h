// The product's own texts that the windows show and that belong to no
// setting: the web site, the support mail, the contact line of the output
// pane, the owner notice of the status bar. Kept in one place.
#pragma once

namespace product {

inline constexpr const wchar_t* kName = L"QOR批量处理系统";
inline constexpr const wchar_t* kWebSite = L"https://www.qorsoft.cn/";
inline constexpr const wchar_t* kSupportMail = L"support@qorsoft.cn";
inline constexpr const wchar_t* kSalesMail = L"sales@qorsoft.cn";
// The first line of the output pane.
inline constexpr const wchar_t* kContactLine =
    L"QOR工作室  网站：https://www.qorsoft.cn/  技术支持：support@qorsoft.cn";
// The sixth pane of the status bar.
inline constexpr const wchar_t* kOwnerNotice = L"QOR工作室 版权所有";
// The label of the ribbon's third category.
inline constexpr const wchar_t* kSettingsCategory = L"设置帮助";
// The output pane's line when the plug-in is left to the user.
inline constexpr const wchar_t* kCompatLine =
    L"AutoCAD已经设置为兼容模式（系统选项“高级”页），QOR批量处理系统不会加载插件，请在CAD中手动加载插件后再执行批量处理。";
// The about box.
inline constexpr const wchar_t* kAboutCopyright = L"Copyright (C) QOR工作室  保留所有权利";
inline constexpr const wchar_t* kAboutLinkTip = L"访问QOR工作室网站";
// The help file in the install folder, opened by 帮助主题.
inline constexpr const wchar_t* kHelpFile = L"KVTools.chm";
// The updater and its configuration in the common folder.
inline constexpr const wchar_t* kUpdaterProgram = L"QORControlUpdate";
inline constexpr const wchar_t* kUpdaterConfig = L"QORBatchUpdate.cfg";

}  // namespace product
