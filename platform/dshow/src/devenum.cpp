// The system device enumerator: a class enumerator of monikers over the
// devices of a category.
#include "dshow/devenum.h"

#include <map>
#include <mutex>

#include "com/cunknown.h"
#include "com/objbase.h"
#include "dshow/setup.h"

namespace dshow {

namespace {

struct Source {
  int id;
  GUID category;
  DeviceSource fn;
};

// The lock guards both next and list. Ids start at 1 and count up, so the id of a removed source
// is not handed out again.
struct Sources {
  std::mutex lock;
  int next = 1;
  std::vector<Source> list;
};

Sources& Table() {
  static Sources* s = new Sources;  // drivers may remove their sources during exit
  return *s;
}

// Turns each filter registered under the category into a device entry, so that software filters
// and the devices from sources can be listed alike.
std::vector<DeviceEntry> RegisteredDevices(REFCLSID category) {
  std::vector<DeviceEntry> out;
  for (const auto& f : RegisteredFilters(category)) {
    DeviceEntry e;
    const std::string cat = com::GuidToString(category), cls = com::GuidToString(f.clsid);
    // The name joins the category and class GUIDs as text. Copying char by char into a wide string
    // works because GUID text is plain ASCII.
    e.displayName = L"@device:sw:" + std::wstring(cat.begin(), cat.end()) + L"\\" + std::wstring(cls.begin(), cls.end());
    e.friendlyName = f.name;
    e.clsid = f.clsid;
    // The lambda captures this copy by value, since it can be called long after f and the list it
    // came from are gone.
    const CLSID clsid = f.clsid;
    e.bind = [clsid](REFIID riid, void** ppv) { return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv); };
    out.push_back(std::move(e));
  }
  return out;
}

class CSystemDeviceEnum final : public CUnknown, public ICreateDevEnum {
 public:
  CSystemDeviceEnum() : CUnknown("System Device Enumerator", nullptr) {}
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ICreateDevEnum) return GetInterface(static_cast<ICreateDevEnum*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP CreateClassEnumerator(REFCLSID category, IEnumMoniker** out, DWORD) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<IMoniker*> monikers;
    HRESULT hr = S_OK;
    for (auto& d : CategoryDevices(category)) {
      // FriendlyName is present on every moniker; DevicePath and CLSID appear only if the entry
      // has them, so a reader must expect either to be missing.
      std::vector<com::NamedProperty> props{com::StringProperty(L"FriendlyName", d.friendlyName)};
      if (!d.devicePath.empty()) props.push_back(com::StringProperty(L"DevicePath", d.devicePath));
      if (d.clsid != GUID_NULL) {
        const std::string c = com::GuidToString(d.clsid);
        props.push_back(com::StringProperty(L"CLSID", std::wstring(c.begin(), c.end())));
      }
      IMoniker* m = nullptr;
      hr = com::CreatePropertyMoniker(d.displayName, props, d.bind, &m);
      // Leaving the loop instead of returning lets the release loop below free the monikers
      // already made.
      if (FAILED(hr)) break;
      monikers.push_back(m);
    }
    // For an empty category no enumerator is made: *out stays null and the result is S_FALSE.
    // Callers must compare with S_OK, since SUCCEEDED would let the null through.
    if (SUCCEEDED(hr) && !monikers.empty()) hr = com::CreateMonikerEnum(monikers, out);
    // These are the references from creation, dropped on success and failure alike; an enumerator
    // must live on references of its own.
    for (IMoniker* m : monikers) m->Release();
    if (FAILED(hr)) return hr;
    return *out ? S_OK : S_FALSE;
  }
};

HRESULT CreateDevEnum(LPUNKNOWN outer, REFIID riid, void** ppv) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* e = new CSystemDeviceEnum;
  // Held across the query, so that a failed one destroys the object at the release below.
  e->NonDelegatingAddRef();
  HRESULT hr = e->NonDelegatingQueryInterface(riid, ppv);
  e->NonDelegatingRelease();
  return hr;
}

// The constructor of the single global registers the class during static initialization, when the
// order against globals of other files is not fixed.
struct Builtin {
  Builtin() { com::RegisterBuiltinClass(CLSID_SystemDeviceEnum, CreateDevEnum); }
} g_builtin;

}  // namespace

int AddDeviceSource(REFCLSID category, DeviceSource source) {
  Sources& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  t.list.push_back({t.next, category, std::move(source)});
  // Returns the id just stored and then advances: the first source gets 1 and leaves next at 2.
  return t.next++;
}

// Returns false for an id that is unknown or already removed. An enumeration under way may still
// call its own copy of the function after this returns.
bool RemoveDeviceSource(int id) {
  Sources& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto it = t.list.begin(); it != t.list.end(); ++it)
    if (it->id == id) {
      t.list.erase(it);
      return true;
    }
  return false;
}

std::vector<DeviceEntry> CategoryDevices(REFCLSID category) {
  // The functions are copied under the lock and called after it is released. A source may thus be
  // slow, or add and remove sources itself, without a deadlock on the table's mutex.
  std::vector<DeviceSource> fns;
  {
    Sources& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    for (const auto& s : t.list)
      if (s.category == category) fns.push_back(s.fn);
  }
  std::vector<DeviceEntry> out;
  for (auto& fn : fns) {
    auto part = fn();
    out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  // Registered filters come after the devices of the sources, and duplicates between the two are
  // kept.
  auto reg = RegisteredDevices(category);
  out.insert(out.end(), std::make_move_iterator(reg.begin()), std::make_move_iterator(reg.end()));
  return out;
}

}  // namespace dshow

// Pulled into every program that links the media graph (see CMakeLists).
extern "C" void sarn_dshow_devenum() {}
