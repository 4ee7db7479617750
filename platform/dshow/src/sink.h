// Stand-in sinks: filters with input pins only that take their types, keep a
// record of what came and, as renderers, report the end of the stream.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "dshow/iopins.h"
#include "dshow/stdfilters.h"

namespace dshow {

class CSinkFilter;

class CSinkInputPin : public CBaseInputPin {
 public:
  CSinkInputPin(CSinkFilter* sink, HRESULT* phr, LPCWSTR name);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  HRESULT BreakConnect() override;
  HRESULT Inactive() override;
  SinkRecord Record();
  // Whether the record copies each sample's bytes (a renderer that keeps its
  // last frame anyway fills them in from there).
  void KeepBytes(bool keep) { m_keepBytes = keep; }

 protected:
  CSinkFilter* m_pSink;
  std::mutex m_recordLock;
  SinkRecord m_record;
  bool m_keepBytes = true;
};

class CSinkFilter : public CBaseFilter {
 public:
  // A renderer sends EC_COMPLETE once every connected input reached its end.
  CSinkFilter(LPCSTR name, LPUNKNOWN outer, REFCLSID clsid, bool renderer);
  ~CSinkFilter() override;
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  void AddInput(std::unique_ptr<CSinkInputPin> pin);
  virtual SinkRecord Record();  // of every input, the last sample from the last pin that had one

  virtual HRESULT AcceptsType(const CMediaType* mt) = 0;  // S_OK or S_FALSE
  virtual HRESULT OnSample(CSinkInputPin*, IMediaSample*) { return S_OK; }  // after the record is kept
  virtual HRESULT OnConnected(CSinkInputPin*) { return S_OK; }
  virtual void OnDisconnected(CSinkInputPin*) {}
  virtual void OnBeginFlush(CSinkInputPin*) {}
  virtual void OnEndFlush(CSinkInputPin*) {}
  virtual void OnEndOfStream();  // EC_COMPLETE for a renderer once every connected input ended
  CCritSec* FilterLock() { return &m_csFilter; }

 protected:
  CCritSec m_csFilter;
  std::vector<std::unique_ptr<CSinkInputPin>> m_inputs;
  bool m_renderer;
};

// IDispatch without type information, for the control interfaces of sinks.
#define SARN_NO_DISPATCH                                                                          \
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {                                           \
    if (!count) return E_POINTER;                                                                 \
    *count = 0;                                                                                   \
    return S_OK;                                                                                  \
  }                                                                                               \
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }                \
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; } \
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { \
    return E_NOTIMPL;                                                                             \
  }

// The uncompressed pictures a renderer takes (RGB, packed YUV and YV12), and PCM sound.
bool IsUncompressedVideo(const CMediaType* mt);
bool IsPcmAudio(const CMediaType* mt);

template <class T>
HRESULT MakeFilter(LPUNKNOWN outer, REFIID riid, void** ppv) {
  auto* f = new (std::nothrow) T(outer);
  if (!f) return E_OUTOFMEMORY;
  f->NonDelegatingAddRef();
  HRESULT hr = f->NonDelegatingQueryInterface(riid, ppv);
  f->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
