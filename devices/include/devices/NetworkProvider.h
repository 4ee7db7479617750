// CNetworkProvider: the minimal upstream filter a BDA tuner needs in a graph.
// Its one antenna output pin makes the tuner create its missing pins and its
// topology (IBDA_Topology) while the connection is checked; no sample is ever
// delivered and no tuning passes through it.
#pragma once

#include "dshow/iopins.h"
#include "dshow/source.h"

class CNetworkProvider;

class CAntennaOutputPin : public CBaseOutputPin {
 public:
  CAntennaOutputPin(CNetworkProvider* filter, HRESULT* phr);

  // Ignores the proposed type: accepted exactly when the connecting pin's
  // filter takes the topology. VFW_E_NOT_CONNECTED outside a connection attempt.
  HRESULT CheckMediaType(const CMediaType* mt) override;
  // Position 0: BDA antenna / None / FORMAT_None; VFW_S_NO_MORE_ITEMS otherwise.
  HRESULT GetMediaType(int pos, CMediaType* mt) override;
  // One buffer of one byte, alignment and prefix as the input asked.
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;

  // Creates the input and output pins the tuner lacks (of the first two pin
  // types it reports) and joins them; the CreateTopology result, or the error
  // that kept it from being called.
  HRESULT CreateTunerTopology(IPin* tunerPin);

 private:
  CCritSec pinLock_;  // the pin's own lock; built after and destroyed before the base, which only keeps its address
};

class CNetworkProvider : public CSource {
 public:
  // *phr becomes S_OK, or E_OUTOFMEMORY when the pin cannot be made.
  explicit CNetworkProvider(HRESULT* phr);
  ~CNetworkProvider() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;

 private:
  CAntennaOutputPin* pin_ = nullptr;
};
