// The async reader family's core: a stream to read from, the request queue
// with its worker thread, and a stream over a file.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "dshow/strmif.h"
#include "win32/clock_condition.h"

#ifndef ERROR_OPERATION_ABORTED
#define ERROR_OPERATION_ABORTED 995L
#endif

// Sample times of the reader protocol are byte positions times this.
#ifndef UNITS
#define UNITS 10000000LL
#endif

// What a reader reads: one pointer, reads from it, a size that may grow.
class CAsyncStream {
 public:
  virtual ~CAsyncStream() = default;
  virtual HRESULT SetPointer(LONGLONG pos) = 0;  // S_FALSE past the end
  // Reads up to length bytes at the pointer and moves it; S_FALSE when fewer were there.
  virtual HRESULT Read(BYTE* buffer, DWORD length, BOOL cancel, LPDWORD read) = 0;
  virtual LONGLONG Size(LONGLONG* available = nullptr) = 0;  // total; available may be less while writing
  virtual DWORD Alignment() = 0;                              // required alignment of aligned reads
  virtual void Lock() = 0;                                    // one SetPointer+Read at a time
  virtual void Unlock() = 0;
  // While set (a flush), a read waiting for data returns at once.
  virtual void SetAborting(bool) {}
};

// A CAsyncStream over a file opened for reading (shared for writing, so a file
// being written can be read).
class CFileAsyncStream final : public CAsyncStream {
 public:
  CFileAsyncStream() = default;
  ~CFileAsyncStream() override;
  // Opens a file by its Windows or host path; the Win32 error as an HRESULT.
  HRESULT Open(LPCSTR path);
  void CloseFile();
  HRESULT SetPointer(LONGLONG pos) override;
  HRESULT Read(BYTE* buffer, DWORD length, BOOL cancel, LPDWORD read) override;
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { m_lock.lock(); }
  void Unlock() override { m_lock.unlock(); }

 private:
  std::recursive_mutex m_lock;
  HANDLE m_file = nullptr;
};

// The request queue: requests are read one after the other by a worker thread
// in the order they came; WaitForNext hands back completed ones in that order.
// BeginFlush completes every request not yet read with
// HRESULT_FROM_WIN32(ERROR_OPERATION_ABORTED) and refuses new ones until EndFlush.
class CAsyncIo {
 public:
  explicit CAsyncIo(CAsyncStream* stream);
  ~CAsyncIo();  // joins the worker; requests still queued are dropped
  CAsyncIo(const CAsyncIo&) = delete;
  CAsyncIo& operator=(const CAsyncIo&) = delete;

  // Queues a read of length bytes at pos into buffer; VFW_E_WRONG_STATE while
  // flushing, VFW_E_BADALIGN when aligned and pos, length or buffer are not,
  // HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) when pos is past the end.
  HRESULT Request(LONGLONG pos, LONG length, BOOL aligned, BYTE* buffer, LPVOID context, DWORD_PTR user);
  // The oldest completed request and its result (S_FALSE for a short read);
  // VFW_E_TIMEOUT after timeout ms, VFW_E_WRONG_STATE while flushing with
  // nothing left to hand back.
  HRESULT WaitForNext(DWORD timeout, LPVOID* context, DWORD_PTR* user, LONG* actual);
  // Reads now on the caller's thread (after the queued requests' reads in progress).
  HRESULT SyncReadAligned(LONGLONG pos, LONG length, BYTE* buffer, LONG* actual);
  HRESULT SyncRead(LONGLONG pos, LONG length, BYTE* buffer);  // S_FALSE for a short read
  HRESULT Length(LONGLONG* total, LONGLONG* available);
  HRESULT Alignment(LONG* align);
  HRESULT BeginFlush();
  HRESULT EndFlush();  // S_OK; requests are taken again
  BOOL IsAligned(LONGLONG value) const;
  size_t Outstanding();  // queued, in progress or completed but not handed back

 private:
  struct Item {
    LONGLONG pos;
    LONG length;
    BYTE* buffer;
    LPVOID context;
    DWORD_PTR user;
    HRESULT hr;
    LONG actual;
    uint64_t seq;
  };
  void Complete(const Item& item);  // into m_completed, kept in request order
  void Worker();
  HRESULT ReadNow(LONGLONG pos, LONG length, BYTE* buffer, LONG* actual);

  CAsyncStream* m_pStream;
  std::mutex m_lock;
  std::condition_variable m_work;  // a request is queued or the worker must leave
  win32::ClockCondition m_done;    // a request completed or flushing began; waits follow the process clock
  std::deque<Item> m_queue;
  std::deque<Item> m_completed;
  int m_inProgress = 0;
  uint64_t m_inProgressSeq = 0;
  uint64_t m_nextSeq = 0;
  bool m_flushing = false;
  bool m_exit = false;
  std::thread m_worker;
};
