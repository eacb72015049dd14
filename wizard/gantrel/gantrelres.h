// The ids and fixed texts of the plug-in wizard Gantrel that its front ends
// share with it: its step and that step's controls.
#pragma once

enum {
  IDD_PLUGINWIZARD_STEP = 129,
  IDC_SOFTNAME = 1000,
  IDC_CMDCOUNT = 1001,
  IDC_HASMENUTIP = 1002,
  IDC_HASMENUENABLE = 1003,
  IDC_HASPREPDO = 1004,
  IDC_HASCMDMSG = 1005,
};

// Shown on the step, and by the front end without windows, when the
// registry holds no install folder.
inline constexpr const wchar_t kNoLocationWarning[] =
    L"注册表中没有QOR批量处理系统的安装位置（HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR工作室\\QOR批量处理系统 的 "
    L"Location 值）：生成的工程找不到 SDK，配置时请用 -DPLENAR_SDK_DIR=… 指定 SDK 文件夹。";
