/*
 * Serves byte ranges of a stream to a downstream pin that pulls them, rather than pushing samples
 * to it. The filter owns one I/O object and one output pin, and the pin holds a pointer to each of
 * filter and I/O object. Connecting succeeds only if the peer asks for IAsyncReader along the way.
 * Sample-based reads first turn the sample's times into a byte range, then go to the I/O object;
 * the other reads and the flush calls are forwarded to it unchanged.
 */
#include "dshow/asyncrdr.h"

CAsyncOutputPin::CAsyncOutputPin(HRESULT* phr, CAsyncReader* reader, CAsyncIo* io, CCritSec* lock)
    : CBasePin("Async output pin", reader, lock, phr, L"Output", PINDIR_OUTPUT), m_pReader(reader), m_pIo(io) {}

CAsyncOutputPin::~CAsyncOutputPin() = default;

STDMETHODIMP CAsyncOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
  if (riid == IID_IAsyncReader) {
    // Remembered until CompleteConnect, which takes it as proof that the peer can pull.
    m_bQueriedForAsyncReader = TRUE;
    return GetInterface(static_cast<IAsyncReader*>(this), ppv);
  }
  return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAsyncOutputPin::CheckConnect(IPin* pin) {
  // Cleared at the start of each attempt, so a query made before it cannot count for this peer.
  m_bQueriedForAsyncReader = FALSE;
  return CBasePin::CheckConnect(pin);
}

HRESULT CAsyncOutputPin::CheckMediaType(const CMediaType* mt) {
  const CMediaType* mine = m_pReader->LoadType();
  if (*mt->Type() != *mine->Type()) return S_FALSE;
  // A loaded subtype of GUID_NULL means the subtype is unknown, so any subtype passes once the
  // major type matches.
  if (*mine->Subtype() == GUID_NULL || *mt->Subtype() == *mine->Subtype()) return S_OK;
  return S_FALSE;
}

HRESULT CAsyncOutputPin::GetMediaType(int pos, CMediaType* mt) {
  if (pos < 0) return E_INVALIDARG;
  if (pos > 0) return VFW_S_NO_MORE_ITEMS;
  *mt = *m_pReader->LoadType();
  return S_OK;
}

// A peer that never asked for IAsyncReader cannot pull from us.
HRESULT CAsyncOutputPin::CompleteConnect(IPin* receivePin) {
  if (!m_bQueriedForAsyncReader) return VFW_E_NO_TRANSPORT;
  return CBasePin::CompleteConnect(receivePin);
}

HRESULT CAsyncOutputPin::BreakConnect() {
  m_bQueriedForAsyncReader = FALSE;
  return CBasePin::BreakConnect();
}

STDMETHODIMP CAsyncOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                               IMemAllocator** actual) {
  if (!props || !actual) return E_POINTER;
  *actual = nullptr;
  LONG align = 1;
  m_pIo->Alignment(&align);
  // Works on a copy: the caller's properties stay as they were, even when the alignment is raised.
  ALLOCATOR_PROPERTIES want = *props;
  if (want.cbAlign < align) want.cbAlign = align;
  if (want.cbAlign <= 0) want.cbAlign = 1;
  ALLOCATOR_PROPERTIES got{};
  // Success alone is not enough, as the allocator may grant other values than asked: with align
  // 512, a granted 1 is refused and 1024 accepted.
  if (preferred && SUCCEEDED(preferred->SetProperties(&want, &got)) && got.cbAlign % align == 0) {
    preferred->AddRef();
    *actual = preferred;
    return S_OK;
  }
  HRESULT hr = S_OK;
  auto* a = new (std::nothrow) CMemAllocator("Async reader allocator", nullptr, &hr);
  if (!a) return E_OUTOFMEMORY;
  IMemAllocator* mine = static_cast<IMemAllocator*>(a);
  // Base-class objects start with a count of zero, so this is the caller's reference, and the
  // Release on failure destroys the allocator.
  mine->AddRef();
  hr = mine->SetProperties(&want, &got);
  if (FAILED(hr) || got.cbAlign % align != 0) {
    mine->Release();
    return FAILED(hr) ? hr : VFW_E_BADALIGN;
  }
  *actual = mine;
  return S_OK;
}

