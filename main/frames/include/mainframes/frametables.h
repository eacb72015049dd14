// The ready-made contents the information pages offer: the fifteen symbol
// texts of "常用信息内容", the thirty formula expressions of "常用表达式", the
// control-character help of the symbol pages, and the formula help file.
#pragma once

#include "afx/cstring.h"

struct CCommonContent {
  const wchar_t* code;
  const wchar_t* description;
};
// In list order; the user-defined marker is kUserStringPlaceholder.
extern const CCommonContent kCommonContents[15];

struct CCommonExpression {
  const wchar_t* name;
  const wchar_t* explanation;
  const wchar_t* expression;
};
extern const CCommonExpression kCommonExpressions[30];

// The pages whose "显示控制字符" shows the help, each with its own text.
enum class ControlCharHelpPage { kSymbol, kCombination, kAttribute };
// The text of the message box "控制字符定义信息".
CString ControlCharHelpText(ControlCharHelpPage page);

// The formula help file in the installation folder ("" when none is set).
CString FormulaHelpPath();
// Opens it with the desktop's program; the shell says what it cannot open.
void OpenFormulaHelp();
