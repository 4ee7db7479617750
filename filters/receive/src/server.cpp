// The kxRcv server module: "DVB Receive Filter" and its four exports.
#include "com/server.h"
#include "dshow/setup.h"
#include "receive/ReceiveFilter.h"

namespace {

const REGPINTYPES kStreamType = {&MEDIATYPE_Stream, &MEDIASUBTYPE_NULL};
const REGFILTERPINS kPins[] = {
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, L"Input", 1, &kStreamType},
};
const AMOVIESETUP_FILTER kSetup = {&CLSID_ReceiveFilter, L"DVB Receive Filter", 0x00100050, 1, kPins};

const CFactoryTemplate kTemplates[] = {
    {L"DVB Receive Filter", &CLSID_ReceiveFilter, CReceiveFilter::CreateInstance, nullptr, &kSetup},
};
constexpr int kTemplateCount = sizeof kTemplates / sizeof kTemplates[0];

HRESULT Register(bool reg) {
  HRESULT hr = com::RegisterServerClasses(kTemplates, kTemplateCount, reg ? com::ModulePath(kTemplates) : "", reg);
  if (FAILED(hr) && reg) return hr;
  HRESULT fr = dshow::RegisterFilter(kSetup, reg);
  return FAILED(hr) ? hr : fr;
}

}  // namespace

SARN_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return com::ServerGetClassObject(kTemplates, kTemplateCount, clsid, riid, ppv);
}
SARN_EXPORT HRESULT DllCanUnloadNow() { return com::ServerCanUnloadNow(); }
SARN_EXPORT HRESULT DllRegisterServer() { return Register(true); }
SARN_EXPORT HRESULT DllUnregisterServer() { return Register(false); }
