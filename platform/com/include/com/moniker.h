// Property bags and monikers: how the device enumerator names a device, tells
// its properties and makes its object.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "com/variant.h"

struct IStream;
struct IBindCtx;
struct IErrorLog;

DEFINE_GUID(IID_IPersistStream, 0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IMoniker, 0x0000000F, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IEnumMoniker, 0x00000102, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IPropertyBag, 0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51);

struct IPropertyBag : public IUnknown {
  // A copy of a property; E_INVALIDARG for an unknown name.
  STDMETHOD(Read)(LPCOLESTR name, VARIANT* value, IErrorLog* log) PURE;
  STDMETHOD(Write)(LPCOLESTR name, VARIANT* value) PURE;  // sets or adds a property
};

struct IPersistStream : public IPersist {
  STDMETHOD(IsDirty)() PURE;
  STDMETHOD(Load)(IStream* stm) PURE;
  STDMETHOD(Save)(IStream* stm, BOOL clearDirty) PURE;
  STDMETHOD(GetSizeMax)(ULARGE_INTEGER* size) PURE;
};

struct IEnumMoniker;

struct IMoniker : public IPersistStream {
  // The named object: IBaseFilter and the like for a device.
  STDMETHOD(BindToObject)(IBindCtx* bc, IMoniker* left, REFIID riid, void** ppv) PURE;
  // The named object's storage: IPropertyBag with FriendlyName, CLSID ...
  STDMETHOD(BindToStorage)(IBindCtx* bc, IMoniker* left, REFIID riid, void** ppv) PURE;
  STDMETHOD(Reduce)(IBindCtx* bc, DWORD howFar, IMoniker** toLeft, IMoniker** reduced) PURE;
  STDMETHOD(ComposeWith)(IMoniker* right, BOOL onlyIfNotGeneric, IMoniker** composite) PURE;
  STDMETHOD(Enum)(BOOL forward, IEnumMoniker** enumMoniker) PURE;
  STDMETHOD(IsEqual)(IMoniker* other) PURE;
  STDMETHOD(Hash)(DWORD* hash) PURE;
  STDMETHOD(IsRunning)(IBindCtx* bc, IMoniker* left, IMoniker* newlyRunning) PURE;
  STDMETHOD(GetTimeOfLastChange)(IBindCtx* bc, IMoniker* left, FILETIME* time) PURE;
  STDMETHOD(Inverse)(IMoniker** inverse) PURE;
  STDMETHOD(CommonPrefixWith)(IMoniker* other, IMoniker** prefix) PURE;
  STDMETHOD(RelativePathTo)(IMoniker* other, IMoniker** relPath) PURE;
  // The display name in task memory (the caller frees it).
  STDMETHOD(GetDisplayName)(IBindCtx* bc, IMoniker* left, LPOLESTR* displayName) PURE;
  STDMETHOD(ParseDisplayName)(IBindCtx* bc, IMoniker* left, LPOLESTR displayName, ULONG* eaten, IMoniker** out) PURE;
  STDMETHOD(IsSystemMoniker)(DWORD* mksys) PURE;
};

struct IEnumMoniker : public IUnknown {
  // Up to count monikers with a reference each; S_FALSE when fewer were left.
  STDMETHOD(Next)(ULONG count, IMoniker** monikers, ULONG* fetched) PURE;
  STDMETHOD(Skip)(ULONG count) PURE;
  STDMETHOD(Reset)() PURE;
  STDMETHOD(Clone)(IEnumMoniker** out) PURE;
};

namespace com {

// One property of a named object: a string (VT_BSTR) or a number (VT_I4).
struct NamedProperty {
  std::wstring name;
  VARTYPE vt = VT_BSTR;
  std::wstring text;
  LONG number = 0;
};

// Makes an object for a moniker's BindToObject.
typedef std::function<HRESULT(REFIID riid, void** ppv)> BindFn;

// A moniker with a display name, a property bag (BindToStorage) and an object
// (BindToObject through bind). The properties are copied.
HRESULT CreatePropertyMoniker(const std::wstring& displayName, const std::vector<NamedProperty>& properties, BindFn bind,
                              IMoniker** out);
// An enumerator over monikers (each gets a reference of its own).
HRESULT CreateMonikerEnum(const std::vector<IMoniker*>& monikers, IEnumMoniker** out);
// A string property and a number property.
NamedProperty StringProperty(const std::wstring& name, const std::wstring& value);
NamedProperty NumberProperty(const std::wstring& name, LONG value);

}  // namespace com
