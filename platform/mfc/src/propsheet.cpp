// Property sheets and pages.
#include "mfc/propsheet.h"

#include <algorithm>

#include "mfc/app.h"
#include "win32/resource.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

constexpr int kMargin = 7;                       // dialog units around the pages
constexpr int kButtonW = 50, kButtonH = 14, kGap = 4;

std::shared_ptr<const win32::DialogResource> PageResource(const CPropertyPage* p) {
  return win32::FindDialogResource(AfxGetResourceHandle(), p->m_lpszTemplateName);
}

win32::DialogTemplate AsChild(const win32::DialogResource& r) {
  win32::DialogTemplate t;
  t.style = (r.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED)) |
            WS_CHILD | DS_CONTROL;
  t.exStyle = r.exStyle & ~WS_EX_DLGMODALFRAME;
  t.x = kMargin;
  t.y = kMargin;
  t.cx = static_cast<short>(r.cx);
  t.cy = static_cast<short>(r.cy);
  t.caption = r.caption;
  if (r.hasFont) {
    t.fontName = r.font.face;
    t.pointSize = r.font.pointSize;
  }
  for (const auto& i : r.items)
    t.items.push_back({i.className, i.text, i.id, i.style, i.exStyle, static_cast<short>(i.x), static_cast<short>(i.y),
                       static_cast<short>(i.cx), static_cast<short>(i.cy), i.initStrings});
  return t;
}

INT_PTR CALLBACK SheetProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  CWnd* w = CWnd::FromHandlePermanent(h);
  return w && w->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet*>(w)->OnInitDialog() : TRUE;
}

}  // namespace

// ---- CPropertyPage

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
  if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
  }
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = lpszTemplateName;
  if (nIDCaption && m_strCaption.LoadString(nIDCaption)) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_strCaption;
  }
}

CString CPropertyPage::GetTitle() const {
  if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle) return CString(m_psp.pszTitle);
  auto r = PageResource(this);
  return r ? CString(r->caption.c_str()) : CString();
}

void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  if (m_hWnd)
    if (HWND sheet = ::GetParent(m_hWnd)) ::SendMessage(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) m_bFirstSetActive = false;
  else UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, POINT) {
  auto r = PageResource(this);
  if (!r) return FALSE;
  win32::DialogTemplate t = AsChild(*r);
  m_pParentWnd = sheet;
  m_bFirstSetActive = true;
  AttachNextCreated(this);
  HWND h = CreateDialogIndirectParam(AfxGetResourceHandle(), &t, sheet->m_hWnd, AfxDlgProc, 0);
  AttachNextCreated(nullptr);
  return h != nullptr;
}

// ---- CPropertySheet

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage) {
  m_strCaption.LoadString(nIDCaption);
  m_psh.dwSize = sizeof m_psh;
  m_psh.pszCaption = m_strCaption;
  m_psh.nStartPage = iSelectPage;
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage) {
  m_psh.dwSize = sizeof m_psh;
  m_psh.pszCaption = m_strCaption;
  m_psh.nStartPage = iSelectPage;
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (!pPage || GetPageIndex(pPage) >= 0) return;
  m_pages.push_back(pPage);
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  if (m_hWnd && m_active < 0) SetActivePage(0);
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* p = m_pages[static_cast<size_t>(nPage)];
  if (nPage == m_active) {
    m_active = -1;
    if (GetPageCount() > 1) SetActivePage(nPage == 0 ? 1 : 0);
  }
  if (p->m_hWnd) p->DestroyWindow();
  m_pages.erase(m_pages.begin() + nPage);
  if (m_active > nPage) --m_active;
  m_psh.nPages = static_cast<UINT>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  CPropertyPage* next = GetPage(nPage);
  if (!next) return FALSE;
  if (!m_hWnd) {
    m_nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  if (nPage == m_active) return TRUE;
  CPropertyPage* cur = GetActivePage();
  if (cur && cur->m_hWnd && !cur->OnKillActive()) return FALSE;
  if (!next->m_hWnd && !next->CreatePage(this, m_pageAt)) return FALSE;
  if (!next->OnSetActive()) return FALSE;
  if (cur && cur->m_hWnd) cur->ShowWindow(SW_HIDE);
  m_active = nPage;
  next->ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle) {
  m_strCaption = lpszText;
  m_psh.pszCaption = m_strCaption;
  if (nStyle & PSH_PROPTITLE) m_strCaption = CString("Properties for ") + lpszText;
  if (m_hWnd) SetWindowText(m_strCaption);
}

CString CPropertySheet::GetPageTitle(int nPage) const {
  CPropertyPage* p = GetPage(nPage);
  return p ? p->GetTitle() : CString();
}

HWND CPropertySheet::MakeWindow(HWND owner, DWORD style, DWORD exStyle) {
  win32::DialogTemplate t;
  int cx = 0, cy = 0;
  for (CPropertyPage* p : m_pages)
    if (auto r = PageResource(p)) {
      cx = std::max(cx, r->cx);
      cy = std::max(cy, r->cy);
      if (r->hasFont && t.items.empty()) {
        t.fontName = r->font.face;
        t.pointSize = r->font.pointSize;
      }
    }
  t.style = style | DS_SETFONT;
  t.exStyle = exStyle;
  t.cx = static_cast<short>(cx + 2 * kMargin);
  t.cy = static_cast<short>(cy + 3 * kMargin + kButtonH);
  t.caption = m_strCaption.GetString();
  int y = t.cy - kMargin - kButtonH;
  int x = t.cx - kMargin - kButtonW;
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
    t.items.push_back({"BUTTON", "&Apply", ID_APPLY_NOW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE | WS_DISABLED, 0,
                       static_cast<short>(x), static_cast<short>(y), kButtonW, kButtonH, {}});
    x -= kButtonW + kGap;
  }
  t.items.push_back({"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, static_cast<short>(x),
                     static_cast<short>(y), kButtonW, kButtonH, {}});
  x -= kButtonW + kGap;
  t.items.insert(t.items.begin(), {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0,
                                   static_cast<short>(x), static_cast<short>(y), kButtonW, kButtonH, {}});
  m_active = -1;
  AttachNextCreated(this);
  HWND h = CreateDialogIndirectParam(AfxGetResourceHandle(), &t, owner, SheetProc, 0);
  AttachNextCreated(nullptr);
  return h;
}

