/*
 * Builds in-memory monikers and enumerators over them. A moniker carries a display name, a
 * property list and a bind function: BindToStorage hands out a property bag filled from the list,
 * and BindToObject forwards to the function. The enumerator walks a fixed list of monikers and
 * holds a reference on each entry until it is destroyed. These objects start with a reference
 * count of zero, so the create functions obtain the caller's reference through GetInterface. Only
 * the property bag takes a lock; the enumerator's position is unguarded.
 */
#include "com/moniker.h"

#include <cstring>
#include <cwchar>
#include <mutex>

#include "com/cunknown.h"
#include "com/objbase.h"

namespace {

// Holds its own copy of the properties, so a Write changes this bag alone. The moniker and any bag
// it hands out later still show the original values.
class PropertyBag final : public CUnknown, public IPropertyBag {
 public:
  explicit PropertyBag(const std::vector<com::NamedProperty>& props) : CUnknown("Property Bag", nullptr), props_(props) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IPropertyBag) return GetInterface(static_cast<IPropertyBag*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // The value is both input and output: its vt on entry says which type the caller accepts. An
  // unknown name or a type mismatch returns before the value is touched.
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    if (!name || !value) return E_POINTER;
    std::lock_guard<std::mutex> g(lock_);
    for (auto& p : props_) {
      if (p.name != name) continue;
      // VT_EMPTY takes whatever the bag holds; another type must match.
      if (value->vt != VT_EMPTY && value->vt != p.vt) return DISP_E_TYPEMISMATCH;
      // On a match the old content is released first, so a caller may pass the same BSTR variant
      // to several reads without leaking the previous string.
      VariantClear(value);
      value->vt = p.vt;
      if (p.vt == VT_BSTR) {
        // The caller gets a string of its own and must release it with VariantClear. If the
        // allocation fails, the variant is left as VT_BSTR with a null pointer, which VariantClear
        // accepts.
        value->bstrVal = SysAllocString(p.text.c_str());
        if (!value->bstrVal) return E_OUTOFMEMORY;
      } else {
        value->lVal = p.number;
      }
      return S_OK;
    }
    return E_INVALIDARG;
  }
  // Replaces the property of that name or appends a new one. The four 32-bit integer types are all
  // stored as VT_I4, so a value written as VT_UI4 is later read back as VT_I4, and a read that
  // asks for VT_UI4 gets DISP_E_TYPEMISMATCH. A null BSTR is stored as empty text.
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    com::NamedProperty n;
    n.name = name;
    n.vt = value->vt;
    if (value->vt == VT_BSTR)
      n.text = value->bstrVal ? value->bstrVal : L"";
    else if (value->vt == VT_I4 || value->vt == VT_UI4 || value->vt == VT_INT || value->vt == VT_UINT)
      n.number = value->lVal, n.vt = VT_I4;
    else
      return DISP_E_TYPEMISMATCH;
    // The new entry is fully built before the lock is taken, so a refused type never reaches the
    // list.
    std::lock_guard<std::mutex> g(lock_);
    for (auto& p : props_)
      if (p.name == n.name) {
        // The whole entry is replaced, type included, so a name can change from text to number and
        // names stay unique among written entries.
        p = n;
        return S_OK;
      }
    props_.push_back(n);
    return S_OK;
  }

 private:
  std::mutex lock_;
  std::vector<com::NamedProperty> props_;
};

// A moniker that is nothing more than its name, properties and bind function, none of which change
// after construction. It cannot be saved, loaded, reduced or composed; those methods return
// E_NOTIMPL.
class PropertyMoniker final : public CUnknown, public IMoniker {
 public:
  PropertyMoniker(const std::wstring& name, const std::vector<com::NamedProperty>& props, com::BindFn bind)
      : CUnknown("Property Moniker", nullptr), name_(name), props_(props), bind_(std::move(bind)) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // IMoniker derives from IPersistStream and that from IPersist, so one pointer serves all three
    // interfaces.
    if (riid == IID_IMoniker || riid == IID_IPersistStream || riid == IID_IPersist)
      return GetInterface(static_cast<IMoniker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // The null class id goes with the unsupported Load and Save: there is no class from which a
  // stored moniker could be recreated.
  STDMETHODIMP GetClassID(CLSID* id) override {
    if (!id) return E_POINTER;
    *id = GUID_NULL;
    return S_OK;
  }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
  STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  // The bind context and the left moniker are ignored. The output is nulled before the bind
  // function runs, so it is null even when no function was given and the result is E_FAIL.
  STDMETHODIMP BindToObject(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return bind_ ? bind_(riid, ppv) : E_FAIL;
  }
  // Only IID_IPropertyBag is accepted, and even IID_IUnknown is refused. Each call creates a new
  // bag from the moniker's properties.
  STDMETHODIMP BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IPropertyBag) return E_NOINTERFACE;
    auto* bag = new (std::nothrow) PropertyBag(props_);
    if (!bag) return E_OUTOFMEMORY;
    // This temporary reference keeps the bag alive during the query. On success the caller's
    // reference remains after the release; on failure the release drops the count from one to zero
    // and destroys the bag.
    bag->NonDelegatingAddRef();
    HRESULT hr = bag->NonDelegatingQueryInterface(riid, ppv);
    bag->NonDelegatingRelease();
    return hr;
  }
  STDMETHODIMP Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP ComposeWith(IMoniker*, BOOL, IMoniker**) override { return E_NOTIMPL; }
  // A null enumerator together with S_OK tells the caller that this moniker has no component
  // parts.
  STDMETHODIMP Enum(BOOL, IEnumMoniker** e) override {
    if (e) *e = nullptr;
    return S_OK;
  }
  // Two monikers are equal when their display names match exactly, case included. The other one
  // may be of any class, since only its GetDisplayName is used.
  STDMETHODIMP IsEqual(IMoniker* other) override {
    if (!other) return S_FALSE;
    LPOLESTR n = nullptr;
    if (FAILED(other->GetDisplayName(nullptr, nullptr, &n))) return S_FALSE;
    bool same = name_ == n;
    CoTaskMemFree(n);
    return same ? S_OK : S_FALSE;
  }
  // Equal names give equal hashes, in step with IsEqual. The sum wraps in the unsigned DWORD: an
  // empty name gives 5381, and the name "a" gives 5381 * 33 + 97 = 177670.
  STDMETHODIMP Hash(DWORD* hash) override {
    if (!hash) return E_POINTER;
    DWORD h = 5381;
    for (wchar_t c : name_) h = h * 33 + static_cast<DWORD>(c);
    *hash = h;
    return S_OK;
  }
  STDMETHODIMP IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return S_FALSE; }
  STDMETHODIMP GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
  STDMETHODIMP Inverse(IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
  // The copy includes the terminator, hence the extra character, and belongs to the caller, who
  // frees it with CoTaskMemFree.
  STDMETHODIMP GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR* out) override {
    if (!out) return E_POINTER;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc((name_.size() + 1) * sizeof(OLECHAR)));
    if (!*out) return E_OUTOFMEMORY;
    std::wmemcpy(*out, name_.c_str(), name_.size() + 1);
    return S_OK;
  }
  STDMETHODIMP ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP IsSystemMoniker(DWORD* mksys) override {
    if (mksys) *mksys = 0;
    return S_FALSE;
  }

 private:
  std::wstring name_;
  std::vector<com::NamedProperty> props_;
  com::BindFn bind_;
};

