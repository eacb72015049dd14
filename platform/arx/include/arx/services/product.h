// Who the editor says it is: the release R21.0 (AutoCAD 2017, 64-bit) with
// one fixed product key, as its registration, its profiles and its
// automation objects give it.
#pragma once

namespace qarx {

inline constexpr const wchar_t* kReleaseKey = L"R21.0";
inline constexpr const wchar_t* kProductKey = L"ACAD-1001:804";
// "Software\Autodesk\AutoCAD\R21.0\ACAD-1001:804", under HKEY_LOCAL_MACHINE
// (installation) and HKEY_CURRENT_USER (profiles).
inline constexpr const wchar_t* kProductRegistryKey = L"Software\\Autodesk\\AutoCAD\\R21.0\\ACAD-1001:804";
inline constexpr const wchar_t* kProductName = L"AutoCAD 2017 - 简体中文 (Simplified Chinese)";
inline constexpr const wchar_t* kProduct = L"AutoCAD";
inline constexpr const wchar_t* kCompanyName = L"Autodesk";
inline constexpr const wchar_t* kRelease = L"21.0.52.0";
inline constexpr const wchar_t* kLanguage = L"简体中文 (Simplified Chinese)";
// The version the application object reports; its first four characters
// are the release number.
inline constexpr const wchar_t* kVersionText = L"21.0s (LMS Tech)";
inline constexpr const wchar_t* kProgId = L"AutoCAD.Application";
inline constexpr const wchar_t* kVersionedProgId = L"AutoCAD.Application.21";
inline constexpr const wchar_t* kApplicationClsid = L"{1365A45F-0C8F-4806-A26A-6B22AD37EC66}";

}  // namespace qarx
