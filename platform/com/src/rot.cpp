/*
 * Keeps a process-wide table of the names of running objects. Register takes the display name from
 * a moniker and files it under a new cookie, and IsRunning compares names rather than moniker
 * pointers. The objects themselves are not stored, so the table can tell that a name is registered
 * but cannot return its object. CreateItemMoniker makes monikers whose names suit this table.
 */
#include "com/rot.h"

#include <map>
#include <mutex>

#include "com/objbase.h"

namespace {

// A null moniker, a failed call and a null name all give an empty string, which Register then
// rejects.
std::wstring DisplayName(IMoniker* m) {
  LPOLESTR name = nullptr;
  if (!m || FAILED(m->GetDisplayName(nullptr, nullptr, &name)) || !name) return std::wstring();
  std::wstring s = name;
  CoTaskMemFree(name);
  return s;
}

class CRunningObjectTable final : public IRunningObjectTable {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IRunningObjectTable) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = static_cast<IRunningObjectTable*>(this);
    return S_OK;
  }
  // The table lives as long as the process.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // No reference is taken on the object, so registering does not keep it alive. The same name may
  // be registered twice; each call gets its own cookie, and IsRunning reports the name until both
  // are revoked.
  STDMETHODIMP Register(DWORD, IUnknown* object, IMoniker* name, DWORD* cookie) override {
    if (!cookie) return E_POINTER;
    std::wstring n = DisplayName(name);
    if (!object || n.empty()) return E_INVALIDARG;
    // The name was fetched before locking, so the moniker's code never runs under the table's
    // lock. Cookies start at 1.
    std::lock_guard<std::mutex> g(m_lock);
    *cookie = ++m_next;
    m_entries[*cookie] = n;
    return S_OK;
  }
  STDMETHODIMP Revoke(DWORD cookie) override {
    std::lock_guard<std::mutex> g(m_lock);
    return m_entries.erase(cookie) ? S_OK : E_INVALIDARG;
  }
  // A moniker without a name never matches, since empty names are not stored.
  STDMETHODIMP IsRunning(IMoniker* name) override {
    std::wstring n = DisplayName(name);
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& e : m_entries)
      if (e.second == n) return S_OK;
    return S_FALSE;
  }
  STDMETHODIMP GetObject(IMoniker*, IUnknown** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    return MK_E_UNAVAILABLE;
  }
  STDMETHODIMP NoteChangeTime(DWORD cookie, FILETIME*) override {
    std::lock_guard<std::mutex> g(m_lock);
    return m_entries.count(cookie) ? S_OK : E_INVALIDARG;
  }
  STDMETHODIMP GetTimeOfLastChange(IMoniker*, FILETIME*) override { return MK_E_UNAVAILABLE; }
  STDMETHODIMP EnumRunning(IEnumMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  // Names come in cookie order, which is order of registration, with duplicates kept.
  std::vector<std::wstring> Names() {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<std::wstring> names;
    for (auto& e : m_entries) names.push_back(e.second);
    return names;
  }

 private:
  std::mutex m_lock;
  std::map<DWORD, std::wstring> m_entries;
  DWORD m_next = 0;
};

CRunningObjectTable& Table() {
  static CRunningObjectTable table;
  return table;
}

}  // namespace

HRESULT GetRunningObjectTable(DWORD reserved, IRunningObjectTable** rot) {
  if (!rot) return E_POINTER;
  if (reserved != 0) return E_INVALIDARG;
  *rot = &Table();
  return S_OK;
}

// The name is the delimiter followed by the item, so "!" and "Graph" give "!Graph"; a null
// delimiter counts as empty. Binding such a moniker to an object always fails with
// MK_E_UNAVAILABLE.
HRESULT CreateItemMoniker(LPCOLESTR delimiter, LPCOLESTR item, IMoniker** out) {
  if (!out || !item) return E_POINTER;
  std::wstring name = std::wstring(delimiter ? delimiter : L"") + item;
  return com::CreatePropertyMoniker(name, {}, [](REFIID, void** ppv) {
    if (ppv) *ppv = nullptr;
    return MK_E_UNAVAILABLE;
  }, out);
}

namespace com {

std::vector<std::wstring> RunningObjectNames() { return Table().Names(); }

}  // namespace com
