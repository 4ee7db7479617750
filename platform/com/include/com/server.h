// Helpers for the four exports of an in-process server module.
#pragma once

#include <string>

#include "com/cunknown.h"

// The exports of a server are declared with this, so dlsym finds them.
#define SARN_EXPORT extern "C" __attribute__((visibility("default")))

namespace com {

// DllGetClassObject over a template table: a CClassFactory for the class;
// CLASS_E_CLASSNOTAVAILABLE for a class not in the table.
HRESULT ServerGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid, void** ppv);
// DllCanUnloadNow: S_OK when no object of this module lives and no
// LockServer(TRUE) is open, else S_FALSE.
HRESULT ServerCanUnloadNow();
// Host path of the module (executable or shared library) holding an address.
std::string ModulePath(const void* addressInModule);
// Writes (reg) or removes the classes of a template table under
// HKEY_CLASSES_ROOT\CLSID\{clsid}: the name, InprocServer32 = modulePath and
// its ThreadingModel. SELFREG_E_CLASS when the registry refuses.
HRESULT RegisterServerClasses(const CFactoryTemplate* templates, int count, const std::string& modulePath, bool reg,
                              const char* threadingModel = "Both");

}  // namespace com
