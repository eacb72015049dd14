// The registry key under which both programs keep every setting, parameter
// and result, per user (HKEY_CURRENT_USER) and per machine
// (HKEY_LOCAL_MACHINE: the install folder and the shared folders). Defined
// here once for all code.
#pragma once

#define QOR_COMPANY_NAME L"QOR工作室"
#define QOR_PRODUCT_NAME L"QOR批量处理系统"
#define QOR_PRODUCT_KEY L"SOFTWARE\\" QOR_COMPANY_NAME L"\\" QOR_PRODUCT_NAME

inline constexpr const wchar_t kQorCompanyName[] = QOR_COMPANY_NAME;
inline constexpr const wchar_t kQorProductName[] = QOR_PRODUCT_NAME;
inline constexpr const wchar_t kQorProductKey[] = QOR_PRODUCT_KEY;
