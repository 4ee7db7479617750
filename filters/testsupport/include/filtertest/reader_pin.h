// The input pin "Input" of a test sink: takes any stream type and keeps the
// IAsyncReader of the pin it connects to while connected.
#pragma once

#include "dshow/amfilter.h"

namespace filtertest {

class ReaderInputPin final : public CBasePin {
 public:
  // reader is the owner's slot: set on connecting, released and cleared on breaking.
  ReaderInputPin(CBaseFilter* filter, CCritSec* lock, IAsyncReader** reader)
      : CBasePin("Input", filter, lock, nullptr, L"Input", PINDIR_INPUT), reader_(reader) {}
  HRESULT CheckMediaType(const CMediaType* mt) override { return *mt->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE; }
  HRESULT CheckConnect(IPin* pin) override {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) return hr;
    return pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(reader_));
  }
  HRESULT BreakConnect() override {
    if (*reader_) (*reader_)->Release();
    *reader_ = nullptr;
    return S_OK;
  }
  STDMETHODIMP BeginFlush() override { return S_OK; }
  STDMETHODIMP EndFlush() override { return S_OK; }

 private:
  IAsyncReader** reader_;
};

}  // namespace filtertest
