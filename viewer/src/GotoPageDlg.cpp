/*
 * Offers the indexed pages in one combo box and the chosen page's subpages in another.
 * SetPageIndex hands over the index and the starting page, OnInitDialog fills both boxes from
 * them, and later changes of the page box refill the subpage box through FillSubpages. The index
 * has to be set before the dialog opens, because the page box is filled only once.
 */
#include "viewer/GotoPageDlg.h"

#include <cstdlib>
#include <cstring>

#include "mfc/ddx.h"
#include "viewer/PageFileName.h"
#include "viewer/ViewerIds.h"

BEGIN_MESSAGE_MAP(CGotoPageDlg, CDialog)
  ON_CBN_EDITCHANGE(IDC_PAGE_COMBO, &CGotoPageDlg::OnEditchangePageCombo)
  ON_CBN_SELCHANGE(IDC_PAGE_COMBO, &CGotoPageDlg::OnSelchangePageCombo)
END_MESSAGE_MAP()

CGotoPageDlg::CGotoPageDlg(CWnd* pParent) : CDialog(IDD_GOTO_PAGE, pParent) {}

void CGotoPageDlg::SetPageIndex(const norvue::CPageIndex& index, int page, int subpage) {
  *m_pIndex = index;
  m_nPage = page;
  m_nSubpage = subpage;
}

void CGotoPageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PAGE_COMBO, m_pageCombo);
  DDX_Control(pDX, IDC_SUBPAGE_COMBO, m_subpageCombo);
  DDX_Text(pDX, IDC_PAGE_COMBO, m_strPage);
  DDX_Text(pDX, IDC_SUBPAGE_COMBO, m_strSubpage);
}

BOOL CGotoPageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CComboBox* pages = &m_pageCombo;
  for (int p = norvue::kFirstPage; p <= norvue::kLastPage; ++p)
    if (m_pIndex->Count(p) > 0) pages->AddString(std::to_string(p).c_str());
  // With nothing indexed the boxes get fixed texts instead of staying blank.
  if (pages->GetCount() == 0) {
    SetDlgItemText(IDC_PAGE_COMBO, "100");
    SetDlgItemText(IDC_SUBPAGE_COMBO, "0");
    return TRUE;
  }
  int sel = pages->FindStringExact(-1, std::to_string(m_nPage).c_str());
  // The current page may not be indexed. The first entry then takes its place, and m_nPage follows
  // so that the subpages match.
  if (sel < 0) {
    sel = 0;
    CString first;
    pages->GetLBText(0, first);
    m_nPage = std::atoi(first);
  }
  pages->SetCurSel(sel);
  FillSubpages(m_nPage);
  return TRUE;
}

void CGotoPageDlg::FillSubpages(int page) {
  CComboBox* subpages = &m_subpageCombo;
  subpages->ResetContent();
  const int n = m_pIndex->Count(page);
  for (int i = 0; i < n; ++i) subpages->AddString(std::to_string(m_pIndex->Row(page)[i]).c_str());
  if (n) subpages->SetCurSel(0);
}

void CGotoPageDlg::OnEditchangePageCombo() {
  CComboBox* pages = &m_pageCombo;
  CString typed;
  pages->GetWindowText(typed);
  // FindString matches prefixes, so typing 1 passes when 123 is listed; the range check below then
  // stops numbers that are still too small.
  if (typed.IsEmpty() || pages->FindString(-1, typed) < 0) return;
  const int page = std::atoi(typed);
  if (page < norvue::kFirstPage || page > norvue::kLastPage) return;
  FillSubpages(page);
}

void CGotoPageDlg::OnSelchangePageCombo() {
  CComboBox* pages = &m_pageCombo;
  const int sel = pages->GetCurSel();
  if (sel < 0) return;
  CString text;
  pages->GetLBText(sel, text);
  FillSubpages(std::atoi(text));
}
