// Property pages: the interfaces by which an object names its pages, the
// pages themselves, and OleCreatePropertyFrame (recorded).
#pragma once

#include <string>
#include <vector>

#include "com/unknown.h"

struct MSG;

DEFINE_GUID(IID_ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
DEFINE_GUID(IID_IPropertyPageSite, 0xB196B28C, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
DEFINE_GUID(IID_IPropertyPage, 0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);

// Counted array of GUIDs in task memory.
struct CAUUID {
  ULONG cElems;
  GUID* pElems;
};

struct PROPPAGEINFO {
  ULONG cb;
  LPOLESTR pszTitle;  // task memory
  SIZE size;
  LPOLESTR pszDocString;
  LPOLESTR pszHelpFile;
  DWORD dwHelpContext;
};

#define PROPPAGESTATUS_DIRTY 0x1
#define PROPPAGESTATUS_VALIDATE 0x2
#define PROPPAGESTATUS_CLEAN 0x4

struct ISpecifyPropertyPages : public IUnknown {
  // The class ids of the object's pages, in task memory (the caller frees pElems).
  STDMETHOD(GetPages)(CAUUID* pages) PURE;
};

struct IPropertyPageSite : public IUnknown {
  STDMETHOD(OnStatusChange)(DWORD flags) PURE;
  STDMETHOD(GetLocaleID)(LCID* lcid) PURE;
  STDMETHOD(GetPageContainer)(IUnknown** container) PURE;
  STDMETHOD(TranslateAccelerator)(MSG* msg) PURE;
};

struct IPropertyPage : public IUnknown {
  STDMETHOD(SetPageSite)(IPropertyPageSite* site) PURE;
  STDMETHOD(Activate)(HWND parent, LPCRECT rect, BOOL modal) PURE;
  STDMETHOD(Deactivate)() PURE;
  STDMETHOD(GetPageInfo)(PROPPAGEINFO* info) PURE;
  STDMETHOD(SetObjects)(ULONG count, IUnknown** objects) PURE;
  STDMETHOD(Show)(UINT cmdShow) PURE;
  STDMETHOD(Move)(LPCRECT rect) PURE;
  STDMETHOD(IsPageDirty)() PURE;
  STDMETHOD(Apply)() PURE;
  STDMETHOD(Help)(LPCOLESTR helpDir) PURE;
  STDMETHOD(TranslateAccelerator)(MSG* msg) PURE;
};

// Records the frame it was asked to show and answers S_OK; tests read the
// record and call the pages' handlers themselves. E_POINTER for a null object list.
SARN_API HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                                        LPUNKNOWN* objects, ULONG pageCount, LPCLSID pages, LCID lcid, DWORD reserved,
                                        LPVOID reserved2);

namespace com {

// One recorded OleCreatePropertyFrame call.
struct PropertyFrameCall {
  HWND owner;
  std::wstring caption;
  std::vector<IUnknown*> objects;  // not referenced: only for comparison
  std::vector<GUID> pages;
};
// The calls recorded so far, oldest first.
std::vector<PropertyFrameCall> PropertyFrameCalls();
void ClearPropertyFrameCalls();

}  // namespace com
