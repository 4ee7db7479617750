// The object runtime: per-thread initialisation, creating objects by class id
// (built-in classes and in-process servers found through the registry), task
// memory and unloading servers that are no longer used.
#pragma once

#include <string>

#include "com/unknown.h"

enum COINIT { COINIT_APARTMENTTHREADED = 0x2, COINIT_MULTITHREADED = 0x0, COINIT_DISABLE_OLE1DDE = 0x4 };
enum CLSCTX {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// S_OK for the first call on a thread, S_FALSE for further ones (each needs its
// CoUninitialize); RPC_E_CHANGED_MODE when the thread chose the other model.
SARN_API HRESULT CoInitialize(LPVOID reserved);
SARN_API HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// Ends one CoInitialize of this thread.
SARN_API void CoUninitialize();
// A new object of a class: built-in classes first, then the in-process server
// named under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32. REGDB_E_CLASSNOTREG
// for an unknown class, CO_E_DLLNOTFOUND / CO_E_ERRORINDLL for a server that
// does not load or lacks DllGetClassObject, CO_E_NOTINITIALIZED when no thread
// of the process initialised the runtime, E_POINTER for a null ppv.
SARN_API HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN outer, DWORD clsContext, REFIID riid, LPVOID* ppv);
// The class object (usually IClassFactory) of a class, found as above.
SARN_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD clsContext, LPVOID reserved, REFIID riid, LPVOID* ppv);
// Unloads every loaded server whose DllCanUnloadNow answers S_OK.
SARN_API void CoFreeUnusedLibraries();
// Task memory, shared by every module of the process.
SARN_API LPVOID CoTaskMemAlloc(SIZE_T cb);
SARN_API LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
SARN_API void CoTaskMemFree(LPVOID pv);
// Braced string of a GUID in task memory (the caller frees it).
SARN_API HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
SARN_API HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);

namespace com {

// Creates an object of a built-in class; the factory's contract.
typedef HRESULT (*BuiltinCreateFn)(LPUNKNOWN outer, REFIID riid, void** ppv);

// Makes a class creatable by CoCreateInstance without a server (replacing an
// earlier entry of the same class id).
void RegisterBuiltinClass(REFCLSID clsid, BuiltinCreateFn create);
// Removes a built-in class; false when it was not there.
bool UnregisterBuiltinClass(REFCLSID clsid);
// Host path of a loaded in-process server module, "" when the class's server is
// not loaded (tests watch loading and unloading with it).
std::string LoadedServerPath(REFCLSID clsid);
// Number of in-process server modules now loaded.
size_t LoadedServerCount();

}  // namespace com
