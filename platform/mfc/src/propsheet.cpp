// Property sheets and pages.
#include "mfc/propsheet.h"

#include <algorithm>

#include "gdi/gdi.h"
#include "mfc/app.h"
#include "win32/input.h"
#include "win32/resource.h"

// Builds a tabbed dialog from a set of page dialogs and runs it modal or modeless. MakeWindow
// assembles a dialog template in memory from the pages' resources, and creating it brings
// WM_INITDIALOG through SheetProc to OnInitDialog, which activates the start page. SetActivePage
// does the switching: it creates a page's window when the page is first needed and keeps m_active,
// which the tab strip reads to paint itself. Buttons, WM_CLOSE and PressButton meet in OnCommand,
// which runs the pages' apply or cancel hooks before EndDialog clears m_bInModal and so stops the
// loop in DoModal.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

constexpr int kMargin = 7;                       // dialog units around the pages
constexpr int kButtonW = 50, kButtonH = 14, kGap = 4;
constexpr int kTabRow = 12;                      // dialog units of the row of tabs
constexpr int kInset = 3;                        // dialog units between the strip's frame and the pages
constexpr int kTabPad = 6, kTabRaise = 2;        // pixels beside a tab's text; the selected tab's lift
constexpr char kTabsClass[] = "PropSheetTabs";

std::shared_ptr<const win32::DialogResource> PageResource(const CPropertyPage* p) {
  return win32::FindDialogResource(AfxGetResourceHandle(), p->m_lpszTemplateName);
}

// Turns a page's stand-alone dialog resource into a child template. WS_VISIBLE is dropped so that
// the page stays hidden until SetActivePage shows it, and DS_CONTROL lets the Tab key move between
// the page's controls and the sheet's buttons. The resource's own position is not copied, because
// CreatePage places the window.
win32::DialogTemplate AsChild(const win32::DialogResource& r) {
  win32::DialogTemplate t;
  t.style = (r.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE | WS_DISABLED)) |
            WS_CHILD | DS_CONTROL;
  t.exStyle = r.exStyle & ~WS_EX_DLGMODALFRAME;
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

// Runs while CreateDialogIndirectParam is still working, so the sheet must already be bound to its
// handle; MakeWindow's AttachNextCreated call sees to that.
INT_PTR CALLBACK SheetProc(HWND h, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  CWnd* w = CWnd::FromHandlePermanent(h);
  return w && w->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet*>(w)->OnInitDialog() : TRUE;
}

// The sheet's font, made for one drawing or measuring.
class TabFont {
 public:
  TabFont(HDC dc, const std::string& face, int points) : dc_(dc) {
    // A negative height asks for the character height, and the added 36 rounds to the nearest
    // pixel at 96 dots per inch: 8 points give -(768 + 36) / 72 = -11.
    font_ = CreateFont(-(points * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                       face.empty() ? "MS Shell Dlg" : face.c_str());
    old_ = SelectObject(dc, font_);
  }
  ~TabFont() {
    // A font must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  // A copy would delete the same font twice.
  TabFont(const TabFont&) = delete;
  TabFont& operator=(const TabFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

CPropertySheet* SheetOfStrip(HWND strip) {
  CWnd* w = CWnd::FromHandlePermanent(::GetParent(strip));
  return w && w->IsKindOf(RUNTIME_CLASS(CPropertySheet)) ? static_cast<CPropertySheet*>(w) : nullptr;
}

}  // namespace

// The strip of tabs: drawn from the sheet's pages; a click on a tab goes to that page.
LRESULT CALLBACK CPropertySheet::TabsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  CPropertySheet* sheet = SheetOfStrip(h);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT client;
      ::GetClientRect(h, &client);
      // BeginPaint and EndPaint run even without a sheet, since otherwise the region would stay
      // invalid and WM_PAINT would come again and again.
      if (dc && sheet) sheet->PaintTabs(dc, client);
      EndPaint(h, &ps);
      return 0;
    }
    // PaintTabs fills the whole client area itself, so claiming the erase as done avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      if (!sheet) return 0;
      // The casts to short keep the sign of the coordinates, which LOWORD and HIWORD alone would
      // lose.
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      std::vector<RECT> tabs = sheet->TabRects();
      for (size_t i = 0; i < tabs.size(); ++i)
        if (PtInRect(&tabs[i], p)) {
          sheet->SetActivePage(static_cast<int>(i));
          break;
        }
      return 0;
    }
    case TCM_GETITEMCOUNT: return sheet ? sheet->GetPageCount() : 0;
    case TCM_GETCURSEL: return sheet ? sheet->GetActiveIndex() : -1;
    case TCM_GETITEMRECT: {
      if (!sheet || !lp) return FALSE;
      std::vector<RECT> tabs = sheet->TabRects();
      if (wp >= tabs.size()) return FALSE;
      *reinterpret_cast<RECT*>(lp) = tabs[wp];
      return TRUE;
    }
  }
  return ::DefWindowProc(h, msg, wp, lp);
}

