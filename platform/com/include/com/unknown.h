// The interface conventions of the object model: method macros, IUnknown,
// IClassFactory and IPersist.
#pragma once

#include "com/guid.h"
#include "win32/types.h"

// Exported with default visibility even from modules built hidden: the one
// process-wide copy of these functions is the host's.
#define SARN_API __attribute__((visibility("default")))

#define interface struct
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODV(method) virtual HRESULT method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI extern "C" SARN_API HRESULT STDAPICALLTYPE
#define STDAPI_(type) extern "C" SARN_API type STDAPICALLTYPE
#define PURE = 0
#define THIS_
#define THIS void
#define DECLARE_INTERFACE(iface) struct iface
#define DECLARE_INTERFACE_(iface, base) struct iface : public base

#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_ITF 4

#define CLASS_E_NOAGGREGATION _HRESULT_TYPEDEF_(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE _HRESULT_TYPEDEF_(0x80040111u)
#define REGDB_E_CLASSNOTREG _HRESULT_TYPEDEF_(0x80040154u)
#define REGDB_E_READREGDB _HRESULT_TYPEDEF_(0x80040150u)
#define SELFREG_E_CLASS _HRESULT_TYPEDEF_(0x80040201u)
#define CO_E_NOTINITIALIZED _HRESULT_TYPEDEF_(0x800401F0u)
#define CO_E_DLLNOTFOUND _HRESULT_TYPEDEF_(0x800401F8u)
#define CO_E_ERRORINDLL _HRESULT_TYPEDEF_(0x800401F9u)
#define CO_E_CLASSSTRING _HRESULT_TYPEDEF_(0x800401F3u)
#define RPC_E_CHANGED_MODE _HRESULT_TYPEDEF_(0x80010106u)
#define DISP_E_TYPEMISMATCH _HRESULT_TYPEDEF_(0x80020005u)
#define STG_E_INVALIDPARAMETER _HRESULT_TYPEDEF_(0x80030057u)

DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IPersist, 0x0000010C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

// Every interface starts with these three slots.
struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppv) PURE;  // S_OK with a reference, or E_NOINTERFACE
  STDMETHOD_(ULONG, AddRef)() PURE;                         // new count
  STDMETHOD_(ULONG, Release)() PURE;                        // new count; the object is gone at 0
 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : public IUnknown {
  // A new object of the class; CLASS_E_NOAGGREGATION when it cannot be aggregated.
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** ppv) PURE;
  // Keeps the server loaded while locked.
  STDMETHOD(LockServer)(BOOL lock) PURE;
};
typedef IClassFactory* LPCLASSFACTORY;

struct IPersist : public IUnknown {
  STDMETHOD(GetClassID)(CLSID* pClassID) PURE;  // the object's class
};