// Sample times carry byte offsets multiplied by UNITS: a start of 5120000000 is byte 512. The stop
// is exclusive.
HRESULT CAsyncOutputPin::SampleRange(IMediaSample* sample, LONGLONG* pos, LONG* length) {
  REFERENCE_TIME start = 0, stop = 0;
  HRESULT hr = sample->GetTime(&start, &stop);
  if (FAILED(hr)) return hr;
  *pos = start / UNITS;
  LONGLONG len = stop / UNITS - *pos;
  LONGLONG total = 0, available = 0;
  m_pIo->Length(&total, &available);
  if (*pos + len > total) {
    // The last read may run past the end: it is cut to what is there, aligned up.
    LONG align = 1;
    m_pIo->Alignment(&align);
    len = total - *pos;
    // With total 1000, align 512 and a read of 1024 at 512, 488 bytes remain and round up to 512.
    len = (len + align - 1) / align * align;
  }
  // Checked after rounding, since the aligned length must still fit the buffer.
  if (len < 0 || len > sample->GetSize()) return E_INVALIDARG;
  *length = static_cast<LONG>(len);
  return S_OK;
}

STDMETHODIMP CAsyncOutputPin::Request(IMediaSample* sample, DWORD_PTR user) {
  if (!sample) return E_POINTER;
  LONGLONG pos = 0;
  LONG length = 0;
  HRESULT hr = SampleRange(sample, &pos, &length);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  hr = sample->GetPointer(&buffer);
  if (FAILED(hr)) return hr;
  // The sample travels as the request's context, which WaitForNext casts back.
  return m_pIo->Request(pos, length, TRUE, buffer, sample, user);
}

STDMETHODIMP CAsyncOutputPin::WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) {
  if (!sample || !user) return E_POINTER;
  LPVOID context = nullptr;
  LONG actual = 0;
  HRESULT hr = m_pIo->WaitForNext(msTimeout, &context, user, &actual);
  *sample = static_cast<IMediaSample*>(context);
  // The context starts null, so a wait that yields no request hands back a null sample. The length
  // is set whatever hr says.
  if (*sample) (*sample)->SetActualDataLength(actual);
  return hr;
}

STDMETHODIMP CAsyncOutputPin::SyncReadAligned(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  LONGLONG pos = 0;
  LONG length = 0;
  HRESULT hr = SampleRange(sample, &pos, &length);
  if (FAILED(hr)) return hr;
  BYTE* buffer = nullptr;
  sample->GetPointer(&buffer);
  LONG actual = 0;
  hr = m_pIo->SyncReadAligned(pos, length, buffer, &actual);
  sample->SetActualDataLength(actual);
  return hr;
}

STDMETHODIMP CAsyncOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
  return m_pIo->SyncRead(position, length, buffer);
}

STDMETHODIMP CAsyncOutputPin::Length(LONGLONG* total, LONGLONG* available) { return m_pIo->Length(total, available); }
STDMETHODIMP CAsyncOutputPin::BeginFlush() { return m_pIo->BeginFlush(); }
STDMETHODIMP CAsyncOutputPin::EndFlush() { return m_pIo->EndFlush(); }

// The pin shares the filter's lock and gets the address of m_Io, a member, so both last as long as
// the filter.
CAsyncReader::CAsyncReader(LPCSTR name, LPUNKNOWN outer, CAsyncStream* stream, HRESULT* phr, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid),
      m_pStream(stream),
      m_Io(stream),
      m_OutputPin(phr, this, &m_Io, &m_csFilter) {}

CAsyncReader::~CAsyncReader() = default;

CBasePin* CAsyncReader::GetPin(int n) { return n == 0 ? &m_OutputPin : nullptr; }