BOOL CPropertySheet::OnInitDialog() {
  if (!m_pages.empty()) SetActivePage(static_cast<int>(std::min<size_t>(m_nStartPage, m_pages.size() - 1)));
  UpdateApply();
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner)
    if (CWnd* w = AfxGetMainWnd()) owner = w->m_hWnd;
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  bool reenable = owner && ::IsWindowEnabled(owner);
  if (reenable) ::EnableWindow(owner, FALSE);
  m_nResult = IDCANCEL;
  m_bInModal = true;
  HWND h = MakeWindow(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0);
  if (h && m_bInModal) {
    ::ShowWindow(h, SW_SHOWNORMAL);
    win32::ModalLoopOptions opt;
    opt.kickIdle = true;
    opt.pretranslate = [](MSG* m) { return AfxPreTranslateMessage(m) != FALSE; };
    opt.shown.caption = m_strCaption.GetString();
    opt.shown.flags = static_cast<UINT>(::GetWindowLongPtr(h, GWL_STYLE));
    win32::RunModalLoop(h, [this] { return !m_bInModal; }, opt);
  }
  m_bInModal = false;
  if (reenable) ::EnableWindow(owner, TRUE);
  if (owner && h && ::GetActiveWindow() == h) ::SetActiveWindow(owner);
  if (m_hWnd) DestroyWindow();
  m_active = -1;
  return h ? m_nResult : -1;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  if (dwStyle == static_cast<DWORD>(-1)) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  return MakeWindow(owner, dwStyle, dwExStyle) != nullptr;
}

void CPropertySheet::EndDialog(int nEndID) {
  m_nResult = nEndID;
  m_bInModal = false;
  if (m_hWnd) ::EndDialog(m_hWnd, nEndID);
}

BOOL CPropertySheet::PressButton(int nButton) {
  switch (nButton) {
    case PSBTN_OK: return OnCommand(MAKEWPARAM(IDOK, BN_CLICKED), 0);
    case PSBTN_APPLYNOW: return OnCommand(MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
    case PSBTN_CANCEL: return OnCommand(MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  return FALSE;
}

bool CPropertySheet::Validate() {
  CPropertyPage* cur = GetActivePage();
  if (cur && cur->m_hWnd && !cur->OnKillActive()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = m_pages[static_cast<size_t>(i)];
    if (!p->m_hWnd) continue;  // never shown: nothing to apply
    if (!p->OnApply()) {
      SetActivePage(i);
      return false;
    }
    p->m_bModified = FALSE;
  }
  return true;
}

void CPropertySheet::UpdateApply() {
  if (!m_hWnd) return;
  bool any = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->m_hWnd && p->m_bModified; });
  if (HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW)) ::EnableWindow(apply, any);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDOK:
      if (Validate()) EndDialog(IDOK);
      return TRUE;
    case ID_APPLY_NOW:
      if (Validate()) UpdateApply();
      return TRUE;
    case IDCANCEL:
      for (CPropertyPage* p : m_pages)
        if (p->m_hWnd && !p->OnQueryCancel()) return TRUE;
      for (CPropertyPage* p : m_pages)
        if (p->m_hWnd) p->OnReset();
      EndDialog(IDCANCEL);
      return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_CHANGED:
    case PSM_UNCHANGED:
      UpdateApply();
      return 0;
    case PSM_PRESSBUTTON:
      PressButton(static_cast<int>(wParam));
      return 0;
    case PSM_SETCURSEL:
      return lParam ? SetActivePage(static_cast<CPropertyPage*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam))))
                    : SetActivePage(static_cast<int>(wParam));
    case WM_CLOSE:
      OnCommand(MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case WM_KICKIDLE: {
      // The idle message reaches the active page as well.
      LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      if (CPropertyPage* p = GetActivePage(); p && p->m_hWnd) r |= ::SendMessage(p->m_hWnd, message, wParam, lParam);
      return r;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
               (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
  return input && m_hWnd && ::IsDialogMessage(m_hWnd, pMsg);
}
