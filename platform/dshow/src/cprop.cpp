/*
 * Runs a COM property page on top of a modeless dialog. Activate creates the dialog and passes the
 * page as its creation parameter; the dialog procedure then records the pair in a locked map,
 * through which later messages find their page. Deactivate and the destructor remove the entry
 * before they destroy the window. The host supplies a site and one object, SetDirty reports edits
 * to the site, and Apply hands them to the derived class through OnApplyChanges.
 */
#include "dshow/cprop.h"

#include <map>
#include <mutex>
#include <string>

#include "com/objbase.h"
#include "dshow/wstr.h"
#include "win32/dialog.h"
#include "win32/message.h"
#include "win32/resource.h"
#include "win32/window.h"

namespace {

// The page of each dialog, for the dialog procedure.
std::mutex g_pagesLock;
// Callers hold g_pagesLock for as long as they use the returned map.
std::map<HWND, CBasePropertyPage*>& Pages() {
  static std::map<HWND, CBasePropertyPage*> pages;
  return pages;
}

// The lock is gone by the time this returns, so message handlers run without it and may themselves
// cause further messages.
CBasePropertyPage* PageOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_pagesLock);
  auto it = Pages().find(hwnd);
  return it == Pages().end() ? nullptr : it->second;
}

}  // namespace

CBasePropertyPage::CBasePropertyPage(LPCSTR name, LPUNKNOWN outer, int dialogId, int titleId, HINSTANCE module)
    : CUnknown(name, outer), m_DialogId(dialogId), m_TitleId(titleId), m_hInstance(module) {}

CBasePropertyPage::~CBasePropertyPage() {
  if (m_hwnd) {
    // The guard's scope ends before DestroyWindow, which sends messages back into DialogProc.
    // PageOf would then lock the same non-recursive mutex and hang. With the entry erased, those
    // messages also miss the half-destroyed page.
    std::lock_guard<std::mutex> g(g_pagesLock);
    Pages().erase(m_hwnd);
  }
  if (m_hwnd) DestroyWindow(m_hwnd);
  if (m_pPageSite) m_pPageSite->Release();
}

STDMETHODIMP CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IPropertyPage) return GetInterface(static_cast<IPropertyPage*>(this), ppv);
  return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

INT_PTR CALLBACK CBasePropertyPage::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CBasePropertyPage* page = nullptr;
  if (msg == WM_INITDIALOG) {
    page = reinterpret_cast<CBasePropertyPage*>(lParam);
    if (!page) return FALSE;  // the hidden dialog GetPageInfo measures
    std::lock_guard<std::mutex> g(g_pagesLock);
    Pages()[hwnd] = page;
  } else {
    // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no entry and get the
    // default handling.
    page = PageOf(hwnd);
  }
  if (!page) return FALSE;
  // Set here as well as in Activate, because CreateDialogParam has not returned yet and
  // OnReceiveMessage may already need m_hwnd.
  if (msg == WM_INITDIALOG) page->m_hwnd = hwnd;
  return page->OnReceiveMessage(hwnd, msg, wParam, lParam);
}

STDMETHODIMP CBasePropertyPage::SetPageSite(IPropertyPageSite* site) {
  // A site cannot be swapped directly: the host has to pass null first, which releases the old
  // one.
  if (site) {
    if (m_pPageSite) return E_UNEXPECTED;
    site->AddRef();
    m_pPageSite = site;
    return S_OK;
  }
  if (!m_pPageSite) return E_UNEXPECTED;
  m_pPageSite->Release();
  m_pPageSite = nullptr;
  return S_OK;
}

STDMETHODIMP CBasePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
  if (!rect) return E_POINTER;
  if (m_hwnd) return E_UNEXPECTED;
  HWND hwnd = CreateDialogParam(m_hInstance, MAKEINTRESOURCE(m_DialogId), parent, DialogProc,
                                reinterpret_cast<LPARAM>(this));
  if (!hwnd) return E_OUTOFMEMORY;
  m_hwnd = hwnd;
  HRESULT hr = OnActivate();
  if (FAILED(hr)) {
    // This also runs OnDeactivate, so an override must cope with being called after a failed
    // OnActivate.
    Deactivate();
    return hr;
  }
  Move(rect);
  ShowWindow(m_hwnd, SW_SHOWNORMAL);
  return S_OK;
}

