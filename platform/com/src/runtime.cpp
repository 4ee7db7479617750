// Per-thread initialisation, the table of built-in classes and the loaded
// in-process server modules.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "com/objbase.h"
#include "com/cunknown.h"
#include "inproc.h"

namespace {

// Initialisation state of one thread: how many successful CoInitializeEx calls are still open and
// which threading model the first of them chose.
struct ThreadInit {
  int count = 0;
  DWORD model = 0;
  ~ThreadInit();
};

// Counts initialised threads, not calls: two CoInitializeEx calls on one thread add only one.
// CoGetClassObject tests this total, so one initialised thread is enough for creation on any
// thread.
std::atomic<int> g_initialisedThreads{0};
thread_local ThreadInit t_init;

// Runs at thread exit. A thread that ends without its last CoUninitialize is taken off the total
// here.
ThreadInit::~ThreadInit() {
  if (count > 0) --g_initialisedThreads;
}

typedef HRESULT (*DllGetClassObjectFn)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*DllCanUnloadNowFn)();

struct Module {
  void* handle = nullptr;
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

// The lock is recursive because server code is called while it is held, and that code may create
// further objects on the same thread. Every path in classModule is also a key of modules.
struct Runtime {
  std::recursive_mutex lock;
  std::map<GUID, com::BuiltinCreateFn, com::GuidLess> builtins;
  std::map<std::string, Module> modules;  // by host path
  std::map<GUID, std::string, com::GuidLess> classModule;
};

Runtime& Rt() {
  static Runtime* rt = new Runtime;  // never destroyed: servers may release objects at exit
  return *rt;
}

// The class object of a built-in class: creates through its function.
class BuiltinFactory final : public IClassFactory {
 public:
  // Copies the function pointer, so a factory already handed out keeps working after its class is
  // unregistered.
  explicit BuiltinFactory(com::BuiltinCreateFn fn) : fn_(fn) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++ref_); }
  // The new count is kept in a local because the object may be gone when the value is returned.
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = --ref_;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }
  STDMETHODIMP CreateInstance(LPUNKNOWN outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregating outer object must receive the inner object's own unknown, so no other
    // interface may be requested with an outer.
    if (outer && riid != IID_IUnknown) return E_NOINTERFACE;
    return fn_(outer, riid, ppv);
  }
  // Built-in classes live in no unloadable module, so there is nothing to lock.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  std::atomic<LONG> ref_{0};
  com::BuiltinCreateFn fn_;
};

// The caller must hold the runtime lock. Each path is opened once and then found in the map. The
// returned pointer stays valid while other modules are added, but not after CoFreeUnusedLibraries
// erases the entry.
HRESULT LoadModule(const std::string& path, Module** out) {
  Runtime& rt = Rt();
  auto it = rt.modules.find(path);
  if (it != rt.modules.end()) {
    *out = &it->second;
    return S_OK;
  }
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return CO_E_DLLNOTFOUND;
  Module m;
  m.handle = h;
  // The symbols are looked up through the handle because servers export the same names.
  // DllGetClassObject is required; without DllCanUnloadNow the module loads but is never unloaded.
  m.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(h, "DllGetClassObject"));
  m.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
  if (!m.getClassObject) {
    dlclose(h);
    return CO_E_ERRORINDLL;
  }
  *out = &rt.modules.emplace(path, m).first->second;
  return S_OK;
}

}  // namespace

