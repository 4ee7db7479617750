// The BDA receiver (demodulator component) filter: a transport input and a
// transport output, passing the tuner's multiplex on to "DVB TS Dump".
#include <memory>

#include "bda_pins.h"

namespace drivers {

namespace {

// Both pins exist from construction to destruction, unlike the tuner filter's, which come and go
// on request.
class CReceiverFilter final : public CBaseFilter, public IReceiverIdentity {
 public:
  explicit CReceiverFilter(int receiver) : CBaseFilter("BDA receiver", nullptr, &lock_, CLSID_Proxy), receiver_(receiver) {
    HRESULT hr = S_OK;
    // Keeps the default tunerOutput of false, so this pin opens no card tap; its samples come from
    // the input pin. It is built first because the input pin takes its address.
    output_ = std::make_unique<CTransportOutputPin>(this, &lock_, &hr, kReceiverOutputPin, receiver, 0);
    input_ = std::make_unique<CTransportInputPin>(this, &lock_, &hr, kReceiverInputPin, output_.get());
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IReceiverIdentity) return GetInterface(static_cast<IReceiverIdentity*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
  }
  int GetPinCount() override { return 2; }
  // Pin 0 is the input and pin 1 the output; another number gives null.
  CBasePin* GetPin(int n) override { return n == 0 ? static_cast<CBasePin*>(input_.get()) : n == 1 ? output_.get() : nullptr; }
  STDMETHODIMP_(int) ReceiverIndex() override { return receiver_; }
  STDMETHODIMP_(int) FrontEndIndex() override { return 0; }

 private:
  CCritSec lock_;
  int receiver_;
  std::unique_ptr<CTransportOutputPin> output_;  // before input_, which forwards to it
  std::unique_ptr<CTransportInputPin> input_;
};

}  // namespace

HRESULT CreateBdaReceiverFilter(int receiverIndex, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!ReceiverState::Of(receiverIndex)) return E_INVALIDARG;
  auto* f = new CReceiverFilter(receiverIndex);
  // This reference keeps the filter alive during the query. If the query fails, the release below
  // destroys the filter; if it succeeds, the caller's own reference remains.
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

}  // namespace drivers
