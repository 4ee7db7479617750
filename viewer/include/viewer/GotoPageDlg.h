// CGotoPageDlg: offers the pages and subpages of the view's index; OK hands
// back the two texts for the view to check.
#pragma once

#include <memory>

#include "mfc/controls.h"
#include "mfc/dialog.h"
#include "viewer/PageIndex.h"

class CGotoPageDlg : public CDialog {
 public:
  explicit CGotoPageDlg(CWnd* pParent = nullptr);
  void SetPageIndex(const norvue::CPageIndex& index, int page, int subpage);  // copies both

  CString m_strPage;     // the page combo's text
  CString m_strSubpage;  // the subpage combo's text
  CComboBox m_pageCombo, m_subpageCombo;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnEditchangePageCombo();
  afx_msg void OnSelchangePageCombo();
  DECLARE_MESSAGE_MAP()

 private:
  void FillSubpages(int page);
  std::unique_ptr<norvue::CPageIndex> m_pIndex = std::make_unique<norvue::CPageIndex>();
  int m_nPage = 100, m_nSubpage = 0;
};