// Without the apartment flag the model is multithreaded. S_FALSE marks a repeated call that still
// needs its own CoUninitialize, while RPC_E_CHANGED_MODE leaves the count unchanged and must not
// be balanced.
HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
  DWORD model = (coInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
  if (t_init.count > 0) {
    if (t_init.model != model) return RPC_E_CHANGED_MODE;
    ++t_init.count;
    return S_FALSE;
  }
  t_init.count = 1;
  t_init.model = model;
  ++g_initialisedThreads;
  return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

// Surplus calls are ignored. Only the call that brings the thread's count to zero lowers the
// total; server modules stay loaded.
void CoUninitialize() {
  if (t_init.count <= 0) return;
  if (--t_init.count == 0) --g_initialisedThreads;
}

// Looks among the built-in classes first and then for a registered in-process server, so a
// built-in class hides a registered one with the same id.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD clsContext, LPVOID, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (g_initialisedThreads.load() == 0) return CO_E_NOTINITIALIZED;
  if (!(clsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
  Runtime& rt = Rt();
  // Held until the server has answered, so no other thread can unload the module between
  // LoadModule and the call into it.
  std::lock_guard<std::recursive_mutex> g(rt.lock);
  auto b = rt.builtins.find(rclsid);
  if (b != rt.builtins.end()) {
    auto* f = new (std::nothrow) BuiltinFactory(b->second);
    if (!f) return E_OUTOFMEMORY;
    // The factory starts at zero. This raises it to 1 and a successful query to 2, and the release
    // leaves the caller's 1; after a failed query the release deletes the factory.
    f->AddRef();
    HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
  }
  std::string path;
  HRESULT hr = com::detail::FindInprocServer(rclsid, &path);
  if (FAILED(hr)) return hr;
  Module* m = nullptr;
  hr = LoadModule(path, &m);
  if (FAILED(hr)) return hr;
  // Noted before the server is asked, so the entry remains even if the server then refuses the
  // class.
  rt.classModule[rclsid] = path;
  return m->getClassObject(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN outer, DWORD clsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(rclsid, clsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, riid, ppv);
  factory->Release();
  return hr;
}

// Unloads the modules whose DllCanUnloadNow answers S_OK. The class entries go first, since they
// are matched against the path held in the module entry that is erased last.
void CoFreeUnusedLibraries() {
  Runtime& rt = Rt();
  std::lock_guard<std::recursive_mutex> g(rt.lock);
  for (auto it = rt.modules.begin(); it != rt.modules.end();) {
    Module& m = it->second;
    if (m.canUnloadNow && m.canUnloadNow() == S_OK) {
      for (auto c = rt.classModule.begin(); c != rt.classModule.end();)
        c = (c->second == it->first) ? rt.classModule.erase(c) : std::next(c);
      dlclose(m.handle);
      it = rt.modules.erase(it);
    } else {
      ++it;
    }
  }
}

// A size of zero still allocates one byte, so a null result always means failure; likewise,
// reallocating to zero does not free the block.
LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(LPVOID pv) { std::free(pv); }

// The text form has 32 hex digits, 4 hyphens and 2 braces, 38 characters, and the terminator makes
// 39. The caller frees it with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  if (!lplpsz) return E_INVALIDARG;
  *lplpsz = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!*lplpsz) return E_OUTOFMEMORY;
  StringFromGUID2(rclsid, *lplpsz, 39);
  return S_OK;
}

HRESULT StringFromIID(REFIID riid, LPOLESTR* lplpsz) { return StringFromCLSID(riid, lplpsz); }

namespace com {

// Registering the same class id again replaces the earlier function.
void RegisterBuiltinClass(REFCLSID clsid, BuiltinCreateFn create) {
  std::lock_guard<std::recursive_mutex> g(Rt().lock);
  Rt().builtins[clsid] = create;
}

bool UnregisterBuiltinClass(REFCLSID clsid) {
  std::lock_guard<std::recursive_mutex> g(Rt().lock);
  return Rt().builtins.erase(clsid) > 0;
}

// Empty for built-in classes, for classes not yet requested and for those whose module has been
// unloaded.
std::string LoadedServerPath(REFCLSID clsid) {
  std::lock_guard<std::recursive_mutex> g(Rt().lock);
  auto it = Rt().classModule.find(clsid);
  return it == Rt().classModule.end() ? std::string() : it->second;
}

size_t LoadedServerCount() {
  std::lock_guard<std::recursive_mutex> g(Rt().lock);
  return Rt().modules.size();
}

}  // namespace com
