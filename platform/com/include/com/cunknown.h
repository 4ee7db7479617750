// The class-library side of objects: counted base objects, the non-delegating
// CUnknown (aggregation), GetInterface, factory templates and the class factory.
#pragma once

#include <atomic>
#include <new>

#include "com/unknown.h"

#define NAME(x) (x)

// Counts live objects of its module, so a server knows when it may unload.
class CBaseObject {
 public:
  explicit CBaseObject(LPCSTR name);
  CBaseObject(const CBaseObject&) = delete;
  CBaseObject& operator=(const CBaseObject&) = delete;
  virtual ~CBaseObject();
  static LONG ObjectsActive() { return m_cObjects.load(); }  // live objects of this module

 private:
  static std::atomic<LONG> m_cObjects;
};

// The unknown an aggregating owner holds: it never delegates.
struct INonDelegatingUnknown {
  STDMETHOD(NonDelegatingQueryInterface)(REFIID riid, void** ppv) PURE;
  STDMETHOD_(ULONG, NonDelegatingAddRef)() PURE;
  STDMETHOD_(ULONG, NonDelegatingRelease)() PURE;
 protected:
  ~INonDelegatingUnknown() = default;
};
typedef INonDelegatingUnknown* PNDUNKNOWN;

// Reference counting and IUnknown for one object, delegating to an outer
// object when it is aggregated. Released to 0, it deletes itself.
class CUnknown : public INonDelegatingUnknown, public CBaseObject {
 public:
  CUnknown(LPCSTR name, LPUNKNOWN outer);
  CUnknown(LPCSTR name, LPUNKNOWN outer, HRESULT* phr);
  ~CUnknown() override = default;

  // The IUnknown the object's interfaces delegate to: the outer object, or
  // this object's own non-delegating unknown.
  LPUNKNOWN GetOwner() const { return m_pUnknown; }
  // IUnknown answers that unknown; derived classes add their interfaces.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
  STDMETHODIMP_(ULONG) NonDelegatingRelease() override;
  // The IUnknown through which callers reach the non-delegating methods.
  LPUNKNOWN NonDelegatingUnknown() { return &m_inner; }

 protected:
  std::atomic<LONG> m_cRef{0};

 private:
  struct Inner final : IUnknown {
    CUnknown* self;
    explicit Inner(CUnknown* s) : self(s) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return self->NonDelegatingQueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return self->NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return self->NonDelegatingRelease(); }
  };
  Inner m_inner{this};
  const LPUNKNOWN m_pUnknown;
};

// IUnknown methods of an interface an object implements: all go to the owner.
#define DECLARE_IUNKNOWN                                                                           \
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return GetOwner()->QueryInterface(riid, ppv); } \
  STDMETHODIMP_(ULONG) AddRef() override { return GetOwner()->AddRef(); }                         \
  STDMETHODIMP_(ULONG) Release() override { return GetOwner()->Release(); }

// Hands out an interface with a reference; E_POINTER for a null ppv.
HRESULT GetInterface(LPUNKNOWN unk, void** ppv);

struct AMOVIESETUP_FILTER;
typedef CUnknown* (*LPFNNewCOMObject)(LPUNKNOWN outer, HRESULT* phr);
typedef void (*LPFNInitRoutine)(BOOL loading, const CLSID* clsid);

// One class a module serves: name, class id, how to make one, and optional
// filter registration data.
class CFactoryTemplate {
 public:
  const WCHAR* m_Name;
  const CLSID* m_ClsID;
  LPFNNewCOMObject m_lpfnNew;
  LPFNInitRoutine m_lpfnInit;
  const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;

  BOOL IsClassID(REFCLSID clsid) const { return *m_ClsID == clsid; }
  CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr) const { return m_lpfnNew(outer, phr); }
};

// The class factory of one template; LockServer keeps its module loaded.
class CClassFactory final : public IClassFactory, public CBaseObject {
 public:
  explicit CClassFactory(const CFactoryTemplate* tmpl);
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) override;
  STDMETHODIMP LockServer(BOOL lock) override;
  static BOOL IsLocked() { return m_cLocked.load() > 0; }  // a LockServer(TRUE) of this module is open

 private:
  std::atomic<LONG> m_cRef{0};
  const CFactoryTemplate* m_pTemplate;
  static std::atomic<LONG> m_cLocked;
};
