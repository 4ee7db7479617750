/*
 * Searches the saved page files for a text and lets the user jump to a hit. Find loads one .dat
 * file after another into the page object lent by SetContext and lists those that match;
 * ChooseSelected turns a list entry back into page and subpage, writes them through the lent
 * pointers and raises the change flag. Without a page from SetContext both return early.
 */
#include "viewer/FindPageDlg.h"

#include <cstdlib>
#include <cstring>

#include "mfc/ddx.h"
#include "viewer/PageFileName.h"
#include "viewer/ViewerIds.h"
#include "win32/clock.h"
#include "win32/find.h"
#include "win32/input.h"

namespace norvue {

// Plain byte comparison, so case counts. A match may run across the end of a row, as the cells are
// one flat array. Empty text finds nothing.
bool SearchTextHolds(const BYTE* glyphs, const std::string& text) {
  const size_t n = text.size();
  if (n == 0 || n > static_cast<size_t>(CTeletextPage::kCells)) return false;
  for (size_t start = 0; start + n <= static_cast<size_t>(CTeletextPage::kCells); ++start)
    if (std::memcmp(glyphs + start, text.data(), n) == 0) return true;
  return false;
}

}  // namespace norvue

BEGIN_MESSAGE_MAP(CFindPageDlg, CDialog)
  ON_BN_CLICKED(IDC_FIND_RUN, &CFindPageDlg::OnFind)
  ON_BN_CLICKED(IDC_FIND_EXIT, &CFindPageDlg::OnExit)
  ON_LBN_DBLCLK(IDC_FIND_LIST, &CFindPageDlg::OnDblclkPageList)
END_MESSAGE_MAP()

CFindPageDlg::CFindPageDlg(CWnd* pParent) : CDialog(IDD_FIND_PAGE, pParent) {}

void CFindPageDlg::SetContext(const std::string& dataFolder, CTeletextPage* page, int* currentPage,
                              int* currentSubpage, norvue::LockedFlag* pageChanged) {
  m_strDataFolder = dataFolder;
  m_pPage = page;
  m_pCurrentPage = currentPage;
  m_pCurrentSubpage = currentSubpage;
  m_pPageChanged = pageChanged;
}

void CFindPageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_FIND_LIST, m_list);
  DDX_Text(pDX, IDC_FIND_TEXT, m_strFind);
}

void CFindPageDlg::OnFind() { Find(); }

void CFindPageDlg::Find() {
  UpdateData(TRUE);
  if (m_strFind.IsEmpty() || !m_pPage) return;
  CListBox* list = &m_list;
  list->ResetContent();
  const std::string text = static_cast<LPCSTR>(m_strFind);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((m_strDataFolder + "*.dat").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    int page = 0, subpage = 0;
    if (!norvue::ParsePageFileName(data.cFileName, &page, &subpage)) continue;
    m_pPage->LoadPageText((m_strDataFolder + norvue::PageFileName(page, subpage)).c_str());
    if (!norvue::SearchTextHolds(m_pPage->m_search, text)) continue;
    list->AddString(std::string(data.cFileName, 6).c_str());
    list->SetCurSel(0);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

void CFindPageDlg::ChooseSelected() {
  CListBox* list = &m_list;
  if (!list->m_hWnd || !m_pPage) return;
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  CString entry;
  list->GetText(sel, entry);
  const std::string s = static_cast<LPCSTR>(entry);
  // The entry is read by position: 123 in characters 0 to 2 and 07 in 4 and 5 give page 123,
  // subpage 7.
  if (s.size() < 6) return;
  *m_pCurrentPage = std::atoi(s.substr(0, 3).c_str());
  *m_pCurrentSubpage = std::atoi(s.substr(4).c_str());
  m_pPage->ClearLinks();
  // Raised after both numbers are written, so whoever sees the flag finds the new page.
  m_pPageChanged->Set();
  Sleep(100);
}

void CFindPageDlg::OnDblclkPageList() { ChooseSelected(); }

void CFindPageDlg::OnExit() { EndDialog(IDOK); }

// Enter in the list chooses the entry and is swallowed; otherwise the dialog would take it for its
// default button.
BOOL CFindPageDlg::PreTranslateMessage(MSG* pMsg) {
  CWnd* list = GetDlgItem(IDC_FIND_LIST);
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && list && pMsg->hwnd == list->m_hWnd) {
    ChooseSelected();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}
