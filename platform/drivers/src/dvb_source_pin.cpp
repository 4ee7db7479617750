// "Stream 1" of "DVB Source": delivers what the source's feed gives, waiting
// on the process clock until each chunk is due.
#include "drivers/dvb_source.h"
#include "win32/handle.h"
#include "win32/sync.h"

namespace drivers {

DvbSourceStream::DvbSourceStream(DvbSource* source, HRESULT* phr)
    : CSourceStream("Stream 1", phr, source, L"Stream 1"), source_(source) {
  wake_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

DvbSourceStream::~DvbSourceStream() {
  if (wake_) CloseHandle(wake_);
}

HRESULT DvbSourceStream::GetMediaType(CMediaType* mt) {
  CMediaType t(&MEDIATYPE_Stream);
  t.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
  t.SetFormatType(&FORMAT_None);
  t.SetTemporalCompression(FALSE);
  t.SetVariableSize();
  *mt = t;
  return S_OK;
}

HRESULT DvbSourceStream::DecideBufferSize(IMemAllocator* alloc, ALLOCATOR_PROPERTIES* props) {
  ALLOCATOR_PROPERTIES want{8, static_cast<LONG>(kSampleBytes), 1, 0}, got{};
  if (props && props->cBuffers > want.cBuffers) want.cBuffers = props->cBuffers;
  HRESULT hr = alloc->SetProperties(&want, &got);
  if (FAILED(hr)) return hr;
  return got.cbBuffer >= static_cast<LONG>(kSampleBytes) ? S_OK : E_FAIL;
}

void DvbSourceStream::Wake() {
  if (wake_) SetEvent(wake_);
}

// The worker must not start a wait on the clock while it is being stopped:
// nothing may advance a virtual clock then.
HRESULT DvbSourceStream::Inactive() {
  stopping_ = true;
  Wake();
  HRESULT hr = CSourceStream::Inactive();
  stopping_ = false;
  return hr;
}

HRESULT DvbSourceStream::FillBuffer(IMediaSample* sample) {
  BYTE* p = nullptr;
  sample->GetPointer(&p);
  const size_t room = static_cast<size_t>(sample->GetSize()) / 188 * 188;
  DWORD wait = 0;
  const size_t n = source_->NextChunk(p, room, &wait);
  sample->SetActualDataLength(static_cast<LONG>(n));
  return n ? S_OK : S_FALSE;
}

HRESULT DvbSourceStream::DoBufferProcessingLoop() {
  DWORD com;
  for (;;) {
    for (;;) {
      if (!stopping_ && wake_) ResetEvent(wake_);
      if (CheckRequest(&com)) break;
      DWORD wait = 0;
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr)) {
        WaitForSingleObject(wake_, 1);
        continue;
      }
      BYTE* p = nullptr;
      sample->GetPointer(&p);
      const size_t room = static_cast<size_t>(sample->GetSize()) / 188 * 188;
      const size_t n = source_->NextChunk(p, room, &wait);
      if (n == 0) {
        sample->Release();
        // Bounded, so a request that comes without Wake is still seen.
        WaitForSingleObject(wake_, wait == INFINITE ? 200 : wait);
        continue;
      }
      sample->SetActualDataLength(static_cast<LONG>(n));
      // A downstream filter that is not running yet gets the same bytes again
      // shortly; S_FALSE means it wants no more until the next command.
      hr = Deliver(sample);
      for (int retry = 0; FAILED(hr) && retry < 100 && !CheckRequest(&com); ++retry) {
        WaitForSingleObject(wake_, 5);
        hr = Deliver(sample);
      }
      sample->Release();
      if (hr == S_FALSE) return S_OK;
    }
    if (com == CMD_RUN || com == CMD_PAUSE) {
      GetRequest();
      Reply(S_OK);
    } else {
      return S_OK;
    }
  }
}

}  // namespace drivers
