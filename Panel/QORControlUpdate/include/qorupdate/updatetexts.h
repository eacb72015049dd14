// Texts and keys the updater's parts share.
#pragma once

namespace update {

inline constexpr const wchar_t* kCaption = L"QOR在线升级工具";
// The updater's application key (its settings live here).
inline constexpr const wchar_t* kSettingsKey = L"Software\\QOR工作室\\QOR在线升级工具";

}  // namespace update
