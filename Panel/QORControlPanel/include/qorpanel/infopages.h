// The pages of the information sheets: the tree of the maker's installed
// products and the list pages (copyright, system, community, users,
// developers, CAD platforms).
#pragma once

#include <vector>

#include "maingui/propertysheet.h"

class wxListCtrl;
class wxTreeCtrl;

class CSoftInfoPage : public CQORPropertyPage {
 public:
  CSoftInfoPage();
  wxTreeCtrl* GetTree() const { return m_pTree; }
  static constexpr int kTreeId = 1002;

 protected:
  BOOL OnInitDialog() override;

 private:
  void InitTreeImages();
  void FillProductTree();
  wxTreeCtrl* m_pTree = nullptr;
};

class CSystemInfoPage : public CQORPropertyPage {
 public:
  // type: 0 copyright, 1 system, 2 community, 3 users, 4 developers,
  // 20 and above the CAD platforms.
  CSystemInfoPage(int type, const wxString& title);
  wxListCtrl* GetList() const { return m_pList; }
  int m_nPageType = 0;
  static constexpr int kListId = 1001;

 protected:
  BOOL OnInitDialog() override;

 private:
  void InsertColumns();
  void FillCopyrightRows();
  void FillSystemRows();
  void FillCommunityRows();
  void FillUserRows();
  void FillDeveloperRows();
  void FillPlatformRows();
  // Appends a row; the icon goes into the small images (none: -1).
  void AddRow(const std::vector<CString>& cells, const wxBitmapBundle& icon = wxBitmapBundle());

  wxListCtrl* m_pList = nullptr;
  std::vector<wxBitmapBundle> m_images;
};
