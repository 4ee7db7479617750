// Tees: one input delivered to several outputs. The Smart Tee has a capture
// and a preview output; the Kernel Tee grows a free output whenever all are taken.
#pragma once

#include <memory>
#include <vector>

#include "dshow/capture.h"
#include "dshow/iopins.h"
#include "ksprop.h"

namespace dshow {

class CTeeFilter;

class CTeeInputPin final : public CBaseInputPin {
 public:
  CTeeInputPin(CTeeFilter* tee, HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override;  // anything, or the outputs' type once one is connected
  HRESULT CompleteConnect(IPin* receivePin) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

 private:
  CTeeFilter* m_pTee;
};

class CTeeOutputPin final : public CBaseOutputPin, public detail::KsPropertySet {
 public:
  // A preview output sends copies without times and drops a sample when no buffer is free.
  CTeeOutputPin(CTeeFilter* tee, HRESULT* phr, LPCWSTR name, const GUID& category, bool preview);
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
  HRESULT CheckConnect(IPin* pin) override;  // VFW_E_NOT_CONNECTED before the input
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;  // the input's type
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT DeliverSample(IMediaSample* sample);  // as this output sends it
  STDMETHODIMP Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID instance, DWORD instanceLength, LPVOID data, DWORD length,
                   DWORD* returned) override;
  STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override;
  LONG Dropped() const { return m_dropped; }

 private:
  CTeeFilter* m_pTee;
  GUID m_category;
  bool m_preview;
  LONG m_dropped = 0;
};

class CTeeFilter : public CBaseFilter {
 public:
  CTeeFilter(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, bool growing);
  ~CTeeFilter() override;
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  CTeeInputPin* Input() { return m_input.get(); }
  std::vector<std::unique_ptr<CTeeOutputPin>>& Outputs() { return m_outputs; }
  void OutputConnected();  // a growing tee adds a free output
  CCritSec* ReceiveLock() { return &m_csReceive; }
  CCritSec* FilterLock() { return &m_csFilter; }

 protected:
  CCritSec m_csFilter;
  CCritSec m_csReceive;
  std::unique_ptr<CTeeInputPin> m_input;
  std::vector<std::unique_ptr<CTeeOutputPin>> m_outputs;
  bool m_growing;
};

}  // namespace dshow
