// Pins of the BDA tuner and receiver filters.
#pragma once

#include <memory>

#include "drivers/bda_filters.h"
#include "drivers/linuxdvb_stream.h"
#include "drivers/receiver_state.h"
#include "dshow/iopins.h"

namespace drivers {

// Media types of the transport pins: the BDA transport subtype first, then the plain one.
HRESULT TransportMediaType(int position, CMediaType* mt);
HRESULT CheckTransportType(const CMediaType* mt);

// An output pin that carries its receiver's tuned multiplex downstream; it
// names its receiver (IReceiverIdentity) and offers IKsPropertySet without
// any property set of its own. The tuner's pin of a Path=linuxdvb receiver
// delivers the card's packets while the graph runs.
class CTransportOutputPin final : public CBaseOutputPin, public IKsPropertySet, public IReceiverIdentity {
 public:
  CTransportOutputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, int receiver, int frontEnd,
                      bool tunerOutput = false);
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckMediaType(const CMediaType* mt) override { return CheckTransportType(mt); }
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT Active() override;
  HRESULT Inactive() override;
  STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_PROP_SET_UNSUPPORTED; }
  STDMETHODIMP Get(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD, DWORD*) override { return E_PROP_SET_UNSUPPORTED; }
  STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override { return E_PROP_SET_UNSUPPORTED; }
  STDMETHODIMP_(int) ReceiverIndex() override { return receiver_; }
  STDMETHODIMP_(int) FrontEndIndex() override { return frontEnd_; }

 private:
  void DeliverCard(const uint8_t* packets, size_t size);  // on the card's reader thread
  int receiver_, frontEnd_;
  bool tunerOutput_;
  std::unique_ptr<CardTap> card_;  // while the graph runs
};

// The receiver filter's transport input; what it receives goes on out of the
// filter's output (forward, when connected) unchanged.
class CTransportInputPin final : public CBaseInputPin {
 public:
  CTransportInputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name, CBaseOutputPin* forward = nullptr)
      : CBaseInputPin("Transport input", filter, lock, phr, name), forward_(forward) {}
  HRESULT CheckMediaType(const CMediaType* mt) override { return CheckTransportType(mt); }
  HRESULT GetMediaType(int pos, CMediaType* mt) override { return TransportMediaType(pos, mt); }
  STDMETHODIMP Receive(IMediaSample* sample) override;

 private:
  CBaseOutputPin* forward_;
};

// The tuner's antenna input: takes the network provider's antenna type and
// carries the driver's private command channel (IKsPropertySet::Set).
class CAntennaInputPin final : public CBaseInputPin, public IKsPropertySet, public IReceiverIdentity {
 public:
  CAntennaInputPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr, std::shared_ptr<ReceiverState> state, int frontEnd);
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  // The command block of the SDK (kxsdk::Command) on its property set, id 0.
  STDMETHODIMP Set(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length) override;
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length,
                   DWORD* returned) override;
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override;
  STDMETHODIMP_(int) ReceiverIndex() override { return state_->Index(); }
  STDMETHODIMP_(int) FrontEndIndex() override { return frontEnd_; }

 private:
  HRESULT Offered(REFGUID set, DWORD id) const;
  std::shared_ptr<ReceiverState> state_;
  int frontEnd_;
};

}  // namespace drivers
