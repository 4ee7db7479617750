// A source filter whose one output pin offers IAsyncReader over a CAsyncStream:
// the downstream pin pulls (CPullPin) instead of being pushed to.
#pragma once

#include "dshow/amalloc.h"
#include "dshow/amfilter.h"
#include "dshow/asyncio.h"

class CAsyncReader;

class CAsyncOutputPin : public IAsyncReader, public CBasePin {
 public:
  CAsyncOutputPin(HRESULT* phr, CAsyncReader* reader, CAsyncIo* io, CCritSec* lock);
  ~CAsyncOutputPin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // The peer must be an input that will pull: VFW_E_INVALID_DIRECTION otherwise.
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CheckMediaType(const CMediaType* mt) override;  // the reader's type (subtype GUID_NULL: any)
  HRESULT GetMediaType(int pos, CMediaType* mt) override;  // position 0 only
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;

  // IAsyncReader. Sample times are byte positions times UNITS.
  // The preferred allocator when it takes the properties (aligned to the
  // stream), else a CMemAllocator of its own; referenced in *actual.
  STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props, IMemAllocator** actual) override;
  // Queues a read into the sample; VFW_E_WRONG_STATE while flushing, VFW_E_BADALIGN.
  STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR user) override;
  // The next completed sample with its length set; see CAsyncIo::WaitForNext.
  STDMETHODIMP WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) override;
  STDMETHODIMP SyncReadAligned(IMediaSample* sample) override;
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;
  // Flushes the reader's queue (as an output pin it receives no other flush).
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

 private:
  HRESULT SampleRange(IMediaSample* sample, LONGLONG* pos, LONG* length);
  CAsyncReader* m_pReader;
  CAsyncIo* m_pIo;
  BOOL m_bQueriedForAsyncReader = FALSE;
};

// A filter with the async output pin over a stream it does not own.
class CAsyncReader : public CBaseFilter {
 public:
  CAsyncReader(LPCSTR name, LPUNKNOWN outer, CAsyncStream* stream, HRESULT* phr, REFCLSID clsid = GUID_NULL);
  ~CAsyncReader() override;
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int n) override;
  // The type the output offers; set it before connecting.
  const CMediaType* LoadType() const { return &m_mt; }
  void SetLoadType(const CMediaType& mt) { m_mt = mt; }
  CAsyncIo* Io() { return &m_Io; }

 protected:
  CCritSec m_csFilter;
  CAsyncStream* m_pStream;
  CAsyncIo m_Io;
  CAsyncOutputPin m_OutputPin;
  CMediaType m_mt;
};

DEFINE_GUID(IID_IFileSourceFilter, 0x56A868A6, 0x0AD4, 0x11CE, 0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
DEFINE_GUID(CLSID_AsyncReader, 0xE436EBB5, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);

struct IFileSourceFilter : public IUnknown {
  // Opens the file (a Windows path); the type is the given one, else
  // MEDIATYPE_Stream with the subtype the first bytes show (transport or
  // program stream, else any). The Win32 error of opening as an HRESULT.
  STDMETHOD(Load)(LPCOLESTR fileName, const AM_MEDIA_TYPE* mt) PURE;
  // The file name in task memory; E_FAIL before Load.
  STDMETHOD(GetCurFile)(LPOLESTR* fileName, AM_MEDIA_TYPE* mt) PURE;
};