// ---- CPropertyPage

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = MAKEINTRESOURCE(nIDTemplate);
  // The title overrides the template's caption only if the string loads. pszTitle then points into
  // m_strCaption, so that string has to stay unchanged as long as the pointer is in use.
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
  // The flag is stored before the message goes out, because SendMessage returns only after the
  // sheet has run UpdateApply, which reads it. With no window yet, only the flag is kept.
  m_bModified = bChanged;
  if (m_hWnd)
    if (HWND sheet = ::GetParent(m_hWnd)) ::SendMessage(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnSetActive() {
  // CreatePage sets m_bFirstSetActive, so the activation that follows creation skips the transfer.
  // Later ones copy the members into the controls again, which shows values another page may have
  // changed.
  if (m_bFirstSetActive) m_bFirstSetActive = false;
  else UpdateData(FALSE);
  return TRUE;
}

// Moves the controls' contents into the members. A FALSE result, such as a failed validation,
// keeps SetActivePage from leaving the page and Validate from applying anything.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// Left empty on purpose of the page's role: a plain dialog would end itself here, while closing is
// the sheet's business. Derived pages put their own work in these hooks, which OnApply and OnReset
// call.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

// Makes the page's window as a hidden child of the sheet, with its corner at the pixel position
// given. It returns FALSE if the template is not found or the window cannot be created, and
// SetActivePage then stays on the old page.
BOOL CPropertyPage::CreatePage(CPropertySheet* sheet, POINT at) {
  auto r = PageResource(this);
  if (!r) return FALSE;
  win32::DialogTemplate t = AsChild(*r);
  m_pParentWnd = sheet;
  m_bFirstSetActive = true;
  AttachNextCreated(this);
  HWND h = CreateDialogIndirectParam(AfxGetResourceHandle(), &t, sheet->m_hWnd, AfxDlgProc, 0);
  // Clears the pending attachment, so that a failed creation cannot bind this page to some later
  // window.
  AttachNextCreated(nullptr);
  if (!h) return FALSE;
  ::SetWindowPos(h, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The strip lies under every page: only its row of tabs shows and takes clicks.
  if (HWND strip = ::GetDlgItem(sheet->m_hWnd, AFX_IDC_TAB_CONTROL))
    ::SetWindowPos(strip, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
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

// Pages are held as plain pointers and are not deleted here: the caller owns them and must keep
// each one alive while it is in the sheet.
CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  // Null and a page already present are ignored, so an index found by GetPageIndex is unique.
  if (!pPage || GetPageIndex(pPage) >= 0) return;
  m_pages.push_back(pPage);
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  RedrawTabs();
  // A sheet that is open but has no active page shows its first one at once.
  if (m_hWnd && m_active < 0) SetActivePage(0);
}

// An unknown page gives the index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* p = m_pages[static_cast<size_t>(nPage)];
  if (nPage == m_active) {
    // Clearing m_active first makes SetActivePage see no current page, so the page being removed
    // is not asked by OnKillActive and cannot refuse.
    m_active = -1;
    if (GetPageCount() > 1) SetActivePage(nPage == 0 ? 1 : 0);
  }
  if (p->m_hWnd) p->DestroyWindow();
  m_pages.erase(m_pages.begin() + nPage);
  // Later pages move down by one. Removing active page 0 of three activates page 1 above, and
  // after the erase that same page has index 0.
  if (m_active > nPage) --m_active;
  m_psh.nPages = static_cast<UINT>(m_pages.size());
  RedrawTabs();
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_active); }

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

// Switches pages in an order that lets either side refuse: the old page by OnKillActive, the new
// one by failing to be created or by OnSetActive. The old page is hidden and m_active changed only
// after all of these succeed, so a refusal leaves the old page on screen.
BOOL CPropertySheet::SetActivePage(int nPage) {
  CPropertyPage* next = GetPage(nPage);
  if (!next) return FALSE;
  // Before the window exists the index is only remembered; OnInitDialog picks it up.
  if (!m_hWnd) {
    m_nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  if (nPage == m_active) return TRUE;
  CPropertyPage* cur = GetActivePage();
  if (cur && cur->m_hWnd && !cur->OnKillActive()) return FALSE;
  if (!next->m_hWnd && !next->CreatePage(this, PageOrigin())) return FALSE;
  if (!next->OnSetActive()) return FALSE;
  if (cur && cur->m_hWnd) cur->ShowWindow(SW_HIDE);
  m_active = nPage;
  next->ShowWindow(SW_SHOW);
  RedrawTabs();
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

// The top left corner of a page within the sheet. In dialog units it is (7, 7) without tabs and (7
// + 3, 7 + 12 + 3) = (10, 22) with them; MapDialogRect turns that into pixels by the sheet's font,
// which needs the window.
POINT CPropertySheet::PageOrigin() const {
  RECT r{kMargin, kMargin, 0, 0};
  if (HasTabs()) r.left += kInset, r.top += kTabRow + kInset;
  if (m_hWnd) ::MapDialogRect(m_hWnd, &r);
  return POINT{r.left, r.top};
}

// Computes the tabs' places afresh for each call, so painting, clicks and TCM_GETITEMRECT agree.
// Texts 40 and 60 pixels wide give widths of 52 and 72, and so tabs from 2 to 54 and from 54 to
// 126. The result is empty if there is no strip or no page.
std::vector<RECT> CPropertySheet::TabRects() const {
  std::vector<RECT> out;
  HWND strip = m_hWnd ? ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL) : nullptr;
  if (!strip || m_pages.empty()) return out;
  RECT client{}, row{0, 0, 0, kTabRow};
  ::GetClientRect(strip, &client);
  ::MapDialogRect(m_hWnd, &row);
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<int> widths;
  int total = 0;
  {
    // The inner block ends the font's life before DeleteDC, as its destructor still uses the
    // device context.
    TabFont font(dc, m_fontFace, m_fontPoints);
    for (int i = 0; i < GetPageCount(); ++i) {
      CString title = GetPageTitle(i);
      SIZE size{};
      GetTextExtentPoint32(dc, title, title.GetLength(), &size);
      widths.push_back(static_cast<int>(size.cx) + 2 * kTabPad);
      total += widths.back();
    }
  }
  DeleteDC(dc);
  // Tabs that do not fit in one row share it evenly; their texts are cut with an ellipsis.
  const int room = static_cast<int>(client.right) - 2 * kTabRaise;
  // With a client width of 300 the room is 296, so four tabs that need 400 get 74 pixels each. The
  // lower limit of 1 keeps a tab from vanishing in a very narrow strip.
  if (total > room)
    for (int& w : widths) w = std::max(1, room / GetPageCount());
  int x = kTabRaise;
  for (int w : widths) {
    out.push_back(RECT{x, kTabRaise, x + w, row.bottom});
    x += w;
  }
  return out;
}

void CPropertySheet::PaintTabs(HDC dc, const RECT& client) const {
  std::vector<RECT> tabs = TabRects();
  RECT all = client;
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const LONG rowBottom = tabs.empty() ? 0 : tabs[0].bottom;
  // The frame starts where the row of tabs ends; without tabs it takes the whole strip.
  RECT body{client.left, rowBottom, client.right, client.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
  TabFont font(dc, m_fontFace, m_fontPoints);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  auto draw = [&](int i) {
    RECT tab = tabs[static_cast<size_t>(i)];
    CString title = GetPageTitle(i);
    if (i == m_active) {  // raised over its neighbours and joined to the frame below
      InflateRect(&tab, kTabRaise, 0);
      tab.top -= kTabRaise;
      // The extra two pixels paint over the frame's top edge, which makes tab and page look like
      // one sheet. A tab at (2, 2, 54, 20) becomes (0, 0, 56, 22).
      tab.bottom += 2;
    }
    RECT face = tab;
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &face, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    RECT label{tab.left + 2, tab.top, tab.right - 2, std::min(tab.bottom, rowBottom)};
    DrawText(dc, title, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  };
  for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
    if (i != m_active) draw(i);
  // The selected tab comes last because it overlaps its neighbours, which would otherwise paint
  // over its sides.
  if (m_active >= 0 && m_active < static_cast<int>(tabs.size())) draw(m_active);
}

void CPropertySheet::RedrawTabs() {
  if (HWND strip = m_hWnd ? ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL) : nullptr) ::InvalidateRect(strip, nullptr, TRUE);
}

// Sizes the sheet around its largest page, all in dialog units. For a page of 200 by 100 with
// tabs, the strip is 206 by 118 and the sheet 220 by 153: three margins of 7 and the button height
// of 14 are added to the strip's height.
HWND CPropertySheet::MakeWindow(HWND owner, DWORD style, DWORD exStyle) {
  win32::DialogTemplate t;
  int cx = 0, cy = 0;
  bool haveFont = false;
  for (CPropertyPage* p : m_pages)
    if (auto r = PageResource(p)) {
      cx = std::max(cx, r->cx);
      cy = std::max(cy, r->cy);
      if (r->hasFont && !haveFont) {  // the first page's font is the sheet's
        t.fontName = r->font.face;
        t.pointSize = r->font.pointSize;
        haveFont = true;
      }
    }
  m_fontFace = t.fontName;
  m_fontPoints = haveFont && t.pointSize > 0 ? t.pointSize : 8;
  t.style = style | DS_SETFONT;
  t.exStyle = exStyle;
  // The strip frames the largest page, under its row of tabs; the buttons go below.
  const int stripCx = cx + 2 * kInset, stripCy = kTabRow + cy + 2 * kInset;
  if (HasTabs()) {
    WNDCLASS wc{};
    // The class is registered once and found again by later sheets.
    if (!GetClassInfo(nullptr, kTabsClass, &wc)) {
      wc.style = CS_GLOBALCLASS;
      wc.lpfnWndProc = TabsProc;
      wc.lpszClassName = kTabsClass;
      RegisterClass(&wc);
    }
    t.items.push_back({kTabsClass, "", AFX_IDC_TAB_CONTROL, WS_VISIBLE, 0, kMargin, kMargin,
                       static_cast<short>(stripCx), static_cast<short>(stripCy), {}});
    cx = stripCx;
    cy = stripCy;
  }
  t.cx = static_cast<short>(cx + 2 * kMargin);
  t.cy = static_cast<short>(cy + 3 * kMargin + kButtonH);
  t.caption = m_strCaption.GetString();
  // Buttons are placed from the right edge leftwards. In a sheet 220 wide, Apply is at 163, Cancel
  // at 109 and OK at 55; without Apply the other two each move one place to the right.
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
  // OK goes to the front of the list because the order of items is the order of the Tab key.
  t.items.insert(t.items.begin(), {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0,
                                   static_cast<short>(x), static_cast<short>(y), kButtonW, kButtonH, {}});
  // Must precede the creation, which already runs OnInitDialog: an index left from an earlier run
  // could equal the start page, and SetActivePage would then return without showing anything.
  m_active = -1;
  AttachNextCreated(this);
  HWND h = CreateDialogIndirectParam(AfxGetResourceHandle(), &t, owner, SheetProc, 0);
  AttachNextCreated(nullptr);
  return h;
}

BOOL CPropertySheet::OnInitDialog() {
  // A start page past the end becomes the last one: 5 with three pages gives 2. The test for an
  // empty list keeps size() - 1 from wrapping round.
  if (!m_pages.empty()) SetActivePage(static_cast<int>(std::min<size_t>(m_nStartPage, m_pages.size() - 1)));
  UpdateApply();
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner)
    if (CWnd* w = AfxGetMainWnd()) owner = w->m_hWnd;
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  // Only an owner that was enabled is disabled and enabled again, so nested modal windows keep
  // their state.
  bool reenable = owner && ::IsWindowEnabled(owner);
  if (reenable) ::EnableWindow(owner, FALSE);
  m_nResult = IDCANCEL;
  // Set before the window is made, because a page may call EndDialog while it is being
  // initialised; the loop is then skipped and the result kept.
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
  // The owner is enabled before the sheet is destroyed, since a disabled window cannot take the
  // activation and another program's window might get it.
  if (reenable) ::EnableWindow(owner, TRUE);
  if (owner && h && ::GetActiveWindow() == h) ::SetActiveWindow(owner);
  if (m_hWnd) DestroyWindow();
  m_active = -1;
  // -1 means that the window could not be made; otherwise the value given to EndDialog, or
  // IDCANCEL if nothing called it.
  return h ? m_nResult : -1;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  // A style of -1 stands for the default set, which unlike DoModal's has WS_VISIBLE, as nothing
  // here shows the window afterwards.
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

// Takes over the active page's controls, then applies the created pages in order and stops at the
// first refusal, bringing that page to the front. Pages before it stay applied: if page 1 refuses,
// page 0 has already run OnApply and lost its modified flag.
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
      // All pages are asked before any is reset, so a refusal leaves every page untouched. The
      // hooks must not add or remove pages, which would invalidate these loops.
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
      // A window handle in lParam takes precedence over the index in wParam.
      return lParam ? SetActivePage(static_cast<CPropertyPage*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam))))
                    : SetActivePage(static_cast<int>(wParam));
    case WM_CLOSE:
      // Closing takes the same way as the Cancel button, so that pages can refuse it.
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
  // Ctrl+Tab and Ctrl+Shift+Tab: the next and the previous page, round the end.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && (::GetKeyState(VK_CONTROL) & 0x8000) && m_hWnd &&
      HasTabs() && GetPageCount() > 1) {
    const int step = (::GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1;
    // Adding the page count keeps the sum from going negative: from page 0 of three, a step back
    // gives (0 - 1 + 3) % 3 = 2. The key counts as handled even if a page refuses the switch.
    SetActivePage((std::max(m_active, 0) + step + GetPageCount()) % GetPageCount());
    return TRUE;
  }
  bool input = (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) ||
               (pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST);
  // IsDialogMessage also dispatches what it accepts, so only keyboard and mouse messages are
  // offered to it.
  return input && m_hWnd && ::IsDialogMessage(m_hWnd, pMsg);
}
