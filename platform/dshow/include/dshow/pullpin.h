// CPullPin: pulls samples from an upstream IAsyncReader on a thread of its own
// and hands them to Receive; start, stop and seek while connected.
#pragma once

#include <atomic>

#include "dshow/amalloc.h"
#include "dshow/asyncio.h"
#include "dshow/wxutil.h"

class CPullPin : public CAMThread {
 public:
  CPullPin();
  ~CPullPin() override;  // stops the thread and disconnects

  // Takes IAsyncReader from the upstream pin and agrees an allocator (the
  // preferred one when the reader takes it); sync reads with SyncReadAligned
  // instead of queued requests. E_NOINTERFACE without IAsyncReader.
  HRESULT Connect(IUnknown* pin, IMemAllocator* allocator, BOOL sync);
  HRESULT Disconnect();
  // Asks the reader for an allocator; properties left 0 become 3 buffers of 64 KiB.
  virtual HRESULT DecideAllocator(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props);
  // Starts pulling from the current start position; S_FALSE when already running.
  HRESULT Active();
  // Flushes the reader around stopping the thread, then decommits; on the
  // pulling thread itself it only marks the stop.
  HRESULT Inactive();
  // Sets the range (byte positions times UNITS; stop past the end: the end);
  // a running puller restarts from the new start.
  HRESULT Seek(REFERENCE_TIME start, REFERENCE_TIME stop);
  HRESULT Duration(REFERENCE_TIME* duration);  // length of the stream
  REFERENCE_TIME CurrentPosition() const { return m_tCurrent.load(); }  // next byte to pull, times UNITS
  IMemAllocator* GetAllocator();  // referenced; null before Connect
  IAsyncReader* GetReader() { return m_pReader; }  // not referenced

  LONGLONG AlignDown(LONGLONG value, LONG align) const { return value - value % align; }
  LONGLONG AlignUp(LONGLONG value, LONG align) const { return AlignDown(value + align - 1, align); }

  // What the owning filter provides.
  virtual HRESULT Receive(IMediaSample* sample) = 0;  // a failure stops pulling (OnError)
  virtual HRESULT EndOfStream() = 0;                  // the range was delivered
  virtual void OnError(HRESULT hr) = 0;
  // True when a synchronous read that failed with hr is to be asked again for
  // the same range (a live source with a gap in its signal); else pulling ends.
  virtual bool RetryRead(HRESULT) { return false; }
  virtual HRESULT BeginFlush() = 0;  // downstream flush around a seek
  virtual HRESULT EndFlush() = 0;

 protected:
  IAsyncReader* m_pReader = nullptr;
  IMemAllocator* m_pAlloc = nullptr;
  REFERENCE_TIME m_tStart = 0;
  REFERENCE_TIME m_tStop = 0;
  REFERENCE_TIME m_tDuration = 0;
  BOOL m_bSync = FALSE;

  // Pulls until a command arrives or the range ends; a subclass that reads
  // by other means (SyncRead of its own) makes it empty.
  virtual void Process();

 private:
  enum Command : DWORD { TM_Pause, TM_Start, TM_Exit };
  DWORD ThreadProc() override;
  void CollectQueued(int outstanding);  // flushes the reader and takes back its samples
  HRESULT Deliver(IMediaSample* sample, REFERENCE_TIME end);
  bool StopThread();

  CCritSec m_pinLock;
  BOOL m_bRunning = FALSE;
  std::atomic<bool> m_bRestart{false};
  std::atomic<REFERENCE_TIME> m_tCurrent{0};
  std::atomic<bool> m_bStopSelf{false};
  std::atomic<bool> m_bStopping{false};
  LONG m_align = 1;
};
