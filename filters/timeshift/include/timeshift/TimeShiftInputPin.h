// "Stream In": connects to an asynchronous-reader pin and takes no pushed samples.
#pragma once

#include "dshow/iopins.h"
#include "timeshift/SequentialAllocator.h"
#include "timeshift/TimeShiftPull.h"

class CTimeShiftFilter;

class CTimeShiftInputPin final : public CBaseInputPin {
 public:
  CTimeShiftInputPin(CTimeShiftFilter* filter, CCritSec* lock, HRESULT* phr);
  ~CTimeShiftInputPin() override;

  // Refuses IMemInputPin: data is pulled, never pushed.
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  // Accepts every type; MPEG-2 audio streams make the filter audio-only.
  HRESULT CheckMediaType(const CMediaType* mt) override;
  // The peer must offer IAsyncReader; the pull member takes it with an
  // allocator of 3 x 64 KiB (our own sequential one when the peer takes it)
  // and the range of the peer's whole length.
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  // A connection that ends takes "Stream Out" and its peer down with it; a
  // refused one leaves them alone.
  HRESULT BreakConnect() override;
  // The pull range from 0 to the stored stop; commits the allocator and starts
  // the idle worker.
  HRESULT Active() override;
  // Flushes the upstream around ending the worker; decommits the allocator.
  HRESULT Inactive() override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP Receive(IMediaSample* sample) override;

  IAsyncReader* Reader() { return pull_.GetReader(); }  // not referenced; null when unconnected
  CTimeShiftPull& Pull() { return pull_; }
  // Our own allocator (referenced), null when unconnected.
  IMemAllocator* OwnAllocator();

 private:
  void ReleaseAllocator();

  CTimeShiftFilter* filter_;
  CTimeShiftPull pull_;
  CSequentialAllocator* allocator_ = nullptr;
};
