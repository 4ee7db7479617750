// Property sheets: a modal or modeless sheet window with OK, Cancel and Apply
// that shows one page at a time, picked on a strip of tabs (a click, Ctrl+Tab,
// Ctrl+Shift+Tab; wizards have no strip). A page's window is made when it is
// first shown; OK and Apply validate the active page, then apply every page
// that has a window (pages never shown get no OnApply/OnOK).
#pragma once

#include <string>
#include <vector>

#include "mfc/cstring.h"
#include "mfc/dialog.h"

#define PSP_DEFAULT 0x0000
#define PSP_DLGINDIRECT 0x0001
#define PSP_USETITLE 0x0008
#define PSP_HASHELP 0x0020
#define PSH_DEFAULT 0x0000
#define PSH_PROPTITLE 0x0001
#define PSH_WIZARD 0x0020
#define PSH_NOAPPLYNOW 0x0080
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_PRESSBUTTON (WM_USER + 112)
#define ID_APPLY_NOW 0x3021
#define AFX_IDC_TAB_CONTROL 0x3020  // the sheet's tab strip
// What the tab strip answers: the number of tabs, the selected one, and a tab's
// rectangle in the strip's client (wParam the tab, lParam a RECT*).
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)

struct PROPSHEETPAGE {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  LPCSTR pszTemplate;
  LPCSTR pszTitle;  // with PSP_USETITLE
  LPARAM lParam;
};

struct PROPSHEETHEADER {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  LPCSTR pszCaption;
  UINT nPages;
  UINT nStartPage;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);  // a caption id sets PSP_USETITLE
  explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);

  PROPSHEETPAGE m_psp{};
  // Marks the page changed (the sheet's Apply button comes on) or unchanged.
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }
  CString GetTitle() const;  // PSP_USETITLE's title, else the template's caption

  virtual BOOL OnSetActive();   // coming to the front; FALSE refuses. Loads the data again after the first time
  virtual BOOL OnKillActive();  // leaving, or OK/Apply: UpdateData(TRUE); FALSE keeps the page
  virtual BOOL OnApply();       // OK or Apply for a page with a window: OnOK(); FALSE keeps the sheet open
  virtual void OnReset();       // Cancel: OnCancel()
  virtual BOOL OnQueryCancel(); // FALSE keeps the sheet open
  void OnOK() override;         // nothing by default (the sheet ends, not the page)
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;  // FALSE: the sheet handles the dialog keys

 private:
  friend class CPropertySheet;
  CString m_strCaption;
  BOOL m_bModified = FALSE;
  bool m_bFirstSetActive = true;
  BOOL CreatePage(CPropertySheet* sheet, POINT at);  // at: the page's origin in the sheet's client
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;

  PROPSHEETHEADER m_psh{};

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;  // null when out of range
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_active; }
  int GetPageIndex(CPropertyPage* pPage) const;  // -1 when not added
  // Shows page nPage (made first if needed); FALSE when the active page refuses to go or nPage is bad.
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
  CString GetPageTitle(int nPage) const;  // the text of the page's tab

  virtual INT_PTR DoModal();  // IDOK, IDCANCEL, or -1 when the sheet could not be made
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
  void EndDialog(int nEndID);
  BOOL PressButton(int nButton);  // PSBTN_OK, PSBTN_APPLYNOW, PSBTN_CANCEL
  virtual BOOL OnInitDialog();    // shows the start page

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

 private:
  static LRESULT CALLBACK TabsProc(HWND, UINT, WPARAM, LPARAM);  // the strip of tabs
  bool Validate();  // the active page's OnKillActive, then OnApply of each page with a window
  void UpdateApply();
  HWND MakeWindow(HWND owner, DWORD style, DWORD exStyle);
  bool HasTabs() const { return !(m_psh.dwFlags & PSH_WIZARD); }
  POINT PageOrigin() const;            // where pages sit in the client, in pixels
  std::vector<RECT> TabRects() const;  // in the strip's client, the selected one not raised
  void PaintTabs(HDC dc, const RECT& client) const;
  void RedrawTabs();

  CString m_strCaption;
  CWnd* m_pParentWnd = nullptr;
  std::vector<CPropertyPage*> m_pages;
  int m_active = -1;
  UINT m_nStartPage = 0;
  bool m_bInModal = false;
  int m_nResult = IDCANCEL;
  std::string m_fontFace;  // the sheet's font, from the pages' templates
  int m_fontPoints = 8;
};
