// A filter with one input and one output that turns each input sample into
// an output sample.
#pragma once

#include "dshow/iopins.h"

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(LPCSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;  // input type, and the transform to the output's
  HRESULT SetMediaType(const CMediaType* mt) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT CheckStreaming() override;
  CMediaType& CurrentMediaType() { return m_mt; }

 protected:
  CTransformFilter* m_pTransformFilter;
};

class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(LPCSTR objectName, CTransformFilter* filter, HRESULT* phr, LPCWSTR name);
  HRESULT CheckConnect(IPin* pin) override;  // E_UNEXPECTED before the input is connected
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT GetMediaType(int pos, CMediaType* mt) override;  // none before the input is connected
  CMediaType& CurrentMediaType() { return m_mt; }

 protected:
  CTransformFilter* m_pTransformFilter;
};

class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid);
  ~CTransformFilter() override;
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
  STDMETHODIMP Stop() override;   // input, then output inactive; StopStreaming
  STDMETHODIMP Pause() override;  // StartStreaming when leaving stopped

  // What a transform provides.
  virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) = 0;  // S_FALSE drops the sample
  virtual HRESULT CheckInputType(const CMediaType* mt) = 0;
  virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) = 0;
  virtual HRESULT GetMediaType(int pos, CMediaType* mt) = 0;  // output types

  virtual HRESULT StartStreaming() { return S_OK; }
  virtual HRESULT StopStreaming() { return S_OK; }
  virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
  virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  // Gets an output buffer and copies the input's times and flags to it.
  virtual HRESULT InitializeOutputSample(IMediaSample* in, IMediaSample** out);
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);
  virtual CBasePin* CreatePinsIfNeeded();

 protected:
  friend class CTransformInputPin;
  friend class CTransformOutputPin;
  BOOL m_bEOSDelivered = FALSE;
  CCritSec m_csFilter;
  CCritSec m_csReceive;
  CTransformInputPin* m_pInput = nullptr;
  CTransformOutputPin* m_pOutput = nullptr;
};
