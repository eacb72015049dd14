// The information pages' dialogs of ready-made contents: "常用信息内容"
// (217, the symbol texts or the user-defined marker) and "常用表达式" (199,
// the formula expressions with the help file).
#pragma once

#include "afx/cstring.h"
#include "maingui/dialogbase.h"
#include "mainframes/userstrings.h"

class CUITDefineCodeDlg : public CQORIconDialog {
 public:
  explicit CUITDefineCodeDlg(wxWindow* parent = nullptr);
  int m_nMode = 1;             // 0 the user-defined marker, 1 a ready-made content
  int m_nUserDefined = 1;      // 0: the user-defined choice is disabled
  CString m_strResult;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void UpdateControls();
  int m_nSelected = 0;
};

class CUseStringDlg : public CQORIconDialog {
 public:
  explicit CUseStringDlg(wxWindow* parent = nullptr);
  int m_nSelected = -1;  // the chosen row after OK
  // The expression of the chosen row ("" for none).
  CString SelectedExpression() const;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void ShowRow();
};

// "确认用户定义字符串" (153): the user strings from the clipboard or a text
// file, the first 20 shown; OK writes "KVTString.txt" and hands back the
// cycling. Cancel leaves the file as it was.
class CGetUserStringDlg : public CQORIconDialog {
 public:
  explicit CGetUserStringDlg(wxWindow* parent = nullptr);

  int m_nNextType = 0;   // 0 per frame, 1 per drawing (2, per folder, is disabled)
  int m_nSource = 0;     // 0 the clipboard, 1 a text file
  CString m_strPath;     // the chosen text file
  CUserStrings m_strings;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;

 private:
  void LoadClipboard();
  void LoadTextFile();
  void ChooseFile();
  void ShowStrings(bool clipboard);

 protected:
  CGetUserStringDlg(int templateId, wxWindow* parent);
  bool m_bViewer = false;
};

// The viewer of the formula page ("查看字符串序列", dialog 15022): the same
// sources without the cycling; OK with an empty list closes too.
class CLookStringDlg : public CGetUserStringDlg {
 public:
  explicit CLookStringDlg(wxWindow* parent = nullptr);
};
