/*
 * Tests in-process servers with a real shared library: registration, loading on demand, and
 * unloading once nothing in the module is in use. The tests call the library's registration
 * exports directly, then create objects through the runtime and ask the dynamic loader whether the
 * module is present. Modules stay loaded until CoFreeUnusedLibraries runs, so each test of
 * unloading releases its references first and then calls it.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "com/objbase.h"
#include "sarn/temp_home.h"
#include "server/test_server.h"
#include "win32/registry.h"

namespace {

typedef HRESULT (*ExportFn)();

// True while the dynamic loader holds the module.
bool Loaded(const char* path) {
  // RTLD_NOLOAD returns a handle only if the module is already present, so the check cannot load
  // it. A successful call still adds a loader reference, which must be closed again.
  void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

// Opens the server independently of the runtime, so the module does not count as a loaded server.
// A missing library or export gives E_FAIL.
HRESULT CallExport(const char* name) {
  void* h = dlopen(SARN_TEST_SERVER, RTLD_NOW | RTLD_LOCAL);
  if (!h) return E_FAIL;
  auto fn = reinterpret_cast<ExportFn>(dlsym(h, name));
  HRESULT hr = fn ? fn() : E_FAIL;
  dlclose(h);
  return hr;
}

class InprocServerTest : public sarn::test::HomeTest {
 protected:
  void SetUp() override {
    win32::ReloadRegistry();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(InprocServerTest, RegisteredServerLoadsAndStaysWhileAnObjectLives) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  // Registration opened and closed the library itself. It must be gone by now, or the later check
  // would not prove that CoCreateInstance loaded it.
  ASSERT_FALSE(Loaded(SARN_TEST_SERVER));

  ITestCounter* counter = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter,
                             reinterpret_cast<void**>(&counter)),
            S_OK);
  EXPECT_TRUE(Loaded(SARN_TEST_SERVER));
  EXPECT_EQ(com::LoadedServerPath(CLSID_TestCounter), SARN_TEST_SERVER);
  LONG live = 0;
  counter->LiveObjects(&live);
  EXPECT_EQ(live, 1) << "the factory is gone, the object is the module's only one";

  // The server still has a live object and so declines to unload; the successful Increment shows
  // that its code is still mapped.
  CoFreeUnusedLibraries();
  ASSERT_TRUE(Loaded(SARN_TEST_SERVER)) << "an object of the server still lives";
  LONG value = 0;
  EXPECT_EQ(counter->Increment(&value), S_OK);
  EXPECT_EQ(value, 1);

  ITestCounter* second = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_ITestCounter,
                             reinterpret_cast<void**>(&second)),
            S_OK);
  EXPECT_EQ(com::LoadedServerCount(), 1u) << "the second object comes from the module already loaded";
  // One of the two objects remains, so the next call must keep the module. Only after the second
  // release may it be unloaded.
  counter->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(Loaded(SARN_TEST_SERVER));
  second->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(Loaded(SARN_TEST_SERVER));
  EXPECT_EQ(com::LoadedServerCount(), 0u);
}

// A server lock must keep the module loaded even when no factory or object is held.
TEST_F(InprocServerTest, LockedFactoryKeepsTheServer) {
  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  factory->LockServer(TRUE);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(Loaded(SARN_TEST_SERVER));
  // The server's factory lives in the loaded module; a fresh one unlocks it.
  ASSERT_EQ(CoGetClassObject(CLSID_TestCounter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  // The lock belongs to the module and not to one factory, so a different factory object can undo
  // it.
  factory->LockServer(FALSE);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(Loaded(SARN_TEST_SERVER));
}

// Goes through three states: not registered, registered with a path that does not exist, and
// unregistered again. The first and last give the same result.
TEST_F(InprocServerTest, RegistrationFailuresGiveTheirResults) {
  void* p = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);

  ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{6A1E2C40-5B7D-4E21-9C3A-1F0D2B4C6E81}\\InprocServer32", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  char model[32] = {};
  DWORD size = sizeof model;
  ASSERT_EQ(RegQueryValueExA(key, "ThreadingModel", nullptr, nullptr, reinterpret_cast<LPBYTE>(model), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(model, "Both");
  const char missing[] = "/nonexistent/libnothing.so";
  // The null value name selects the key's default value, which holds the server's path. The size
  // includes the terminating NUL, as REG_SZ data requires.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing), sizeof missing),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The class is found in the registry, but the library cannot be opened, which gives a different
  // error from an unknown class.
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_DLLNOTFOUND);

  // Still works with the broken path, because CallExport opens the library by its own fixed path
  // and not through the registry.
  ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
}

}  // namespace