STDMETHODIMP CBasePropertyPage::Deactivate() {
  if (!m_hwnd) return E_UNEXPECTED;
  // Called while the window still exists, so an override can read its controls. A failure is
  // returned but does not stop the teardown.
  HRESULT hr = OnDeactivate();
  HWND hwnd = m_hwnd;
  {
    std::lock_guard<std::mutex> g(g_pagesLock);
    Pages().erase(hwnd);
  }
  m_hwnd = nullptr;
  DestroyWindow(hwnd);
  return hr;
}

STDMETHODIMP CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
  if (!info) return E_POINTER;
  // Zeroed so that a missing string resource yields an empty title.
  char title[256] = {};
  LoadStringA(m_hInstance, static_cast<UINT>(m_TitleId), title, sizeof title);
  info->cb = sizeof(PROPPAGEINFO);
  info->pszTitle = dshow::TaskMemWide(dshow::Widen(title).c_str());
  info->pszDocString = nullptr;
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  // The size of the dialog as it would be made, measured on a hidden one.
  info->size = {0, 0};
  // An active page is measured on its own window. The probe passes 0 as its parameter, which keeps
  // it out of the map and away from OnReceiveMessage.
  HWND probe = m_hwnd ? nullptr
                      : CreateDialogParam(m_hInstance, MAKEINTRESOURCE(m_DialogId), nullptr, DialogProc, 0);
  RECT r{};
  if (GetWindowRect(m_hwnd ? m_hwnd : probe, &r)) info->size = {r.right - r.left, r.bottom - r.top};
  if (probe) DestroyWindow(probe);
  return info->pszTitle ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
  // One object connects and zero disconnects; the page does not take several at once.
  if (count == 1) {
    if (!objects || !objects[0]) return E_POINTER;
    m_bObjectSet = TRUE;
    return OnConnect(objects[0]);
  }
  if (count == 0) {
    m_bObjectSet = FALSE;
    return OnDisconnect();
  }
  return E_UNEXPECTED;
}

STDMETHODIMP CBasePropertyPage::Show(UINT cmdShow) {
  if (!m_hwnd) return E_UNEXPECTED;
  if (cmdShow != SW_SHOW && cmdShow != SW_SHOWNORMAL && cmdShow != SW_HIDE) return E_INVALIDARG;
  ShowWindow(m_hwnd, static_cast<int>(cmdShow));
  return S_OK;
}

STDMETHODIMP CBasePropertyPage::Move(LPCRECT rect) {
  if (!rect) return E_POINTER;
  if (!m_hwnd) return E_UNEXPECTED;
  // MoveWindow wants a width and height, not corners: left 10 and right 310 give a width of 300.
  MoveWindow(m_hwnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
  return S_OK;
}

STDMETHODIMP CBasePropertyPage::IsPageDirty() { return m_bDirty ? S_OK : S_FALSE; }

STDMETHODIMP CBasePropertyPage::Apply() {
  if (!m_bObjectSet || !m_pPageSite) return E_UNEXPECTED;
  if (!m_bDirty) return S_OK;
  HRESULT hr = OnApplyChanges();
  // A failed apply leaves the page dirty, so the host can try again.
  if (SUCCEEDED(hr)) m_bDirty = FALSE;
  return hr;
}

void CBasePropertyPage::SetDirty() {
  m_bDirty = TRUE;
  // Without a site the flag is still kept, and IsPageDirty reports it when asked.
  if (m_pPageSite) m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

namespace dshow {

HRESULT FillPages(CAUUID* pages, std::initializer_list<GUID> ids) {
  if (!pages) return E_POINTER;
  pages->cElems = 0;
  // An empty list still allocates room for one GUID, so a null result can only mean that memory
  // ran out.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * (ids.size() ? ids.size() : 1)));
  if (!pages->pElems) return E_OUTOFMEMORY;
  // cElems serves as the write index and ends as the number of entries.
  for (const GUID& g : ids) pages->pElems[pages->cElems++] = g;
  return S_OK;
}

}  // namespace dshow
