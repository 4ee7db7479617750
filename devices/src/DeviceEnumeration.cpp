/*
 * Walks the devices of a DirectShow category and hands a visitor those whose display name can be
 * read, with the name in lower case, until it returns true.
 */
#include "DeviceEnumeration.h"

#include "dshow/uuids.h"

namespace devices::detail {

std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(LowerAscii(CodeUnit(c)));
  return text;
}

HRESULT ForEachDevice(REFCLSID category, const DeviceVisitor& visit, bool* noDevices) {
  if (noDevices) *noDevices = false;
  ICreateDevEnum* devices = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices));
  if (FAILED(hr)) return hr;
  if (!devices) return E_FAIL;
  IEnumMoniker* monikers = nullptr;
  hr = devices->CreateClassEnumerator(category, &monikers, 0);
  devices->Release();
  // An empty category gives S_FALSE and no enumerator, which counts as success; noDevices is also
  // set when this call fails.
  if (hr != S_OK || !monikers) {
    if (monikers) monikers->Release();
    if (noDevices) *noDevices = true;
    return FAILED(hr) ? hr : S_OK;
  }
  IMoniker* device = nullptr;
  bool stop = false;
  // Positions start at 1 and also count devices skipped for an unreadable name.
  for (int position = 1; !stop && monikers->Next(1, &device, nullptr) == S_OK && device; ++position) {
    LPOLESTR name = nullptr;
    if (SUCCEEDED(device->GetDisplayName(nullptr, nullptr, &name)) && name) {
      const std::wstring lower = LowerAscii(std::wstring(name));
      CoTaskMemFree(name);
      stop = visit(device, lower, position);
    }
    // A visitor that keeps the device must AddRef it.
    device->Release();
    device = nullptr;
  }
  monikers->Release();
  return S_OK;
}

}  // namespace devices::detail
