/*
 * Forms the head of a BDA tuning graph: a source filter with one output pin that offers the
 * antenna media type. The pin's type check does the real work. While a connection is tried, it
 * takes the downstream input pin, finds the filter owning it and has that filter create its
 * missing pins and internal topology, so a topology failure refuses the connection.
 */
#include "devices/NetworkProvider.h"

#include <new>

#include "bda/bdaiface.h"
#include "bda/ks.h"
#include "dshow/errors.h"
#include "dshow/uuids.h"

namespace {

template <class T>
void ReleaseIf(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Whether the enumerator gives one more pin (released at once).
bool NextPin(IEnumPins* pins) {
  IPin* pin = nullptr;
  ULONG fetched = 0;
  const HRESULT hr = pins->Next(1, &pin, &fetched);
  // Next returns S_FALSE, a success code, at the end of the list, so only S_OK counts as a pin.
  const bool got = hr == S_OK && fetched == 1 && pin;
  ReleaseIf(pin);
  return got;
}

}  // namespace

CAntennaOutputPin::CAntennaOutputPin(CNetworkProvider* filter, HRESULT* phr)
    : CBaseOutputPin("Antenna Output", filter, &pinLock_, phr, L"Antenna Output") {}

HRESULT CAntennaOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos != 0) return VFW_S_NO_MORE_ITEMS;
  if (!mt) return E_POINTER;
  mt->InitMediaType();
  mt->SetType(&KSDATAFORMAT_TYPE_BDA_ANTENNA);
  mt->SetSubtype(&MEDIASUBTYPE_None);
  mt->SetFormatType(&FORMAT_None);
  return S_OK;
}

HRESULT CAntennaOutputPin::CheckMediaType(const CMediaType*) {
  // The input pin is known only while a connection is checked (QueryAccept
  // on this pin comes without one).
  if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
  IPin* pin = nullptr;
  HRESULT hr = m_pInputPin->QueryInterface(IID_IPin, reinterpret_cast<void**>(&pin));
  if (FAILED(hr)) return hr;
  hr = CreateTunerTopology(pin);
  pin->Release();
  return hr;
}

HRESULT CAntennaOutputPin::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  if (!alloc || !props) return E_POINTER;
  CAutoLock lock(&pinLock_);
  // Replaces whatever the downstream pin asked for. Neither value may be zero, as the base
  // allocator cannot commit without a count and a size.
  props->cBuffers = 1;
  props->cbBuffer = 1;
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = alloc->SetProperties(props, &actual);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CAntennaOutputPin::CreateTunerTopology(IPin* tunerPin) {
  if (!tunerPin) return E_POINTER;
  // Ids 0 and 1 stand for pins the filter already has; CreatePin overwrites the id of a pin it
  // makes.
  ULONG inputId = 0;
  ULONG outputId = 1;
  PIN_INFO info{};
  HRESULT hr = tunerPin->QueryPinInfo(&info);
  if (FAILED(hr)) return hr;
  if (!info.pFilter) return E_FAIL;
  IBDA_Topology* topology = nullptr;
  IBaseFilter* filter = nullptr;
  const HRESULT topologyResult = info.pFilter->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology));
  info.pFilter->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
  // QueryPinInfo added a reference to the filter. It can go here because the two queried
  // interfaces hold their own.
  ReleaseIf(info.pFilter);
  if (FAILED(topologyResult) || !topology) {
    ReleaseIf(filter);
    return FAILED(topologyResult) ? topologyResult : E_NOINTERFACE;
  }

  ULONG types[20] = {};
  ULONG typeCount = 0;
  IEnumPins* pins = nullptr;
  if (SUCCEEDED(topology->GetPinTypes(&typeCount, 20, types)) && filter && SUCCEEDED(filter->EnumPins(&pins)) &&
      pins) {
    // A filter without pins gets both, one with a pin the second, one with two none.
    bool inputReady = true;
    // Both checks advance the same enumerator. With one existing pin, the first check consumes it
    // and the second finds none, so only types[1] is created.
    if (!NextPin(pins)) inputReady = SUCCEEDED(topology->CreatePin(types[0], &inputId));
    if (inputReady && !NextPin(pins)) topology->CreatePin(types[1], &outputId);
  }
  hr = topology->CreateTopology(inputId, outputId);
  ReleaseIf(pins);
  ReleaseIf(filter);
  ReleaseIf(topology);
  return hr;
}

CNetworkProvider::CNetworkProvider(HRESULT* phr) : CSource("Network Provider", nullptr, GUID_NULL, phr) {
  HRESULT hr = S_OK;
  pin_ = new (std::nothrow) CAntennaOutputPin(this, &hr);
  if (!pin_) hr = E_OUTOFMEMORY;
  if (phr) *phr = hr;
}

CNetworkProvider::~CNetworkProvider() { delete pin_; }

CBasePin* CNetworkProvider::GetPin(int n) { return n == 0 ? pin_ : nullptr; }
