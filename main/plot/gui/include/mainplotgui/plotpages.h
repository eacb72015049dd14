// The three pages of the sheet "批量打印文件" on wxWidgets. The pages edit
// one working copy of the new plot's parameters (the sheet's), so what one
// page sets is what the next one reads; each rule and check is a function
// of mainplot/newplotpages.h that the page calls.
#pragma once

#include "afx/cstring.h"
#include "maingui/propertysheet.h"
#include "profile/newplotparams.h"

class IPlotDeviceLists;
class CBatNewPlotPage3;

// "打印范围": spaces, layout filter, plot area, frame kinds and filters.
class CBatNewPlotPage1 : public CQORPropertyPage {
 public:
  explicit CBatNewPlotPage1(CNewPlotParams& params);

  BOOL OnApply() override;
  BOOL LoadParams(CArchive& ar, int id, int version) override;
  BOOL SaveParams(CArchive& ar, int id, int version) override;

  // The controls into the fields, then the range checks; FALSE (message
  // shown) keeps the page.
  BOOL CheckParams();
  // After a change of the layout checks: the filter, the plot area and
  // every frame control.
  void UpdateControls();
  // The half that depends on the plot area (the radio buttons run it).
  void UpdateWindowControls();
  void UpdateFrameControls();
  // "拾取样板": the frame template of the clipboard.
  void PasteFrameTemplate();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void EditColorsAndLayers();
  void EditAdvanced();
  CNewPlotParams& m_p;
};

// "页面设置": device, style, paper, orientation, scale, offset, options,
// the page-size rules and the PDF options.
class CBatNewPlotPage2 : public CQORPropertyPage {
 public:
  CBatNewPlotPage2(CNewPlotParams& params, IPlotDeviceLists* lists);

  BOOL OnApply() override;
  BOOL LoadParams(CArchive& ar, int id, int version) override;
  BOOL SaveParams(CArchive& ar, int id, int version) override;

  void FillDeviceList();
  // takeCurrent: the paper selected now is the one to keep.
  void FillPaperList(bool takeCurrent);
  void FillStyleList();
  void SelectScaleEntry();
  void OnScaleChange();
  void UpdateOffsetControls(bool parse);
  void EditSizeRules();
  void EditPdfOptions();
  BOOL CheckPageSetup();

  CBatNewPlotPage3* m_pFilePage = nullptr;
  IPlotDeviceLists* m_pLists;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void SelectDevice(int index);
  CNewPlotParams& m_p;
  CStringArray m_aDevices;
  CStringArray m_aCanonical;
  CString m_strOffsetX, m_strOffsetY;
};

// "文件打印": to files, existing files, folder, name template, numbers and
// the drawing name.
class CBatNewPlotPage3 : public CQORPropertyPage {
 public:
  explicit CBatNewPlotPage3(CNewPlotParams& params);

  BOOL OnApply() override;
  BOOL LoadParams(CArchive& ar, int id, int version) override;
  BOOL SaveParams(CArchive& ar, int id, int version) override;

  void UpdateFileControls();
  // The controls into the fields, then the folder and naming checks.
  BOOL CheckFileParams();
  // Sets "打印到文件" (the PDF options of the page-setup page do).
  void SetToFile(int toFile);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  void ChooseFolder();
  void EditPictureName();
  CNewPlotParams& m_p;
};
