/*
 * Runs the object side of a server module. ServerGetClassObject finds a template and hands out a
 * factory for it, whose CreateInstance calls the template's function and queries the new object
 * for the requested interface. Objects and factories start at zero references and delete
 * themselves on the last release. Both add to one object count, which ServerCanUnloadNow reads
 * together with the lock count.
 */
#include "com/cunknown.h"

#include "com/server.h"

std::atomic<LONG> CBaseObject::m_cObjects{0};
std::atomic<LONG> CClassFactory::m_cLocked{0};

CBaseObject::CBaseObject(LPCSTR) { ++m_cObjects; }
CBaseObject::~CBaseObject() { --m_cObjects; }

// The outer object is kept without a reference, since counting it would tie the two objects in a
// cycle.
CUnknown::CUnknown(LPCSTR name, LPUNKNOWN outer)
    : CBaseObject(name), m_pUnknown(outer ? outer : static_cast<LPUNKNOWN>(&m_inner)) {}

CUnknown::CUnknown(LPCSTR name, LPUNKNOWN outer, HRESULT*) : CUnknown(name, outer) {}

STDMETHODIMP CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Answers m_inner, not the owner, so an aggregating outer object gets an unknown that counts
  // this object alone.
  if (riid == IID_IUnknown) return GetInterface(&m_inner, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingAddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingRelease() {
  LONG n = --m_cRef;
  if (n == 0) {
    // Guards against a second release from inside the destructor.
    m_cRef = 1;
    delete this;
    return 0;
  }
  return static_cast<ULONG>(n);
}

HRESULT GetInterface(LPUNKNOWN unk, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = unk;
  unk->AddRef();
  return S_OK;
}

CClassFactory::CClassFactory(const CFactoryTemplate* tmpl) : CBaseObject("Class Factory"), m_pTemplate(tmpl) {}

STDMETHODIMP CClassFactory::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) return GetInterface(this, ppv);
  *ppv = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CClassFactory::AddRef() { return static_cast<ULONG>(++m_cRef); }

STDMETHODIMP_(ULONG) CClassFactory::Release() {
  LONG n = --m_cRef;
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

STDMETHODIMP CClassFactory::CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // An aggregated object is handed out only as its non-delegating unknown.
  if (outer && riid != IID_IUnknown) return E_NOINTERFACE;
  HRESULT hr = S_OK;
  CUnknown* obj = m_pTemplate->CreateInstance(outer, &hr);
  if (!obj) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  if (FAILED(hr)) {
    delete obj;
    return hr;
  }
  // Holds the object during the query. A successful query normally takes the count through 1, 2,
  // 1, leaving the caller's reference; after a failed one the release reaches 0 and deletes the
  // object.
  obj->NonDelegatingAddRef();
  hr = obj->NonDelegatingQueryInterface(riid, ppv);
  obj->NonDelegatingRelease();
  return hr;
}

STDMETHODIMP CClassFactory::LockServer(BOOL lock) {
  if (lock)
    ++m_cLocked;
  else
    --m_cLocked;
  return S_OK;
}

namespace com {

HRESULT ServerGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Checked before the factory exists: it starts at zero references, so a failed query would leave
  // nobody to release it.
  if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
  for (int i = 0; i < count; ++i) {
    if (!templates[i].IsClassID(clsid)) continue;
    auto* f = new (std::nothrow) CClassFactory(&templates[i]);
    if (!f) return E_OUTOFMEMORY;
    return GetInterface(f, ppv);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerCanUnloadNow() { return (CBaseObject::ObjectsActive() == 0 && !CClassFactory::IsLocked()) ? S_OK : S_FALSE; }

}  // namespace com
