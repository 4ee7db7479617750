// What a filter server module needs for its four exports: registration of
// its classes and filters from its factory template table.
#pragma once

#include <string>

#include "com/server.h"
#include "dshow/setup.h"

namespace dshow {

// Registers (reg) or removes the classes of a template table as in-process
// servers at modulePath, and the filter data of templates that have it under
// the legacy filter category (name, merit, pins). The first failure is answered.
HRESULT RegisterServerFilters(const CFactoryTemplate* templates, int count, const std::string& modulePath, bool reg);

}  // namespace dshow

// A module's table of classes, defined by the module that uses the two
// helpers below.
extern CFactoryTemplate g_Templates[];
extern int g_cTemplates;

// Registers or removes the module's g_Templates; inline, so only modules
// that define the table refer to it.
inline HRESULT AMovieDllRegisterServer2(BOOL reg) {
  return dshow::RegisterServerFilters(g_Templates, g_cTemplates,
                                      reg ? com::ModulePath(reinterpret_cast<const void*>(&g_cTemplates)) : std::string(),
                                      reg != FALSE);
}

// The four exports of a filter server over its g_Templates.
#define SARN_DSHOW_SERVER_EXPORTS()                                                       \
  SARN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {        \
    return com::ServerGetClassObject(g_Templates, g_cTemplates, clsid, riid, ppv);        \
  }                                                                                       \
  SARN_EXPORT HRESULT DllCanUnloadNow() { return com::ServerCanUnloadNow(); }             \
  SARN_EXPORT HRESULT DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }      \
  SARN_EXPORT HRESULT DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
