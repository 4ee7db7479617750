// Property pages of filters: CBasePropertyPage (the page is a dialog from
// the module's resources, made a child of the frame's window on Activate) and
// a helper for ISpecifyPropertyPages.
#pragma once

#include <initializer_list>

#include "com/cunknown.h"
#include "com/proppage.h"

class CBasePropertyPage : public IPropertyPage, public CUnknown {
 public:
  // dialogId names the page's dialog template, titleId its title in the string table of module.
  CBasePropertyPage(LPCSTR name, LPUNKNOWN outer, int dialogId, int titleId, HINSTANCE module = nullptr);
  ~CBasePropertyPage() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Keeps the site (null lets it go); E_UNEXPECTED when one is set already.
  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
  // Makes the dialog a child of parent at rect; E_OUTOFMEMORY when the template is missing.
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
  STDMETHODIMP Deactivate() override;  // OnDeactivate, then destroys the dialog
  // Title from the string table, size of the dialog in pixels.
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
  // One object: OnConnect; none: OnDisconnect; more: E_UNEXPECTED.
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
  STDMETHODIMP Show(UINT cmdShow) override;  // SW_SHOW, SW_SHOWNORMAL or SW_HIDE; E_UNEXPECTED before Activate
  STDMETHODIMP Move(LPCRECT rect) override;
  STDMETHODIMP IsPageDirty() override;  // S_OK when changed since the last Apply
  // OnApplyChanges when dirty; E_UNEXPECTED without a site or objects.
  STDMETHODIMP Apply() override;
  STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

  // What a page provides.
  virtual HRESULT OnConnect(IUnknown*) { return S_OK; }
  virtual HRESULT OnDisconnect() { return S_OK; }
  virtual HRESULT OnActivate() { return S_OK; }
  virtual HRESULT OnDeactivate() { return S_OK; }
  virtual HRESULT OnApplyChanges() { return S_OK; }
  // The dialog's messages; TRUE when handled.
  virtual INT_PTR OnReceiveMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

  // Marks the page changed and tells the site (PROPPAGESTATUS_DIRTY).
  void SetDirty();
  HWND Window() const { return m_hwnd; }

 protected:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND m_hwnd = nullptr;
  IPropertyPageSite* m_pPageSite = nullptr;
  BOOL m_bDirty = FALSE;
  BOOL m_bObjectSet = FALSE;
  int m_DialogId;
  int m_TitleId;
  HINSTANCE m_hInstance;
};

namespace dshow {

// ISpecifyPropertyPages::GetPages: the page class ids in task memory.
HRESULT FillPages(CAUUID* pages, std::initializer_list<GUID> ids);

}  // namespace dshow
