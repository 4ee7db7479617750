// A tiny in-process server: one class, the four exports.
#include "com/server.h"
#include "test_server.h"

namespace {

class CTestCounter final : public CUnknown, public ITestCounter {
 public:
  explicit CTestCounter(LPUNKNOWN outer) : CUnknown("Test Counter", outer) {}
  static CUnknown* Create(LPUNKNOWN outer, HRESULT*) { return new CTestCounter(outer); }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // The cast picks the ITestCounter base, so the caller gets that interface's own vtable; other
    // ids go to the base class.
    if (riid == IID_ITestCounter) return GetInterface(static_cast<ITestCounter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // The count belongs to the object and rises before it is written: a new object's first call
  // answers 1, its second 2.
  STDMETHODIMP Increment(LONG* value) override {
    *value = ++value_;
    return S_OK;
  }
  // The object being asked is itself counted, so the answer is at least 1.
  STDMETHODIMP LiveObjects(LONG* count) override {
    *count = CBaseObject::ObjectsActive();
    return S_OK;
  }

 private:
  LONG value_ = 0;
};

// The exports below pass the row count as a literal 1, so adding a class here means changing each
// of those calls too.
const CFactoryTemplate kTemplates[] = {{L"Test Counter", &CLSID_TestCounter, CTestCounter::Create, nullptr, nullptr}};

}  // namespace

SARN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return com::ServerGetClassObject(kTemplates, 1, clsid, riid, ppv);
}
SARN_EXPORT HRESULT DllCanUnloadNow() { return com::ServerCanUnloadNow(); }
SARN_EXPORT HRESULT DllRegisterServer() {
  return com::RegisterServerClasses(kTemplates, 1, com::ModulePath(kTemplates),
                                    true);
}
SARN_EXPORT HRESULT DllUnregisterServer() { return com::RegisterServerClasses(kTemplates, 1, std::string(), false); }
