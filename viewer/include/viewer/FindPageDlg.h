// CFindPageDlg: searches the page files of the data folder for a text and
// lists the pages that hold it; a chosen entry becomes the view's page.
#pragma once

#include <string>

#include "mfc/controls.h"
#include "mfc/dialog.h"
#include "viewer/NorvueView.h"

class CFindPageDlg : public CDialog {
 public:
  explicit CFindPageDlg(CWnd* pParent = nullptr);
  // What the search reads and what a chosen entry changes.
  void SetContext(const std::string& dataFolder, CTeletextPage* page, int* currentPage, int* currentSubpage,
                  norvue::LockedFlag* pageChanged);
  BOOL PreTranslateMessage(MSG* pMsg) override;  // Enter on the list chooses its entry
  void Find();                                   // runs the search for the edit's text
  void ChooseSelected();                         // the list's selected entry becomes the page

  CString m_strFind;
  CListBox m_list;  // the results

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnFind();
  afx_msg void OnExit();
  afx_msg void OnDblclkPageList();
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_strDataFolder;
  CTeletextPage* m_pPage = nullptr;
  int* m_pCurrentPage = nullptr;
  int* m_pCurrentSubpage = nullptr;
  norvue::LockedFlag* m_pPageChanged = nullptr;
};

namespace norvue {
// True when text (compared byte by byte) occurs in the 1000 glyphs of the search plane, ending cells included.
bool SearchTextHolds(const BYTE* glyphs, const std::string& text);
}  // namespace norvue
