// CCaptureSinkFilter: the end of the check tool's tuning graph ("Parser").
// Its one input pin "Input" takes any media type; every sample goes to the
// capture file while a capture runs and is cut into packets for the test of
// PID 0x100. The filter answers IReferenceClock with a system clock of its own.
#pragma once

#include "check/CaptureFile.h"
#include "check/PacketTest.h"
#include "dshow/iopins.h"

class CCaptureSinkFilter;

class CCaptureInputPin : public CBaseInputPin {
 public:
  CCaptureInputPin(CCaptureSinkFilter* filter, CCritSec* lock, HRESULT* phr, CTsCaptureFile* capture,
                   CTsPacketTest* test);

  HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
  // Writes the sample while capturing, then tests its packets; always S_OK.
  STDMETHODIMP Receive(IMediaSample* sample) override;
  void ParseTransportStream(const BYTE* data, size_t length) { cutter_.ParseTransportStream(data, length); }

 private:
  CTsCaptureFile* capture_;
  CTsPacketCutter cutter_;
};

class CCaptureSinkFilter : public CBaseFilter {
 public:
  // capture and test default to the process's own (CaptureOfProcess, PacketTestOfProcess).
  explicit CCaptureSinkFilter(HRESULT* phr, CTsCaptureFile* capture = nullptr, CTsPacketTest* test = nullptr);
  ~CCaptureSinkFilter() override;

  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

 private:
  CCritSec lock_;
  CCaptureInputPin* pin_ = nullptr;
  IReferenceClock* clock_ = nullptr;
};

// The capture state and the test counters of the process, which the dialog's
// commands and every sink of the tool share.
CTsCaptureFile& CaptureOfProcess();
CTsPacketTest& PacketTestOfProcess();