// Enumerates a private copy of the pointer list, so later changes to the caller's vector have no
// effect. The entries must not be null, because the constructor calls AddRef on each.
class MonikerEnum final : public CUnknown, public IEnumMoniker {
 public:
  explicit MonikerEnum(const std::vector<IMoniker*>& m) : CUnknown("Moniker Enum", nullptr), items_(m) {
    for (auto* x : items_) x->AddRef();
  }
  ~MonikerEnum() override {
    for (auto* x : items_) x->Release();
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IEnumMoniker) return GetInterface(static_cast<IEnumMoniker*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // Each moniker handed out carries a reference that the caller must release. Fewer than count
  // gives S_FALSE: asking for 3 when 2 are left fills two slots, sets fetched to 2 and leaves the
  // third slot untouched.
  STDMETHODIMP Next(ULONG count, IMoniker** out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG n = 0;
    while (n < count && pos_ < items_.size()) {
      out[n] = items_[pos_++];
      out[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  // Landing exactly on the end is still S_OK. Going past it clamps the position: with 2 entries,
  // Skip(5) from the start stops at 2 and returns S_FALSE.
  STDMETHODIMP Skip(ULONG count) override {
    pos_ += count;
    if (pos_ > items_.size()) {
      pos_ = items_.size();
      return S_FALSE;
    }
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    pos_ = 0;
    return S_OK;
  }
  // The clone starts at the current position but moves on its own afterwards. Its constructor
  // takes a second set of references, so either enumerator can be destroyed first.
  STDMETHODIMP Clone(IEnumMoniker** out) override {
    if (!out) return E_POINTER;
    auto* e = new (std::nothrow) MonikerEnum(items_);
    if (!e) return E_OUTOFMEMORY;
    e->pos_ = pos_;
    return GetInterface(static_cast<IEnumMoniker*>(e), reinterpret_cast<void**>(out));
  }

 private:
  std::vector<IMoniker*> items_;
  size_t pos_ = 0;
};

}  // namespace

namespace com {

// The name and properties are copied, and the bind function is moved into the moniker. Whatever
// that function captures by reference must outlive the moniker.
HRESULT CreatePropertyMoniker(const std::wstring& displayName, const std::vector<NamedProperty>& properties, BindFn bind,
                              IMoniker** out) {
  if (!out) return E_POINTER;
  auto* m = new (std::nothrow) PropertyMoniker(displayName, properties, std::move(bind));
  if (!m) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IMoniker*>(m), reinterpret_cast<void**>(out));
}

// The caller keeps its own references on the monikers and may release them as soon as this
// returns.
HRESULT CreateMonikerEnum(const std::vector<IMoniker*>& monikers, IEnumMoniker** out) {
  if (!out) return E_POINTER;
  auto* e = new (std::nothrow) MonikerEnum(monikers);
  if (!e) return E_OUTOFMEMORY;
  return GetInterface(static_cast<IEnumMoniker*>(e), reinterpret_cast<void**>(out));
}

// The type is not set here, so text properties depend on the default vt of NamedProperty, whereas
// NumberProperty sets its type explicitly.
NamedProperty StringProperty(const std::wstring& name, const std::wstring& value) {
  NamedProperty p;
  p.name = name;
  p.text = value;
  return p;
}

NamedProperty NumberProperty(const std::wstring& name, LONG value) {
  NamedProperty p;
  p.name = name;
  p.vt = VT_I4;
  p.number = value;
  return p;
}

}  // namespace com
