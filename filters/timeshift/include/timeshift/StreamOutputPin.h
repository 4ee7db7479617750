// "Stream Out": an asynchronous-reader output pin over the time-shift stream,
// with its request worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "win32/clock_condition.h"
#include "dshow/amalloc.h"
#include "dshow/amfilter.h"
#include "timeshift/TimeShiftStream.h"

// IAsyncReader with the three calls on the connected pin that follow EndFlush.
struct IStreamAsyncReader : public IAsyncReader {
  STDMETHOD(ConnectedBeginFlush)() PURE;   // VFW_E_NOT_CONNECTED when not connected
  STDMETHOD(ConnectedEndFlush)() PURE;     // as above
  STDMETHOD(ConnectedEndOfStream)() PURE;  // as above
};

// Executes queued requests against the stream on a thread of its own.
class CStreamIoWorker {
 public:
  explicit CStreamIoWorker(CTimeShiftStream* stream) : stream_(stream) {}
  ~CStreamIoWorker();
  // Queues a sample whose times give the bytes; VFW_E_WRONG_STATE while flushing.
  HRESULT Request(IMediaSample* sample, DWORD_PTR user);
  // The next finished request; VFW_E_TIMEOUT, or VFW_E_WRONG_STATE while flushing
  // with nothing left. Its result is the read's.
  HRESULT WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user);
  // Reads into a sample at once on the caller's thread.
  HRESULT SyncReadAligned(IMediaSample* sample);
  void BeginFlush();  // fails what is queued and wakes the waiters
  void EndFlush();
  void Stop();  // ends the thread

 private:
  struct Item {
    IMediaSample* sample;
    DWORD_PTR user;
    HRESULT hr;
  };
  void Run();

  CTimeShiftStream* stream_;
  std::mutex lock_;
  win32::ClockCondition cv_;  // waits follow the process clock
  std::deque<Item> queued_, done_;
  int inFlight_ = 0;
  bool flushing_ = false;
  bool exit_ = false;
  std::thread thread_;
};

class CStreamOutputPin final : public CBasePin, public IStreamAsyncReader {
 public:
  CStreamOutputPin(CBaseFilter* filter, CCritSec* lock, CTimeShiftStream* stream, HRESULT* phr);
  ~CStreamOutputPin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // The type the input connection gave; connections must match its major type and subtype.
  void SetOfferedType(const CMediaType& mt);
  HRESULT CheckMediaType(const CMediaType* mt) override;  // S_FALSE when major type or subtype differ
  HRESULT GetMediaType(int pos, CMediaType* mt) override;  // the offered type at 0
  HRESULT Active() override;
  HRESULT Inactive() override;
  STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }

  // IAsyncReader
  STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                IMemAllocator** actual) override;
  STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR user) override;
  STDMETHODIMP WaitForNext(DWORD msTimeout, IMediaSample** sample, DWORD_PTR* user) override;
  STDMETHODIMP SyncReadAligned(IMediaSample* sample) override;
  // Positions are not used: the next bytes of the stream arrive; S_FALSE when fewer came.
  STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;
  // The reader's flush (IPin's has the same slot name): waiting reads return,
  // queued requests fail until EndFlush.
  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;
  STDMETHODIMP ConnectedBeginFlush() override;
  STDMETHODIMP ConnectedEndFlush() override;
  STDMETHODIMP ConnectedEndOfStream() override;

  void FlushWorker(bool begin);  // the filter's DeliverBeginFlush / DeliverEndFlush

 private:
  CTimeShiftStream* stream_;
  CStreamIoWorker worker_;
  CMediaType offered_;
};
