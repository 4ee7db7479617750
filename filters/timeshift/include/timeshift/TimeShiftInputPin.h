// "Stream In": connects to an asynchronous-reader pin and takes no pushed samples.
#pragma once

#include "dshow/iopins.h"

class CTimeShiftFilter;

class CTimeShiftInputPin final : public CBaseInputPin {
 public:
  CTimeShiftInputPin(CTimeShiftFilter* filter, CCritSec* lock, HRESULT* phr);
  ~CTimeShiftInputPin() override;

  // Refuses IMemInputPin: data is pulled, never pushed.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // Accepts every type; MPEG-2 audio streams make the filter audio-only.
  HRESULT CheckMediaType(const CMediaType* mt) override;
  // The peer must offer IAsyncReader and give an allocator of 3 x 64 KiB.
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP Receive(IMediaSample* sample) override;

  IAsyncReader* Reader() const { return reader_; }  // not referenced; null when unconnected

 private:
  void ReleaseUpstream();

  CTimeShiftFilter* filter_;
  IAsyncReader* reader_ = nullptr;
  IMemAllocator* upstreamAllocator_ = nullptr;
};
